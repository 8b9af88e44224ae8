// The game offline, in each engine: after one visit it plays with the network gone, and a new build of the
// site takes over on the next launch, whole, while a page already open keeps the build it started with.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");
const { engine, serveGame, unless } = require("./engines");

// Resolves once the offline worker of the page's site has cached the whole build and is in charge.
async function workerReady(page) {
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active.state;
  });
}

test("a second visit with the network off plays from the offline copy", async () => {
  const server = await serveGame();
  const phone = await engine.phone();
  try {
    const first = await phone.open(server.url);
    await h.waitForScreen(first, "Menu", 30000);
    await workerReady(first);
    await first.close();
    // The server is gone; where the driver can, the browser is told it is offline too (WebKitWebDriver
    // cannot: there the second visit meets only the server's refusal).
    await server.stop();
    if (engine.goesOffline) await phone.setOffline(true);

    const page = await phone.open(server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await h.tapTimes(page, "level1/buttonNumber", h.levelOneSteps());
    await h.tap(page, "level1/buttonSend");
    await h.waitForScreen(page, "L2");
    await h.waitForConsole(page, "pictolock: sound WinSound");
    await h.screenshot(page, "offline-level2");
    // Only the browser's own guess at a favicon, which is no file of the game, may fail.
    assert.deepEqual(
      (await page.console()).filter(
        (line) => /^(pageerror|requestfailed)/.test(line) && !line.endsWith("/favicon.ico"),
      ),
      [],
    );
  } finally {
    await phone.close();
    await server.stop();
  }
});

// Whether the build the worker keeps holds every file the site lists.
const copyIsWhole = () =>
  (async () => {
    const site = await (await fetch("site.json", { cache: "no-store" })).json();
    const builds = (await caches.keys()).filter((name) => /^pictolock-[0-9a-f]+$/.test(name));
    if (builds.length !== 1) return false;
    const cache = await caches.open(builds[0]);
    for (const file of site.files) if (file !== "sw.js" && !(await cache.match(file))) return false;
    return Boolean(await cache.match("./"));
  })();

test("an offline copy deleted or cut short while the game is open is whole again after the next launch", async () => {
  const losses = {
    "every cache deleted": async () => {
      for (const name of await caches.keys()) await caches.delete(name);
    },
    "the game's own files deleted from the copy": async () => {
      const build = (await caches.keys()).find((name) => /^pictolock-[0-9a-f]+$/.test(name));
      const cache = await caches.open(build);
      for (const file of ["pictolock.wasm", "pictolock.js", "assets/assets.pack"]) await cache.delete(file);
    },
  };
  for (const [loss, lose] of Object.entries(losses)) {
    const server = await h.serve(h.requireSite());
    const { browser, context } = await h.launchPhone();
    try {
      const { page } = await h.openGame(context, server.url);
      await h.waitForScreen(page, "Menu", 30000);
      await workerReady(page);
      await page.evaluate(lose);
      await page.reload();
      await h.waitForScreen(page, "Menu", 30000);
      await h.waitInPage(page, copyIsWhole, null, { what: `the offline copy whole again after ${loss}` });
      // The browser's own HTTP cache may be emptied at any time: the offline copy must not lean on it.
      const devtools = await context.newCDPSession(page);
      await devtools.send("Network.clearBrowserCache");
      await page.close();
      await server.stop();
      await context.setOffline(true);

      const offline = await h.openGame(context, server.url);
      await h.waitForScreen(offline.page, "Menu", 30000);
      await h.tap(offline.page, "buttonStart");
      await h.solve(offline.page, 1);
    } finally {
      await browser.close();
      await server.stop();
    }
  }
});

// Makes the served copy a new build, as the site builder would: a changed page and a changed asset, and a
// worker stamped with a new version and the changed files' hashes.
function publishNewBuild(dir) {
  const changed = { "index.html": "<!-- build two -->\n", "assets/layout.txt": "# build two\n" };
  const worker = path.join(dir, "sw.js");
  let text = fs.readFileSync(worker, "utf8");
  const hashOf = (file) => "sha256-" + crypto.createHash("sha256").update(fs.readFileSync(file)).digest("base64");
  for (const [file, addition] of Object.entries(changed)) {
    const oldHash = hashOf(path.join(dir, file));
    fs.appendFileSync(path.join(dir, file), addition);
    assert.ok(text.includes(`"${oldHash}"`), `the worker carries the hash of ${file}`);
    text = text.replaceAll(`"${oldHash}"`, `"${hashOf(path.join(dir, file))}"`);
  }
  const stamped = text.replace(/"version": "([0-9a-f]+)"/, (_, version) => `"version": "${version}2"`);
  assert.notEqual(stamped, text, "the worker carries its version");
  fs.writeFileSync(worker, stamped);
}

// Which build the page and a file it fetches now came from, and how many builds are kept.
async function buildsOnShow(page) {
  return page.evaluate(async () => {
    const layout = await (await fetch("assets/layout.txt")).text();
    const builds = (await caches.keys()).filter((name) => /^pictolock-[0-9a-f]+$/.test(name));
    return {
      page: new XMLSerializer().serializeToString(document).includes("<!-- build two -->") ? 2 : 1,
      layout: layout.includes("# build two") ? 2 : 1,
      builds: builds.length,
    };
  });
}

const buildsKept = (page, count) =>
  h.waitInPage(
    page,
    async (want) => (await caches.keys()).filter((name) => /^pictolock-[0-9a-f]+$/.test(name)).length === want,
    count,
    { what: `${count} builds in the offline copy` },
  );

test(
  "a new build takes over on the next launch, and a page never mixes it with the old one",
  // The worker's way from one build to the next is played in Chromium, to keep the other engines' runs short
  // (it passed in Firefox too; WebKit's MiniBrowser could not play it: it keeps nothing between starts).
  unless(engine.name === "chromium", "the offline worker's change of build is played in Chromium"),
  async () => {
    const server = await serveGame({ copy: true });
    const dir = server.dir;
    const profile = h.temporaryFolder("pictolock-profile-");
    let phone;
    try {
      phone = await engine.phone({ profile });
      let page = await phone.open(server.url);
      await h.waitForScreen(page, "Menu", 30000);
      await workerReady(page);
      await phone.close();

      publishNewBuild(dir);

      // The launch that finds the new build plays the old one, and goes on fetching the old one's files
      // after the new build has been downloaded beside it.
      phone = await engine.phone({ profile });
      page = await phone.open(server.url);
      await h.waitForScreen(page, "Menu", 30000);
      await buildsKept(page, 2);
      await h.waitInPage(
        page,
        async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          return !registration.installing && !registration.waiting && registration.active.state === "activated";
        },
        null,
        { what: "the new build's worker to take over" },
      );
      assert.deepEqual(await buildsOnShow(page), { page: 1, layout: 1, builds: 2 });

      // The next launch is the new build, whole, and the old one is gone.
      await page.reload();
      await h.waitForScreen(page, "Menu", 30000);
      await buildsKept(page, 1);
      assert.deepEqual(await buildsOnShow(page), { page: 2, layout: 2, builds: 1 });
      await phone.close();

      phone = await engine.phone({ profile });
      await phone.setOffline(true);
      page = await phone.open(server.url);
      await h.waitForScreen(page, "Menu", 30000);
      assert.deepEqual(await buildsOnShow(page), { page: 2, layout: 2, builds: 1 });
    } finally {
      await phone?.close();
      await server.stop();
      h.removeFolder(profile);
    }
  },
);
