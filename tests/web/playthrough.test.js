// The whole game on the phone by touch: every level's answer dialled on its wheels, from level 1 to the end.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");

const alphabets = {
  Digits: "0123456789",
  Letters: "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
  CompassLetters: "NEWS",
  CrossLetters: "XTNE",
};

// Each level's label, picture and lock, as the game's catalogue has them (levels/level_catalogue.h).
function catalogue() {
  const source = fs.readFileSync(path.join(h.repo, "levels", "level_catalogue.h"), "utf8");
  const rows = [...source.matchAll(/\{"L(\d+)", "(\w+)", (\w+), (\d), "(\w+)"\}/g)].map((m) => ({
    number: Number(m[1]),
    pictureKey: m[2],
    alphabet: alphabets[m[3]],
    wheelCount: Number(m[4]),
    next: m[5],
  }));
  assert.equal(rows.length, 33, "the catalogue's 33 rows");
  return rows;
}

// Turns each wheel to its symbol of the answer the short way round, then tries the code.
async function dial(page, level) {
  const { answer } = h.levelContent(level.number);
  assert.equal(answer.length, level.wheelCount, `level ${level.number}'s answer fits its lock`);
  for (let wheel = 1; wheel <= level.wheelCount; wheel++) {
    const suffix = level.wheelCount === 1 ? "" : String(wheel);
    const index = level.alphabet.indexOf(answer[wheel - 1]);
    assert.ok(index >= 0, `level ${level.number}: "${answer[wheel - 1]}" is on its wheels`);
    const back = level.alphabet.length - index;
    if (index <= back) await h.tapTimes(page, `${level.pictureKey}/buttonNumber${suffix}`, index);
    else await h.tapTimes(page, `${level.pictureKey}/buttonNumberPrevious${suffix}`, back);
  }
  await h.tap(page, `${level.pictureKey}/buttonSend`);
}

test("all 33 levels solved by touch lead to the end screen with its cue", async () => {
  const server = await h.serve(h.requireSite());
  const { browser, context } = await h.launchPhone();
  try {
    const { page, consoleLines } = await h.openGame(context, server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await h.tap(page, "buttonStart");
    for (const level of catalogue()) {
      await h.waitForScreen(page, `L${level.number}`);
      await dial(page, level);
      await h.waitForScreen(page, level.next);
    }
    await h.waitForConsole(consoleLines, "pictolock: sound TotalWinSound");
    await h.waitForStill(page);
    await h.screenshot(page, "the-end");
    assert.equal(await page.evaluate(() => localStorage.getItem("pictolock/savedLevelSharedObject/savedLevel")), "33");
    assert.ok(consoleLines.includes("pictolock: report screenView The End"));
    assert.deepEqual(consoleLines.filter((line) => line.startsWith("pageerror")), []);
  } finally {
    await browser.close();
    await server.stop();
  }
});
