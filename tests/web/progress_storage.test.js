// Saved progress on the phone, where Chromium's own controls reach (a killed browser, a full quota): it survives a
// killed browser, two tabs never lower it, storage that refuses it keeps it for the run and says so, and the
// page asks the browser to keep its storage.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

const savedLevelKey = "pictolock/savedLevelSharedObject/savedLevel";
const notSaved = "Progress cannot be saved";
let server;
let browser;

before(async () => {
  server = await h.serve(h.requireSite());
  ({ browser } = await h.launchPhone());
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// The menu's start button opens the level the selector shows, which is the highest level reached.
async function startFromMenu(page) {
  await h.waitForScreen(page, "Menu", 30000);
  await h.tap(page, "buttonStart");
  await page.waitForFunction(() => /^L\d+$/.test(document.documentElement.dataset.drawnScreen || ""));
  return (await h.drawn(page)).screen;
}

async function backToMenu(page) {
  await h.tap(page, "buttonMenu");
  await h.waitForScreen(page, "Menu");
}

// Init scripts for storage that refuses, as in some private modes: each write to localStorage throws, and so
// does opening an IndexedDB database.
function refuseLocalStorage() {
  Storage.prototype.setItem = function () {
    throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
  };
}
function refuseIndexedDb() {
  IDBFactory.prototype.open = function () {
    throw new DOMException("The operation is insecure.", "SecurityError");
  };
}

// Counts the page's requests that the browser keep its storage, and still passes them on.
function countPersistRequests() {
  window.persistRequests = 0;
  const persist = StorageManager.prototype.persist;
  StorageManager.prototype.persist = function () {
    window.persistRequests += 1;
    return persist.call(this);
  };
}

// The site's storage full, as on a phone short of space: a quota of one byte for IndexedDB (the site's offline
// copy alone is far more; 0 would mean the usual quota), and localStorage filled until not one more character
// fits.
async function fillStorage(context, page) {
  const devtools = await context.newCDPSession(page);
  await devtools.send("Storage.overrideQuotaForOrigin", { origin: new URL(page.url()).origin, quotaSize: 1 });
  await page.evaluate(() => {
    for (let size = 1 << 22, n = 0; size >= 1; ) {
      try {
        localStorage.setItem(`filler${n}`, "x".repeat(size));
        n += 1;
      } catch {
        size >>= 1;
      }
    }
  });
}

test("level 2 reached stays reached after a reload and after the browser starts again", async () => {
  const profile = h.temporaryFolder("pictolock-profile-");
  let context;
  try {
    context = await h.launchPhoneWithProfile(profile);
    await context.addInitScript(countPersistRequests);
    const { page } = await h.openGame(context, server.url);
    assert.equal(await startFromMenu(page), "L1");
    assert.equal(await page.evaluate(() => window.persistRequests), 0, "nothing to keep yet");
    await h.solve(page, 1);
    // With progress to lose, the page asks the browser to keep its storage.
    await page.waitForFunction(() => window.persistRequests === 1);

    await page.reload();
    assert.equal(await startFromMenu(page), "L2");
    await context.close();

    context = await h.launchPhoneWithProfile(profile);
    const again = await h.openGame(context, server.url);
    assert.equal(await startFromMenu(again.page), "L2");
  } finally {
    await context?.close();
    h.removeFolder(profile);
  }
});

test("a level reached stays reached when the browser is killed the moment the next level shows", async () => {
  const profile = h.temporaryFolder("pictolock-profile-");
  let context;
  try {
    context = await h.launchPhoneWithProfile(profile);
    let { page } = await h.openGame(context, server.url);
    assert.equal(await startFromMenu(page), "L1");
    for (const level of [1, 2]) {
      await h.solve(page, level);
      await h.killBrowser(context, profile);
      context = await h.launchPhoneWithProfile(profile);
      ({ page } = await h.openGame(context, server.url));
      assert.equal(await startFromMenu(page), `L${level + 1}`, `level ${level} solved, then the browser killed`);
    }
  } finally {
    await context?.close();
    h.removeFolder(profile);
  }
});

test("two tabs keep the higher level, and each learns of a level reached in the other", async () => {
  const conditions = [
    { name: "with storage working", scripts: [] },
    { name: "with localStorage refusing", scripts: [refuseLocalStorage] },
  ];
  for (const { name, scripts } of conditions) {
    const context = await browser.newContext(h.phone);
    try {
      for (const script of scripts) await context.addInitScript(script);
      // A tab opened behind another took half a minute to reach its menu: each is opened in front, left on
      // level 1.
      const behind = await h.openGame(context, server.url);
      assert.equal(await startFromMenu(behind.page), "L1", name);
      const ahead = await h.openGame(context, server.url, { page: await context.newPage() });
      assert.equal(await startFromMenu(ahead.page), "L1", name);
      await h.solve(ahead.page, 1);
      await h.solve(ahead.page, 2);

      // The player goes back to the tab still on level 1 and solves it: level 3 stays the level reached.
      await behind.page.bringToFront();
      await h.solve(behind.page, 1);
      await backToMenu(behind.page);
      assert.equal(await startFromMenu(behind.page), "L3", `${name}: the tab behind learns of level 3`);
      const fresh = await h.openGame(context, server.url, { page: await context.newPage() });
      assert.equal(await startFromMenu(fresh.page), "L3", `${name}: a new tab opens level 3`);
    } finally {
      await context.close();
    }
  }
});

test("storage that refuses the save keeps the level for the run and says so; one that takes it says nothing", async () => {
  const cases = [
    { name: "storage full", fill: true, scripts: [], saved: false },
    { name: "storage that throws", scripts: [refuseLocalStorage, refuseIndexedDb], saved: false },
    { name: "only localStorage throwing", scripts: [refuseLocalStorage], saved: true },
  ];
  for (const { name, fill, scripts, saved } of cases) {
    const context = await browser.newContext(h.phone);
    try {
      for (const script of scripts) await context.addInitScript(script);
      const { page } = await h.openGame(context, server.url);
      await h.waitForScreen(page, "Menu", 30000);
      if (fill) await fillStorage(context, page);
      assert.equal(await startFromMenu(page), "L1", name);
      await h.solve(page, 1);
      if (!saved) await page.waitForFunction((notice) => window.drawnNotices.includes(notice), notSaved);
      await backToMenu(page);
      assert.equal(await startFromMenu(page), "L2", `${name}: level 2 is kept for the run`);
      if (saved) {
        await page.reload();
        assert.equal(await startFromMenu(page), "L2", `${name}: level 2 is kept after a reload`);
      }
      assert.deepEqual(await page.evaluate(() => window.drawnNotices), saved ? [] : [notSaved], name);
    } finally {
      await context.close();
    }
  }
});

// Seeded in localStorage alone, as earlier builds of the page saved it: what they kept still counts.
