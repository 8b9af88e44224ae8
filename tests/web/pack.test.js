// The asset pack on the wire: gzipped to a browser that unzips streams, plain to one that cannot, read either
// way when a host undoes the gzip itself, every picture of it reaching the game and one copy kept offline.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");
const { serveAsHost } = require("./static_host");

let browser;
before(async () => {
  ({ browser } = await h.launchPhone());
});
after(async () => {
  await browser?.close();
});

// The pictures in the site's pack, from its index.
function picturesInPack() {
  const pack = fs.readFileSync(path.join(h.requireSite(), "assets", "assets.pack"));
  const lines = pack.subarray(0, pack.indexOf("\n\n")).toString("utf8").split("\n").slice(1);
  return lines.map((line) => line.split("\t")[1]).filter((name) => name.endsWith(".svg"));
}

// Notes in window.picturesAsked the pictures the game asks the page to load.
function notePicturesAsked() {
  let hooks;
  Object.defineProperty(window, "pictolockPage", {
    configurable: true,
    get: () => hooks,
    set(value) {
      const startLoading = value.startLoading;
      value.startLoading = (app, list) => {
        window.picturesAsked = list
          .split("\n")
          .map((line) => line.split("\t")[0])
          .filter((file) => file.endsWith(".svg"));
        return startLoading(app, list);
      };
      hooks = value;
    },
  });
}

const cases = [
  {
    name: "a browser that unzips streams, from a host that compresses text only, fetches the gzipped pack",
    host: { compress: "text" },
    unzips: true,
    pack: "/assets/assets.pack.gz",
  },
  {
    name: "a browser without DecompressionStream fetches the plain pack",
    host: { compress: "text" },
    unzips: false,
    pack: "/assets/assets.pack",
  },
  {
    name: "a host that sends the gzipped pack with Content-Encoding: gzip still gives the game its pack",
    host: { compress: "none", gzEncoding: true },
    unzips: true,
    pack: "/assets/assets.pack.gz",
  },
];

for (const { name, host: hostOptions, unzips, pack } of cases) {
  test(`${name}, and every picture in it reaches the game`, async () => {
    const host = await serveAsHost(h.requireSite(), hostOptions);
    const context = await browser.newContext(h.phone);
    try {
      await context.addInitScript(notePicturesAsked);
      if (!unzips) await context.addInitScript(() => delete window.DecompressionStream);
      const page = await context.newPage();
      const assetsAsked = [];
      page.on("request", (request) => {
        const asked = new URL(request.url()).pathname;
        if (asked.startsWith("/assets/")) assetsAsked.push(asked);
      });
      const { consoleLines } = await h.openGame(context, host.url, { page });
      await h.waitForScreen(page, "Menu", 30000);

      assert.deepEqual(
        assetsAsked.sort(),
        ["/assets/layout.txt", "/assets/ui/loading-bar.svg", pack].sort(), // the loading picture is in the page
      );
      const asked = await page.evaluate(() => window.picturesAsked);
      const packed = new Set(picturesInPack());
      assert.ok(asked.length > 0 && asked.every((picture) => packed.has(picture)), "the game asks for packed pictures");
      const missing = await page.evaluate(
        (pictures) => pictures.filter((picture) => !window.pictolockPage.artReady(picture)),
        asked,
      );
      assert.deepEqual(missing, [], "every picture the game asked for is ready to draw");
      assert.deepEqual(
        consoleLines.filter((line) => /^pictolock: cannot|^pageerror/.test(line)),
        [],
      );

      if (unzips) {
        // The offline copy holds the pack the page fetched, and not its twin.
        const kept = await page.evaluate(async () => {
          await navigator.serviceWorker.ready;
          const names = (await caches.keys()).filter((cache) => /^pictolock-[0-9a-f]+$/.test(cache));
          const cache = await caches.open(names[0]);
          return (await cache.keys()).map((request) => new URL(request.url).pathname).filter((p) => /pack/.test(p));
        });
        assert.deepEqual(kept, ["/assets/assets.pack.gz"]);
      }
    } finally {
      await context.close();
      await host.stop();
    }
  });
}
