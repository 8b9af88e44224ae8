// The deployer's settings.json on the phone: the info page's links open its addresses in a new page, and a
// faulty file shows one clear line instead of the game.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;

before(async () => {
  ({ browser } = await h.launchPhone());
});

after(async () => {
  await browser?.close();
});

const addresses = {
  facebookPageUrl: "https://facebook.test/quillfox",
  twitterPageUrl: "https://twitter.test/quillfox",
  vkontaktePageUrl: "https://vk.test/quillfox",
  moreGamesUrl: "https://store.test/developer/quillfox",
  fullEditionUrl: "http://store.test/pictolock-full",
};

test("the info page's links open the configured addresses in a new page of their own", async () => {
  const dir = h.copyOfSite({ "settings.json": JSON.stringify(addresses) });
  const server = await h.serve(dir);
  const context = await browser.newContext(h.phone);
  try {
    // The outside world is not reachable from here: every address outside the game answers with a stub.
    await context.route(/^https?:\/\/[^/]*\.test\//, (route) =>
      route.fulfill({ contentType: "text/html", body: "<title>outside</title>" }),
    );
    const { page, consoleLines } = await h.openGame(context, server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await h.tap(page, "buttonInfo");
    await page.waitForFunction(() => document.documentElement.dataset.drawnOverlay === "infoPage");
    await h.waitForStill(page); // the page's pop animation has ended
    await h.screenshot(page, "info-page");

    const links = [
      ["infoPage/linkFacebook", addresses.facebookPageUrl],
      ["infoPage/linkTwitter", addresses.twitterPageUrl],
      ["infoPage/linkVkontakte", addresses.vkontaktePageUrl],
      ["infoPage/linkMoreGames", addresses.moreGamesUrl],
      ["infoPage/buttonGetFullVersion", addresses.fullEditionUrl],
    ];
    for (const [control, address] of links) {
      const opened = context.waitForEvent("page", { timeout: 5000 });
      await h.tap(page, control, { expectFrame: false });
      const tab = await opened;
      await tab.waitForURL(address, { timeout: 5000 });
      assert.equal(await tab.title(), "outside", control);
      assert.equal(await tab.evaluate(() => window.opener), null, `${control} opens without a way back`);
      await tab.close();
      await h.waitForConsole(consoleLines, `pictolock: open ${address}`);
    }
    assert.equal((await h.drawn(page)).overlay, "infoPage", "the game stays on its info page");
    const log = await page.evaluate(() => document.getElementById("analytics-log").textContent);
    assert.match(log, /event uiEvents click Button GetFullVersion/);
  } finally {
    await context.close();
    await server.stop();
    h.removeFolder(dir);
  }
});

test("a faulty settings.json shows one line saying what is wrong, and no game", async () => {
  const cases = [
    { file: '{"trackingId": "UA-1",', says: /settings\.json/ },
    { file: "[1, 2]", says: /settings\.json/ },
    { file: '{"analytics": "yes"}', says: /analytics/ },
    { file: '{"facebookPageUrl": "javascript:alert(1)"}', says: /facebookPageUrl/ },
    { file: '{"moreGamesUrl": "ftp://store.test/"}', says: /moreGamesUrl/ },
    { file: '{"adUnitId": 42}', says: /adUnitId/ },
    // Characters that show nothing, each hiding in an address that looks plain: the game's own table.
    ...["\\u00ad", "\\u061c", "\\u2064", "\\u202e", "\\u3164", "\\udb40\\udc41"].map((hidden) => ({
      file: `{"moreGamesUrl": "https://store.test/a${hidden}b"}`,
      says: /moreGamesUrl/,
    })),
    // Names every object has are no settings either.
    { file: '{"__proto__": "https://store.test/"}', says: /unknown key "__proto__"/ },
    { file: '{"constructor": "x", "trackingId": "UA-1"}', says: /unknown key "constructor"/ },
    { file: '{"toString": "x"}', says: /unknown key "toString"/ },
    { file: '{"hasOwnProperty": false}', says: /unknown key "hasOwnProperty"/ },
  ];
  for (const { file, says } of cases) {
    const dir = h.copyOfSite({ "settings.json": file });
    const server = await h.serve(dir);
    const context = await browser.newContext(h.phone);
    try {
      const { page } = await h.openGame(context, server.url);
      const message = page.locator("#message");
      await message.waitFor({ state: "visible", timeout: 15000 });
      const text = (await message.textContent()).trim();
      assert.match(text, says, file);
      assert.equal(text.split("\n").length, 1, `one line for ${file}`);
      await page.waitForTimeout(300);
      assert.equal((await h.drawn(page)).frames, 0, `no game drawn for ${file}`);
    } finally {
      await context.close();
      await server.stop();
      h.removeFolder(dir);
    }
  }
});
