// What every browser test of the phone edition shares: the built site, a local server, Chromium as a phone,
// taps on the game's controls by their layout box, waiting for drawn frames, screenshots and pixel comparison.
// The waits, taps and screenshots take a Playwright page or a tab of any engine (engines.js).
"use strict";

const { spawn } = require("node:child_process");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const { chromium } = require("playwright-core");
const { watchDrawnScreens } = require("./page_watch");

const repo = path.resolve(__dirname, "..", "..");
const siteDir = path.resolve(process.env.PICTOLOCK_SITE || path.join(repo, "build", "wasm", "site"));
const shotsDir = path.join(repo, "build", "wasm", "shots");
const chromiumPath = process.env.PICTOLOCK_CHROMIUM || "/usr/bin/chromium";

// A phone held upright: 390 × 844 CSS pixels at a pixel ratio of 3, with a touch screen.
const phone = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
};

function requireSite() {
  if (!fs.existsSync(path.join(siteDir, "index.html"))) {
    throw new Error(`no site in ${siteDir}: build it first (cmake --build --preset wasm --target pictolock_site)`);
  }
  return siteDir;
}

// A copy of the site in a temporary folder, for tests that add a settings.json or change a file.
function copyOfSite(extraFiles = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pictolock-site-"));
  fs.cpSync(requireSite(), dir, { recursive: true });
  for (const [name, text] of Object.entries(extraFiles)) fs.writeFileSync(path.join(dir, name), text);
  return dir;
}

// Servers still running when the test process ends, however it ends, are ended with it.
const runningServers = new Set();
process.on("exit", () => {
  for (const child of runningServers) {
    try {
      process.kill(child.pid, "SIGTERM");
    } catch {
      // already gone
    }
  }
});
for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => process.exit(1));

// Serves a folder on 127.0.0.1 at a free port with Python's static server; `requests` collects its log lines
// ("GET /path HTTP/1.1" 200). stop() ends that server by its process id.
async function serve(dir) {
  const child = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", dir], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  runningServers.add(child);
  child.on("exit", () => runningServers.delete(child));
  const requests = [];
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("the local server did not start")), 10000);
    child.on("exit", (code) => reject(new Error(`the local server ended with ${code}`)));
    child.stdout.on("data", (chunk) => {
      const match = /port (\d+)/.exec(String(chunk));
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
  });
  child.stderr.on("data", (chunk) => {
    for (const line of String(chunk).split("\n")) {
      const match = /"(GET|HEAD) (\S+) [^"]*" (\d{3})/.exec(line);
      if (match) requests.push({ path: decodeURIComponent(match[2].split("?")[0]), status: Number(match[3]) });
    }
  });
  const stop = () =>
    new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.once("exit", () => resolve());
      process.kill(child.pid, "SIGTERM");
    });
  return { url: `http://127.0.0.1:${port}/`, port, requests, stop };
}

function launchOptions(env = {}) {
  return {
    executablePath: chromiumPath,
    headless: true,
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
    env: { ...process.env, ...env },
  };
}

async function launchPhone(env) {
  const browser = await chromium.launch(launchOptions(env));
  const context = await browser.newContext(phone);
  return { browser, context };
}

// For a test file that plays the built site in one phone browser: the site is served and Chromium started
// before its tests, and both end after them; `server` and `browser` are set on the answer meanwhile.
function phoneOnSite() {
  const { before, after } = require("node:test");
  const shared = { server: null, browser: null };
  before(async () => {
    shared.server = await serve(requireSite());
    ({ browser: shared.browser } = await launchPhone());
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.stop();
  });
  return shared;
}

// A browser with a profile folder that outlives it, as a phone's browser keeps its data between starts.
async function launchPhoneWithProfile(profileDir, env) {
  return chromium.launchPersistentContext(profileDir, { ...launchOptions(env), ...phone });
}

// Every process of the Chromium that runs on this profile folder: its browser process and all it started.
function browserProcesses(profileDir) {
  const parents = new Map();
  let browserPid = null;
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
      const args = fs.readFileSync(`/proc/${name}/cmdline`, "utf8").split("\0");
      if (args.includes(`--user-data-dir=${profileDir}`) && !args.some((arg) => arg.startsWith("--type=")))
        browserPid = Number(name);
    } catch {
      // gone meanwhile
    }
  }
  if (browserPid === null) return [];
  const family = [browserPid];
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, parent] of parents)
      if (family.includes(parent) && !family.includes(pid)) family.push(pid), (grew = true);
  }
  return family;
}

