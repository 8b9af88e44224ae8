// Saved progress on the phone: it survives a reload and a new start of the browser, and a stored value that
// is no level counts as no progress.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

const savedLevelKey = "pictolock/savedLevelSharedObject/savedLevel";
let server;

before(async () => {
  server = await h.serve(h.requireSite());
});

after(async () => {
  await server?.stop();
});

// The menu's start button opens the level the selector shows, which is the highest level reached.
async function startFromMenu(page) {
  await h.waitForScreen(page, "Menu", 30000);
  await h.tap(page, "buttonStart");
  await page.waitForFunction(() => /^L\d+$/.test(document.documentElement.dataset.drawnScreen || ""));
  return (await h.drawn(page)).screen;
}

test("level 2 reached stays reached after a reload and after the browser starts again", async () => {
  const profile = h.temporaryFolder("pictolock-profile-");
  try {
    let context = await h.launchPhoneWithProfile(profile);
    const { page } = await h.openGame(context, server.url);
    assert.equal(await startFromMenu(page), "L1");
    await h.tapTimes(page, "level1/buttonNumber", h.levelOneSteps());
    await h.tap(page, "level1/buttonSend");
    await h.waitForScreen(page, "L2");

    await page.reload();
    assert.equal(await startFromMenu(page), "L2");
    await context.close();

    context = await h.launchPhoneWithProfile(profile);
    const again = await h.openGame(context, server.url);
    assert.equal(await startFromMenu(again.page), "L2");
    await context.close();
  } finally {
    h.removeFolder(profile);
  }
});

test("a stored value that is not a whole number from 1 to 33 is no progress", async () => {
  const { browser } = await h.launchPhone();
  try {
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
    for (const { stored, opens } of cases) {
      const context = await browser.newContext(h.phone);
      await context.addInitScript(
        ([key, value]) => {
          if (!sessionStorage.getItem("seeded")) {
            localStorage.setItem(key, value);
            sessionStorage.setItem("seeded", "1");
          }
        },
        [savedLevelKey, stored],
      );
      const { page } = await h.openGame(context, server.url);
      assert.equal(await startFromMenu(page), opens, `saved "${stored}"`);
      await context.close();
    }
  } finally {
    await browser.close();
  }
});
