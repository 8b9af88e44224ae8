// Installing the game to a phone's home screen: Chromium finds the site installable, upright, with its icons.
"use strict";

const { test } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

test("the site installs as an upright app with PNG icons of 192 and 512, one maskable, and the SVG", async () => {
  const server = await h.serve(h.requireSite());
  const profile = h.temporaryFolder("pictolock-profile-");
  // A browser with a profile of its own: a passing visit in a throwaway profile can install nothing.
  const context = await h.launchPhoneWithProfile(profile);
  try {
    const { page } = await h.openGame(context, server.url);
    await h.waitForScreen(page, "Menu", 30000);
    await page.evaluate(async () => (await navigator.serviceWorker.ready).active.state);
    const cdp = await context.newCDPSession(page);
    assert.deepEqual((await cdp.send("Page.getInstallabilityErrors")).installabilityErrors, []);

    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const found = await (await fetch(link.href)).json();
      const icons = [];
      for (const icon of found.icons) {
        const image = new Image();
        image.src = new URL(icon.src, link.href).href;
        await image.decode();
        icons.push({ type: icon.type, purpose: icon.purpose, sizes: icon.sizes, drawn: image.naturalWidth });
      }
      return { ...found, icons };
    });
    assert.equal(manifest.name, "Pictolock");
    assert.equal(manifest.orientation, "portrait");
    assert.match(manifest.theme_color, /^#[0-9A-Fa-f]{6}$/);
    assert.deepEqual(
      manifest.icons.map((icon) => [icon.type, icon.purpose, icon.sizes, icon.sizes === "any" ? "any" : icon.drawn]),
      [
        ["image/png", "any", "192x192", 192],
        ["image/png", "any", "512x512", 512],
        ["image/png", "maskable", "512x512", 512],
        ["image/svg+xml", "any", "any", "any"],
      ],
    );
  } finally {
    await context.close();
    await server.stop();
    h.removeFolder(profile);
  }
});