// Kills the browser of a persistent context as the system kills an app: SIGKILL to every one of its processes
// at once, with no chance to write anything more. Answers once they are all gone.
async function killBrowser(context, profileDir) {
  const family = browserProcesses(profileDir);
  assert.ok(family.length > 0, `a Chromium runs on ${profileDir}`);
  const closed = new Promise((resolve) => context.once("close", resolve));
  for (const pid of family) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already gone
    }
  }
  const isAlive = (pid) => {
    try {
      return !/^\d+ \(.*\) Z/.test(fs.readFileSync(`/proc/${pid}/stat`, "utf8"));
    } catch {
      return false;
    }
  };
  while (family.some(isAlive)) await new Promise((resolve) => setTimeout(resolve, 20));
  await closed;
}

// Opens the game and records the console lines it writes; `window.drawnScreens` lists every screen drawn
// since the page began, in order, and `window.drawnNotices` every notice.
async function openGame(context, url, { page } = {}) {
  page = page || context.pages()[0] || (await context.newPage());
  await page.addInitScript(watchDrawnScreens);
  const consoleLines = [];
  page.on("console", (message) => consoleLines.push(message.text()));
  page.on("pageerror", (error) => consoleLines.push(`pageerror: ${error.message}`));
  page.on("requestfailed", (request) => consoleLines.push(`requestfailed: ${request.url()}`));
  await page.goto(url);
  return { page, consoleLines };
}

const drawn = (page) =>
  page.evaluate(() => {
    const data = document.documentElement.dataset;
    return {
      screen: data.drawnScreen,
      frames: Number(data.frames || 0),
      overlay: data.drawnOverlay || "",
      hint: data.drawnHint || "",
    };
  });

async function waitForScreen(page, label, timeout = 15000) {
  await page.waitForFunction((want) => document.documentElement.dataset.drawnScreen === want, label, { timeout });
}

// Polls an async check in the page (service workers, caches) until it holds.
async function waitInPage(page, check, argument, { timeout = 15000, what = "the page's check" } = {}) {
  const end = Date.now() + timeout;
  while (!(await page.evaluate(check, argument))) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(100);
  }
}

// Waits until the game has drawn no new frame for `quiet` ms: every animation on screen has ended.
async function waitForStill(page, quiet = 300, timeout = 10000) {
  const end = Date.now() + timeout;
  let frames = (await drawn(page)).frames;
  for (;;) {
    await page.waitForTimeout(quiet);
    const now = (await drawn(page)).frames;
    if (now === frames) return;
    if (Date.now() > end) throw new Error("the screen never came to rest");
    frames = now;
  }
}

// Taps the middle of a control, found by its layout path, with a real touch (or the engine's nearest input, see
// engines.js), and waits for the frame that shows what the tap did.
async function tap(page, controlPath, { expectFrame = true } = {}) {
  const point = await page.evaluate((control) => {
    const box = window.pictolockBoxOf(control);
    if (!box) return null;
    return window.pictolockDesignToPage(box.x + box.w / 2, box.y + box.h / 2);
  }, controlPath);
  if (!point) throw new Error(`no control ${controlPath} on screen`);
  const before = (await drawn(page)).frames;
  await (page.tapAt ? page.tapAt(point.x, point.y) : page.touchscreen.tap(point.x, point.y));
  if (expectFrame) {
    await page.waitForFunction((count) => Number(document.documentElement.dataset.frames) > count, before, {
      timeout: 5000,
    });
  }
}

