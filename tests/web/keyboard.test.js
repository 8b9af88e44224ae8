// Playing the page by keyboard alone, in each engine: a level started, a wrong code, the answer typed and
// tried, the Tab key's frame over the buttons in the page's own focus order, and the keys list (F1).
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");
const { engine, gameOnSite } = require("./engines");

const suite = gameOnSite();

async function freshGame() {
  const phone = await engine.phone();
  const page = await phone.open(suite.server.url);
  await h.waitForScreen(page, "Menu", 30000);
  return { phone, page };
}

const dataset = (page) => page.evaluate(() => ({ ...document.documentElement.dataset }));

// Presses a key and waits for the frame that shows what it did.
async function pressKey(page, key) {
  const before = Number((await dataset(page)).frames);
  await page.pressKey(key);
  await page.waitForFunction((count) => Number(document.documentElement.dataset.frames) > count, before, {
    timeout: 5000,
  });
}

test("a level is played by keys alone: Enter starts it, a typed wrong code stays, the answer and Enter solve it", async () => {
  const { phone, page } = await freshGame();
  try {
    await pressKey(page, "Enter");
    await h.waitForScreen(page, "L1");
    const { answer } = h.levelContent(1);
    const wrong = String((Number(answer) + 1) % 10);
    await pressKey(page, wrong);
    await pressKey(page, "Enter");
    await h.waitForStill(page);
    assert.equal((await dataset(page)).drawnScreen, "L1", "a wrong code keeps the level");

    await pressKey(page, answer);
    await h.screenshot(page, "keyboard-dialled");
    await pressKey(page, "Enter");
    await h.waitForScreen(page, "L2");
    await h.waitForStill(page);
    await pressKey(page, "Escape");
    await h.waitForScreen(page, "Menu");
    const consoleLines = await page.console();
    assert.deepEqual(consoleLines.filter((line) => line.startsWith("pageerror")), []);
  } finally {
    await phone.close();
  }
});

test("Tab frames each mirrored button in turn, Enter presses the framed one, and F1 shows the keys until Escape", async () => {
  const { phone, page } = await freshGame();
  try {
    const order = await page.evaluate(() =>
      [...document.querySelectorAll("#mirror-buttons button")].map((button) => button.dataset.path),
    );
    assert.ok(order.includes("buttonStart"), `the menu's buttons: ${order.join(", ")}`);
    for (const path of order) {
      await pressKey(page, "Tab");
      const now = await page.evaluate(() => ({
        framed: document.documentElement.dataset.drawnFocus,
        focused: document.activeElement && document.activeElement.dataset.path,
      }));
      assert.deepEqual(now, { framed: path, focused: path }, "the drawn frame and the page's focus agree");
      if (path === "buttonInfo") await h.screenshot(page, "keyboard-frame");
      if (path === "buttonStart") break;
    }

    await pressKey(page, "F1");
    assert.equal((await dataset(page)).drawnOverlay, "keys");
    await h.screenshot(page, "keys-list");
    await pressKey(page, "Escape");
    assert.equal((await dataset(page)).drawnOverlay, "");
    assert.equal((await dataset(page)).drawnScreen, "Menu", "Escape only closed the list");

    await page.pressKey("Enter");
    await h.waitForScreen(page, "L1");
  } finally {
    await phone.close();
  }
});
