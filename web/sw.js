// The offline worker: keeps every file of one build of the game in one cache and answers from it first.
//
// The site builder puts `const site = {version, files, gzipped, integrity}` in front of this file, so every build
// is a new worker with a cache of its own. A new worker downloads its whole build and takes over at once, but a page
// keeps the build it was launched with: each launch (a page load) is pinned to the build that served it, and
// every later request of that page is answered from that build's cache. The next launch gets the new build;
// a build's cache is dropped once no open page uses it. So a page never mixes files of two builds.
//
// The browser or the player may delete the caches, or entries of them, at any time, even while the game is
// open. Each launch online therefore looks over this build's copy and fetches what is missing, as long as the
// site still serves this very build (a newer one brings its own worker and copy).
/* global site */

const cachePrefix = "pictolock-";
const cacheOf = (version) => cachePrefix + version;
// Which build each open page was launched with, kept as tiny entries so that a restarted worker still knows.
const pinsCache = cachePrefix + "pages";
// The deployer's settings.json is not part of a build: it has its own cache across builds, is answered from
// there at once and fetched afresh in the background, for the next launch.
const settingsCache = cachePrefix + "settings";
const settingsPath = "settings.json";
const pins = new Map();

self.addEventListener("install", (event) => {
  event.waitUntil(precache().then(() => self.skipWaiting()));
});

// A file the site has plain and gzipped (`site.gzipped`, plain → gzipped) is kept once: gzipped where the
// browser unzips streams, as the page then fetches it, plain elsewhere.
function filesToKeep() {
  const gzipped = site.gzipped || {};
  const unzips = typeof DecompressionStream === "function";
  const other = new Set(unzips ? Object.keys(gzipped) : Object.values(gzipped));
  return site.files.filter((file) => !other.has(file));
}

async function precache() {
  const cache = await caches.open(cacheOf(site.version));
  const files = filesToKeep();
  // The page's address and index.html are one file, fetched once.
  const sources = [...new Set(files.map(sourceOf))];
  const answers = new Map(await Promise.all(sources.map(async (source) => [source, await fetchOfBuild(source)])));
  for (const [source, answer] of answers) if (!answer.ok) throw new Error(`${source}: HTTP ${answer.status}`);
  for (const file of files) await cache.put(file, answers.get(sourceOf(file)).clone());
  // The page has just fetched the settings too.
  await refreshSettings("force-cache").catch(() => {});
}

const sourceOf = (file) => (file === "index.html" ? "./" : file);

// A file of this build, downloaded once: the worker installs after the page has loaded, so the browser's HTTP
// cache holds what the page fetched, whatever the host's caching headers say (a host that sends no validators
// would otherwise send every file again in full, one that does would answer each with a 304). What comes from
// there must match the build's hash, so a file of an older build kept there never slips into this copy;
// anything else is asked of the site afresh.
async function fetchOfBuild(file) {
  const integrity = site.integrity && site.integrity[file];
  if (integrity) {
    try {
      const kept = await fetch(new Request(file, { cache: "force-cache", integrity }));
      if (kept.ok) return kept;
    } catch (otherBytes) {
      // not this build's file, or not to be had: asked again below
    }
  }
  return fetch(new Request(file, { cache: "no-cache" }));
}

self.addEventListener("activate", (event) => {
  event.waitUntil(dropUnusedBuilds());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const path = url.pathname.slice(scope.pathname.length);
  if (path === settingsPath) {
    event.respondWith(settings());
  } else if (request.mode === "navigate") {
    // A launch: the newest build, pinned to the page it makes.
    if (event.resultingClientId) event.waitUntil(pin(event.resultingClientId, site.version));
    event.waitUntil(dropUnusedBuildsSoon());
    event.waitUntil(refillSoon());
    event.respondWith(fromBuild(site.version, request, path));
  } else {
    event.respondWith(pinnedBuild(event.clientId).then((version) => fromBuild(version, request, path)));
  }
});

// The page a launch replaces (a reload) is still open while the launch begins: look again a little later.
const later = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const dropUnusedBuildsSoon = () =>
  dropUnusedBuilds()
    .then(() => later(1000))
    .then(dropUnusedBuilds)
    .then(() => later(4000))
    .then(dropUnusedBuilds);

