// Lighthouse's four scores of the built site as a phone meets it, served by a host that compresses text only:
// `node lighthouse.js` prints each score against its goal and every audit that fell short (--json FILE keeps
// the whole report); lighthouse.test.js holds the scores that do not hang on the machine's speed.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");
const { serveAsHost } = require("./static_host");

// What the phone page aims at (README's budgets), in Lighthouse's 0–100.
const goals = { performance: 95, accessibility: 100, "best-practices": 100, seo: 100 };
const paints = ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "speed-index"];

// One run of Lighthouse's default phone (its mobile emulation, simulated slow network and 4 × CPU) on the site.
// Answers { scores: {category: 0–100}, shortfalls: {category: [audit titles]}, paints: {audit: text}, lhr }.
async function lighthouseScores(site = h.requireSite()) {
  const { default: lighthouse } = await import("lighthouse");
  const chromeLauncher = await import("chrome-launcher");
  const host = await serveAsHost(site, { compress: "text" });
  const flags = ["--headless=new", "--disable-gpu"];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  let chrome;
  let result;
  try {
    chrome = await chromeLauncher.launch({ chromePath: h.launchOptions().executablePath, chromeFlags: flags });
    result = await lighthouse(host.url, {
      port: chrome.port,
      output: "json",
      logLevel: "error",
      onlyCategories: Object.keys(goals),
    });
  } finally {
    await chrome?.kill();
    await host.stop();
  }
  const { lhr } = result;
  const scores = {};
  const shortfalls = {};
  for (const id of Object.keys(goals)) {
    const category = lhr.categories[id];
    scores[id] = Math.round(category.score * 100);
    shortfalls[id] = category.auditRefs
      .map((ref) => ({ ref, audit: lhr.audits[ref.id] }))
      .filter(({ ref, audit }) => ref.weight > 0 && audit.score !== null && audit.score < 1)
      .map(({ audit }) => `${audit.id}: ${audit.title}${audit.displayValue ? ` (${audit.displayValue})` : ""}`);
  }
  const shown = Object.fromEntries(paints.map((id) => [id, lhr.audits[id].displayValue || "none"]));
  return { scores, shortfalls, paints: shown, lhr };
}

async function main() {
  const jsonAt = process.argv.indexOf("--json");
  const { scores, shortfalls, paints: shown, lhr } = await lighthouseScores();
  if (jsonAt > 0) fs.writeFileSync(path.resolve(process.argv[jsonAt + 1]), JSON.stringify(lhr, null, 1));
  for (const [id, goal] of Object.entries(goals)) {
    console.log(`${lhr.categories[id].title}: ${scores[id]} (goal ${goal})`);
    for (const line of shortfalls[id]) console.log(`  ${line}`);
  }
  for (const [id, value] of Object.entries(shown)) console.log(`${lhr.audits[id].title}: ${value}`);
  if (lhr.runtimeError) console.log(`runtime error: ${lhr.runtimeError.message}`);
}

if (require.main === module) {
  main().catch((fault) => {
    console.error(fault);
    process.exit(1);
  });
}

module.exports = { goals, lighthouseScores };
