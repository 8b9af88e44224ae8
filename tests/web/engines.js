// The three browser engines the phone edition is played in, behind the same few moves: a phone (a browser with
// storage of its own, or on a kept profile), the game opened in a tab at the phone's size, a tap at a page
// point, the page read and its console heard, a reload, the network cut, a screenshot. PICTOLOCK_ENGINE chooses
// the engine: chromium (the default: Playwright driving Debian's Chromium, as every other test does), firefox
// (Puppeteer over WebDriver BiDi driving Debian's Firefox ESR) or webkit (Selenium driving WebKitGTK's
// MiniBrowser through WebKitWebDriver, under Xvfb with a window manager).
"use strict";

const { after } = require("node:test");
const { execFile, spawn } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const path = require("node:path");
const h = require("./harness");
const watch = require("./page_watch");

const phoneScreen = {
  width: h.phone.viewport.width,
  height: h.phone.viewport.height,
  scale: h.phone.deviceScaleFactor,
};
const firefoxPath = process.env.PICTOLOCK_FIREFOX || "/usr/bin/firefox-esr";
const miniBrowserPath =
  process.env.PICTOLOCK_MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Processes started here that are still running when the test process ends, however it ends, end with it.
const started = new Set();
process.on("exit", () => {
  for (const child of started) {
    try {
      process.kill(child.pid, "SIGTERM");
    } catch {
      // already gone
    }
  }
});

function start(command, args, options) {
  const child = spawn(command, args, options);
  started.add(child);
  child.on("exit", () => started.delete(child));
  return child;
}

