// The deployer's settings.json on the phone, in each engine: the info page's links open its addresses in a new
// page, and a faulty file shows one clear line instead of the game.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");
const { engine, serveGame } = require("./engines");

// The outside world is not reachable from here: each address is a page of the game's own server standing for
// it, which writes down in the site's storage that it was opened, and whether it can reach back to the game.
const outsidePage = `<!doctype html><title>outside</title><script>
localStorage.setItem("opened " + location.pathname,
  JSON.stringify({ opener: window.opener === null ? "none" : "the game", referrer: document.referrer }));
</script>
`;

test("the info page's links open the configured addresses in a new page of their own", async () => {
  const server = await serveGame({ copy: true });
  const links = [
    ["infoPage/linkFacebook", "facebookPageUrl", "facebook"],
    ["infoPage/linkTwitter", "twitterPageUrl", "twitter"],
    ["infoPage/linkVkontakte", "vkontaktePageUrl", "vkontakte"],
    ["infoPage/linkMoreGames", "moreGamesUrl", "more-games"],
    ["infoPage/buttonGetFullVersion", "fullEditionUrl", "full-edition"],
  ];
  fs.mkdirSync(path.join(server.dir, "outside"));
  const addresses = {};
  for (const [, key, name] of links) {
    fs.writeFileSync(path.join(server.dir, "outside", `${name}.html`), outsidePage);
    addresses[key] = `${server.url}outside/${name}.html`;
  }
  fs.writeFileSync(path.join(server.dir, "settings.json"), JSON.stringify(addresses));
  const phone = await engine.phone();
  try {
    const page = await phone.open(server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await h.tap(page, "buttonInfo");
    await page.waitForFunction(() => document.documentElement.dataset.drawnOverlay === "infoPage");
    await h.waitForStill(page); // the page's pop animation has ended
    await h.screenshot(page, "info-page");

    for (const [control, key] of links) {
      const address = addresses[key];
      const opened = "opened " + new URL(address).pathname;
      await h.tap(page, control, { expectFrame: false });
      await page.waitForFunction((name) => localStorage.getItem(name) !== null, opened, { timeout: 5000 });
      assert.deepEqual(
        JSON.parse(await page.evaluate((name) => localStorage.getItem(name), opened)),
        { opener: "none", referrer: "" },
        `${control} opens without a way back`,
      );
      await h.waitForConsole(page, `pictolock: open ${address}`);
    }
    assert.equal((await h.drawn(page)).overlay, "infoPage", "the game stays on its info page");
    const log = await page.evaluate(() => document.getElementById("analytics-log").textContent);
    assert.match(log, /event uiEvents click Button GetFullVersion/);
  } finally {
    await phone.close();
    await server.stop();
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
    // Usage reports go over https only (or http to this machine), and the default for sharing is a flag.
    { file: '{"analyticsUrl": "http://stats.test/matomo.php"}', says: /analyticsUrl.*https/ },
    { file: '{"analyticsUrl": "http://localhost:80@stats.test/"}', says: /analyticsUrl/ },
    { file: '{"analyticsUrl": "https://stats.test/m\\u200bphp"}', says: /analyticsUrl/ },
    { file: '{"shareUsageByDefault": "yes"}', says: /shareUsageByDefault/ },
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
  // Each file on a server of its own: a site of its own, with nothing kept from the one before.
  const phone = await engine.phone();
  let page = null;
  try {
    for (const { file, says } of cases) {
      const server = await serveGame({ files: { "settings.json": file } });
      try {
        if (page) await page.goto(server.url);
        else page = await phone.open(server.url);
        await page.waitForFunction(() => !document.getElementById("message").hidden, null, { timeout: 15000 });
        const text = (await page.evaluate(() => document.getElementById("message").textContent)).trim();
        assert.match(text, says, file);
        assert.equal(text.split("\n").length, 1, `one line for ${file}`);
        await page.waitForTimeout(300);
        assert.equal((await h.drawn(page)).frames, 0, `no game drawn for ${file}`);
      } finally {
        await server.stop();
      }
    }
  } finally {
    await phone.close();
  }
});
