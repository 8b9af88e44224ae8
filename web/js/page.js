// The phone page around the game: starts it, draws its frames, plays its cues, opens links (js/storage.js keeps
// its progress).
"use strict";

(function () {
  const designWidth = 720;
  const designHeight = 1280;
  const barColour = "#2B2D42"; // round the design space, and the ink of the keyboard's frame
  const focusSun = "#FFD166"; // the ring inside the keyboard's frame
  const fontFamily = "DejaVu Sans";
  const maxLogLines = 200;
  const parallelFetches = 6;
  // Enough rasters for every piece of one screen at a phone's 3× pixels; older ones go first.
  const maxRasterBytes = 64 << 20;
  // A cue asked for before the first touch had unlocked the sound still plays if the unlock comes this soon,
  // however long the browser then takes to start its audio (Firefox takes about a second).
  const pendingCueMillis = 1000;
  // Looked up in a Map, so that names every object has (__proto__, constructor, toString) are no settings.
  const settingKinds = new Map([
    ["adUnitId", "text"],
    ["trackingId", "text"],
    ["analyticsUrl", "collector"],
    ["facebookPageUrl", "address"],
    ["twitterPageUrl", "address"],
    ["vkontaktePageUrl", "address"],
    ["moreGamesUrl", "address"],
    ["fullEditionUrl", "address"],
    ["analytics", "flag"],
    ["shareUsageByDefault", "flag"],
  ]);

  const root = document.documentElement;
  const canvas = document.getElementById("game");
  const firstFrame = document.getElementById("first-frame"); // the loading art until the canvas has a frame
  const context = canvas.getContext("2d", { alpha: false });
  const safeArea = document.getElementById("safe-area");
  const message = document.getElementById("message");
  const exitedPage = document.getElementById("exited");
  const analyticsLog = document.getElementById("analytics-log");
  const reports = window.pictolockReports; // js/reports.js

  const started = {
    settingsLines: "",
    analytics: true,
    shareUsageByDefault: false,
    adsNone: false,
    layout: "",
    site: null,
  };
  const images = new Map(); // art file → its image, ready to draw
  const fileBytes = new Map(); // asset file → bytes it counted for when it arrived
  const cues = new Map(); // cue name → decoded AudioBuffer
  const logLines = [];
  let ended = false;
  let framesDrawn = 0;

  // --- Settings -----------------------------------------------------------------------------------------

  // http or https, at most 2048 bytes, with no spaces, control characters or invisible characters of any script.
  function isWebAddress(text) {
    const plain = /^https?:\/\/[^\s\x00-\x1f\x7f-\x9f\u180e\u200b-\u200f\u202a-\u202e\u2060\u2066-\u2069\ufeff]+$/i;
    const invisible = self.pictolockInvisibleCharacters; // the game's own table (js/invisible_characters.js)
    if (invisible && invisible.test(text)) return false;
    return plain.test(text) && new TextEncoder().encode(text).length <= 2048;
  }

  // Where usage reports may go: https, or http to this machine alone (a server tried out locally), the port
  // digits only, as frontend/web_address.h has it.
  function isCollectorAddress(text) {
    return isWebAddress(text) && /^(https:\/\/|http:\/\/(localhost|127\.0\.0\.1|\[::1\])(:\d{1,5})?([/?#]|$))/i.test(text);
  }

  // settings.json beside the page: absent means the defaults; anything else must be right as a whole.
  async function readSettings() {
    let response;
    try {
      response = await fetch("settings.json", { cache: "no-cache" });
    } catch (unreachable) {
      return { lines: "", flags: {} };
    }
    if (response.status === 404) return { lines: "", flags: {} };
    if (!response.ok) return { error: `settings.json cannot be read (HTTP ${response.status})` };
    let value;
    try {
      value = JSON.parse(await response.text());
    } catch (fault) {
      return { error: `settings.json is not valid JSON: ${fault.message}` };
    }
    if (value === null || typeof value !== "object" || Array.isArray(value))
      return { error: "settings.json must hold one JSON object of settings" };
    const lines = [];
    const flags = {};
    for (const [key, setting] of Object.entries(value)) {
      const kind = settingKinds.get(key);
      if (!kind) return { error: `settings.json: unknown key "${key}"` };
      if (kind === "flag") {
        if (typeof setting !== "boolean") return { error: `settings.json: "${key}" must be true or false` };
        flags[key] = setting;
        continue;
      }
      if (typeof setting !== "string") return { error: `settings.json: "${key}" must be a string in quotes` };
      if (/[\x00-\x1f\x7f]/.test(setting)) return { error: `settings.json: "${key}" must be one line of text` };
      if (kind === "address" && !isWebAddress(setting))
        return {
          error: `settings.json: "${key}" must be a web address starting with http:// or https://, of at most 2048 bytes, without spaces or invisible characters`,
        };
      if (kind === "collector" && !isCollectorAddress(setting))
        return {
          error: `settings.json: "${key}" must be a web address starting with https:// (or http:// to this machine), of at most 2048 bytes, without spaces or invisible characters`,
        };
      lines.push(`${key}\t${setting}`);
    }
    return { lines: lines.join("\n"), flags };
  }

  function showMessage(line) {
    message.textContent = line;
    message.hidden = false;
    canvas.hidden = true;
    firstFrame?.parentElement.remove();
  }

  // --- Loading ------------------------------------------------------------------------------------------

  async function fetchOrNull(path, read) {
    try {
      const response = await fetch(path);
      return response.ok ? await read(response) : null;
    } catch (unreachable) {
      return null;
    }
  }

  function siteSize(file) {
    const sizes = started.site && started.site.sizes;
    const size = sizes && sizes["assets/" + file];
    return typeof size === "number" ? size : null;
  }

  // The cue's file in the first format this browser plays, among those the site has.
  function cueFile(name) {
    const formats = [
      ["opus", 'audio/ogg; codecs="opus"'],
      ["ogg", 'audio/ogg; codecs="vorbis"'],
      ["m4a", "audio/mp4"],
      ["mp3", "audio/mpeg"],
      ["wav", "audio/wav"],
    ];
    const files = packed || (started.site && started.site.files.map((file) => file.replace(/^assets\//, "")));
    const probe = document.createElement("audio");
    for (const [extension, type] of formats) {
      const file = `sounds/${name}.${extension}`;
      if (files && !files.includes(file)) continue;
      if (probe.canPlayType(type) !== "") return file;
    }
    return `sounds/${name}.mp3`;
  }

  // The cues are decoded by an offline context, which costs nothing to make: the one that plays them (making it
  // takes the browser some 80 ms of start-up work) is made at the player's first touch, click or key.
  let decoder = null;
  function decodeAudio(bytes) {
    if (!decoder) {
      const OfflineKind = window.OfflineAudioContext;
      decoder = OfflineKind ? new OfflineKind(1, 1, 48000) : openAudio();
    }
    // The callback form, which every browser's Web Audio has.
    return new Promise((resolve, reject) => decoder.decodeAudioData(bytes, resolve, reject));
  }

  // Making an SVG into an image is the browser's slowest part of loading: only the first frame of each
  // animation is made before the game goes on, the rest one by one while the intro plays (its own frames
  // first), in the order the game first shows them. One wanted on screen before its turn is made at once.
  const madeFirst = new Set(); // the first frame of each animation
  const animationFrames = new Set(); // every other frame of an animation
  const madeLater = (file) => !madeFirst.has(file);
  const artBytes = new Map(); // art file → its bytes, until its image is made
  const imagesMade = new Map(); // art file → the promise of its image
  let redrawWanted = false;

  // The image of an art file, made once; the frame on show is drawn again if it was waiting for it.
  function makeImage(file) {
    let made = imagesMade.get(file);
    if (made) return made;
    const bytes = artBytes.get(file);
    if (!bytes) return Promise.resolve(null);
    made = new Promise((resolve) => {
      const image = new Image();
      image.onload = () => {
        images.set(file, image);
        artBytes.delete(file);
        resolve(image);
        if (lastFrame !== null && lastFrame.some((command) => command.file === file)) redrawSoon();
      };
      image.onerror = () => {
        console.warn(`pictolock: cannot draw ${file}`);
        artBytes.delete(file);
        resolve(null);
      };
      image.src = URL.createObjectURL(bytes);
    });
    imagesMade.set(file, made);
    return made;
  }

  function redrawSoon() {
    if (redrawWanted) return;
    redrawWanted = true;
    window.requestAnimationFrame(() => {
      redrawWanted = false;
      painted = null; // the image it waited for may be anywhere in it
      if (!ended && lastFrame !== null) show(lastFrame);
    });
  }

  // What an asset's bytes become: an art file's image (made now unless it can wait), a cue's buffer in Web
  // Audio. A file that cannot be used is passed over; the game draws without it.
  async function useAsset(file, path, bytes) {
    try {
      if (path.startsWith("sounds/")) {
        const cue = file.slice("sounds/".length);
        const whole = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        if (AudioContextKind) cues.set(cue, await decodeAudio(whole));
      } else if (path.endsWith(".svg")) {
        artBytes.set(file, new Blob([bytes], { type: "image/svg+xml" }));
        if (!madeLater(file)) await makeImage(file);
      }
    } catch (fault) {
      console.warn(`pictolock: cannot use ${path}: ${fault}`);
    }
  }

  let packFetch = null; // the pack's answer, asked for as soon as the site says it has one
  let packed = null; // the paths in the pack, once its index has come
  const isCue = (file) => file.startsWith("sounds/") && !file.includes(".");
  const sitePath = (file) => (isCue(file) ? cueFile(file.slice("sounds/".length)) : file);

  // One asset fetched on its own. Answers the bytes it counts for; a file that cannot be had counts as
  // arrived.
  async function loadAsset(file) {
    if (fileBytes.has(file)) return fileBytes.get(file);
    const path = sitePath(file);
    const bytes = await fetchOrNull("assets/" + path, (response) => response.arrayBuffer());
    let counted = siteSize(path);
    if (bytes) {
      if (counted === null) counted = bytes.byteLength;
      await useAsset(file, path, new Uint8Array(bytes));
    } else {
      console.warn(`pictolock: cannot fetch ${path}`);
    }
    fileBytes.set(file, counted || 0);
    return counted || 0;
  }

  // The loading screen's art is in the page from its first paint (index.html's #first-frame, written into the
  // page by the site builder): the game draws that very image instead of fetching it again.
  async function loadFirstFrameArt(file) {
    if (!firstFrame || firstFrame.dataset.art !== file || fileBytes.has(file)) return loadAsset(file);
    try {
      await firstFrame.decode();
    } catch (notDrawn) {
      return 0; // the site has it in the pack only: it is drawn once the pack brings it
    }
    images.set(file, firstFrame);
    fileBytes.set(file, siteSize(file) || 0);
    return fileBytes.get(file);
  }

  // Fetches every asset the game named, a few at a time, reporting bytes as each file arrives.
  async function loadEachAsset(app, files) {
    let total = 0;
    let loaded = 0;
    const unknown = new Set();
    for (const file of files) {
      const size = fileBytes.has(file) ? fileBytes.get(file) : siteSize(sitePath(file));
      if (size === null) unknown.add(file);
      else total += size;
      if (fileBytes.has(file)) loaded += fileBytes.get(file);
    }
    const waiting = files.filter((file) => !fileBytes.has(file));
    Module._pictolock_loadProgress(app, loaded, total);
    const worker = async () => {
      while (waiting.length > 0 && !ended) {
        const file = waiting.shift();
        const bytes = await loadAsset(file);
        if (unknown.has(file)) total += bytes;
        loaded += bytes;
        if (!ended) Module._pictolock_loadProgress(app, loaded, total);
      }
    };
    await Promise.all(Array.from({ length: parallelFetches }, worker));
  }

  // The pack: every asset in one file, read as it streams in, each file put to use as soon as its last byte
  // is in. Answers false when there is no pack to be had, before anything was reported.
  async function loadPack(app, files) {
    let response;
    try {
      response = await packFetch;
    } catch (unreachable) {
      return false;
    }
    if (!response || !response.ok) return false;
    const size = siteSize("assets.pack") || Number(response.headers.get("Content-Length")) || 0;
    let pack = new Uint8Array(size);
    let received = 0;
    let entries = null; // [{path, start, end}] once the index has come
    let next = 0;
    const uses = [];
    let wanted = null; // a packed file's path → the asset the game asked for
    const putToUse = () => {
      if (entries === null) entries = readPackIndex(pack.subarray(0, received));
      if (entries === null) return;
      if (wanted === null) {
        packed = entries.map((entry) => entry.path);
        wanted = new Map(files.filter((file) => !fileBytes.has(file)).map((file) => [sitePath(file), file]));
      }
      for (; next < entries.length && entries[next].end <= received; ++next) {
        const entry = entries[next];
        const file = wanted.get(entry.path);
        if (file !== undefined) uses.push(useAsset(file, entry.path, pack.subarray(entry.start, entry.end)));
      }
    };
    Module._pictolock_loadProgress(app, 0, size);
    const reader = await packReader(response);
    for (;;) {
      const { done, value } = await reader.read();
      if (done || ended) break;
      if (received + value.byteLength > pack.length) {
        const grown = new Uint8Array(Math.max(pack.length * 2, received + value.byteLength));
        grown.set(pack.subarray(0, received));
        pack = grown;
      }
      pack.set(value, received);
      received += value.byteLength;
      Module._pictolock_loadProgress(app, received, Math.max(size, received));
      putToUse();
    }
    await Promise.all(uses);
    return entries !== null && entries.length > 0;
  }

  // The pack's bytes as they come in. The gzipped pack is unzipped here, unless the host sent it with a
  // Content-Encoding the browser has already undone: its first two bytes say which.
  async function packReader(response) {
    const reader = response.body.getReader();
    let head = await reader.read();
    const gzipped = !head.done && head.value.length >= 2 && head.value[0] === 0x1f && head.value[1] === 0x8b;
    const read = () => {
      if (head === null) return reader.read();
      const chunk = head;
      head = null;
      return Promise.resolve(chunk);
    };
    if (!gzipped) return { read };
    const body = new ReadableStream({
      async pull(controller) {
        const { done, value } = await read();
        if (done) controller.close();
        else controller.enqueue(value);
      },
      cancel: (reason) => reader.cancel(reason),
    });
    return body.pipeThrough(new DecompressionStream("gzip")).getReader();
  }

  // "pictolock-pack", a "SIZE<tab>PATH" line a file, an empty line, then the bytes: where each file lies.
  // Nothing until the whole index has come (or when it is not a pack).
  function readPackIndex(bytes) {
    let end = -1;
    for (let i = 0; i + 1 < bytes.length; i++) {
      if (bytes[i] === 10 && bytes[i + 1] === 10) {
        end = i;
        break;
      }
    }
    if (end < 0) return null;
    const lines = new TextDecoder().decode(bytes.subarray(0, end)).split("\n");
    if (lines[0] !== "pictolock-pack") return [];
    const entries = [];
    let at = end + 2;
    for (const line of lines.slice(1)) {
      const tab = line.indexOf("\t");
      const size = Number(line.slice(0, tab));
      if (tab < 0 || !Number.isInteger(size) || size < 0) return entries;
      entries.push({ path: line.slice(tab + 1), start: at, end: at + size });
      at += size;
    }
    return entries;
  }

  async function loadAssets(app, list) {
    const files = [];
    for (const line of list.split("\n")) {
      const [file, part] = line.split("\t");
      if (!file) continue;
      files.push(file);
      if (part === "first") madeFirst.add(file);
      if (part === "frame") animationFrames.add(file);
    }
    if (!(packFetch && (await loadPack(app, files)))) await loadEachAsset(app, files);
    if (ended) return;
    Module._pictolock_loadComplete(app);
    registerOfflineWorker();
    const order = [...files.filter((file) => animationFrames.has(file)), ...files];
    for (const file of order) if (!ended && artBytes.has(file)) await makeImage(file);
  }

  function registerOfflineWorker() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register("sw.js").catch((fault) => console.warn(`pictolock: no offline play: ${fault}`));
  }

  async function loadFonts() {
    if (!document.fonts || typeof FontFace === "undefined") return;
    const faces = [
      new FontFace(fontFamily, "url(fonts/DejaVuSans.woff2)", { weight: "normal" }),
      new FontFace(fontFamily, "url(fonts/DejaVuSans-Bold.woff2)", { weight: "bold" }),
    ];
    await Promise.all(
      faces.map((face) =>
        face.load().then(
          (loaded) => document.fonts.add(loaded),
          (fault) => console.warn(`pictolock: cannot load a font: ${fault}`),
        ),
      ),
    );
  }

  // --- Drawing ------------------------------------------------------------------------------------------

  let view = null; // where the design space lies: device pixels per design pixel, its offset in device pixels
  let lastFrame = null; // the commands of the frame on show, read
  let lastBoxes = new Map();
  const rasters = new Map(); // "file|width|height" → canvas, least recently used first
  let rasterBytes = 0;
  const capHeights = new Map();

  // The design space fills the safe area's width or height, centred, on whole device pixels.
  function measure() {
    const ratio = window.devicePixelRatio || 1;
    const width = window.innerWidth;
    const height = window.innerHeight;
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    const safe = safeArea.getBoundingClientRect();
    const safeWidth = safe.width > 0 ? safe.width : width;
    const safeHeight = safe.height > 0 ? safe.height : height;
    const cssScale = Math.min(safeWidth / designWidth, safeHeight / designHeight);
    const scale = cssScale * ratio;
    view = {
      ratio,
      scale,
      x: Math.round((safe.left + (safeWidth - designWidth * cssScale) / 2) * ratio),
      y: Math.round((safe.top + (safeHeight - designHeight * cssScale) / 2) * ratio),
      width: Math.round(designWidth * scale), // the design space in whole device pixels
      height: Math.round(designHeight * scale),
    };
  }

  function raster(file, image, width, height) {
    const key = `${file}|${width}|${height}`;
    rastersDrawn.add(key);
    let made = rasters.get(key);
    if (made) {
      rasters.delete(key);
      rasters.set(key, made);
      return made;
    }
    made = document.createElement("canvas");
    made.width = width;
    made.height = height;
    // The browser draws the SVG as shapes at this size: sharp at the device's own pixels.
    made.getContext("2d").drawImage(image, 0, 0, width, height);
    rasters.set(key, made);
    rasterBytes += width * height * 4;
    for (const [oldKey, old] of rasters) {
      if (rasterBytes <= maxRasterBytes || rasters.size <= 1) break;
      rasters.delete(oldKey);
      rasterBytes -= old.width * old.height * 4;
    }
    return made;
  }

  // Where a design point lands under an effect (scale about the origin, then shift), in device pixels.
  function placed(x, y, scale, shiftX, shiftY) {
    if (scale === 1 && shiftX === 0 && shiftY === 0) {
      return { x: view.x + Math.round(x * view.scale), y: view.y + Math.round(y * view.scale), scale: 1 };
    }
    return { x: view.x + (scale * x + shiftX) * view.scale, y: view.y + (scale * y + shiftY) * view.scale, scale };
  }

  const lastFrameShown = new Map(); // control path → the image of the animation frame it last showed

  // The fields of each drawing command after its kind, in the order web/frame_commands.h writes them; those
  // in `textFields` are text, the others numbers (flags are 1 or 0).
  const commandFields = {
    S: ["screen"],
    P: ["colour"],
    A: ["path", "file", "x", "y", "w", "h", "share", "opacity", "scale", "shiftX", "shiftY", "animationFrame"],
    T: ["path", "text", "x", "y", "w", "h", "size", "bold", "colour", "align", "opacity", "scale", "shiftX", "shiftY"],
    R: ["x", "y", "w", "h", "colour", "opacity"],
    F: ["path", "x", "y", "w", "h", "opacity", "scale", "shiftX", "shiftY"],
  };
  const textFields = new Set(["screen", "colour", "path", "file", "text", "align"]);

  // One frame from the game, one command a line with its fields split by tabs, read into objects: each
  // command's kind and its fields by name.
  function readFrame(commands) {
    const frame = [];
    for (const line of commands.split("\n")) {
      const fields = line.split("\t");
      const names = commandFields[fields[0]];
      if (!names) continue;
      const command = { kind: fields[0] };
      for (let i = 0; i < names.length; i++) {
        const field = fields[i + 1] === undefined ? "" : fields[i + 1];
        command[names[i]] = textFields.has(names[i]) ? field : Number(field);
      }
      frame.push(command);
    }
    return frame;
  }

  // The design space filled with its ground, to the whole device pixels it is clipped to.
  function drawPaper(paper) {
    context.globalAlpha = 1;
    context.fillStyle = paper.colour;
    context.fillRect(view.x, view.y, view.width, view.height);
  }

  function drawArt({ path, file, x, y, w, h, share, opacity, scale, shiftX, shiftY, animationFrame }) {
    let image = images.get(file);
    if (!image && artBytes.has(file)) makeImage(file);
    // A frame whose image is not made yet: the animation holds its last frame for a moment.
    if (animationFrame) {
      if (image) lastFrameShown.set(path, image);
      else image = lastFrameShown.get(path);
    }
    const width = Math.round(w * view.scale);
    const height = Math.round(h * view.scale);
    if (!image || width <= 0 || height <= 0 || share <= 0 || opacity <= 0) return;
    const at = placed(x, y, scale, shiftX, shiftY);
    const shownWidth = Math.round(width * Math.min(share, 1));
    context.globalAlpha = Math.min(opacity, 1);
    // Each frame of an animation is seen once: drawn straight from the picture, never kept.
    const source = animationFrame ? image : raster(file, image, width, height);
    context.drawImage(source, at.x, at.y, shownWidth * at.scale, height * at.scale);
  }

  function capHeight(font) {
    let height = capHeights.get(font);
    if (height === undefined) {
      const metrics = context.measureText("H");
      height = metrics.actualBoundingBoxAscent || 0.73 * parseFloat(font.replace(/^bold /, ""));
      capHeights.set(font, height);
    }
    return height;
  }

  // The text across its box as aligned, capitals and digits centred down the box.
  function drawText({ text, x, y, w, h, size, bold, colour, align, opacity, scale, shiftX, shiftY }) {
    if (text === "" || opacity <= 0) return;
    const pixels = Math.max(1, Math.round(size * view.scale)) * scale;
    context.font = `${bold ? "bold " : ""}${pixels}px "${fontFamily}"`;
    context.fillStyle = colour;
    context.globalAlpha = Math.min(opacity, 1);
    context.textBaseline = "alphabetic";
    const left = view.x + (scale * x + shiftX) * view.scale;
    const right = left + w * scale * view.scale;
    const width = context.measureText(text).width;
    const at = align === "left" ? left : align === "right" ? right - width : (left + right - width) / 2;
    const middle = view.y + (scale * (y + h / 2) + shiftY) * view.scale;
    context.fillText(text, Math.round(at), Math.round(middle + capHeight(context.font) / 2));
  }

  function drawRect({ x, y, w, h, colour, opacity }) {
    if (opacity <= 0) return;
    context.globalAlpha = Math.min(opacity, 1);
    context.fillStyle = colour;
    context.fillRect(view.x + x * view.scale, view.y + y * view.scale, w * view.scale, h * view.scale);
  }

  // The keyboard's frame, its box the outer edge: ten pixels of ink, and five of sun three pixels inside
  // them; design pixels, never thinner than device pixels.
  function drawFocusFrame({ x, y, w, h, opacity, scale, shiftX, shiftY }) {
    if (opacity <= 0) return;
    const left = view.x + (scale * x + shiftX) * view.scale;
    const top = view.y + (scale * y + shiftY) * view.scale;
    const across = scale * w * view.scale;
    const down = scale * h * view.scale;
    const px = Math.max(1, view.scale);
    const ring = (inset, thick, colour) => {
      context.fillStyle = colour;
      context.fillRect(left + inset, top + inset, across - 2 * inset, thick);
      context.fillRect(left + inset, top + down - inset - thick, across - 2 * inset, thick);
      context.fillRect(left + inset, top + inset, thick, down - 2 * inset);
      context.fillRect(left + across - inset - thick, top + inset, thick, down - 2 * inset);
    };
    context.globalAlpha = Math.min(opacity, 1);
    ring(0, 10 * px, barColour);
    ring(3 * px, 5 * px, focusSun);
  }

  const painters = { P: drawPaper, A: drawArt, T: drawText, R: drawRect, F: drawFocusFrame };

  const rastersDrawn = new Set(); // the rasters the frame being painted uses
  let rasteredScreen = ""; // the screen the rasters kept were made for
  let painted = null; // the frame on the canvas and the view it was painted at, while the canvas holds it whole

  // Paints a frame's commands in order over the letterbox's bars, inside the design space; where the frame on
  // the canvas is whole and at this view, only where the two differ (js/changed_area.js).
  function render(frame) {
    if (!view) measure();
    const changed = painted && painted.view === view && self.pictolockChangedArea;
    const area = changed ? self.pictolockChangedArea(painted.frame, frame, view) : null;
    painted = { frame, view };
    if (area && (area.w <= 0 || area.h <= 0)) return;
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.globalAlpha = 1;
    if (!area) {
      context.fillStyle = barColour;
      context.fillRect(0, 0, canvas.width, canvas.height);
    }
    const clip = area || { x: view.x, y: view.y, w: view.width, h: view.height };
    context.save();
    context.beginPath();
    context.rect(clip.x, clip.y, clip.w, clip.h);
    context.clip();
    rastersDrawn.clear();
    for (const command of frame) {
      const paint = painters[command.kind];
      if (paint) paint(command);
    }
    context.restore();
    const screen = (frame.find((command) => command.kind === "S") || { screen: "" }).screen;
    if (!area && screen !== rasteredScreen) dropRastersNotDrawn();
    if (!area) rasteredScreen = screen;
  }

  // A new screen painted whole: the rasters of the screen before (at 3 x pixels a screen's art is some 20 MiB)
  // are let go, so the page holds one screen's worth, not the cache's whole allowance.
  function dropRastersNotDrawn() {
    for (const [key, made] of rasters) {
      if (rastersDrawn.has(key)) continue;
      rasters.delete(key);
      rasterBytes -= made.width * made.height * 4;
      made.width = 0; // its pixels go now, not at the next collection
    }
  }

  function show(frame) {
    render(frame);
    if (canvas.hidden && message.hidden && !ended) {
      // The first frame: the canvas takes over from the loading art the page showed till now.
      canvas.hidden = false;
      firstFrame?.parentElement.remove();
    }
    markDrawn(frame);
  }

  // A new size or pixel ratio: the same frame again, at the new size.
  function resized() {
    if (ended || !view) return;
    // A pinch's zoom only magnifies the page: the game's layout stays as it is.
    if (window.visualViewport && window.visualViewport.scale > 1.001) return;
    measure();
    if (lastFrame !== null) show(lastFrame);
    window.pictolockMirror.replace();
  }

  // --- Sound --------------------------------------------------------------------------------------------

  const AudioContextKind = window.AudioContext || window.webkitAudioContext;
  let audio = null; // made when first needed (see decodeAudio)
  let audioFault = false;
  let unlocked = false;

  function openAudio() {
    if (audio || audioFault || !AudioContextKind) return audio;
    try {
      audio = new AudioContextKind();
    } catch (fault) {
      audioFault = true;
      console.warn(`pictolock: no sound: ${fault}`);
    }
    return audio;
  }
  const pendingCues = [];

  function startCue(name) {
    const source = audio.createBufferSource();
    source.buffer = cues.get(name);
    source.connect(audio.destination);
    source.start();
    console.log(`pictolock: sound ${name}`);
  }

  // Once the audio runs: the cues asked for since the unlock at `unlockedAt`, or shortly before it.
  function startPendingCues(unlockedAt) {
    for (const cue of pendingCues.splice(0)) {
      if (unlockedAt - cue.at <= pendingCueMillis && audio.state === "running" && !ended) startCue(cue.name);
    }
  }

  function resumeAudio() {
    const unlockedAt = performance.now();
    audio.resume().then(() => startPendingCues(unlockedAt), () => {});
  }

  // Phones start sound only inside a gesture's end; this runs before the game sees the tap.
  function unlockAudio() {
    if (ended || document.hidden || !openAudio()) return;
    unlocked = true;
    if (audio.state !== "running") resumeAudio();
  }

  function playSound(name) {
    if (audioFault || ended || !cues.has(name)) return;
    if (audio && audio.state === "running") startCue(name);
    else pendingCues.push({ name, at: performance.now() });
  }

  document.addEventListener("visibilitychange", () => {
    if (!audio || ended) return;
    if (document.hidden) audio.suspend().catch(() => {});
    else if (unlocked) resumeAudio();
  });

  // --- Links, analytics ---------------------------------------------------------------------------------

  function openUrl(url) {
    if (!isWebAddress(url)) return;
    window.open(url, "_blank", "noopener,noreferrer");
    console.log(`pictolock: open ${url}`);
  }

  function report(line) {
    console.log(`pictolock: report ${line}`);
    logLines.push(line);
    if (logLines.length > maxLogLines) logLines.splice(0, logLines.length - maxLogLines);
    analyticsLog.textContent = logLines.join("\n");
  }

  function showExited() {
    ended = true;
    pendingCues.length = 0;
    if (audio) audio.close().catch(() => {});
    canvas.hidden = true;
    window.pictolockMirror.hides.hidden = true;
    exitedPage.hidden = false;
    window.pictolockHistory.stop();
    window.pictolockSideways.stop();
  }

  // --- What the game calls (web/page.cpp) and what the tests call --------------------------------------

  window.pictolockPage = {
    textFor: (which) =>
      [started.settingsLines, started.layout, reports.keptQueue(), reports.keptRecord()][which] || "",
    flagFor: (which) =>
      [
        started.analytics,
        started.adsNone,
        lessMotion.matches,
        started.shareUsageByDefault,
        navigator.doNotTrack === "1",
        navigator.globalPrivacyControl === true,
      ][which] === true,
    startLoading: (app, list) => {
      loadAssets(app, list).catch((fault) => showMessage(`The game could not load: ${fault}`));
    },
    artReady: (file) => images.has(file) || artBytes.has(file),
    draw: (commands) => {
      lastFrame = readFrame(commands);
      show(lastFrame);
    },
    pageToDesign: (x, y) => {
      if (!view) return -1;
      const designX = Math.floor((x * view.ratio - view.x) / view.scale);
      const designY = Math.floor((y * view.ratio - view.y) / view.scale);
      if (designX < 0 || designY < 0 || designX >= designWidth || designY >= designHeight) return -1;
      return (designX << 12) | designY;
    },
    playSound,
    openUrl,
    report,
    showExited,
  };

  // What the tests read of the frame just drawn (web/CONTRACT.md): its screen, the pieces they wait for and
  // the box of every control path drawn.
  function markDrawn(frame) {
    const find = (kind, path) => frame.find((c) => c.kind === kind && c.path === path);
    const pieces = frame.filter((c) => c.kind === "A" || c.kind === "T");
    lastBoxes = new Map(pieces.map((c) => [c.path, { x: c.x, y: c.y, w: c.w, h: c.h }]));
    framesDrawn += 1;
    root.dataset.drawnScreen = (frame.find((c) => c.kind === "S") || { screen: "" }).screen;
    root.dataset.drawnOverlay = find("T", "keys/title") ? "keys" : find("A", "infoPage") ? "infoPage" : "";
    root.dataset.drawnHint = (find("T", "textHint") || { text: "" }).text;
    root.dataset.drawnAd = find("A", "houseAd") ? "house" : "";
    root.dataset.drawnNotice = (find("T", "notice") || { text: "" }).text;
    root.dataset.drawnFocus = (frame.find((c) => c.kind === "F") || { path: "" }).path;
    root.dataset.frames = String(framesDrawn);
  }

  window.pictolockDesignToPage = (x, y) => {
    if (!view) measure();
    return { x: (view.x + x * view.scale) / view.ratio, y: (view.y + y * view.scale) / view.ratio };
  };

  window.pictolockBoxOf = (path) => {
    const box = lastBoxes.get(path);
    return box ? { x: box.x, y: box.y, w: box.w, h: box.h } : null;
  };

  // --- Keys ---------------------------------------------------------------------------------------------

  // The game's keys by the names browsers give them, as frontend::Key numbers them; Tab is the page's own
  // (it goes from one mirrored button to the next, js/mirror.js), and so are Enter and Space on such a button.
  const keyKinds = new Map([
    ["ArrowLeft", 2],
    ["ArrowRight", 3],
    ["ArrowUp", 4],
    ["ArrowDown", 5],
    ["Enter", 6],
    [" ", 7],
    ["Escape", 8],
    ["F1", 9],
  ]);
  const symbolKind = 10;
  const lessMotion = window.matchMedia("(prefers-reduced-motion: reduce)");

  function listenToKeys(app) {
    window.addEventListener("keydown", (event) => {
      if (ended || event.ctrlKey || event.altKey || event.metaKey || event.isComposing) return;
      const onMirror = event.target instanceof HTMLButtonElement && event.target.dataset.path !== undefined;
      if (onMirror && (event.key === "Enter" || event.key === " ")) return;
      let kind = keyKinds.get(event.key) || 0;
      let symbol = 0;
      if (!kind && /^[A-Za-z0-9?]$/.test(event.key)) {
        kind = symbolKind;
        symbol = event.key.charCodeAt(0);
      }
      if (kind && Module._pictolock_key(app, kind, symbol, event.shiftKey ? 1 : 0)) event.preventDefault();
    });
    lessMotion.addEventListener("change", () => Module._pictolock_setReducedMotion(app, lessMotion.matches ? 1 : 0));
  }

  // --- Start --------------------------------------------------------------------------------------------

  const runtime = new Promise((resolve, reject) => {
    window.Module = {
      onRuntimeInitialized: resolve,
      onAbort: (why) => reject(new Error(String(why))),
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    };
  });

  for (const type of ["touchend", "click", "mousedown", "keydown"])
    window.addEventListener(type, unlockAudio, { capture: true, passive: true });
  // Making the audio context takes a while (tens of milliseconds): it is made as a finger or button goes down,
  // so its cost falls inside the press rather than between the tap and the frame that answers it.
  for (const type of ["touchstart", "pointerdown"])
    window.addEventListener(type, () => ended || document.hidden || openAudio(), { capture: true, passive: true });
  for (const type of ["contextmenu", "gesturestart", "selectstart", "dragstart"])
    document.addEventListener(type, (event) => event.preventDefault());
  window.addEventListener("resize", resized);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", resized);
  document.getElementById("play-again").addEventListener("click", () => window.location.reload());

  // The loading art on the screen: once painted, the page's own downloads and start-up work begin, so none of
  // them holds back the player's first sight of the game.
  async function loadingArtPainted() {
    try {
      if (firstFrame) await firstFrame.decode();
    } catch (notDrawn) {
      // drawn by the game itself once the pack brings it
    }
    await new Promise((resolve) => window.requestAnimationFrame(() => setTimeout(resolve, 0)));
  }

  // The game's own script, which fetches and compiles the game's wasm.
  function loadGameScript() {
    const script = document.createElement("script");
    script.src = "pictolock.js";
    script.onerror = () => showMessage("The game could not load: pictolock.js cannot be fetched");
    document.body.append(script);
  }

  async function boot() {
    await loadingArtPainted();
    loadGameScript();
    // The saved progress is read while the rest comes, before the game can ask for it.
    const storage = window.pictolockStorage.start();
    const reportsKept = reports.start();
    const settingsRead = readSettings();
    const site = fetchOrNull("site.json", (response) => response.json());
    const layout = fetchOrNull("assets/layout.txt", (response) => response.text());
    const fonts = loadFonts();
    const settings = await settingsRead;
    if (settings.error) {
      showMessage(settings.error);
      return;
    }
    started.settingsLines = settings.lines;
    started.analytics = settings.flags.analytics !== false;
    started.shareUsageByDefault = settings.flags.shareUsageByDefault === true;
    started.adsNone = new URLSearchParams(window.location.search).get("ads") === "none";
    started.site = await site;
    // The pack is on its way while the game starts: gzipped where this browser can unzip it, for a host sends
    // a file of no text type as it finds it.
    const siteFiles = (started.site && Array.isArray(started.site.files) && started.site.files) || [];
    const gzippedPack = typeof DecompressionStream === "function" && siteFiles.includes("assets/assets.pack.gz");
    if (gzippedPack || siteFiles.includes("assets/assets.pack"))
      packFetch = fetch(gzippedPack ? "assets/assets.pack.gz" : "assets/assets.pack");
    started.layout = await layout;
    if (started.layout === null) {
      showMessage("The game could not load: assets/layout.txt cannot be fetched");
      return;
    }
    // The loading screen's own art and the fonts come first, so its very first frame is whole.
    await Promise.all([fonts, loadFirstFrameArt("ui/loading.svg"), loadAsset("ui/loading-bar.svg"), storage, reportsKept]);
    await runtime;
    measure();
    const app = Module._pictolock_start();
    if (!app) return showMessage("The game could not load: assets/layout.txt is not readable");
    listenToKeys(app);
    window.pictolockHistory.start(app);
    window.pictolockSideways.start(app);
  }

  boot().catch((fault) => showMessage(`The game could not start: ${fault.message || fault}`));
})();
