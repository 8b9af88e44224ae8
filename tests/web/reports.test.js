// Usage reports from the phone page to a stand-in analytics server on this machine, in Chromium: what arrives
// and in what form, nothing without the player's say or against the browser's privacy signals, the info page's
// switch, the queue across an offline spell and a reload, the beacon as the page is left, and servers that
// refuse or never answer while the game plays on. The page's clock is run ahead for the two minutes reports
// wait to be gathered.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");
const { startCollector, names } = require("./collector");

const site = "3";
let collector = null;
let browser = null;
const servers = [];

before(async () => {
  collector = await startCollector(site);
  ({ browser } = await h.launchPhone());
});
after(async () => {
  await browser?.close();
  for (const server of servers) await server.stop();
  await collector?.stop();
});

// A copy of the site served with this settings.json (null: none at all).
async function siteWith(settings) {
  const dir = h.copyOfSite(settings ? { "settings.json": JSON.stringify(settings) } : {});
  const server = await h.serve(dir);
  servers.push({ stop: async () => (await server.stop(), h.removeFolder(dir)) });
  return server;
}

const sharingSite = () => siteWith({ trackingId: site, analyticsUrl: collector.url, shareUsageByDefault: true });

// A fresh phone with the page's clock under the test's hand (it runs as a real clock until run ahead), and the
// browser's privacy signals set as a browser that sends them has them.
async function openPhone(server, { doNotTrack = false, globalPrivacyControl = false } = {}) {
  const context = await browser.newContext(h.phone);
  await context.clock.install();
  collector.ahead = 0;
  await context.addInitScript(
    ({ dnt, gpc }) => {
      if (dnt) Object.defineProperty(Navigator.prototype, "doNotTrack", { get: () => "1" });
      if (gpc) Object.defineProperty(Navigator.prototype, "globalPrivacyControl", { get: () => true });
    },
    { dnt: doNotTrack, gpc: globalPrivacyControl },
  );
  const { page, consoleLines } = await h.openGame(context, server.url);
  await h.waitForScreen(page, "Menu", 30000);
  await h.waitForStill(page);
  return { context, page, consoleLines };
}

async function openInfoPage(page) {
  await h.tap(page, "buttonInfo");
  await page.waitForFunction(() => document.documentElement.dataset.drawnOverlay === "infoPage");
  await h.waitForStill(page);
}

async function closeInfoPage(page) {
  await h.tap(page, "infoPage/buttonGoToMenu");
  await h.waitForStill(page);
}

async function startLevelOne(page) {
  await h.tap(page, "buttonStart");
  await h.waitForScreen(page, "L1");
}

// Runs the page's clock ahead, firing what falls due; the server judges report times by the page's clock.
async function runAhead(page, seconds) {
  await page.clock.fastForward(seconds * 1000);
  collector.ahead += seconds;
  collector.now = () => Date.now() / 1000 + collector.ahead;
}

// Runs the page's clock past the reports' gathering, and waits for `arrivals` more requests (or, without, gives one
// time to arrive).
async function gather(page, { arrivals = null } = {}) {
  const before = collector.arrived.length;
  await runAhead(page, 125);
  if (arrivals === null) return page.waitForTimeout(1500);
  const end = Date.now() + 10000;
  while (collector.arrived.length < before + arrivals) {
    if (Date.now() > end) throw new Error(`${collector.arrived.length - before} requests arrived, not ${arrivals}`);
    await page.waitForTimeout(50);
  }
}

const unsentKept = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve) => {
        const open = indexedDB.open("pictolock-reports", 1);
        open.onsuccess = () => {
          const read = open.result.transaction("kept").objectStore("kept").get("unsent");
          read.onsuccess = () => resolve(read.result || "");
        };
      }),
  );

const wellFormed = (arrival) => assert.deepEqual(arrival.problems, [], "the server saw faults");