// Waits until the page has written a console line (after the first `since` lines); fails with every line
// it wrote. Takes the lines, or a tab of an engine to read them from.
async function waitForConsole(heard, line, { since = 0, timeout = 3000 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const consoleLines = Array.isArray(heard) ? heard : await heard.console();
    if (consoleLines.slice(since).includes(line)) return;
    if (Date.now() > end) throw new Error(`no console line "${line}" in:\n${consoleLines.join("\n")}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function tapTimes(page, controlPath, times) {
  for (let i = 0; i < times; i++) await tap(page, controlPath);
}

// Chromium's screenshots are in the shots folder, another engine's in a folder of its own there.
async function screenshot(page, name) {
  const dir = page.engine && page.engine !== "chromium" ? path.join(shotsDir, page.engine) : shotsDir;
  fs.mkdirSync(dir, { recursive: true });
  const file = path.join(dir, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}

// A level's answer and hint, as the game's content has them (levels/level_content.h).
function levelContent(number) {
  const source = fs.readFileSync(path.join(repo, "levels", "level_content.h"), "utf8");
  const match = new RegExp(`\\{\\s*${number}\\s*,\\s*"([^"]*)"\\s*,\\s*"([^"]*)"\\s*\\}`).exec(source);
  if (!match) throw new Error(`no content for level ${number} in levels/level_content.h`);
  return { answer: match[1], hint: match[2] };
}

// Level 1 has one digit wheel: its answer is how many steps forward from 0.
const levelOneSteps = () => Number(levelContent(1).answer);

const alphabets = {
  Digits: "0123456789",
  Letters: "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
  CompassLetters: "NEWS",
  CrossLetters: "XTNE",
};

// Each level's label, picture and lock, as the game's catalogue has them (levels/level_catalogue.h).
function catalogue() {
  const source = fs.readFileSync(path.join(repo, "levels", "level_catalogue.h"), "utf8");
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

// Turns each wheel of the level on screen to its symbol of the answer the short way round, then tries the
// code.
async function dial(page, level) {
  const { answer } = levelContent(level.number);
  assert.equal(answer.length, level.wheelCount, `level ${level.number}'s answer fits its lock`);
  for (let wheel = 1; wheel <= level.wheelCount; wheel++) {
    const suffix = level.wheelCount === 1 ? "" : String(wheel);
    const index = level.alphabet.indexOf(answer[wheel - 1]);
    assert.ok(index >= 0, `level ${level.number}: "${answer[wheel - 1]}" is on its wheels`);
    const back = level.alphabet.length - index;
    if (index <= back) await tapTimes(page, `${level.pictureKey}/buttonNumber${suffix}`, index);
    else await tapTimes(page, `${level.pictureKey}/buttonNumberPrevious${suffix}`, back);
  }
  await tap(page, `${level.pictureKey}/buttonSend`);
}

// Solves the level on screen and waits for the next one to be drawn.
async function solve(page, levelNumber) {
  const level = catalogue()[levelNumber - 1];
  await waitForScreen(page, `L${levelNumber}`);
  await dial(page, level);
  await waitForScreen(page, level.next);
}

// Decodes the 8-bit RGB or RGBA PNGs that Chromium's screenshots are.
function decodePng(buffer) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString("ascii", offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error("only 8-bit, non-interlaced PNGs");
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`PNG colour type ${body[9]}`);
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = value & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

// The share of pixels whose colour differs noticeably between two screenshots of the same size.
function differingShare(pngA, pngB) {
  const a = decodePng(pngA);
  const b = decodePng(pngB);
  if (a.width !== b.width || a.height !== b.height) return 1;
  let differing = 0;
  for (let i = 0, j = 0; i < a.pixels.length; i += a.channels, j += b.channels) {
    for (let c = 0; c < 3; c++) {
      if (Math.abs(a.pixels[i + c] - b.pixels[j + c]) > 40) {
        differing++;
        break;
      }
    }
  }
  return differing / (a.width * a.height);
}

// A font configuration with every font of the machine but DejaVu, as on a phone. It keeps the machine's
// rules (hinting, antialiasing), which Chromium also applies to web fonts, so only the fonts differ.
function fontConfigWithoutDejaVu() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "pictolock-fonts-"));
  const fontDirs = fs
    .readdirSync("/usr/share/fonts/truetype")
    .filter((name) => !/dejavu/i.test(name))
    .map((name) => `  <dir>/usr/share/fonts/truetype/${name}</dir>`);
  if (fontDirs.length === 0) throw new Error("no font but DejaVu on this machine: install fonts-liberation");
  const file = path.join(dir, "fonts.conf");
  fs.writeFileSync(
    file,
    [
      '<?xml version="1.0"?>',
      '<!DOCTYPE fontconfig SYSTEM "fonts.dtd">',
      "<fontconfig>",
      ...fontDirs,
      '  <include ignore_missing="yes">/etc/fonts/conf.d</include>',
      `  <cachedir>${dir}/cache</cachedir>`,
      "</fontconfig>",
      "",
    ].join("\n"),
  );
  return file;
}

function removeFolder(dir) {
  fs.rmSync(dir, { recursive: true, force: true });
}

function temporaryFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

module.exports = {
  catalogue,
  copyOfSite,
  decodePng,
  dial,
  differingShare,
  drawn,
  fontConfigWithoutDejaVu,
  killBrowser,
  launchOptions,
  browserProcesses,
  launchPhone,
  levelContent,
  levelOneSteps,
  launchPhoneWithProfile,
  openGame,
  phone,
  phoneOnSite,
  removeFolder,
  repo,
  requireSite,
  screenshot,
  serve,
  shotsDir,
  siteDir,
  solve,
  tap,
  tapTimes,
  temporaryFolder,
  waitForConsole,
  waitInPage,
  waitForScreen,
  waitForStill,
};
