// Hints on the phone, in each engine: the house advertisement before the hint, and no advertisement at all
// with ?ads=none.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");
const { engine, gameOnSite } = require("./engines");

const suite = gameOnSite();

async function levelOne(address) {
  const phone = await engine.phone();
  const page = await phone.open(suite.server.url + address);
  await h.waitForScreen(page, "Menu", 30000);
  await h.tap(page, "buttonStart");
  await h.waitForScreen(page, "L1");
  return { phone, page };
}

const hintDrawn = (page, text, timeout = 5000) =>
  page.waitForFunction((want) => document.documentElement.dataset.drawnHint === want, text, { timeout });

test("a hint with the house advertisement: please wait, the ad, and two seconds later the level's hint", async () => {
  const { phone, page } = await levelOne("");
  try {
    await h.tap(page, "buttonHint");
    await page.waitForFunction(() => document.documentElement.dataset.drawnAd === "house");
    assert.equal((await h.drawn(page)).hint, "please wait...");
    await h.screenshot(page, "house-ad");
    const shownAt = Date.now();

    await hintDrawn(page, h.levelContent(1).hint);
    assert.ok(Date.now() - shownAt >= 1500, "the hint comes two seconds after the ad is on screen");
    // The ad may hold its close button back for a countdown.
    await page.waitForFunction(() => window.pictolockBoxOf("houseAd/close") !== null, null, { timeout: 5000 });
    await h.tap(page, "houseAd/close");
    await page.waitForFunction(() => document.documentElement.dataset.drawnAd === "");
    assert.equal((await h.drawn(page)).hint, h.levelContent(1).hint);
    assert.equal(await page.evaluate(() => window.pictolockBoxOf("buttonHint")), null, "no second hint button");
    await h.screenshot(page, "hint");
  } finally {
    await phone.close();
  }
});

test("with ?ads=none a hint asks for a connection for two seconds, then the button is back", async () => {
  const { phone, page } = await levelOne("?ads=none");
  try {
    await h.tap(page, "buttonHint");
    await hintDrawn(page, "connect to the Internet");
    assert.equal(await page.evaluate(() => window.pictolockBoxOf("buttonHint")), null);
    assert.equal((await h.drawn(page)).screen, "L1");
    await h.screenshot(page, "hint-offline");
    const failedAt = Date.now();

    await hintDrawn(page, "");
    assert.ok(Date.now() - failedAt >= 1500, "the message stays two seconds");
    assert.notEqual(await page.evaluate(() => window.pictolockBoxOf("buttonHint")), null);
    await h.tap(page, "buttonHint");
    await hintDrawn(page, "connect to the Internet");
  } finally {
    await phone.close();
  }
});
