// The game offline: after one visit it plays with the network gone, and a new build of the site takes over
// on the next launch, whole, never mixed with the old one.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");

// Resolves once the offline worker of the page's site has cached the whole build and is in charge.
async function workerReady(page) {
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active.state;
  });
}

test("a second visit with the network off plays from the offline copy", async () => {
  const server = await h.serve(h.requireSite());
  const { browser, context } = await h.launchPhone();
  try {
    const first = await h.openGame(context, server.url);
    await h.waitForScreen(first.page, "Menu", 30000);
    await workerReady(first.page);
    await first.page.close();
    await server.stop();
    await context.setOffline(true);

    const { page, consoleLines } = await h.openGame(context, server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await h.tapTimes(page, "level1/buttonNumber", 7);
    await h.tap(page, "level1/buttonSend");
    await h.waitForScreen(page, "L2");
    await h.waitForConsole(consoleLines, "pictolock: sound WinSound");
    assert.deepEqual(consoleLines.filter((line) => /pageerror|Failed to load/.test(line)), []);
  } finally {
    await browser.close();
    await server.stop();
  }
});

// Makes the served copy a new build, as the site builder would: a changed page and a changed asset, and a
// worker stamped with a new version.
function publishNewBuild(dir) {
  fs.appendFileSync(path.join(dir, "index.html"), "<!-- build two -->\n");
  fs.appendFileSync(path.join(dir, "assets", "layout.txt"), "# build two\n");
  const worker = path.join(dir, "sw.js");
  const text = fs.readFileSync(worker, "utf8");
  const stamped = text.replace(/"version": "([0-9a-f]+)"/, (_, version) => `"version": "${version}2"`);
  assert.notEqual(stamped, text, "the worker carries its version");
  fs.writeFileSync(worker, stamped);
}

// Which build each file of the running game came from, as the page sees them through the worker.
async function buildsOnShow(page) {
  return page.evaluate(async () => {
    const pageBuild = document.documentElement.outerHTML.includes("build two") ? 2 : 1;
    const layout = await (await fetch("assets/layout.txt")).text();
    const caches_ = (await caches.keys()).filter((name) => name !== "pictolock-settings");
    return { page: pageBuild, layout: layout.includes("# build two") ? 2 : 1, caches: caches_.length };
  });
}

test("a new build replaces the old one on the next launch, never mixed with it", async () => {
  const dir = h.copyOfSite();
  const profile = h.temporaryFolder("pictolock-profile-");
  const server = await h.serve(dir);
  try {
    let context = await h.launchPhoneWithProfile(profile);
    let { page } = await h.openGame(context, server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await workerReady(page);
    await context.close();

    publishNewBuild(dir);

    // The launch that finds the new build still plays the old one, whole, while the new one downloads.
    context = await h.launchPhoneWithProfile(profile);
    ({ page } = await h.openGame(context, server.url));
    await h.waitForScreen(page, "Menu", 30000);
    assert.deepEqual(await buildsOnShow(page), { page: 1, layout: 1, caches: 1 });
    await page.waitForFunction(
      async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return registration && registration.waiting !== null;
      },
      null,
      { timeout: 15000, polling: 100 },
    );
    await context.close();

    context = await h.launchPhoneWithProfile(profile);
    ({ page } = await h.openGame(context, server.url));
    await h.waitForScreen(page, "Menu", 30000);
    // The old build's cache goes as the new worker takes over.
    await page.waitForFunction(
      async () => (await caches.keys()).filter((name) => name !== "pictolock-settings").length === 1,
      null,
      { timeout: 5000, polling: 100 },
    );
    assert.deepEqual(await buildsOnShow(page), { page: 2, layout: 2, caches: 1 });
    await context.close();
  } finally {
    await server.stop();
    h.removeFolder(profile);
    h.removeFolder(dir);
  }
});
