// Runs the browser test files one after another (each starts its own browser and server, and the budgets'
// timings need the machine to themselves): every file in Chromium, the files a player meets in every browser
// in Firefox and WebKit too (engines.js), the budgets last; fails when any run fails.
// Usage: node run.js [FILE...], with PICTOLOCK_ENGINE=chromium|firefox|webkit to run them in that one engine.
"use strict";

const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

// Back and Forward, the first launch, a level by touch and by keyboard, the first cue, progress across a reload and a restart,
// the second visit offline, the hint with its advertisement, and the deployer's settings.
const inEveryEngine = [
  "back.test.js",
  "play.test.js",
  "keyboard.test.js",
  "progress.test.js",
  "offline.test.js",
  "hints.test.js",
  "settings.test.js",
];
const otherEngines = ["firefox", "webkit"];

const named = process.argv.slice(2);
const files = (named.length ? named : fs.readdirSync(__dirname).filter((name) => name.endsWith(".test.js")))
  .map((name) => path.basename(name))
  .sort((a, b) => (a === "budgets.test.js") - (b === "budgets.test.js") || a.localeCompare(b));

const runs = [];
if (process.env.PICTOLOCK_ENGINE) {
  for (const file of files) runs.push({ engine: process.env.PICTOLOCK_ENGINE, file });
} else {
  const budgets = files.filter((file) => file === "budgets.test.js");
  const others = files.filter((file) => file !== "budgets.test.js");
  for (const file of others) runs.push({ engine: "chromium", file });
  for (const engine of otherEngines) {
    for (const file of others.filter((name) => inEveryEngine.includes(name))) runs.push({ engine, file });
  }
  for (const file of budgets) runs.push({ engine: "chromium", file });
}

const failed = [];
const took = new Map();
for (const { engine, file } of runs) {
  console.log(`\n# ${engine}: ${file}`);
  const start = Date.now();
  const result = spawnSync(process.execPath, ["--test", path.join(__dirname, file)], {
    stdio: "inherit",
    env: { ...process.env, PICTOLOCK_ENGINE: engine },
  });
  took.set(engine, (took.get(engine) || 0) + (Date.now() - start));
  if (result.status !== 0) failed.push(`${file} in ${engine}`);
}
const perEngine = [...took].map(([engine, ms]) => `${engine} ${Math.round(ms / 1000)} s`);
console.log(`\n# time per engine: ${perEngine.join(", ")}`);
if (failed.length) {
  console.error(`\nfailed: ${failed.join(", ")}`);
  process.exit(1);
}
