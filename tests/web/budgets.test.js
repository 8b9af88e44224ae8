// The phone edition's budgets, measured and reported (build/wasm/budgets.json), never asserted on time:
// download sizes, the first visit on a slow phone network, the repeat visit offline, a tap to its frame and
// what a still screen costs.
"use strict";

const { test, after } = require("node:test");
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const h = require("./harness");

const report = {};
const suite = h.phoneOnSite();

after(async () => {
  const file = path.join(h.repo, "build", "wasm", "budgets.json");
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, JSON.stringify(report, null, 2) + "\n");
  console.log(`\nPhone edition budgets (also in ${path.relative(h.repo, file)}):`);
  for (const [name, value] of Object.entries(report)) console.log(`  ${name}: ${JSON.stringify(value)}`);
});

const kilobytes = (bytes) => Math.round(bytes / 102.4) / 10;
const gzipped = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
// Python's server answers with about this much of status line and headers.
const headerBytes = 220;

// Counts, from the page's first script on, every animation frame and timer callback that runs, and notes
// when each screen is first drawn.
function instrument() {
  window.budget = { frameCallbacks: 0, timerCallbacks: 0, screens: {} };
  const wrap = (name, counter) => {
    const original = window[name];
    window[name] = function (callback, ...rest) {
      if (typeof callback !== "function") return original.call(window, callback, ...rest);
      return original.call(
        window,
        function (...args) {
          window.budget[counter]++;
          return callback.apply(this, args);
        },
        ...rest,
      );
    };
  };
  wrap("requestAnimationFrame", "frameCallbacks");
  wrap("setTimeout", "timerCallbacks");
  wrap("setInterval", "timerCallbacks");
  new MutationObserver(() => {
    const screen = document.documentElement.dataset.drawnScreen;
    if (screen && !(screen in window.budget.screens)) window.budget.screens[screen] = performance.now();
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ["data-drawn-screen"] });
}

async function slowPhone(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", {
    offline: false,
    latency: 85,
    downloadThroughput: (9 * 1000 * 1000) / 8,
    uploadThroughput: (9 * 1000 * 1000) / 8,
  });
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  let pageBytes = 0;
  cdp.on("Network.loadingFinished", (event) => {
    pageBytes += event.encodedDataLength;
  });
  return { cdp, pageBytes: () => pageBytes };
}

test("download sizes: the game's code gzipped", () => {
  const site = h.requireSite();
  const scripts = fs.readdirSync(path.join(site, "js")).map((name) => `js/${name}`);
  const code = ["pictolock.wasm", "pictolock.js", "sw.js", ...scripts];
  const sizes = Object.fromEntries(code.map((name) => [name, gzipped(path.join(site, name))]));
  const total = Object.values(sizes).reduce((a, b) => a + b, 0);
  report["wasm + JS gzipped (KB)"] = kilobytes(total);
  report["of which pictolock.wasm gzipped (KB)"] = kilobytes(sizes["pictolock.wasm"]);
});

test("first visit at 9 Mbit/s, 85 ms and 4 × CPU, then the repeat visit offline", async () => {
  const site = h.requireSite();
  const context = await suite.browser.newContext(h.phone);
  try {
    await context.addInitScript(instrument);
    const page = await context.newPage();
    const phoneLink = await slowPhone(page);
    suite.server.requests.length = 0;
    await page.goto(suite.server.url);
    await h.waitForScreen(page, "Menu", 60000);
    const screens = await page.evaluate(() => window.budget.screens);
    report["first visit to loading done (ms)"] = Math.round(screens.Name);
    report["first visit to the menu (ms)"] = Math.round(screens.Menu);
    report["first visit, the page's own downloads (KB on the wire, uncompressed server)"] = kilobytes(
      phoneLink.pageBytes(),
    );

    // The offline worker then fetches the rest of the site; the server's log counts both.
    await page.evaluate(async () => (await navigator.serviceWorker.ready).active.state);
    let raw = 0;
    let compressed = 0;
    for (const { path: requested, status } of suite.server.requests) {
      raw += headerBytes;
      compressed += headerBytes;
      const file = path.join(site, requested.endsWith("/") ? requested + "index.html" : requested);
      if (status === 200 && fs.existsSync(file)) {
        raw += fs.statSync(file).size;
        compressed += /\.(png|woff2|mp3)$/.test(file) ? fs.statSync(file).size : gzipped(file);
      }
    }
    report["first visit, everything with the offline copy (requests)"] = suite.server.requests.length;
    report["first visit, everything (KB on the wire, uncompressed server)"] = kilobytes(raw);
    report["first visit, everything (KB on the wire, gzipping host)"] = kilobytes(compressed);

    await context.setOffline(true);
    const again = await context.newPage();
    await slowPhone(again);
    await again.goto(suite.server.url);
    await h.waitForScreen(again, "Menu", 60000);
    const repeat = await again.evaluate(() => window.budget.screens);
    report["repeat visit offline to loading done (ms, 4 × CPU)"] = Math.round(repeat.Name);
    report["repeat visit offline to the menu (ms, 4 × CPU)"] = Math.round(repeat.Menu);
  } finally {
    await context.close();
  }
});

test("a tap to its drawn frame, and a still screen's frames and timers", async () => {
  const context = await suite.browser.newContext(h.phone);
  try {
    await context.addInitScript(instrument);
    const { page } = await h.openGame(context, suite.server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await h.waitForStill(page);

    await page.evaluate(() => {
      window.tapLatencies = [];
      let touchedAt = null;
      document.addEventListener("touchend", () => (touchedAt = performance.now()), { capture: true });
      new MutationObserver(() => {
        if (touchedAt !== null) window.tapLatencies.push(performance.now() - touchedAt);
        touchedAt = null;
      }).observe(document.documentElement, { attributes: true, attributeFilter: ["data-frames"] });
    });
    await h.tapTimes(page, "level1/buttonNumber", 10);
    const latencies = (await page.evaluate(() => window.tapLatencies)).sort((a, b) => a - b);
    report["tap to drawn frame (ms, median / worst of 10)"] = [
      Math.round(latencies[5] * 10) / 10,
      Math.round(latencies[latencies.length - 1] * 10) / 10,
    ];

    await h.waitForStill(page);
    const seconds = 3;
    const counts = () =>
      page.evaluate(() => ({ ...window.budget, frames: Number(document.documentElement.dataset.frames) }));
    const start = await counts();
    await page.waitForTimeout(seconds * 1000);
    const end = await counts();
    report["still level screen: frames drawn per second"] = (end.frames - start.frames) / seconds;
    report["still level screen: animation frame callbacks per second"] =
      (end.frameCallbacks - start.frameCallbacks) / seconds;
    report["still level screen: timer callbacks per second"] = (end.timerCallbacks - start.timerCallbacks) / seconds;
  } finally {
    await context.close();
  }
});
