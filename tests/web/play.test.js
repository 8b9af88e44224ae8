// Playing the phone edition by touch (or the engine's nearest input), in each engine: the first launch, level 1
// solved, a wrong code, the first cue and the exit.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");
const { engine, gameOnSite } = require("./engines");

const savedLevelKey = "pictolock/savedLevelSharedObject/savedLevel";
const suite = gameOnSite();

// A phone that has never seen the game, on its menu.
async function freshGame() {
  const phone = await engine.phone();
  const page = await phone.open(suite.server.url);
  await h.waitForScreen(page, "Menu", 30000);
  return { phone, page };
}

test("a first launch shows loading, the intro and the menu, and offers only level 1", async () => {
  const { phone, page } = await freshGame();
  try {
    assert.deepEqual(await page.evaluate(() => window.drawnScreens), ["Loading", "Name", "Menu"]);
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), savedLevelKey), null);
    await h.screenshot(page, "menu");

    // With no progress the right arrow stays on level 1, so the start button opens level 1.
    await h.tap(page, "arrowRightLevel", { expectFrame: false });
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    const consoleLines = await page.console();
    assert.deepEqual(
      consoleLines.filter((line) => line.startsWith("pictolock: report")),
      ["pictolock: report screenView Main Menu", "pictolock: report screenView Level 1"],
    );
    assert.deepEqual(consoleLines.filter((line) => line.startsWith("pageerror")), []);
  } finally {
    await phone.close();
  }
});

test("level 1 solved by taps on its wheel and the submit button saves progress and draws level 2", async () => {
  const { phone, page } = await freshGame();
  try {
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await h.tapTimes(page, "level1/buttonNumber", h.levelOneSteps());
    await h.screenshot(page, "level1-dialled");
    const linesBefore = (await page.console()).length;
    await h.tap(page, "level1/buttonSend");
    await h.waitForScreen(page, "L2");
    await h.screenshot(page, "level2");
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), savedLevelKey), "2");
    await h.waitForConsole(page, "pictolock: sound WinSound", { since: linesBefore });
    assert.ok((await page.console()).includes("pictolock: report screenView Level 2"));
  } finally {
    await phone.close();
  }
});

test("a wrong code plays the error cue, rings the wheel, keeps the level and turns the wheel back to 0", async () => {
  const { phone, page } = await freshGame();
  try {
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    const steps = h.levelOneSteps();
    await h.tapTimes(page, "level1/buttonNumber", (steps % 9) + 1); // a digit other than the answer, not 0
    const linesBefore = (await page.console()).length;
    // Every frame drawn from now on is looked at for the wheel's warning ring, which shows it without sound.
    await page.evaluate(() => {
      window.ringedFrames = 0;
      new MutationObserver(() => {
        if (window.pictolockBoxOf("lockWrongWheel")) window.ringedFrames += 1;
      }).observe(document.documentElement, { attributes: true, attributeFilter: ["data-frames"] });
    });
    await h.tap(page, "level1/buttonSend");
    assert.equal((await h.drawn(page)).screen, "L1");
    await h.waitForConsole(page, "pictolock: sound ErrorSound", { since: linesBefore });
    await h.waitForStill(page);
    assert.ok((await page.evaluate(() => window.ringedFrames)) > 0, "the wheel is ringed while the lock shakes");
    assert.equal(await page.evaluate(() => window.pictolockBoxOf("lockWrongWheel")), null, "and at rest it is not");
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), savedLevelKey), null);

    // From 0 again, the answer's steps are the right code; from the wrong digit left standing they would not be.
    await h.tapTimes(page, "level1/buttonNumber", steps);
    await h.tap(page, "level1/buttonSend");
    await h.waitForScreen(page, "L2");
  } finally {
    await phone.close();
  }
});

test("the very first touch unlocks sound and its own cue plays", async () => {
  const { phone, page } = await freshGame();
  try {
    const sounds = async () => (await page.console()).filter((line) => line.startsWith("pictolock: sound"));
    assert.deepEqual(await sounds(), []);
    // The start button's tap is the first gesture of the page, and it plays the win cue.
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await h.waitForConsole(page, "pictolock: sound WinSound");
    assert.deepEqual(
      await sounds(),
      ["pictolock: sound WinSound"],
    );
  } finally {
    await phone.close();
  }
});

test("the exit button ends the game on a still page whose one button plays again", async () => {
  const { phone, page } = await freshGame();
  try {
    await h.tap(page, "buttonExit", { expectFrame: false });
    await page.waitForFunction(() => !document.getElementById("exited").hidden, null, { timeout: 5000 });
    await h.screenshot(page, "exited");
    const frames = (await h.drawn(page)).frames;
    await page.waitForTimeout(500);
    assert.equal((await h.drawn(page)).frames, frames, "nothing is drawn after the exit");

    // Playing again is a new start of the page: the old one, marked here, is gone.
    await page.evaluate(() => (window.beforePlayingAgain = true));
    const box = await page.evaluate(() => document.getElementById("play-again").getBoundingClientRect().toJSON());
    await page.tapAt(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(
      () => !window.beforePlayingAgain && document.documentElement.dataset.drawnScreen === "Menu",
      null,
      { timeout: 30000 },
    );
  } finally {
    await phone.close();
  }
});
