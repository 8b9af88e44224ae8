// Lighthouse's four scores of the built site as a phone meets it, served by a host that compresses text only:
// prints each score and every audit that fell short; with --check, fails when a score is under its goal.
// Usage: node lighthouse.js [--check] [--json FILE]
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");
const { serveAsHost } = require("./static_host");

// What the phone page aims at (README's budgets), in Lighthouse's 0–100.
const goals = { performance: 95, accessibility: 100, "best-practices": 100, seo: 100 };

async function main() {
  const check = process.argv.includes("--check");
  const jsonAt = process.argv.indexOf("--json");
  const { default: lighthouse } = await import("lighthouse");
  const chromeLauncher = await import("chrome-launcher");
  const host = await serveAsHost(h.requireSite(), { compress: "text" });
  const flags = ["--headless=new", "--disable-gpu"];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  const chrome = await chromeLauncher.launch({ chromePath: h.launchOptions().executablePath, chromeFlags: flags });
  let result;
  try {
    // Lighthouse's own phone: its default mobile emulation and simulated slow network and 4 × CPU.
    result = await lighthouse(host.url, {
      port: chrome.port,
      output: "json",
      logLevel: "error",
      onlyCategories: Object.keys(goals),
    });
  } finally {
    await chrome.kill();
    await host.stop();
  }
  const { lhr } = result;
  if (jsonAt > 0) fs.writeFileSync(path.resolve(process.argv[jsonAt + 1]), JSON.stringify(lhr, null, 1));
  const shortOf = [];
  for (const [id, goal] of Object.entries(goals)) {
    const category = lhr.categories[id];
    const score = Math.round(category.score * 100);
    console.log(`${category.title}: ${score} (goal ${goal})`);
    if (score < goal) shortOf.push(`${category.title} ${score} < ${goal}`);
    for (const ref of category.auditRefs) {
      const audit = lhr.audits[ref.id];
      if (ref.weight > 0 && audit.score !== null && audit.score < 1)
        console.log(`  ${audit.id}: ${audit.title}${audit.displayValue ? ` (${audit.displayValue})` : ""}`);
    }
  }
  for (const id of ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "speed-index"])
    console.log(`${lhr.audits[id].title}: ${lhr.audits[id].displayValue}`);
  if (lhr.runtimeError) console.log(`runtime error: ${lhr.runtimeError.message}`);
  if (check && shortOf.length) {
    console.error(`short of the goals: ${shortOf.join(", ")}`);
    process.exit(1);
  }
}

main().catch((fault) => {
  console.error(fault);
  process.exit(1);
});
