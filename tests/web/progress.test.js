// Saved progress on the phone, in each engine: it survives a reload and a new start of the browser, and a
// stored value that is no level counts as no progress.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");
const { engine, gameOnSite, unless } = require("./engines");

const savedLevelKey = "pictolock/savedLevelSharedObject/savedLevel";
const suite = gameOnSite();

// The menu's start button opens the level the selector shows, which is the highest level reached.
async function startFromMenu(page) {
  await h.waitForScreen(page, "Menu", 30000);
  await h.tap(page, "buttonStart");
  await page.waitForFunction(() => /^L\d+$/.test(document.documentElement.dataset.drawnScreen || ""));
  return (await h.drawn(page)).screen;
}

test("level 2 reached stays reached after a reload and after the browser starts again", async (t) => {
  const profile = engine.keepsProfile ? h.temporaryFolder("pictolock-profile-") : undefined;
  try {
    let phone = await engine.phone({ profile });
    const page = await phone.open(suite.server.url);
    assert.equal(await startFromMenu(page), "L1");
    await h.tapTimes(page, "level1/buttonNumber", h.levelOneSteps());
    await h.tap(page, "level1/buttonSend");
    await h.waitForScreen(page, "L2");

    await page.reload();
    assert.equal(await startFromMenu(page), "L2");
    await phone.close();

    await t.test(
      "after the browser starts again",
      unless(engine.keepsProfile, "MiniBrowser under WebKitWebDriver starts each time with nothing kept"),
      async () => {
        phone = await engine.phone({ profile });
        try {
          assert.equal(await startFromMenu(await phone.open(suite.server.url)), "L2");
        } finally {
          await phone.close();
        }
      },
    );
  } finally {
    if (profile) h.removeFolder(profile);
  }
});

test(
  "a stored value that is not a whole number from 1 to 33 is no progress",
  unless(engine.name === "chromium", "the page reads a stored value with the same script in every engine"),
  async () => {
    const cases = [
      { stored: "33", opens: "L33" },
      { stored: "7", opens: "L7" },
      { stored: "0", opens: "L1" },
      { stored: "34", opens: "L1" },
      { stored: "-3", opens: "L1" },
      { stored: "2.5", opens: "L1" },
      { stored: "seven", opens: "L1" },
      { stored: "", opens: "L1" },
    ];
    const phone = await engine.phone();
    try {
      // Each value is what the game finds when it starts: stored from a page of the site that is not the
      // game (its icon), so that no game running meanwhile can write over it.
      const page = await phone.open(suite.server.url + "icons/icon.svg");
      for (const { stored, opens } of cases) {
        await page.evaluate(([key, value]) => localStorage.setItem(key, value), [savedLevelKey, stored]);
        await page.goto(suite.server.url);
        assert.equal(await startFromMenu(page), opens, `saved "${stored}"`);
        await page.goto(suite.server.url + "icons/icon.svg");
      }
    } finally {
      await phone.close();
    }
  },
);
