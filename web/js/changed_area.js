// Where two frames of drawing commands differ, in device pixels: the page repaints only there, so a tap that
// turns one wheel rasters a wheel's worth of pixels instead of the whole screen (a phone's slow processor spent a
// frame more on the whole). Commands are read as js/page.js reads them (`kind` and fields by name).
"use strict";

(function () {
  // Whole device pixels round the box a command paints, from its design box under its effect (scale about the
  // origin, then shift). A text may run past its box sideways: its band spans the design space's width. Null
  // when the command may paint anywhere (the paper).
  function boundsOf(command, view) {
    const scale = command.scale === undefined ? 1 : command.scale;
    const shiftX = command.shiftX || 0;
    const shiftY = command.shiftY || 0;
    switch (command.kind) {
      case "S":
        return { left: 0, top: 0, right: 0, bottom: 0 };
      case "A":
      case "F":
      case "R":
        break;
      case "T": {
        const margin = command.size * scale;
        const top = view.y + (scale * command.y + shiftY - margin) * view.scale;
        const bottom = view.y + (scale * (command.y + command.h) + shiftY + margin) * view.scale;
        return outward({ left: view.x, top, right: view.x + view.width, bottom });
      }
      default:
        return null;
    }
    const left = view.x + (scale * command.x + shiftX) * view.scale;
    const top = view.y + (scale * command.y + shiftY) * view.scale;
    return outward({
      left,
      top,
      right: left + scale * command.w * view.scale,
      bottom: top + scale * command.h * view.scale,
    });
  }

  // Two pixels more each way, for the antialiased edges of scaled art.
  const outward = (box) => ({
    left: Math.floor(box.left) - 2,
    top: Math.floor(box.top) - 2,
    right: Math.ceil(box.right) + 2,
    bottom: Math.ceil(box.bottom) + 2,
  });

  // The rectangle {x, y, w, h} that holds every command of `before` that `after` lacks and every one of `after`
  // new since `before`, clipped to the design space; null when the whole design space must be painted again:
  // no frame before, the paper changed, or the commands both frames share are no longer in the same order.
  function changedArea(before, after, view) {
    if (!before) return null;
    const keys = (frame) => frame.map((command) => JSON.stringify(command));
    const old = keys(before);
    const now = keys(after);
    const left = new Map();
    for (const key of old) left.set(key, (left.get(key) || 0) + 1);
    const added = [];
    const kept = [];
    now.forEach((key, i) => {
      if (left.get(key) > 0) {
        left.set(key, left.get(key) - 1);
        kept.push(key);
      } else added.push(after[i]);
    });
    const gone = [];
    const stillThere = new Map();
    for (const key of kept) stillThere.set(key, (stillThere.get(key) || 0) + 1);
    const keptBefore = [];
    old.forEach((key, i) => {
      if (stillThere.get(key) > 0) {
        stillThere.set(key, stillThere.get(key) - 1);
        keptBefore.push(key);
      } else gone.push(before[i]);
    });
    if (keptBefore.join("\n") !== kept.join("\n")) return null;
    let area = null;
    for (const command of [...gone, ...added]) {
      const box = boundsOf(command, view);
      if (box === null) return null;
      if (box.right <= box.left || box.bottom <= box.top) continue;
      area = area
        ? {
            left: Math.min(area.left, box.left),
            top: Math.min(area.top, box.top),
            right: Math.max(area.right, box.right),
            bottom: Math.max(area.bottom, box.bottom),
          }
        : box;
    }
    if (area === null) return { x: view.x, y: view.y, w: 0, h: 0 };
    const x = Math.max(area.left, view.x);
    const y = Math.max(area.top, view.y);
    const right = Math.min(area.right, view.x + view.width);
    const bottom = Math.min(area.bottom, view.y + view.height);
    return { x, y, w: Math.max(0, right - x), h: Math.max(0, bottom - y) };
  }

  self.pictolockChangedArea = changedArea;
})();