async function fromBuild(version, request, path) {
  const cache = await caches.open(cacheOf(version));
  // The page's address with any query (?ads=none) is the one page of the build.
  const key = path === "" || path === "index.html" ? "./" : path;
  const cached = await cache.match(key, { ignoreSearch: true });
  return cached || fetch(request);
}

// Fetches the files of this build that its copy lacks; nothing when the site now serves another build. One
// refill at a time: the launches meanwhile share it.
let refilling = null;
const refillSoon = () => {
  if (!refilling) refilling = refill().catch(() => {}).finally(() => (refilling = null));
  return refilling;
};

async function refill() {
  const cache = await caches.open(cacheOf(site.version));
  const held = new Set((await cache.keys()).map((request) => request.url));
  const missing = site.files.filter((file) => !held.has(new URL(file, self.location).href));
  if (missing.length === 0 || !(await siteServesThisBuild())) return;
  for (const file of missing) {
    const response = await fetchOfBuild(sourceOf(file));
    if (!response.ok) return;
    await cache.put(file, response);
  }
  // A deployment that came in while the files were fetched may have slipped in a file of the new build: the
  // copy is left as it was, and the new build's worker brings a copy of its own.
  if (!(await siteServesThisBuild())) for (const file of missing) await cache.delete(file);
}

async function siteServesThisBuild() {
  const response = await fetch(new Request("site.json", { cache: "no-store" }));
  return response.ok && (await response.json()).version === site.version;
}

const pinKey = (clientId) => `pages/${encodeURIComponent(clientId)}`;

async function pin(clientId, version) {
  pins.set(clientId, version);
  const cache = await caches.open(pinsCache);
  await cache.put(pinKey(clientId), new Response(JSON.stringify({ version, at: Date.now() })));
}

async function pinnedBuild(clientId) {
  if (!clientId) return site.version;
  if (!pins.has(clientId)) {
    const cache = await caches.open(pinsCache);
    const stored = await cache.match(pinKey(clientId));
    if (!stored) return site.version;
    pins.set(clientId, (await stored.json()).version);
  }
  const version = pins.get(clientId);
  return (await caches.has(cacheOf(version))) ? version : site.version;
}

// Forgets the pages that are closed and deletes every build that no open page uses, except this one. A page
// this worker has just launched may not be listed among the open ones yet: its pin stays for a minute. While
// a newer build is on its way in, its cache is not yet anyone's, so nothing is dropped then.
const newerBuildArriving = () => Boolean(self.registration.installing || self.registration.waiting);

async function dropUnusedBuilds() {
  if (newerBuildArriving()) return;
  const open = new Set((await self.clients.matchAll({ includeUncontrolled: true, type: "all" })).map((c) => c.id));
  const pinned = await caches.open(pinsCache);
  const inUse = new Set([cacheOf(site.version), pinsCache, settingsCache]);
  for (const request of await pinned.keys()) {
    const clientId = decodeURIComponent(new URL(request.url).pathname.split("/").pop());
    const { version, at } = await (await pinned.match(request)).json();
    if (open.has(clientId) || (version === site.version && Date.now() - at < 60000)) {
      inUse.add(cacheOf(version));
    } else {
      pins.delete(clientId);
      await pinned.delete(request);
    }
  }
  for (const name of await caches.keys()) {
    if (newerBuildArriving()) return;
    if (name.startsWith(cachePrefix) && !inUse.has(name)) await caches.delete(name);
  }
}

async function settings() {
  const cache = await caches.open(settingsCache);
  const cached = await cache.match(settingsPath);
  const fresh = refreshSettings();
  if (cached) {
    fresh.catch(() => {});
    return cached;
  }
  return fresh;
}

// Fetches settings.json and keeps the answer, "not found" included, so that a game offline starts with the
// settings it last had online.
async function refreshSettings(cacheMode = "no-cache") {
  const response = await fetch(new Request(settingsPath, { cache: cacheMode }));
  if (response.ok || response.status === 404) {
    const cache = await caches.open(settingsCache);
    await cache.put(settingsPath, response.clone());
  }
  return response;
}
