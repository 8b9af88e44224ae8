// The offline worker: keeps every file of one build of the game in one cache and answers from it first.
//
// The site builder puts `const site = {version, files}` in front of this file. A new build is a new worker
// with a new cache name. It downloads the whole new build into its own cache while the old worker goes on
// serving the old one; it takes over only when no page of the old build is open any more (the next launch),
// or at once when a page that is just starting asks it to (message "activateNow"). Each worker answers only
// from its own cache, so a page never gets files of two builds.
/* global site */

const cachePrefix = "pictolock-";
const cacheName = cachePrefix + site.version;
// The deployer's settings.json is not part of a build: it keeps its own cache across builds, is answered from
// there at once, and is fetched afresh in the background for the next launch.
const settingsCache = cachePrefix + "settings";
const settingsPath = "settings.json";

self.addEventListener("install", (event) => {
  event.waitUntil(precache());
});

async function precache() {
  const cache = await caches.open(cacheName);
  // "no-cache" revalidates with the server: an unchanged file costs a 304, and the browser's HTTP cache can
  // never slip in a file of an older build.
  await cache.addAll(site.files.map((file) => new Request(file, { cache: "no-cache" })));
  await refreshSettings().catch(() => {});
}

self.addEventListener("activate", (event) => {
  event.waitUntil(dropOldBuilds());
});

async function dropOldBuilds() {
  const names = await caches.keys();
  await Promise.all(
    names
      .filter((name) => name.startsWith(cachePrefix) && name !== cacheName && name !== settingsCache)
      .map((name) => caches.delete(name)),
  );
}

self.addEventListener("message", (event) => {
  if (event.data === "activateNow") self.skipWaiting();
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
    return;
  }
  event.respondWith(fromBuild(request, path));
});

async function fromBuild(request, path) {
  const cache = await caches.open(cacheName);
  // The page's address with any query (?ads=none) is the one page of the build.
  const key = path === "" || path === "index.html" ? "./" : path;
  const cached = await cache.match(key, { ignoreSearch: true });
  return cached || fetch(request);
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
// same settings as it last had online.
async function refreshSettings() {
  const response = await fetch(new Request(settingsPath, { cache: "no-cache" }));
  if (response.ok || response.status === 404) {
    const cache = await caches.open(settingsCache);
    await cache.put(settingsPath, response.clone());
  }
  return response;
}
