// A phone's first visit: its very first paint is already the loading screen on the game's own ground, and the
// offline copy is filled without downloading any file a second time, whatever validators the host sends.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");
const { serveAsHost } = require("./static_host");

const suite = h.phoneOnSite();

const rgb = (hex) => [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
const near = (pixel, colour) => pixel.every((value, i) => Math.abs(value - colour[i]) <= 6);
const hexOf = (pixel) => "#" + pixel.map((value) => value.toString(16).padStart(2, "0")).join("");

// A control's box in the design space, as the layout places it.
function layoutBox(control) {
  const layout = fs.readFileSync(path.join(h.repo, "assets", "layout.txt"), "utf8");
  const line = layout.split("\n").find((row) => row.split(/\s+/)[0] === control);
  assert.ok(line, `the layout places ${control}`);
  const [x, y, w, height] = line.split(/\s+/).slice(1, 5).map(Number);
  return { x, y, w, h: height };
}

// The ground of the loading screen's art: its first, whole-picture rectangle.
function loadingPaper() {
  const svg = fs.readFileSync(path.join(h.repo, "assets", "ui", "loading.svg"), "utf8");
  const found = /<rect width="720" height="1280" fill="(#[0-9A-Fa-f]{6})"/.exec(svg);
  assert.ok(found, "the loading art has a ground of its own");
  return rgb(found[1]);
}

test("the first paint is the loading screen's art on the ground the manifest and the page share", async () => {
  const context = await suite.browser.newContext(h.phone);
  try {
    const page = await context.newPage();
    // What the tab showed before: a colour the game never paints, so every other frame is the game's.
    const before = [255, 0, 255];
    await page.setContent(`<body style="background:${hexOf(before)}"></body>`);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 }); // a phone's pace, so the early frames show
    const frames = [];
    cdp.on("Page.screencastFrame", (frame) => {
      frames.push(Buffer.from(frame.data, "base64"));
      cdp.send("Page.screencastFrameAck", { sessionId: frame.sessionId }).catch(() => {});
    });
    await cdp.send("Page.startScreencast", { format: "png", everyNthFrame: 1 });
    await page.addInitScript(() => {
      window.largestPaints = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.largestPaints.push(entry.element ? entry.element.id : "");
      }).observe({ type: "largest-contentful-paint", buffered: true });
    });
    await h.openGame(context, suite.server.url, { page });
    await page.waitForFunction(() => window.drawnScreens.includes("Loading"), null, { timeout: 30000 });
    const { ground, manifest, paperAt, largestPaint } = await page.evaluate(async (box) => {
      const link = document.querySelector('link[rel="manifest"]');
      return {
        ground: getComputedStyle(document.body).backgroundColor,
        manifest: (await (await fetch(link.href)).json()).background_color,
        // A point of the loading screen's ground, left of its percentage.
        paperAt: window.pictolockDesignToPage(box.x / 4, box.y + box.h / 2),
        largestPaint: window.largestPaints[window.largestPaints.length - 1],
      };
    }, layoutBox("c_preloader/txtloading"));
    await page.waitForTimeout(300);
    await cdp.send("Page.stopScreencast");

    const groundColour = ground.match(/\d+/g).slice(0, 3).map(Number);
    const paper = loadingPaper();
    const gameFrames = frames
      .map((png) => h.decodePng(png))
      .filter((shot) => !near(pixelAt(shot, 0.5, 0.5), before));
    assert.ok(gameFrames.length >= 2, `the first paint and the canvas's frames were seen (${gameFrames.length})`);
    const viewport = h.phone.viewport;
    // Before the art is decoded a frame may show the page's ground alone; from the art on, never anything else.
    let artShown = false;
    for (const [i, shot] of gameFrames.entries()) {
      const corner = pixelAt(shot, 2 / viewport.width, 2 / viewport.height);
      const onPaper = pixelAt(shot, paperAt.x / viewport.width, paperAt.y / viewport.height);
      assert.ok(near(corner, groundColour), `frame ${i}: the page's corner is ${hexOf(corner)}, not the ground`);
      if (near(onPaper, paper)) artShown = true;
      else assert.ok(!artShown && near(onPaper, groundColour), `frame ${i}: the art's ground is ${hexOf(onPaper)}`);
    }
    assert.ok(artShown, "the loading art was shown");
    assert.equal(largestPaint, "first-frame", "the page's largest paint is its loading art, before the canvas");
    assert.deepEqual(groundColour, rgb(manifest), "the page's ground is the manifest's background colour");
  } finally {
    await context.close();
  }
});

// The pixel of a screenshot at a share of its width and height.
function pixelAt(shot, xShare, yShare) {
  const x = Math.min(shot.width - 1, Math.floor(xShare * shot.width));
  const y = Math.min(shot.height - 1, Math.floor(yShare * shot.height));
  const at = (y * shot.width + x) * shot.channels;
  return [shot.pixels[at], shot.pixels[at + 1], shot.pixels[at + 2]];
}

// Whether the worker's copy holds every file the site lists, and the page's address; of a pack the site has
// plain and gzipped, the gzipped one this browser fetches.
const copyIsWhole = async () => {
  const site = await (await fetch("site.json", { cache: "no-store" })).json();
  const builds = (await caches.keys()).filter((name) => /^pictolock-[0-9a-f]+$/.test(name));
  if (builds.length !== 1) return false;
  const cache = await caches.open(builds[0]);
  const wanted = site.files.filter((file) => file !== "sw.js" && !site.files.includes(file + ".gz"));
  for (const file of ["./", ...wanted]) if (!(await cache.match(file))) return false;
  return true;
};

test("the first visit with its offline copy downloads each file once, whatever validators the host sends", async () => {
  const hosts = {
    'a host that answers "not modified"': { validators: true },
    "a host that sends no validators": { validators: false },
  };
  for (const [kind, options] of Object.entries(hosts)) {
    const host = await serveAsHost(h.requireSite(), { compress: "text", ...options });
    const context = await suite.browser.newContext(h.phone);
    try {
      const { page } = await h.openGame(context, host.url);
      await h.waitForScreen(page, "Menu", 30000);
      await page.evaluate(async () => (await navigator.serviceWorker.ready).active.state);
      const requests = [...host.requests];
      assert.ok(await page.evaluate(copyIsWhole), `${kind}: the offline copy is whole`);
      const asked = new Map();
      for (const { path: file, status } of requests) asked.set(file, [...(asked.get(file) || []), status]);
      const twice = [...asked].filter(([, statuses]) => statuses.length > 1);
      assert.deepEqual(twice, [], `${kind}: files asked for more than once`);
      assert.ok(
        [...asked.values()].every((statuses) => statuses[0] === 200),
        `${kind}: every file is there`,
      );
    } finally {
      await context.close();
      await host.stop();
    }
  }
});
