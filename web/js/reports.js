// The page's side of the usage reports for the studio's server: each bulk request the game hands over sent with
// fetch, or the browser's beacon once the page is out of sight; the unsent ones kept in IndexedDB for the next
// launch; and the player's say with the visitor id kept beside the progress.
"use strict";

(function () {
  const databaseName = "pictolock-reports";
  const tableName = "kept"; // key → text
  const queueKey = "unsent";
  // Beside the progress's own keys (js/storage.js), so clearing the site's data clears both together.
  const recordKey = "pictolock/usageSharing/record";
  // As the desktop's file: the game's queue keeps itself to 200 reports, near a quarter of this.
  const maxKeptBytes = 64 * 1024;
  // A database that has not answered by then is not waited for: the game starts with nothing kept.
  const startWaitMillis = 3000;
  // A request unanswered this long has failed: its reports stay queued for a later try.
  const answerWaitMillis = 30000;

  let keptQueue = "";
  let connection = null; // the promise of the open database, or of null when the browser gives none
  let writing = null; // the write under way, so that writes land in the order they were handed over
  let pendingText = null; // the newest text not yet written
  let sendNow = null; // the game's, once it listens

  function openDatabase() {
    if (connection) return connection;
    connection = new Promise((resolve) => {
      let request;
      try {
        request = indexedDB.open(databaseName, 1);
      } catch (refused) {
        return resolve(null);
      }
      request.onupgradeneeded = () => request.result.createObjectStore(tableName);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    });
    return connection;
  }

  async function readQueue() {
    const database = await openDatabase();
    if (!database) return "";
    return new Promise((resolve) => {
      try {
        const read = database.transaction(tableName, "readonly").objectStore(tableName).get(queueKey);
        read.onsuccess = () => resolve(typeof read.result === "string" ? read.result : "");
        read.onerror = () => resolve("");
      } catch (fault) {
        resolve("");
      }
    });
  }

  // Whole lines from the oldest go until the rest fits.
  function bounded(text) {
    while (new TextEncoder().encode(text).length > maxKeptBytes) {
      const newline = text.indexOf("\n");
      text = newline < 0 ? "" : text.slice(newline + 1);
    }
    return text;
  }

  async function writeQueue(text) {
    const database = await openDatabase();
    if (!database) return;
    await new Promise((resolve) => {
      try {
        const transaction = database.transaction(tableName, "readwrite");
        const table = transaction.objectStore(tableName);
        if (text === "") table.delete(queueKey);
        else table.put(bounded(text), queueKey);
        transaction.oncomplete = resolve;
        transaction.onerror = resolve;
        transaction.onabort = resolve;
      } catch (fault) {
        resolve();
      }
    });
  }

  // Only the newest text is ever written; one handed over while a write is under way follows it.
  function keepQueue(text) {
    pendingText = text;
    if (writing) return;
    writing = (async () => {
      while (pendingText !== null) {
        const next = pendingText;
        pendingText = null;
        await writeQueue(next);
      }
      writing = null;
    })();
  }

  function readRecord() {
    try {
      return window.localStorage.getItem(recordKey) || "";
    } catch (fault) {
      return "";
    }
  }

  function keepRecord(text) {
    try {
      window.localStorage.setItem(recordKey, text);
    } catch (fault) {
      // The choice holds for this run only; play goes on.
    }
  }

  // As the server answered: 0 it took them, 1 it never will (any other answer, a redirect too), 2 try later
  // (no answer, a timeout, 408, 429 or 5xx).
  function outcomeOf(response) {
    const status = response.status;
    if (response.type === "opaqueredirect") return 1;
    if (status >= 200 && status < 300) return 0;
    if (status === 408 || status === 429 || status >= 500) return 2;
    return 1;
  }

  // text/plain, so the browser sends it without asking the server first (no preflight); the server reads the
  // body as JSON whatever it is labelled.
  function send(url, body, answer) {
    if (document.visibilityState === "hidden" && typeof navigator.sendBeacon === "function") {
      // A beacon says nothing of how it went: offline it would be taken and lost, so the reports stay kept
      // for the next launch instead.
      if (navigator.onLine === false) return setTimeout(() => answer(2), 0);
      let queued = false;
      try {
        queued = navigator.sendBeacon(url, new Blob([body], { type: "text/plain;charset=UTF-8" }));
      } catch (fault) {
        queued = false;
      }
      // The beacon goes once the browser can; it gives no answer beyond taking it.
      setTimeout(() => answer(queued ? 0 : 2), 0);
      return;
    }
    const abort = typeof AbortController === "function" ? new AbortController() : null;
    const timer = setTimeout(() => abort && abort.abort(), answerWaitMillis);
    fetch(url, {
      method: "POST",
      body,
      headers: { "Content-Type": "text/plain;charset=UTF-8" },
      keepalive: true,
      mode: "cors",
      credentials: "omit",
      cache: "no-store",
      redirect: "manual",
      referrerPolicy: "no-referrer",
      signal: abort ? abort.signal : undefined,
    })
      .then(outcomeOf, () => 2)
      .then((outcome) => {
        clearTimeout(timer);
        answer(outcome);
      });
  }

  // What waits goes at once when the network is back, and as the page goes out of sight (switched away from,
  // closed), by beacon, while it still can.
  const now = () => sendNow && sendNow();
  window.addEventListener("online", now);
  window.addEventListener("pagehide", now);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") now();
  });

  window.pictolockReports = {
    // Reads what the last run kept, before the game starts.
    start: () =>
      Promise.race([
        readQueue().then((text) => {
          keptQueue = text;
        }),
        new Promise((resolve) => setTimeout(resolve, startWaitMillis)),
      ]),
    keptQueue: () => keptQueue,
    keptRecord: readRecord,
    keepQueue,
    keepRecord,
    send,
    onSendNow: (listener) => {
      sendNow = listener;
    },
  };
})();
