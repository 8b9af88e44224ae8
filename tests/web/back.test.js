// The browser's Back and Forward as a phone player uses them, in each engine: Back closes the info page and
// leaves a level for the menu, Forward then restarts nothing, and only Back on the menu leaves the game.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");
const { after, before } = require("node:test");
const { engine, serveGame } = require("./engines");

// The page the player came to the game from, on the same site.
const cameFrom = "from.html";
const suite = { server: null };
before(async () => {
  suite.server = await serveGame({ files: { [cameFrom]: "<!doctype html><title>From</title><p>Before the game</p>\n" } });
});
after(() => suite.server?.stop());

// A phone on the game's menu, opened from another page (the page Back leaves the game for); the game's page is
// marked so that a reload, which would start it again through the intro, shows.
async function gameOnMenu() {
  const phone = await engine.phone();
  const page = await phone.open(suite.server.url + cameFrom);
  await page.goto(suite.server.url);
  await h.waitForScreen(page, "Menu", 30000);
  await page.evaluate(() => {
    window.loadedOnce = true;
  });
  return { phone, page };
}

const where = (page) =>
  page.evaluate(() => ({
    address: window.location.href,
    sameLoad: window.loadedOnce === true,
    screens: window.drawnScreens,
  }));

// Back or Forward, then time for the page to answer it (a step within the page draws a frame; one that does
// not, draws none).
async function press(page, button) {
  await (button === "back" ? page.goBack() : page.goForward());
  await h.waitForStill(page);
}

// Back from the menu: the tab shows the page the player came from. (Puppeteer's Back into another document
// may answer late or report the game's frame gone, so the address is what is waited for.)
async function backLeavesTheGame(page) {
  page.goBack().catch(() => {});
  const end = Date.now() + 10000;
  for (;;) {
    const address = await page.evaluate(() => window.location.href).catch(() => "");
    if (address.endsWith(cameFrom)) return;
    if (Date.now() > end) throw new Error(`Back on the menu stayed at ${address}`);
    await page.waitForTimeout(100);
  }
}

test("Back on a level draws the menu, Forward after it stays there, and Back on the menu leaves", async () => {
  const { phone, page } = await gameOnMenu();
  try {
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await press(page, "back");
    await h.waitForScreen(page, "Menu");
    assert.deepEqual(await where(page), {
      address: suite.server.url,
      sameLoad: true,
      screens: ["Loading", "Name", "Menu", "L1", "Menu"],
    });

    await press(page, "forward");
    assert.equal((await h.drawn(page)).screen, "Menu");
    assert.deepEqual(await where(page), {
      address: suite.server.url,
      sameLoad: true,
      screens: ["Loading", "Name", "Menu", "L1", "Menu"],
    });

    await backLeavesTheGame(page);
  } finally {
    await phone.close();
  }
});

test("Back closes the info page first, over a level and over the menu, and the menu button's way out counts", async () => {
  const { phone, page } = await gameOnMenu();
  try {
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await h.tap(page, "buttonInfo");
    await h.waitForStill(page);
    assert.equal((await h.drawn(page)).overlay, "infoPage");

    await press(page, "back");
    assert.deepEqual(await h.drawn(page).then(({ screen, overlay }) => ({ screen, overlay })), {
      screen: "L1",
      overlay: "",
    });
    await press(page, "back");
    await h.waitForScreen(page, "Menu");

    await h.tap(page, "buttonInfo");
    await h.waitForStill(page);
    assert.equal((await h.drawn(page)).overlay, "infoPage");
    await press(page, "back");
    assert.deepEqual(await h.drawn(page).then(({ screen, overlay }) => ({ screen, overlay })), {
      screen: "Menu",
      overlay: "",
    });

    // Into a level and out by its own menu button: Back on the menu then leaves at once.
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await h.tap(page, "buttonMenu");
    await h.waitForScreen(page, "Menu");
    await h.waitForStill(page);
    assert.equal((await where(page)).sameLoad, true);
    await backLeavesTheGame(page);
  } finally {
    await phone.close();
  }
});
