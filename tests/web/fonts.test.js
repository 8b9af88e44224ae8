// Text on a phone without DejaVu: the pictures' own fonts and the page's fonts draw every screen exactly as
// on a device that has DejaVu, so no text falls back to another font.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let server;

before(async () => {
  server = await h.serve(h.requireSite());
});

after(async () => {
  await server?.stop();
});

// How wide DejaVu Sans Bold draws a line where the page has no font of its own: the device's own fonts.
async function deviceTextWidth(context) {
  const page = await context.newPage();
  await page.setContent("<canvas></canvas>");
  const width = await page.evaluate(() => {
    const canvas = document.querySelector("canvas").getContext("2d");
    canvas.font = "bold 64px 'DejaVu Sans'";
    return canvas.measureText("Pictolock 0123456789").width;
  });
  await page.close();
  return width;
}

// Screenshots of the screens with text: the menu, level 3 (words in the picture, the level number), the
// info page and the hint field's regular text.
async function screensWithText(env) {
  const { browser, context } = await h.launchPhone(env);
  try {
    await context.addInitScript(() => {
      localStorage.setItem("pictolock/savedLevelSharedObject/savedLevel", "3");
    });
    const shots = { deviceWidth: await deviceTextWidth(context) };
    const { page } = await h.openGame(context, server.url + "?ads=none");
    await h.waitForScreen(page, "Menu", 30000);
    await h.waitForStill(page);
    shots.menu = await page.screenshot();
    await h.tap(page, "buttonInfo");
    await page.waitForFunction(() => document.documentElement.dataset.drawnOverlay === "infoPage");
    await h.waitForStill(page);
    shots.info = await page.screenshot();
    await h.tap(page, "infoPage/buttonGoToMenu");
    await page.waitForFunction(() => document.documentElement.dataset.drawnOverlay === "");
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L3");
    await h.waitForStill(page); // the shadow's fade after the info page
    await h.tap(page, "buttonHint");
    await page.waitForFunction(() => document.documentElement.dataset.drawnHint === "connect to the Internet");
    shots.level = await page.screenshot();
    return shots;
  } finally {
    await browser.close();
  }
}

test("without DejaVu on the device every screen's text is drawn as with it", async () => {
  const withDejaVu = await screensWithText({});
  const withoutDejaVu = await screensWithText({ FONTCONFIG_FILE: h.fontConfigWithoutDejaVu() });

  // The second browser really has no DejaVu: its own text in that family comes out in another font.
  assert.notEqual(withoutDejaVu.deviceWidth, withDejaVu.deviceWidth);
  for (const screen of ["menu", "info", "level"]) {
    const share = h.differingShare(withDejaVu[screen], withoutDejaVu[screen]);
    assert.ok(share < 0.0005, `${screen}: ${(share * 100).toFixed(3)} % of the pixels differ`);
  }
});
