// A phone held sideways is asked to turn upright, with the game paused behind the notice; a tablet held
// sideways and a desktop window keep the letterboxed game.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

const shared = h.phoneOnSite();

const devices = {
  sidewaysPhone: { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  sidewaysTablet: { viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  desktopWindow: { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
};

async function open(device) {
  const context = await shared.browser.newContext(device);
  const { page } = await h.openGame(context, shared.server.url);
  return { context, page };
}

const noticeShown = (page) => page.evaluate(() => !document.getElementById("turn-phone").hidden);
// The page follows a turn as the browser reports it, after the new size.
const waitForNotice = (page, shown) =>
  page.waitForFunction((want) => !document.getElementById("turn-phone").hidden === want, shown);

test("a phone held sideways is asked to turn, and the game waits behind the notice until it is upright", async () => {
  const { context, page } = await open(devices.sidewaysPhone);
  try {
    await page.waitForFunction(() => Number(document.documentElement.dataset.frames) > 0);
    assert.equal(await noticeShown(page), true);
    const notice = await page.evaluate(() => {
      const box = document.getElementById("turn-phone").getBoundingClientRect();
      const text = document.querySelector("#turn-phone p");
      return {
        covers: box.left <= 0 && box.top <= 0 && box.right >= innerWidth && box.bottom >= innerHeight,
        text: text.textContent,
        fontSize: parseFloat(getComputedStyle(text).fontSize),
      };
    });
    assert.deepEqual(notice, { covers: true, text: "Turn your phone upright to play", fontSize: 24 });
    await h.screenshot(page, "sideways-phone");

    // Paused: the loading and the intro behind the notice draw nothing, however long it is held.
    const frames = (await h.drawn(page)).frames;
    await page.waitForTimeout(3000);
    assert.equal((await h.drawn(page)).frames, frames);

    await page.setViewportSize({ width: 390, height: 844 });
    await waitForNotice(page, false);
    await h.waitForScreen(page, "Menu", 30000);
    assert.ok((await h.drawn(page)).frames > frames);

    // Turned sideways again on the menu: the notice is back and the game waits.
    await page.setViewportSize({ width: 844, height: 390 });
    await waitForNotice(page, true);
    const onMenu = (await h.drawn(page)).frames;
    await h.tap(page, "buttonStart", { expectFrame: false });
    await page.waitForTimeout(500);
    assert.deepEqual(await h.drawn(page).then(({ screen, frames }) => ({ screen, frames })), {
      screen: "Menu",
      frames: onMenu,
    });
  } finally {
    await context.close();
  }
});

test("a tablet held sideways and a desktop window keep the letterboxed game", async () => {
  for (const name of ["sidewaysTablet", "desktopWindow"]) {
    const { context, page } = await open(devices[name]);
    try {
      await h.waitForScreen(page, "Menu", 30000);
      assert.equal(await noticeShown(page), false, name);
      await h.screenshot(page, name);
      // Played as the device plays: by touch on the tablet, by the mouse in the window.
      const box = await page.evaluate(() => window.pictolockBoxOf("buttonStart"));
      const point = await page.evaluate((b) => window.pictolockDesignToPage(b.x + b.w / 2, b.y + b.h / 2), box);
      if (devices[name].hasTouch) await page.touchscreen.tap(point.x, point.y);
      else await page.mouse.click(point.x, point.y);
      await h.waitForScreen(page, "L1");
    } finally {
      await context.close();
    }
  }
});