function stop(child) {
  return new Promise((resolve) => {
    if (!child || child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once("exit", () => resolve());
    process.kill(child.pid, "SIGTERM");
  });
}

// What every tab of a Playwright or Puppeteer page shares: the console heard through the driver, and the
// page's own moves.
class DriverTab {
  constructor(engine, page, consoleLines) {
    this.engine = engine;
    this.page = page;
    this.consoleLines = consoleLines;
  }
  evaluate(check, argument) {
    return this.page.evaluate(check, argument);
  }
  waitForTimeout(ms) {
    return sleep(ms);
  }
  reload() {
    return this.page.reload();
  }
  goto(url) {
    return this.page.goto(url);
  }
  // The browser's Back and Forward, as its buttons (or a phone's Back) move through the tab's history.
  goBack() {
    return this.page.goBack();
  }
  goForward() {
    return this.page.goForward();
  }
  screenshot(options) {
    return this.page.screenshot(options);
  }
  // Every console line of the tab so far, across reloads.
  async console() {
    return this.consoleLines;
  }
  close() {
    return this.page.close();
  }
  // A key pressed and let go on the page, by its KeyboardEvent.key name ("Enter", "ArrowUp", "F1", "7").
  pressKey(key) {
    return this.page.keyboard.press(key);
  }
}

// --- Chromium -----------------------------------------------------------------------------------------------

class ChromiumTab extends DriverTab {
  waitForFunction(check, argument, options) {
    return this.page.waitForFunction(check, argument, options);
  }
  tapAt(x, y) {
    return this.page.touchscreen.tap(x, y);
  }
}

class ChromiumPhone {
  constructor(context, profiled) {
    this.context = context;
    this.profiled = profiled;
    this.opened = 0;
  }
  async open(url) {
    // A profile's browser starts with one blank tab, which the first game takes.
    const page = this.profiled && this.opened === 0 ? undefined : await this.context.newPage();
    this.opened += 1;
    const { page: opened, consoleLines } = await h.openGame(this.context, url, { page });
    return new ChromiumTab("chromium", opened, consoleLines);
  }
  setOffline(offline) {
    return this.context.setOffline(offline);
  }
  close() {
    return this.context.close();
  }
}

const chromium = {
  name: "chromium",
  touch: true, // taps are touches
  keepsProfile: true, // a browser started again on a profile finds what it kept
  goesOffline: true, // the driver can cut the network
  watchesFromPage: false, // the driver runs the watchers before the page's own scripts
  browser: null,
  async phone({ profile } = {}) {
    if (profile) return new ChromiumPhone(await h.launchPhoneWithProfile(profile), true);
    if (!this.browser) this.browser = require("playwright-core").chromium.launch(h.launchOptions());
    return new ChromiumPhone(await (await this.browser).newContext(h.phone), false);
  },
  async close() {
    const browser = this.browser;
    this.browser = null;
    if (browser) await (await browser).close();
  },
};

// --- Firefox ------------------------------------------------------------------------------------------------

class FirefoxTab extends DriverTab {
  waitForFunction(check, argument, { timeout = 30000 } = {}) {
    return this.page.waitForFunction(check, { timeout, polling: 20 }, argument);
  }
  // Puppeteer's touches reach the page as touch events (touchstart, touchend) with touch pointer events.
  tapAt(x, y) {
    return this.page.touchscreen.tap(x, y);
  }
}

class FirefoxPhone {
  constructor(context, end) {
    this.context = context;
    this.end = end;
    this.offline = false;
    this.tabs = new Set();
  }
  async open(url) {
    const blank = (await this.context.pages()).find((page) => page.url() === "about:blank" && !this.tabs.has(page));
    const page = blank || (await this.context.newPage());
    this.tabs.add(page);
    page.once("close", () => this.tabs.delete(page));
    await page.setViewport({
      width: phoneScreen.width,
      height: phoneScreen.height,
      deviceScaleFactor: phoneScreen.scale,
      isMobile: true,
      hasTouch: true,
    });
    if (this.offline) await page.setOfflineMode(true);
    await page.evaluateOnNewDocument(watch.watchDrawnScreens);
    const consoleLines = [];
    page.on("console", (message) => consoleLines.push(message.text()));
    page.on("pageerror", (error) => consoleLines.push(`pageerror: ${error.message}`));
    page.on("requestfailed", (request) => consoleLines.push(`requestfailed: ${request.url()}`));
    await page.goto(url);
    return new FirefoxTab("firefox", page, consoleLines);
  }
  async setOffline(offline) {
    this.offline = offline;
    for (const page of this.tabs) await page.setOfflineMode(offline);
  }
  close() {
    return this.end();
  }
}

// A sound server whose one output plays into nothing, as a phone's speaker for a machine without one: Firefox
// starts no Web Audio at all without an output to play on (its audio context never leaves "suspended").
async function startSoundServer() {
  const dir = h.temporaryFolder("pictolock-sound-");
  const socket = path.join(dir, "native");
  const server = start(
    "pulseaudio",
    [
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--use-pid-file=no",
      "--load=module-null-sink",
      `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`,
    ],
    { env: { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir }, stdio: "ignore" },
  );
  const end = Date.now() + 10000;
  while (!fs.existsSync(socket)) {
    if (server.exitCode !== null) throw new Error(`pulseaudio ended with ${server.exitCode}`);
    if (Date.now() > end) throw new Error("pulseaudio did not start");
    await sleep(50);
  }
  return { env: { PULSE_SERVER: `unix:${socket}` }, server, dir };
}

async function launchFirefox(profile) {
  if (!firefox.sound) firefox.sound = startSoundServer();
  const { env } = await firefox.sound;
  return require("puppeteer-core").launch({
    browser: "firefox",
    executablePath: firefoxPath,
    headless: true,
    protocol: "webDriverBiDi",
    userDataDir: profile,
    env: { ...process.env, ...env },
  });
}

const firefox = {
  name: "firefox",
  touch: true,
  keepsProfile: true,
  goesOffline: true,
  watchesFromPage: false,
  browser: null,
  sound: null,
  async phone({ profile } = {}) {
    if (profile) {
      const browser = await launchFirefox(profile);
      return new FirefoxPhone(browser.defaultBrowserContext(), () => browser.close());
    }
    if (!this.browser) this.browser = launchFirefox();
    const context = await (await this.browser).createBrowserContext();
    return new FirefoxPhone(context, () => context.close());
  },
  async close() {
    const browser = this.browser;
    const sound = this.sound;
    this.browser = null;
    this.sound = null;
    if (browser) await (await browser).close();
    if (sound) {
      const { server, dir } = await sound;
      await stop(server);
      h.removeFolder(dir);
    }
  },
};

// --- WebKit -------------------------------------------------------------------------------------------------

// The driver of WebKitGTK runs no script before the page's own and hears no console: the page served to it
// carries the watchers (page_watch.js), and its console lines are read back from the tab.
class WebKitTab {
  constructor(phone) {
    this.engine = "webkit";
    this.phone = phone;
    this.session = phone.session;
  }
  async evaluate(check, argument) {
    return this.session.executeScript(`return (${check})(arguments[0]);`, argument === undefined ? null : argument);
  }
  async waitForFunction(check, argument, { timeout = 30000 } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(check, argument);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${check}`);
      await sleep(20);
    }
  }
  waitForTimeout(ms) {
    return sleep(ms);
  }
  // WebKitGTK's driver turns a touch pointer's actions into mouse events (pointerType "mouse", no touch
  // events; the engine has no touch screen to offer): a tap here is the mouse's press and release on the spot.
  async tapAt(x, y) {
    const { Origin } = require("selenium-webdriver");
    await this.session
      .actions()
      .move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT, duration: 0 })
      .press()
      .release()
      .perform();
  }
  async pressKey(key) {
    const { Key } = require("selenium-webdriver");
    const named = {
      Enter: Key.ENTER,
      Escape: Key.ESCAPE,
      Tab: Key.TAB,
      F1: Key.F1,
      ArrowUp: Key.ARROW_UP,
      ArrowDown: Key.ARROW_DOWN,
      ArrowLeft: Key.ARROW_LEFT,
      ArrowRight: Key.ARROW_RIGHT,
    };
    await this.session.actions().sendKeys(named[key] || key).perform();
  }
  reload() {
    return this.session.navigate().refresh();
  }
  goto(url) {
    return this.session.get(url);
  }
  goBack() {
    return this.session.navigate().back();
  }
  goForward() {
    return this.session.navigate().forward();
  }
  async screenshot({ path: file } = {}) {
    const png = Buffer.from(await this.session.takeScreenshot(), "base64");
    if (file) fs.writeFileSync(file, png);
    return png;
  }
  async console() {
    return this.evaluate((key) => JSON.parse(sessionStorage.getItem(key) || "[]"), watch.consoleKey);
  }
  // The phone's one window stays, blank, for the next tab: closing it would end the driver's session.
  async close() {
    await this.session.get("about:blank");
    this.phone.tab = null;
  }
}

class WebKitPhone {
  constructor(session, driver) {
    this.session = session;
    this.driver = driver;
    this.tab = null;
  }
  async open(url) {
    if (this.tab) throw new Error("a WebKit phone here plays one tab at a time: close the other first");
    this.tab = new WebKitTab(this);
    await this.session.get(url);
    return this.tab;
  }
  setOffline() {
    throw new Error("WebKitWebDriver has no way to cut the network");
  }
  async close() {
    try {
      await this.session.quit();
    } finally {
      await stop(this.driver);
    }
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function windowManagerRunning(display) {
  return new Promise((resolve) => {
    execFile("xprop", ["-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"], (fault, out) =>
      resolve(!fault && /window id/.test(out)),
    );
  });
}

// A screen of exactly the phone's size in device pixels, with a window manager, so that the browser's
// full-screen window is the phone's viewport. GDK_SCALE gives the phone's pixel ratio.
async function startScreen() {
  const width = phoneScreen.width * phoneScreen.scale;
  const height = phoneScreen.height * phoneScreen.scale;
  const xvfb = start("Xvfb", ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const number = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("Xvfb did not start")), 10000);
    xvfb.once("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
    xvfb.stdio[3].on("data", (chunk) => {
      clearTimeout(timer);
      resolve(String(chunk).trim());
    });
  });
  const display = `:${number}`;
  const env = { ...process.env, DISPLAY: display, GDK_SCALE: String(phoneScreen.scale) };
  delete env.WAYLAND_DISPLAY;
  const windowManager = start("openbox", [], { env, stdio: "ignore" });
  const end = Date.now() + 10000;
  while (!(await windowManagerRunning(display))) {
    if (Date.now() > end) throw new Error(`no window manager on ${display}`);
    await sleep(50);
  }
  return { env, processes: [windowManager, xvfb] };
}

async function driverReady(url, driver) {
  const end = Date.now() + 10000;
  for (;;) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended with ${driver.exitCode}`);
    try {
      if ((await fetch(`${url}/status`)).ok) return;
    } catch {
      // not listening yet
    }
    if (Date.now() > end) throw new Error("WebKitWebDriver did not start");
    await sleep(50);
  }
}

