// Runs the browser test files one after another (each starts its own Chromium and server, and the budgets'
// timings need the machine to themselves), the budgets last, and fails when any file fails.
"use strict";

const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

const named = process.argv.slice(2);
const files = (named.length ? named : fs.readdirSync(__dirname).filter((name) => name.endsWith(".test.js")))
  .map((name) => path.basename(name))
  .sort((a, b) => (a === "budgets.test.js") - (b === "budgets.test.js") || a.localeCompare(b));
const failed = [];
for (const file of files) {
  const result = spawnSync(process.execPath, ["--test", path.join(__dirname, file)], { stdio: "inherit" });
  if (result.status !== 0) failed.push(file);
}
if (failed.length) {
  console.error(`\nfailed: ${failed.join(", ")}`);
  process.exit(1);
}
