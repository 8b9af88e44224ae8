// The game's saved numbers in the browser: IndexedDB, whose writes are on the disk when they complete, beside
// localStorage, which older builds wrote alone and which is still read and written.
"use strict";

// The game reads its store on every menu entry and must have the answer at once, but IndexedDB answers only
// later. So the page reads the database once, before the game starts (`start`), and from then on answers every
// read at once from what it knows: the database as read then, every number this page wrote, every number
// another tab of the game saved since (each tab says so on a BroadcastChannel), and localStorage as it is at
// that moment. A write goes to localStorage at once (which Chromium brings to the disk only some seconds later)
// and to the database in a transaction of strict durability, whose completion means the number is on the disk.
//
// Levels only rise. A stored whole number from 0 to the game's last level is a level reached, and neither a
// lower write nor a read ever takes it back: a write keeps the higher of what it writes and what is stored,
// inside the database's transaction (transactions on one database run one after another, across tabs), and a
// read answers the highest level among what it knows. Anything else stored (a fraction, text, a level the game
// does not have) is passed over by reads when a level is known, and replaced by the next write.
//
// A number that no storage took is still known to this page for the rest of its run, and the game hears that
// saving failed. Once there is progress the page asks the browser to keep its storage rather than clear it
// when space runs short or the site is not visited for a while.
(function () {
  const databaseName = "pictolock";
  const tableName = "numbers"; // key → number, the same keys as in localStorage
  const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("pictolock-storage") : null;
  // A database that has not answered by then is not waited for: the game starts on localStorage, and what the
  // database holds still counts from whenever it comes.
  const startWaitMillis = 3000;

  const stored = new Map(); // key → the number the database held when it was read
  const reached = new Map(); // key → the highest number this page wrote, or heard another tab saved
  let connection = null; // the promise of the open database (null inside when there is none), once asked for
  let faultShown = false;
  let keepAsked = false;

  function storageFault(what, key, fault) {
    if (faultShown) return;
    faultShown = true;
    console.log(`pictolock: storage cannot ${what} ${key}: ${(fault && fault.name) || fault}; play goes on`);
  }

  const isLevel = (value, highest) => Number.isInteger(value) && value >= 0 && value <= highest;

  // The highest level among the numbers; without one, the first number there is; NaN when there is none.
  function best(numbers, highest) {
    let answer = NaN;
    let level = -1;
    for (const number of numbers) {
      if (typeof number !== "number" || Number.isNaN(number)) continue;
      if (isLevel(number, highest)) level = Math.max(level, number);
      else if (Number.isNaN(answer)) answer = number;
    }
    return level >= 0 ? level : answer;
  }

  function readLocal(key) {
    try {
      const text = window.localStorage.getItem(key);
      if (text === null || !/^-?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(text.trim())) return NaN;
      return Number(text);
    } catch (fault) {
      storageFault("read", key, fault);
      return NaN;
    }
  }

  function writeLocal(key, value) {
    try {
      if (readLocal(key) !== value) window.localStorage.setItem(key, String(value));
      return true;
    } catch (fault) {
      storageFault("save", key, fault);
      return false;
    }
  }

  function learn(key, value) {
    if (typeof value === "number" && !(reached.get(key) >= value)) reached.set(key, value);
  }

  // Opens the database and reads all it holds. Answers the database, or null when the browser gives none; a
  // connection the browser closes (storage cleared, a newer build upgrading) is opened again at the next write.
  function openDatabase() {
    return new Promise((resolve) => {
      let request;
      try {
        request = window.indexedDB.open(databaseName, 1);
      } catch (fault) {
        storageFault("open", databaseName, fault);
        return resolve(null);
      }
      request.onupgradeneeded = () => request.result.createObjectStore(tableName);
      request.onerror = () => {
        storageFault("open", databaseName, request.error);
        resolve(null);
      };
      request.onsuccess = () => {
        const database = request.result;
        const forget = () => {
          database.close();
          if (connection === opened) connection = null;
        };
        const opened = connection;
        database.onversionchange = forget;
        database.onclose = forget;
        readAll(database).then(
          () => resolve(database),
          (fault) => {
            storageFault("read", databaseName, fault);
            resolve(database);
          },
        );
      };
    });
  }

  function readAll(database) {
    return new Promise((resolve, reject) => {
      const transaction = database.transaction(tableName, "readonly");
      const cursor = transaction.objectStore(tableName).openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return;
        if (typeof at.key === "string" && typeof at.value === "number") stored.set(at.key, at.value);
        at.continue();
      };
      transaction.oncomplete = resolve;
      transaction.onabort = () => reject(transaction.error);
    });
  }

  function database() {
    if (connection === null) {
      connection = openDatabase();
      connection.then((opened) => {
        if (opened === null) connection = null;
      });
    }
    return connection;
  }

  // Keeps the higher of the value and what the database holds, in one transaction; answers the number the
  // database holds once it is on the disk.
  async function saveDurably(key, value, highest) {
    const opened = await database();
    if (opened === null) throw new Error("no database");
    return new Promise((resolve, reject) => {
      const transaction = opened.transaction(tableName, "readwrite", { durability: "strict" });
      const table = transaction.objectStore(tableName);
      let kept = value;
      const there = table.get(key);
      there.onsuccess = () => {
        kept = best([value, there.result], highest);
        if (kept !== there.result) table.put(kept, key);
      };
      transaction.oncomplete = () => resolve(kept);
      transaction.onabort = () => reject(transaction.error || new Error("the save was abandoned"));
    });
  }

  // Asks once a run; the browser decides, and may ask the player.
  function askToKeep() {
    if (keepAsked || !navigator.storage || typeof navigator.storage.persist !== "function") return;
    keepAsked = true;
    navigator.storage.persist().catch(() => {});
  }

  function hasLocalProgress() {
    try {
      return Object.keys(window.localStorage).some((key) => key.startsWith("pictolock/"));
    } catch (fault) {
      return false;
    }
  }

  function read(key, highest) {
    return best([reached.get(key), stored.get(key), readLocal(key)], highest);
  }

  function write(key, value, highest, done) {
    const kept = best([value, read(key, highest)], highest);
    learn(key, kept);
    const inLocal = writeLocal(key, kept);
    saveDurably(key, kept, highest).then(
      (saved) => {
        learn(key, saved);
        if (saved !== kept) writeLocal(key, saved);
        if (channel) channel.postMessage({ key, value: saved });
        askToKeep();
        done(true);
      },
      (fault) => {
        storageFault("save", key, fault);
        if (inLocal) askToKeep();
        done(inLocal);
      },
    );
  }

  if (channel) {
    channel.onmessage = (event) => {
      const { key, value } = event.data || {};
      if (typeof key === "string") learn(key, value);
    };
  }

  window.pictolockStorage = {
    // Reads the database; answers once it has, or once it has been waited for long enough.
    start() {
      return new Promise((resolve) => {
        const timer = setTimeout(resolve, startWaitMillis);
        database().then(() => {
          clearTimeout(timer);
          if (stored.size > 0 || hasLocalProgress()) askToKeep();
          resolve();
        });
      });
    },
    // The number under the key, as described above; NaN when nothing holds one.
    read,
    // Saves the number (or the higher level already there); `done(reachedStorage)` is told later whether any
    // storage took it.
    write,
  };
})();