const webkit = {
  name: "webkit",
  touch: false,
  // MiniBrowser under automation keeps its data in an ephemeral session: a new start begins with nothing.
  keepsProfile: false,
  goesOffline: false,
  watchesFromPage: true,
  screen: null,
  async phone({ profile } = {}) {
    if (profile) throw new Error("MiniBrowser under WebKitWebDriver cannot start again on a kept profile");
    if (!this.screen) this.screen = startScreen();
    const { env } = await this.screen;
    const port = await freePort();
    const url = `http://127.0.0.1:${port}`;
    const driver = start("WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore" });
    await driverReady(url, driver);
    const { Builder } = require("selenium-webdriver");
    const session = await new Builder()
      .usingServer(url)
      .withCapabilities({
        browserName: "MiniBrowser",
        "webkitgtk:browserOptions": { binary: miniBrowserPath, args: ["--automation", "--full-screen"] },
      })
      .build();
    const phone = new WebKitPhone(session, driver);
    const size = await session.executeScript("return [innerWidth, innerHeight, devicePixelRatio];");
    const wanted = [phoneScreen.width, phoneScreen.height, phoneScreen.scale];
    if (size.join() !== wanted.join()) {
      await phone.close();
      throw new Error(`MiniBrowser's viewport is ${size.join(" × ")}, not the phone's ${wanted.join(" × ")}`);
    }
    return phone;
  },
  async close() {
    const screen = this.screen;
    this.screen = null;
    if (screen) for (const child of (await screen).processes) await stop(child);
  },
};

