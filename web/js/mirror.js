// What assistive technology finds of the game drawn on the canvas: a real button over each button the game
// shows, in its reading order and with its spoken name, the screen's title and hint, and a live region that
// says what changed (web/CONTRACT.md).
"use strict";

(function () {
  const mirror = document.getElementById("mirror");
  const title = document.getElementById("mirror-title");
  const hint = document.getElementById("mirror-hint");
  const list = document.getElementById("mirror-buttons");
  const spoken = document.getElementById("spoken");

  let app = 0;
  let entries = []; // [{path, name, box, button}] in the game's reading order
  let syncing = false; // the game itself moves the page's focus: no echo back to it
  let lastSaid = "";

  function indexOf(button) {
    return entries.findIndex((entry) => entry.button === button);
  }

  function makeButton() {
    const button = document.createElement("button");
    button.type = "button";
    button.addEventListener("focus", () => {
      const index = indexOf(button);
      if (!syncing && app && index >= 0) Module._pictolock_focusMirrored(app, index);
    });
    // A screen reader's activation, or Enter and Space on the focused button.
    button.addEventListener("click", (event) => {
      event.preventDefault();
      const index = indexOf(button);
      if (app && index >= 0) Module._pictolock_pressMirrored(app, index);
    });
    return button;
  }

  // Each button over its button on the canvas, in CSS pixels of the page.
  function place(entry) {
    const from = window.pictolockDesignToPage(entry.box.x, entry.box.y);
    const to = window.pictolockDesignToPage(entry.box.x + entry.box.w, entry.box.y + entry.box.h);
    const style = entry.button.style;
    style.left = `${from.x}px`;
    style.top = `${from.y}px`;
    style.width = `${to.x - from.x}px`;
    style.height = `${to.y - from.y}px`;
  }

  // The "M" and "B" lines of frontend/access_mirror.h.
  function read(lines) {
    const read = { title: "", hint: "", focused: "", said: "", buttons: [] };
    for (const line of lines.split("\n")) {
      const fields = line.split("\t");
      if (fields[0] === "M") [, read.title, read.hint, read.focused, read.said] = fields;
      if (fields[0] === "B") {
        const [x, y, w, h] = fields.slice(3, 7).map(Number);
        read.buttons.push({ path: fields[1], name: fields[2], box: { x, y, w, h } });
      }
    }
    return read;
  }

  function say(words) {
    if (!words) return;
    // The same words again are still a new announcement: a mark no one hears tells them apart.
    spoken.textContent = words === lastSaid ? `${words}\u00a0` : words;
    lastSaid = spoken.textContent;
  }

  function show(fromApp, lines) {
    app = fromApp;
    const now = read(lines);
    title.textContent = now.title;
    hint.textContent = now.hint;
    hint.hidden = now.hint === "";
    const kept = new Map(entries.map((entry) => [entry.path, entry.button]));
    const samePaths =
      entries.length === now.buttons.length && entries.every((entry, i) => entry.path === now.buttons[i].path);
    entries = now.buttons.map((entry) => ({ ...entry, button: kept.get(entry.path) || makeButton() }));
    syncing = true;
    try {
      if (!samePaths) {
        // Buttons kept in place keep the page's focus; only a new order moves them.
        const wanted = new Set(entries.map((entry) => entry.button));
        for (const child of [...list.children]) if (!wanted.has(child)) child.remove();
        entries.forEach((entry, i) => {
          if (list.children[i] !== entry.button) list.insertBefore(entry.button, list.children[i] || null);
        });
      }
      for (const entry of entries) {
        if (entry.button.getAttribute("aria-label") !== entry.name) entry.button.setAttribute("aria-label", entry.name);
        entry.button.dataset.path = entry.path;
        place(entry);
      }
      // The page's focus follows the keyboard's frame, and goes with it.
      const framed = entries.find((entry) => entry.path === now.focused);
      const active = document.activeElement;
      const onMirror = active && active.parentElement === list;
      if (framed && active !== framed.button && (onMirror || active === document.body || active === null))
        framed.button.focus({ preventScroll: true });
      else if (!framed && onMirror) active.blur();
    } finally {
      syncing = false;
    }
    say(now.said);
  }

  function replace() {
    for (const entry of entries) place(entry);
  }

  window.pictolockMirror = { show, replace, hides: mirror };
})();
