// The page repaints only where a frame differs from the one on the canvas: after taps, a wrong code's shake and
// a right code's next level, the screen is pixel for pixel what painting the whole frame afresh gives.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

const suite = h.phoneOnSite();

// The frame on show painted whole again (a resize to the same size does so), as a screenshot.
async function paintedWhole(page) {
  const frames = (await h.drawn(page)).frames;
  await page.evaluate(() => window.dispatchEvent(new Event("resize")));
  await page.waitForFunction((count) => Number(document.documentElement.dataset.frames) > count, frames);
  return page.screenshot();
}

test("frames repainted where they changed look the same as frames painted whole", async () => {
  const context = await suite.browser.newContext(h.phone);
  try {
    const { page } = await h.openGame(context, suite.server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await h.waitForStill(page);
    const steps = h.levelOneSteps();
    const moments = {
      "a wheel turned by taps": async () => h.tapTimes(page, "level1/buttonNumber", steps === 1 ? 2 : 1),
      "a wrong code shaken off": async () => h.tap(page, "level1/buttonSend"),
      "the next level after the right code": async () => {
        await h.tapTimes(page, "level1/buttonNumber", steps); // the wrong code turned the wheel back to 0
        await h.tap(page, "level1/buttonSend");
        await h.waitForScreen(page, "L2");
      },
    };
    for (const [moment, play] of Object.entries(moments)) {
      await play();
      await h.waitForStill(page);
      const repainted = await page.screenshot();
      const whole = await paintedWhole(page);
      const [a, b] = [repainted, whole].map((png) => h.decodePng(png).pixels);
      const differing = a.reduce((count, value, i) => count + (value !== b[i]), 0);
      assert.equal(differing, 0, `${moment}: the screen as repainted differs in ${differing} channel values`);
    }
  } finally {
    await context.close();
  }
});
