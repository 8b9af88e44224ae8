// Lighthouse on the built site as a phone meets it: best practices, search and accessibility held to 100; the
// performance score, which hangs on the machine's speed, reported beside the budgets (build/wasm/lighthouse.json)
// and checked by hand (`node lighthouse.js`), never asserted.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");
const { goals, lighthouseScores } = require("./lighthouse");

let run = null;
const scores = () => (run = run || lighthouseScores());

test("Lighthouse finds nothing to fault in best practices or search, and a largest paint to time", async () => {
  const { scores: found, shortfalls, paints, lhr } = await scores();
  const file = path.join(h.repo, "build", "wasm", "lighthouse.json");
  fs.writeFileSync(file, JSON.stringify({ scores: found, paints }, null, 2) + "\n");
  console.log(`Lighthouse (${path.relative(h.repo, file)}): ${JSON.stringify(found)} ${JSON.stringify(paints)}`);
  for (const id of ["best-practices", "seo"])
    assert.equal(found[id], goals[id], `${id}: ${shortfalls[id].join("; ")}`);
  assert.ok(lhr.audits["largest-contentful-paint"].numericValue > 0, "the page has a largest contentful paint");
});

test("Lighthouse finds nothing to fault in accessibility", async () => {
  const { scores: found, shortfalls } = await scores();
  assert.equal(found.accessibility, goals.accessibility, shortfalls.accessibility.join("; "));
});
