// Benchmark: what the phone page holds in memory on a still level 1 at 390 × 844 and 3 × pixels: the PSS of
// the browser's renderer processes (from /proc/PID/smaps_rollup), the game's wasm memory and the JS heap, and
// the same once more with the page's raster cache cut to one raster, for what the rasters hold.
// Usage: node memory_benchmark.js
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");

const mib = (bytes) => Math.round((bytes / 1048576) * 10) / 10;

// The PSS of each renderer process (the pages' own, not the browser's built-in pages) of the Chromium started
// with this profile folder.
function rendererPss(profileDir) {
  const found = [];
  for (const pid of h.browserProcesses(profileDir)) {
    try {
      // Chromium writes its processes' arguments into one line, split by spaces.
      const args = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").split(/[\0 ]/);
      if (!args.includes("--type=renderer") || args.includes("--top-chrome-webui")) continue;
      const pss = /^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      if (pss) found.push(Number(pss[1]) * 1024);
    } catch {
      // gone meanwhile
    }
  }
  return found.sort((x, y) => y - x);
}

async function onLevelOne(site) {
  const server = await h.serve(site);
  const profile = h.temporaryFolder("pictolock-memory-");
  const context = await h.launchPhoneWithProfile(profile);
  try {
    const { page } = await h.openGame(context, server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await h.tap(page, "buttonStart");
    await h.waitForScreen(page, "L1");
    await h.waitForStill(page);
    await page.waitForTimeout(2000);
    const cdp = await context.newCDPSession(page);
    await cdp.send("HeapProfiler.collectGarbage");
    await page.waitForTimeout(500);
    const inPage = await page.evaluate(() => ({
      wasm: window.Module && window.Module.HEAPU8 ? window.Module.HEAPU8.length : null,
      jsHeap: performance.memory ? performance.memory.usedJSHeapSize : null,
      canvas: document.getElementById("game").width * document.getElementById("game").height * 4,
    }));
    const pss = rendererPss(profile);
    return { pss, ...inPage };
  } finally {
    await context.close();
    await server.stop();
    h.removeFolder(profile);
  }
}

async function main() {
  const whole = await onLevelOne(h.requireSite());
  const copy = h.copyOfSite();
  const script = path.join(copy, "js", "page.js");
  const text = fs.readFileSync(script, "utf8");
  fs.writeFileSync(script, text.replace(/const maxRasterBytes = [^;]+;/, "const maxRasterBytes = 0;"));
  const oneRaster = await onLevelOne(copy);
  h.removeFolder(copy);
  const shown = (list) => list.map(mib).join(" + ");
  console.log(`level 1, renderer PSS: ${shown(whole.pss)} MiB; with one raster kept: ${shown(oneRaster.pss)} MiB`);
  console.log(`wasm memory ${mib(whole.wasm)} MiB, JS heap ${mib(whole.jsHeap)} MiB, canvas ${mib(whole.canvas)} MiB`);
}

main().catch((fault) => {
  console.error(fault);
  process.exit(1);
});
