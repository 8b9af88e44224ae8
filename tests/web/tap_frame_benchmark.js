// Benchmark: a tap on a level to the frame that shows it, at 1 × and 4 × CPU, beside a blank canvas page that
// paints one rectangle per touch. For each tap: the touch event's time to the next animation frame (the frame
// the tap's drawing goes out in) and, where the browser reports it (Event Timing, 16 ms and over), to that
// frame's presentation. Usage: node tap_frame_benchmark.js [TAPS]
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");

const taps = Number(process.argv[2] || 20);

// Watches every touchend from its start (capture, before the page's own handlers): when the event began, when
// the next animation frame began, and Event Timing's presentation of it.
function watchTaps() {
  window.tapTimes = [];
  window.addEventListener(
    "touchend",
    (event) => {
      const tap = { at: event.timeStamp, frame: null, presented: null };
      window.tapTimes.push(tap);
      requestAnimationFrame((frameStart) => (tap.frame = frameStart - tap.at));
    },
    { capture: true },
  );
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.name !== "touchend") continue;
      const tap = window.tapTimes.find((t) => Math.abs(t.at - entry.startTime) < 1);
      if (tap) tap.presented = entry.duration;
    }
  }).observe({ type: "event", durationThreshold: 16, buffered: true });
}

const blankPage = `<!doctype html><meta name="viewport" content="width=device-width">
<style>html,body{margin:0;height:100%;background:#2B2D42}canvas{position:fixed;inset:0;width:100%;height:100%}</style>
<canvas id="c"></canvas><script>
const c = document.getElementById("c"), g = c.getContext("2d", { alpha: false });
c.width = innerWidth * devicePixelRatio; c.height = innerHeight * devicePixelRatio;
let n = 0;
c.addEventListener("touchend", (e) => { e.preventDefault(); g.fillStyle = n++ % 2 ? "#FFF8EC" : "#4A90C2";
  g.fillRect(0, 0, c.width, c.height); document.documentElement.dataset.frames = String(n); });
</script>`;

const median = (values) => {
  const sorted = values.filter((v) => v !== null).sort((a, b) => a - b);
  return sorted.length ? Math.round(sorted[Math.floor(sorted.length / 2)] * 10) / 10 : null;
};

async function measure(page, rate, tapOnce) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate });
  await page.evaluate(() => (window.tapTimes = []));
  for (let i = 0; i < taps; i++) {
    await tapOnce();
    await page.waitForTimeout(120);
  }
  await page.waitForTimeout(300);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  const times = await page.evaluate(() => window.tapTimes);
  return {
    "to next animation frame (ms, median)": median(times.map((t) => t.frame)),
    "to presented frame (ms, median of those reported)": median(times.map((t) => t.presented)),
    "presentations reported": times.filter((t) => t.presented !== null).length,
  };
}

async function main() {
  const server = await h.serve(h.requireSite());
  const dir = h.temporaryFolder("pictolock-blank-");
  fs.writeFileSync(path.join(dir, "index.html"), blankPage);
  const blank = await h.serve(dir);
  const { browser, context } = await h.launchPhone();
  const results = {};
  try {
    await context.addInitScript(watchTaps);
    const { page } = await h.openGame(context, server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await h.waitForStill(page);
    const other = await context.newPage();
    await other.goto(blank.url);
    for (const rate of [1, 4]) {
      await page.bringToFront();
      results[`level 1, ${rate} × CPU`] = await measure(page, rate, () => h.tap(page, "level1/buttonNumber"));
      await other.bringToFront();
      results[`blank canvas page, ${rate} × CPU`] = await measure(other, rate, () =>
        other.touchscreen.tap(100, 100),
      );
    }
  } finally {
    await browser.close();
    await server.stop();
    await blank.stop();
    h.removeFolder(dir);
  }
  for (const [name, figures] of Object.entries(results)) console.log(`${name}: ${JSON.stringify(figures)}`);
}

main().catch((fault) => {
  console.error(fault);
  process.exit(1);
});
