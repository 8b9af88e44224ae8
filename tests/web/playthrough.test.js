// The whole game on the phone by touch: every level's answer dialled on its wheels, from level 1 to the end.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

test("all 33 levels solved by touch lead to the end screen with its cue", async () => {
  const server = await h.serve(h.requireSite());
  const { browser, context } = await h.launchPhone();
  try {
    const { page, consoleLines } = await h.openGame(context, server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await h.tap(page, "buttonStart");
    for (const level of h.catalogue()) await h.solve(page, level.number);
    await h.waitForConsole(consoleLines, "pictolock: sound TotalWinSound");
    await h.waitForStill(page);
    await h.screenshot(page, "the-end");
    assert.equal(await page.evaluate(() => localStorage.getItem("pictolock/savedLevelSharedObject/savedLevel")), "33");
    assert.ok(consoleLines.includes("pictolock: report screenView The End"));
    assert.deepEqual(consoleLines.filter((line) => line.startsWith("pageerror")), []);
  } finally {
    await browser.close();
    await server.stop();
  }
});