test("a sharing player's reports reach the server in order, in one bulk request of the tracking API", async () => {
  collector.arrived.length = 0;
  const server = await sharingSite();
  const { context, page } = await openPhone(server);
  try {
    await startLevelOne(page);
    await openInfoPage(page);
    await h.tap(page, "infoPage/buttonGetFullVersion");
    await closeInfoPage(page);
    await gather(page, { arrivals: 1 });
    assert.equal(collector.arrived.length, 1, "one gathered batch, one request");
    const [arrival] = collector.arrived;
    wellFormed(arrival);
    assert.deepEqual(names(arrival.requests), ["Main Menu", "Level 1", "event"]);
    const event = arrival.requests[2];
    assert.deepEqual([event.e_c, event.e_a, event.e_n], ["uiEvents", "click", "Button GetFullVersion"]);
    assert.deepEqual(
      arrival.requests.map((r) => r.url),
      ["app://pictolock/main-menu", "app://pictolock/level-1", "app://pictolock/level-1"],
    );
    assert.equal(new Set(arrival.requests.map((r) => r._id)).size, 1, "one visitor");
    assert.match(arrival.contentType, /^text\/plain/, "a body the browser sends without a preflight");
    assert.ok(!arrival.raw.includes("token_auth"), "a page carries no secret");
    const record = await page.evaluate(() => localStorage.getItem("pictolock/usageSharing/record"));
    assert.match(record, new RegExp(`^visitor = ${arrival.requests[0]._id}$`, "m"), "the visitor is kept");
    assert.match(record, /^month = \d{4}-\d{2}$/m);
    assert.equal(await unsentKept(page), "", "delivered reports are still kept");
  } finally {
    await context.close();
  }
});

test("nothing is sent without the player's say, against Do Not Track or Global Privacy Control, or without a server", async () => {
  const cases = [
    ["the deployer's default is off", { trackingId: site, analyticsUrl: collector.url }, {}, "Share anonymous usage"],
    ["Do Not Track", { trackingId: site, analyticsUrl: collector.url, shareUsageByDefault: true },
      { doNotTrack: true }, "Off: privacy signal"],
    ["Global Privacy Control", { trackingId: site, analyticsUrl: collector.url, shareUsageByDefault: true },
      { globalPrivacyControl: true }, "Off: privacy signal"],
    ["no analyticsUrl", { trackingId: site, shareUsageByDefault: true }, {}, "No usage is sent"],
    ["a tracking id that names no site", { trackingId: "PL-1", analyticsUrl: collector.url, shareUsageByDefault: true },
      {}, "No usage is sent"],
  ];
  for (const [what, settings, signals, line] of cases) {
    collector.arrived.length = 0;
    const server = await siteWith(settings);
    const { context, page, consoleLines } = await openPhone(server, signals);
    try {
      await startLevelOne(page);
      await openInfoPage(page);
      const shown = await page.evaluate(() => ({
        on: window.pictolockBoxOf("infoPage/buttonShareUsageOn") !== null,
        locked: window.pictolockBoxOf("infoPage/shareUsageLocked") !== null,
      }));
      assert.deepEqual(shown, { on: false, locked: line !== "Share anonymous usage" }, `${what}: the switch`);
      await closeInfoPage(page);
      await gather(page);
      assert.deepEqual(collector.arrived, [], `${what}: the server received reports`);
      assert.ok(consoleLines.includes("pictolock: report screenView Level 1"), `${what}: the console's log goes on`);
    } finally {
      await context.close();
    }
  }
});

test("the info page's switch turns sharing on, and off again with nothing more sent", async () => {
  collector.arrived.length = 0;
  const server = await siteWith({ trackingId: site, analyticsUrl: collector.url });
  const { context, page } = await openPhone(server);
  try {
    await openInfoPage(page);
    await h.tap(page, "infoPage/buttonShareUsageOff");
    await page.waitForFunction(() => window.pictolockBoxOf("infoPage/buttonShareUsageOn") !== null);
    await h.waitForStill(page);
    await h.screenshot(page, "info-page-sharing-on");
    await closeInfoPage(page);
    await startLevelOne(page);
    await gather(page, { arrivals: 1 });
    wellFormed(collector.arrived[0]);
    assert.deepEqual(names(collector.arrived[0].requests), ["Level 1"], "only what followed the switch goes");

    await openInfoPage(page);
    await h.tap(page, "infoPage/buttonShareUsageOn");
    await page.waitForFunction(() => window.pictolockBoxOf("infoPage/buttonShareUsageOn") === null);
    await closeInfoPage(page);
    await h.tap(page, "buttonMenu");
    await h.waitForScreen(page, "Menu");
    await startLevelOne(page);
    await gather(page);
    assert.equal(collector.arrived.length, 1, "reports went after the switch was turned off");
    const record = await page.evaluate(() => localStorage.getItem("pictolock/usageSharing/record"));
    assert.match(record, /^share = no$/m);
    assert.doesNotMatch(record, /visitor/, "the visitor id outlived the player's no");
    assert.equal(await unsentKept(page), "");
  } finally {
    await context.close();
  }
});

