// A finger held on a button draws it pressed in; sliding off lets it up, and the tap acts only as the finger
// lifts on it (Chromium: the held touch is sent through the DevTools protocol, which the other drivers lack).
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

const shared = h.phoneOnSite();

// The page rectangle of a control's box, for a screenshot of that spot.
async function pageBoxOf(page, path) {
  return page.evaluate((control) => {
    const box = window.pictolockBoxOf(control);
    const from = window.pictolockDesignToPage(box.x, box.y);
    const to = window.pictolockDesignToPage(box.x + box.w, box.y + box.h);
    return { x: from.x, y: from.y, width: to.x - from.x, height: to.y - from.y };
  }, path);
}

async function framesAfter(page, count) {
  await page.waitForFunction((n) => Number(document.documentElement.dataset.frames) > n, count, { timeout: 5000 });
}

test("a finger held on the start button sinks it in, and the level opens only as the finger lifts", async () => {
  const context = await shared.browser.newContext(h.phone);
  try {
    const { page } = await h.openGame(context, shared.server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await h.waitForStill(page);
    const touch = await context.newCDPSession(page);
    const clip = await pageBoxOf(page, "buttonStart");
    const centre = { x: clip.x + clip.width / 2, y: clip.y + clip.height / 2 };
    const send = (type, points) => touch.send("Input.dispatchTouchEvent", { type, touchPoints: points });
    const up = await page.screenshot({ clip });

    let frames = (await h.drawn(page)).frames;
    await send("touchStart", [centre]);
    await framesAfter(page, frames);
    const held = await page.screenshot({ clip });
    assert.ok(h.differingShare(up, held) > 0.05, "the held button is drawn otherwise");
    assert.equal((await h.drawn(page)).screen, "Menu", "nothing is tapped while the finger is down");
    await h.screenshot(page, "menu-start-held");

    // Off the button the finger lets it up, and lifting there taps nothing.
    frames = (await h.drawn(page)).frames;
    await send("touchMove", [{ x: centre.x, y: clip.y - 60 }]);
    await framesAfter(page, frames);
    assert.ok(h.differingShare(up, await page.screenshot({ clip })) < 0.01, "slid off, the button is up");
    await send("touchEnd", []);
    await page.waitForTimeout(300);
    assert.equal((await h.drawn(page)).screen, "Menu");

    // Held again and lifted on the button: the tap acts, as any tap does, on the lift.
    frames = (await h.drawn(page)).frames;
    await send("touchStart", [centre]);
    await framesAfter(page, frames);
    assert.equal((await h.drawn(page)).screen, "Menu");
    await send("touchEnd", []);
    await h.waitForScreen(page, "L1");
  } finally {
    await context.close();
  }
});
