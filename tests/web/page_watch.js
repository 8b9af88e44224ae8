// What the tests watch in the page from its very start, before its own scripts run: every screen drawn, and,
// for an engine whose driver hears no console, the console's lines and the page's uncaught errors.
"use strict";

const consoleKey = "pictolock-test/console";

// `window.drawnScreens` lists every screen drawn since the page began, in order; `window.drawnNotices` every
// notice shown.
function watchDrawnScreens() {
  window.drawnScreens = [];
  window.drawnNotices = [];
  new MutationObserver(() => {
    const { drawnScreen, drawnNotice } = document.documentElement.dataset;
    if (drawnScreen && window.drawnScreens[window.drawnScreens.length - 1] !== drawnScreen)
      window.drawnScreens.push(drawnScreen);
    if (drawnNotice && window.drawnNotices[window.drawnNotices.length - 1] !== drawnNotice)
      window.drawnNotices.push(drawnNotice);
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ["data-drawn-screen", "data-drawn-notice"] });
}

// Every console line and uncaught error of the tab, kept in its sessionStorage so that the lines written
// before a reload are still there after it, as a driver's console channel keeps them.
function keepConsoleLines(key) {
  const keep = (line) => {
    try {
      const lines = JSON.parse(sessionStorage.getItem(key) || "[]");
      lines.push(line);
      sessionStorage.setItem(key, JSON.stringify(lines));
    } catch {
      // a storage that refuses loses the line, never the page
    }
  };
  for (const level of ["log", "info", "warn", "error", "debug"]) {
    const write = console[level].bind(console);
    console[level] = (...parts) => {
      keep(parts.map(String).join(" "));
      write(...parts);
    };
  }
  window.addEventListener("error", (event) => keep(`pageerror: ${event.message}`));
  window.addEventListener("unhandledrejection", (event) =>
    keep(`pageerror: ${(event.reason && event.reason.message) || event.reason}`),
  );
}

// The page with both watchers as the first script of its head, for a driver that can run nothing in a page
// before the page's own scripts.
function pageWithWatchers(html) {
  const script = `<script>(${watchDrawnScreens})();(${keepConsoleLines})(${JSON.stringify(consoleKey)});</script>`;
  if (!html.includes("<head>")) throw new Error("the page has no <head> to watch it from");
  return html.replace("<head>", `<head>\n${script}`);
}

module.exports = { consoleKey, keepConsoleLines, pageWithWatchers, watchDrawnScreens };