test("reports wait out an offline spell and a failing server, and the next launch sends the kept ones first", async () => {
  collector.arrived.length = 0;
  const server = await sharingSite();
  const { context, page } = await openPhone(server);
  try {
    await context.setOffline(true);
    await startLevelOne(page);
    await gather(page);
    assert.deepEqual(collector.arrived, [], "a request reached the server while offline");
    assert.equal((await unsentKept(page)).split("\n").filter(Boolean).length, 2, "the queue is kept while offline");
    await context.setOffline(false); // the network is back: what waits goes at once
    const end = Date.now() + 10000;
    while (collector.arrived.length === 0 && Date.now() < end) await page.waitForTimeout(50);
    assert.deepEqual(names(collector.arrived[0].requests), ["Main Menu", "Level 1"], "after the offline spell");

    collector.answer = "error";
    await h.tap(page, "buttonMenu");
    await h.waitForScreen(page, "Menu");
    await gather(page, { arrivals: 1 });
    assert.deepEqual(names(collector.arrived[1].requests), ["Main Menu"]);
    // The player closes the game while offline (so the page's last beacon cannot take what waits), and
    // launches it again later, online, with the server back.
    await context.setOffline(true);
    await page.close();
    await context.setOffline(false);
    collector.answer = "ok";
    const { page: again } = await h.openGame(context, server.url, { page: await context.newPage() });
    await h.waitForScreen(again, "Menu", 30000);
    // (Chromium's offline emulation lets the closing page's beacon through, to a server that failed it.)
    await gather(again);
    const end2 = Date.now() + 10000;
    const launched = () => collector.arrived.find((a) => a.requests.length === 2 && a !== collector.arrived[0]);
    while (!launched() && Date.now() < end2) await again.waitForTimeout(50);
    const next = launched() || collector.arrived[collector.arrived.length - 1];
    wellFormed(next);
    assert.deepEqual(names(next.requests), ["Main Menu", "Main Menu"], "the kept report first, then the new launch's");
    assert.deepEqual(next.requests[0], collector.arrived[1].requests[0], "a kept report changed before it went again");
    assert.equal(new Set(collector.arrived.flatMap((a) => a.requests.map((r) => r._id))).size, 1, "one visitor");
  } finally {
    collector.answer = "ok";
    await context.close();
  }
});

test("what waits as the player leaves the page goes by beacon", async () => {
  collector.arrived.length = 0;
  const server = await sharingSite();
  const { context, page } = await openPhone(server);
  try {
    await startLevelOne(page);
    assert.deepEqual(collector.arrived, [], "sent before the gathering was over");
    await page.goto("about:blank");
    const end = Date.now() + 10000;
    while (collector.arrived.length === 0 && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
    assert.equal(collector.arrived.length, 1, "nothing came as the page was left");
    wellFormed(collector.arrived[0]);
    assert.deepEqual(names(collector.arrived[0].requests), ["Main Menu", "Level 1"]);
  } finally {
    await context.close();
  }
});

test("a server that refuses drops the reports, and one that never answers never holds the game up", async () => {
  collector.arrived.length = 0;
  const server = await sharingSite();
  const { context, page } = await openPhone(server);
  try {
    collector.answer = "refuse";
    await startLevelOne(page);
    await gather(page, { arrivals: 1 });
    await page.waitForTimeout(300);
    assert.equal(await unsentKept(page), "", "refused reports are kept to be refused again");

    collector.answer = "silent";
    await h.tap(page, "buttonMenu");
    await h.waitForScreen(page, "Menu");
    await gather(page, { arrivals: 1 });
    // The request hangs at the server: the game goes on drawing every tap at once.
    const started = Date.now();
    await startLevelOne(page);
    await h.solve(page, 1);
    assert.ok(Date.now() - started < 10000, "the game waited for the server");
    assert.ok((await unsentKept(page)).includes("action_name=Main%20Menu"), "the unanswered report is not kept");
    // Unanswered for half a minute, the request has failed, and the reports wait for the next try.
    await runAhead(page, 31);
    collector.answer = "ok";
    await gather(page, { arrivals: 1 });
    assert.deepEqual(names(collector.arrived[2].requests), ["Main Menu", "Level 1", "Level 2"]);
  } finally {
    collector.answer = "ok";
    await context.close();
  }
});
