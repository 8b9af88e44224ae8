// The site builder: the same sources give the same site, byte for byte, and its pack (plain and gzipped) holds
// every picture and cue of the game, each picture with text carrying its own fonts.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const h = require("./harness");

function buildSite(out) {
  execFileSync(
    "python3",
    [
      path.join(h.repo, "tools", "web", "build_site.py"),
      "--assets",
      path.join(h.repo, "assets"),
      "--web",
      path.join(h.repo, "web"),
      "--wasm-dir",
      h.requireSite(),
      "--out",
      out,
    ],
    { stdio: "pipe" },
  );
}

function filesUnder(dir) {
  const found = {};
  for (const entry of fs.readdirSync(dir, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const full = path.join(entry.path ?? entry.parentPath, entry.name);
    found[path.relative(dir, full)] = fs.readFileSync(full);
  }
  return found;
}

function readPack(bytes) {
  const end = bytes.indexOf("\n\n");
  const lines = bytes.subarray(0, end).toString("utf8").split("\n");
  assert.equal(lines[0], "pictolock-pack");
  let at = end + 2;
  const files = {};
  for (const line of lines.slice(1)) {
    const [size, name] = line.split("\t");
    files[name] = bytes.subarray(at, at + Number(size));
    at += Number(size);
  }
  assert.equal(at, bytes.length, "the pack ends with its last file");
  return files;
}

test("two builds from the same sources are the same site, byte for byte", () => {
  const dir = h.temporaryFolder("pictolock-builds-");
  try {
    buildSite(path.join(dir, "one"));
    buildSite(path.join(dir, "two"));
    const one = filesUnder(path.join(dir, "one"));
    const two = filesUnder(path.join(dir, "two"));
    assert.deepEqual(Object.keys(one).sort(), Object.keys(two).sort());
    for (const name of Object.keys(one)) assert.ok(one[name].equals(two[name]), `${name} is the same`);
  } finally {
    h.removeFolder(dir);
  }
});

test("the pack holds every picture and cue, each with text has its fonts, and the gzipped pack unzips to it", () => {
  const site = h.requireSite();
  const pack = fs.readFileSync(path.join(site, "assets", "assets.pack"));
  assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(site, "assets", "assets.pack.gz"))).equals(pack));
  const packed = readPack(pack);
  const assets = path.join(h.repo, "assets");
  const expected = Object.keys(filesUnder(assets))
    // The intro's parts are the desktop's alone: the page draws each frame whole.
    .filter((name) => !name.startsWith("intro/parts/"))
    .filter((name) => (name.endsWith(".svg") && name !== "icon.svg") || name.endsWith(".wav"))
    .map((name) => name.replace(/\.wav$/, ".mp3"))
    .sort();
  assert.deepEqual(Object.keys(packed).sort(), expected);

  for (const [name, bytes] of Object.entries(packed)) {
    if (!name.endsWith(".svg")) {
      // An MPEG-1 layer III frame header, the encoder's own frame first.
      assert.ok(bytes[0] === 0xff && (bytes[1] & 0xfe) === 0xfa, `${name} is MP3`);
      continue;
    }
    const original = fs.readFileSync(path.join(assets, name), "utf8");
    const svg = bytes.toString("utf8");
    const face = /@font-face\{font-family:'DejaVu Sans';font-weight:(\w+);src:url\(data:font\/woff2;base64,/g;
    const faces = [...svg.matchAll(face)];
    if (!/<text\b/.test(original)) {
      assert.equal(faces.length, 0, `${name} has no text and no font`);
      continue;
    }
    const weights = faces.map((found) => found[1]);
    assert.ok(weights.length > 0, `${name} carries a font`);
    if (/font-weight="bold"/.test(original)) assert.ok(weights.includes("bold"), `${name} carries the bold font`);
    assert.equal(new Set(weights).size, weights.length, `${name} carries each weight once`);
  }
});