// --- The chosen engine --------------------------------------------------------------------------------------

const engines = { chromium, firefox, webkit };
const engineNames = Object.keys(engines);
const engine = engines[process.env.PICTOLOCK_ENGINE || "chromium"];
if (!engine) throw new Error(`PICTOLOCK_ENGINE is one of ${engineNames.join(", ")}`);

// The engine's browsers and screen end after the test file's tests.
after(() => engine.close());

// Serves the built site for the chosen engine: a copy when files are added, when the test changes it
// (`copy`), or when the engine must find the watchers in the page itself.
async function serveGame({ files = {}, copy = false } = {}) {
  const copied = copy || engine.watchesFromPage || Object.keys(files).length > 0;
  const dir = copied ? h.copyOfSite(files) : h.requireSite();
  if (engine.watchesFromPage) {
    const page = path.join(dir, "index.html");
    fs.writeFileSync(page, watch.pageWithWatchers(fs.readFileSync(page, "utf8")));
  }
  const server = await h.serve(dir);
  const stopServer = server.stop;
  return {
    ...server,
    dir,
    stop: async () => {
      await stopServer();
      if (copied) h.removeFolder(dir);
    },
  };
}

// For a test file that plays the built site: it is served before the tests and ends after them.
function gameOnSite() {
  const { before } = require("node:test");
  const shared = { server: null };
  before(async () => {
    shared.server = await serveGame();
  });
  after(async () => {
    await shared.server?.stop();
  });
  return shared;
}

// The options of a test the chosen engine cannot play, with the reason.
const unless = (can, reason) => (can ? {} : { skip: `${engine.name}: ${reason}` });

module.exports = { engine, engineNames, gameOnSite, serveGame, unless };
