// The page for a screen reader and a zooming reader, in Chromium: the accessibility tree names each shown
// button in reading order from the spoken names, the live region says the level and each code's answer, the
// system's wish for less motion stills the lock, a pinch zooms, and the page's own text follows the browser's
// font size.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");

const suite = h.phoneOnSite();

// assets/spoken_names.txt: a path or @name, then its words.
function spokenNames() {
  const file = path.join(__dirname, "..", "..", "assets", "spoken_names.txt");
  const names = new Map();
  for (const line of fs.readFileSync(file, "utf8").split("\n")) {
    const match = /^(\S+)\s+(.+)$/.exec(line.trim());
    if (match && !match[1].startsWith("#")) names.set(match[1], match[2]);
  }
  return names;
}
const names = spokenNames();
const filled = (words, values) => words.replace(/\{(\w+)\}/g, (mark, name) => values[name] ?? mark);

async function menu(options = {}) {
  const context = await suite.browser.newContext({ ...h.phone, ...options });
  const { page, consoleLines } = await h.openGame(context, suite.server.url);
  await h.waitForScreen(page, "Menu", 30000);
  return { context, page, consoleLines };
}

// The tree as a screen reader gets it: each node not ignored, as "role name".
async function accessibilityTree(context, page) {
  const cdp = await context.newCDPSession(page);
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  await cdp.detach();
  return nodes.filter((node) => !node.ignored).map((node) => ({ role: node.role?.value, name: node.name?.value ?? "" }));
}

// The shown buttons as the game draws them, row by row from the top.
async function drawnButtonsInReadingOrder(page, paths) {
  const boxes = await page.evaluate((all) => all.map((p) => [p, window.pictolockBoxOf(p)]), paths);
  return boxes
    .filter(([, box]) => box !== null)
    .sort(([, a], [, b]) => a.y - b.y || a.x - b.x)
    .map(([p]) => p);
}

const spokenText = (page) => page.evaluate(() => document.getElementById("spoken").textContent);
const waitToHear = (page, words) =>
  page.waitForFunction((want) => document.getElementById("spoken").textContent.includes(want), words, {
    timeout: 5000,
  });

test("each button drawn is a named button in the tree, in reading order, and pressing one taps it", async () => {
  const { context, page } = await menu();
  try {
    const tree = await accessibilityTree(context, page);
    const buttons = tree.filter((node) => node.role === "button").map((node) => node.name);
    // With the sound on, its switch offers to turn it off: the other half lies under it, and is no button.
    const paths = [...names.keys()].filter((key) => !/^[@{]/.test(key) && key !== "buttonSoundOff");
    const expected = (await drawnButtonsInReadingOrder(page, paths)).map((p) => filled(names.get(p), { n: "1" }));
    assert.deepEqual(buttons, expected);
    assert.ok(buttons.includes("Play level 1") && buttons.includes("Next level"), buttons.join(", "));
    assert.ok(tree.some((node) => node.role === "main" && node.name === filled(names.get("@Menu"), { n: "1" })));
    assert.ok(!tree.some((node) => node.role === "canvas"), "the canvas itself says nothing");

    // A screen reader's activation is a click on the button.
    await page.evaluate(() => document.querySelector('#mirror-buttons [data-path="buttonStart"]').click());
    await h.waitForScreen(page, "L1");
    await h.waitForStill(page);
    const level = await accessibilityTree(context, page);
    const levelButtons = level.filter((node) => node.role === "button").map((node) => node.name);
    for (const words of [names.get("{pictureKey}/buttonNumber"), names.get("{pictureKey}/buttonSend"), "Hint"])
      assert.ok(levelButtons.includes(filled(words, { shows: "0", code: "0" })), `${words} in ${levelButtons}`);
  } finally {
    await context.close();
  }
});

test("the live region says the level, a wrong code and then the right one with the next level", async () => {
  const { context, page } = await menu();
  try {
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await waitToHear(page, filled(names.get("@level"), { n: "1" }));
    const steps = h.levelOneSteps();
    await h.tapTimes(page, "level1/buttonNumber", (steps % 9) + 1);
    await h.tap(page, "level1/buttonSend");
    await waitToHear(page, names.get("@wrong"));
    await h.waitForStill(page);
    await h.tapTimes(page, "level1/buttonNumber", steps);
    await h.tap(page, "level1/buttonSend");
    await h.waitForScreen(page, "L2");
    await waitToHear(page, names.get("@right"));
    assert.ok((await spokenText(page)).includes(filled(names.get("@level"), { n: "2" })), await spokenText(page));
  } finally {
    await context.close();
  }
});

// Frames drawn from a wrong code on level 1 until the lock is still again.
async function framesOfAWrongCode(options) {
  const { context, page } = await menu(options);
  try {
    const intro = await page.evaluate(() => window.drawnScreens);
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await h.waitForStill(page);
    await h.tapTimes(page, "level1/buttonNumber", (h.levelOneSteps() % 9) + 1);
    const before = (await h.drawn(page)).frames;
    await h.tap(page, "level1/buttonSend");
    await h.waitForStill(page);
    return { intro, frames: (await h.drawn(page)).frames - before };
  } finally {
    await context.close();
  }
}

test("with less motion asked for the intro still plays but a wrong code no longer shakes the lock", async () => {
  const moving = await framesOfAWrongCode({ reducedMotion: "no-preference" });
  const still = await framesOfAWrongCode({ reducedMotion: "reduce" });
  assert.deepEqual(still.intro, ["Loading", "Name", "Menu"]);
  assert.ok(moving.frames >= 10, `a shake draws its swings: ${moving.frames} frames`);
  // The button pressed in under the finger, the wrong code drawn with its ring, the wheel seen turned back a
  // moment later, and the ring gone: no frame of a swing or a fade between.
  assert.ok(still.frames <= 4, `a still lock: ${still.frames} frames`);
});

test("zoom is not forbidden: the viewport allows it, and a pinch zooms the page while a tap still plays", async () => {
  const { context, page } = await menu();
  try {
    const viewport = await page.evaluate(() => document.querySelector('meta[name="viewport"]').content);
    assert.doesNotMatch(viewport, /user-scalable\s*=\s*(no|0)|maximum-scale/);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Input.synthesizePinchGesture", { x: 195, y: 422, scaleFactor: 2 });
    await page.waitForFunction(() => window.visualViewport.scale > 1.5, null, { timeout: 5000 });
    await cdp.send("Input.synthesizePinchGesture", { x: 100, y: 100, scaleFactor: 0.5 });
    await page.waitForFunction(() => window.visualViewport.scale < 1.01, null, { timeout: 5000 });
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
  } finally {
    await context.close();
  }
});

test("the page's own text grows with the browser's font size", async () => {
  const sizeAfterExit = async (fontSize) => {
    const { context, page } = await menu();
    try {
      if (fontSize) {
        const cdp = await context.newCDPSession(page);
        await cdp.send("Page.setFontSizes", { fontSizes: { standard: fontSize } });
      }
      await h.tap(page, "buttonExit", { expectFrame: false });
      await page.waitForFunction(() => !document.getElementById("exited").hidden);
      return page.evaluate(() => parseFloat(getComputedStyle(document.querySelector("#exited p")).fontSize));
    } finally {
      await context.close();
    }
  };
  const normal = await sizeAfterExit(0);
  const doubled = await sizeAfterExit(32);
  assert.ok(Math.abs(doubled - 2 * normal) < 0.5, `${normal} px, then ${doubled} px`);
});
