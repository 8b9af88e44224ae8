// The phone edition's budgets, measured and reported (build/wasm/budgets.json), never asserted on time:
// download sizes, the first visit on a slow phone network, the repeat visit offline, a tap to its frame and
// what a still screen costs. The first visit's bytes are counted as a host sends them, from one that
// compresses text only and one that compresses nothing, and each is held to the budget.
"use strict";

const { test, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const h = require("./harness");
const { serveAsHost } = require("./static_host");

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
// The first visit, the offline copy included, on the wire.
const firstVisitBudgetKB = 600;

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

// A first visit as a player meets it: the page to its menu, then the offline worker's copy of the build. Answers
// when the menu was drawn and the loading done, and every byte and request the host had to send.
async function firstVisit(host, { slow }) {
  const context = await suite.browser.newContext(h.phone);
  try {
    await context.addInitScript(instrument);
    const page = await context.newPage();
    const phoneLink = slow ? await slowPhone(page) : null;
    await page.goto(host.url);
    await h.waitForScreen(page, "Menu", 60000);
    const screens = await page.evaluate(() => window.budget.screens);
    const pageBytes = phoneLink ? phoneLink.pageBytes() : null;
    await page.evaluate(async () => (await navigator.serviceWorker.ready).active.state);
    return { context, screens, pageBytes, bytes: host.bytesSent(), requests: host.requests.length };
  } catch (fault) {
    await context.close();
    throw fault;
  }
}

test("first visit from a host compressing text only at 9 Mbit/s, 85 ms, 4 × CPU; repeat visit offline", async () => {
  const host = await serveAsHost(h.requireSite(), { compress: "text" });
  let context;
  try {
    const visit = await firstVisit(host, { slow: true });
    context = visit.context;
    report["first visit to loading done (ms)"] = Math.round(visit.screens.Name);
    report["first visit to the menu (ms)"] = Math.round(visit.screens.Menu);
    report["first visit, the page's own downloads (KB on the wire, host compressing text only)"] = kilobytes(
      visit.pageBytes,
    );
    report["first visit, everything with the offline copy (requests)"] = visit.requests;
    report["first visit, everything (KB on the wire, host compressing text only)"] = kilobytes(visit.bytes);
    assert.ok(
      visit.bytes <= firstVisitBudgetKB * 1024,
      `the first visit took ${kilobytes(visit.bytes)} KB from a host compressing text only`,
    );

    await context.setOffline(true);
    const again = await context.newPage();
    await slowPhone(again);
    await again.goto(host.url);
    await h.waitForScreen(again, "Menu", 60000);
    const repeat = await again.evaluate(() => window.budget.screens);
    report["repeat visit offline to loading done (ms, 4 × CPU)"] = Math.round(repeat.Name);
    report["repeat visit offline to the menu (ms, 4 × CPU)"] = Math.round(repeat.Menu);
  } finally {
    await context?.close();
    await host.stop();
  }
});

test("first visit on a host that compresses nothing", async () => {
  const host = await serveAsHost(h.requireSite(), { compress: "none" });
  try {
    const visit = await firstVisit(host, { slow: false });
    await visit.context.close();
    report["first visit, everything (KB on the wire, host compressing nothing)"] = kilobytes(visit.bytes);
    assert.ok(
      visit.bytes <= firstVisitBudgetKB * 1024,
      `the first visit took ${kilobytes(visit.bytes)} KB from a host compressing nothing`,
    );
  } finally {
    await host.stop();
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
