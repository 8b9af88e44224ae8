#!/usr/bin/env python3
"""Assembles the phone edition's static site: the page, the WebAssembly game, the art with its fonts, the sounds,
the web app manifest with its icons and the offline service worker, in one folder any static host can serve.

    build_site.py --assets assets --web web --wasm-dir build/wasm/web --out build/wasm/site

What lands in the folder:
    index.html, js/*.js          the page (from web/), the loading screen's art written into it
    js/invisible_characters.js   the characters no web address may hold, from frontend/invisible_characters.h,
                                 the table the game's own checks use
    pictolock.js, pictolock.wasm the game, as emscripten built it
    assets/layout.txt            where every control sits
    assets/assets.pack           every art file and cue in one file: the SVGs, each picture with text
                                 carrying its own DejaVu Sans subset, and the cues as sounds/NAME.mp3
    assets/assets.pack.gz        the same gzipped, which a browser that unzips streams fetches instead: a
                                 host sends a file of no text type as it finds it, so it must be small as is
    assets/ui/loading-bar.svg    the loading bar, which is drawn before the pack is in (the loading screen's
                                 picture is in index.html)
    fonts/DejaVuSans.woff2, fonts/DejaVuSans-Bold.woff2
                                 the canvas text's fonts (Latin-1 and common punctuation)
    fonts/DejaVu-LICENSE.txt     the fonts' licence
    manifest.webmanifest, icons/ the installable app: PNG icons 192 and 512, a maskable 512, the SVG
    sw.js                        the service worker, stamped with the site's version, its file list and each
                                 file's hash
    settings.json                the deployer's settings, empty: every default
    site.json                    the version, every file, and the byte size of each asset (loading progress)

The output depends only on the inputs: the same sources give the same bytes and so the same version.
"""

import argparse
import base64
import gzip
import hashlib
import io
import json
import logging
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
import xml.etree.ElementTree as ElementTree

try:
    from fontTools import subset as font_subset
except ImportError:  # a Python of its own (pyenv, venv) in front of Debian's, which has python3-fonttools
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    raise

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_FILES = {"regular": "DejaVuSans.ttf", "bold": "DejaVuSans-Bold.ttf"}
FONT_LICENCE = "/usr/share/doc/fonts-dejavu-core/copyright"
FONT_FAMILY = "DejaVu Sans"
SVG_NS = "http://www.w3.org/2000/svg"

# What the game writes on the canvas: level numbers, wheel symbols, the loading text and the hint texts.
CANVAS_TEXT = (
    "".join(chr(c) for c in range(0x20, 0x7F))
    + "".join(chr(c) for c in range(0xA0, 0x100))
    + "\u2013\u2014\u2018\u2019\u201C\u201D\u2026\u2022\u2212"
)

# MP3 plays through Web Audio's decodeAudioData in every phone browser (Safari on iOS included, which does not
# decode Ogg). The cues are mono synthesised tones: VBR quality 4 keeps them clean at about a tenth of the WAV.
LAME_ARGS = ["--quiet", "--noreplaygain", "-m", "m", "-V", "4"]

# Files the site has twice, plain and gzipped; the page and the offline worker take the gzipped one where the
# browser has DecompressionStream, the plain one elsewhere.
GZIPPED = {"assets/assets.pack": "assets/assets.pack.gz"}

THEME_COLOUR = "#4A90C2"  # the sea blue of the icon
# The ink round the design space: the launch screen's ground, the page's (index.html) and the letterbox of every
# frame, so nothing changes colour between the launch and the loading screen's first frame.
BACKGROUND_COLOUR = "#2B2D42"

# The deployer's settings, shipped empty (every default, no addresses): a deployer replaces the file with their
# own. It is no file of the build: the offline worker keeps it apart, and the build's version does not cover it.
SETTINGS = "settings.json"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", required=True, help="the game's assets folder (layout.txt, SVG, WAV)")
    parser.add_argument("--web", required=True, help="the page's sources (index.html, js/, sw.js)")
    parser.add_argument("--wasm-dir", required=True, help="where pictolock.js and pictolock.wasm were built")
    parser.add_argument("--out", required=True, help="the site folder to write (replaced as a whole)")
    args = parser.parse_args()
    logging.getLogger("fontTools").setLevel(logging.ERROR)

    out = os.path.abspath(args.out)
    parent = os.path.dirname(out)
    os.makedirs(parent, exist_ok=True)
    staging = tempfile.mkdtemp(prefix=".site-", dir=parent)
    try:
        build(args.assets, args.web, args.wasm_dir, staging)
        # The finished folder replaces the old one in two renames, so a server never sees half a site.
        old = None
        if os.path.exists(out):
            old = tempfile.mkdtemp(prefix=".site-old-", dir=parent)
            os.rename(out, os.path.join(old, "site"))
        os.chmod(staging, 0o755)
        os.rename(staging, out)
        if old:
            shutil.rmtree(old)
    except BaseException:
        shutil.rmtree(staging, ignore_errors=True)
        raise
    with open(os.path.join(out, "site.json"), encoding="utf-8") as f:
        site = json.load(f)
    print(f"site {site['version']}: {len(site['files'])} files, {site['bytes']} bytes in {args.out}")


def build(assets, web, wasm_dir, out):
    copy_page(web, out)
    write_invisible_characters(os.path.join(out, "js", "invisible_characters.js"))
    for name in ("pictolock.js", "pictolock.wasm"):
        source = os.path.join(wasm_dir, name)
        if not os.path.isfile(source):
            sys.exit(f"build_site: {source} is missing; build the wasm preset first")
        copy(source, os.path.join(out, name))

    fonts = {weight: os.path.join(FONT_DIR, file) for weight, file in FONT_FILES.items()}
    for path in fonts.values():
        if not os.path.isfile(path):
            sys.exit(f"build_site: {path} is missing; install fonts-dejavu-core")
    copy_art(assets, os.path.join(out, "assets"), fonts)
    encode_sounds(os.path.join(assets, "sounds"), os.path.join(out, "assets", "sounds"))
    copy(os.path.join(assets, "layout.txt"), os.path.join(out, "assets", "layout.txt"))
    inlined = inline_first_frame(out)
    pack_assets(os.path.join(out, "assets"), inlined)

    os.makedirs(os.path.join(out, "fonts"))
    for weight, path in fonts.items():
        name = os.path.splitext(os.path.basename(path))[0] + ".woff2"
        write(os.path.join(out, "fonts", name), subset_font(path, CANVAS_TEXT, every_character=False))
    if not os.path.isfile(FONT_LICENCE):
        sys.exit(f"build_site: {FONT_LICENCE} is missing; install fonts-dejavu-core")
    copy(FONT_LICENCE, os.path.join(out, "fonts", "DejaVu-LICENSE.txt"))

    make_icons(os.path.join(assets, "icon.svg"), os.path.join(out, "icons"))
    write_manifest(out)
    stamp_service_worker(web, out)
    write(os.path.join(out, SETTINGS), b"{}\n")


def copy_page(web, out):
    index = os.path.join(web, "index.html")
    if not os.path.isfile(index):
        sys.exit(f"build_site: {index} is missing")
    copy(index, os.path.join(out, "index.html"))
    scripts = os.path.join(web, "js")
    if os.path.isdir(scripts):
        for name in sorted(os.listdir(scripts)):
            if name.endswith(".js"):
                copy(os.path.join(scripts, name), os.path.join(out, "js", name))
    for name in sorted(os.listdir(web)):
        if name.endswith(".css"):
            copy(os.path.join(web, name), os.path.join(out, name))


INVISIBLE_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "frontend",
                               "invisible_characters.h")


FIRST_FRAME = re.compile(r'src="assets/(ui/loading\.svg)"')


def inline_first_frame(out):
    """Writes the loading screen's art (as the site has it, fonts embedded) into the page's first-frame image,
    so that the page's very first paint already shows it, with no request to wait for."""
    index = os.path.join(out, "index.html")
    with open(index, encoding="utf-8") as f:
        page = f.read()
    found = FIRST_FRAME.search(page)
    if not found:
        sys.exit(f"build_site: {index} shows no loading art first")
    with open(os.path.join(out, "assets", found.group(1)), encoding="utf-8") as f:
        svg = f.read()
    data = "data:image/svg+xml," + urllib.parse.quote(svg.strip(), safe=" /=:;,'()+.-_!*@?")
    write(index, (page[: found.start()] + f'src="{data}"' + page[found.end() :]).encode("utf-8"))
    return found.group(1)


def write_invisible_characters(target):
    """The page's copy of the game's table of invisible characters, as one regular expression."""
    with open(INVISIBLE_TABLE, encoding="utf-8") as f:
        ranges = re.findall(r"\{0x([0-9A-Fa-f]+), 0x([0-9A-Fa-f]+)\}", f.read())
    if not ranges:
        sys.exit(f"build_site: no ranges in {INVISIBLE_TABLE}")
    body = "".join(f"\\u{{{first}}}-\\u{{{last}}}" for first, last in ranges)
    text = (
        "// The characters no web address may hold: made by build_site.py from frontend/invisible_characters.h.\n"
        '"use strict";\n'
        f"self.pictolockInvisibleCharacters = /[{body}]/u;\n"
    )
    write(target, text.encode("utf-8"))


# --- Art --------------------------------------------------------------------------------------------------


# The intro's parts, which only the desktop draws its frames from: the page draws each frame whole.
DESKTOP_ONLY = os.path.join("intro", "parts")


def copy_art(assets, out, fonts):
    for folder, dirs, files in os.walk(assets):
        dirs[:] = sorted(d for d in dirs if os.path.relpath(os.path.join(folder, d), assets) != DESKTOP_ONLY)
        for name in sorted(files):
            if not name.endswith(".svg") or (folder == assets and name == "icon.svg"):
                continue  # the app's icon goes with the manifest
            source = os.path.join(folder, name)
            target = os.path.join(out, os.path.relpath(source, assets))
            with open(source, encoding="utf-8") as f:
                write(target, with_embedded_fonts(f.read(), fonts, source).encode("utf-8"))


def with_embedded_fonts(svg, fonts, name):
    """The SVG without its comments and, when it has text, with a subset of DejaVu Sans of each weight it
    uses, because a picture drawn as an image can reach no font but its own."""
    svg = re.sub(r"<!--.*?-->\s*", "", svg, flags=re.DOTALL)
    text_by_weight = text_of(svg, name)
    if not text_by_weight:
        return svg
    faces = []
    for weight in sorted(text_by_weight):
        data = subset_font(fonts[weight], "".join(sorted(text_by_weight[weight])))
        faces.append(
            "@font-face{font-family:'%s';font-weight:%s;src:url(data:font/woff2;base64,%s) format('woff2')}"
            % (FONT_FAMILY, "bold" if weight == "bold" else "normal", base64.b64encode(data).decode("ascii"))
        )
    style = "<style>%s</style>" % "".join(faces)
    root = re.search(r"<svg\b[^>]*>", svg)
    if not root:
        sys.exit(f"build_site: {name} has no <svg> element")
    return svg[: root.end()] + style + svg[root.end() :]


def text_of(svg, name):
    """The characters each weight of the font must draw: every <text> with the weight it inherits."""
    try:
        root = ElementTree.fromstring(svg)
    except ElementTree.ParseError as error:
        sys.exit(f"build_site: {name} is not well-formed: {error}")
    found = {}

    def add(weight, part):
        if part:
            found.setdefault(weight, set()).update(c for c in part if c not in "\n\r\t")

    def inside_text(element, weight):
        add(weight, element.text)
        for child in element:
            inside_text(child, weight_of(child, weight))
            add(weight, child.tail)

    def walk(element, weight):
        weight = weight_of(element, weight)
        if element.tag.rsplit("}", 1)[-1] == "text":
            inside_text(element, weight)
            return
        for child in element:
            walk(child, weight)

    walk(root, "regular")
    return {weight: characters for weight, characters in found.items() if characters - {" "}}


def weight_of(element, inherited):
    value = element.get("font-weight")
    style = element.get("style", "")
    match = re.search(r"font-weight\s*:\s*([^;]+)", style)
    if match:
        value = match.group(1).strip()
    if value is None or value == "inherit":
        return inherited
    if value in ("bold", "bolder") or (value.isdigit() and int(value) >= 600):
        return "bold"
    return "regular"


def subset_font(path, text, every_character=True):
    options = font_subset.Options()
    options.flavor = "woff2"
    options.hinting = False  # phones draw at 3 × without hinting anyway; it halves the size
    font = font_subset.load_font(path, options)
    cmap = font.getBestCmap()
    missing = sorted({c for c in text if ord(c) not in cmap and c not in " \u00A0"})
    if missing and every_character:
        sys.exit(f"build_site: {os.path.basename(path)} has no glyph for {''.join(missing)!r}")
    subsetter = font_subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    data = io.BytesIO()
    font_subset.save_font(font, data, options)
    return data.getvalue()


# --- Sounds -----------------------------------------------------------------------------------------------


def encode_sounds(source, out):
    os.makedirs(out, exist_ok=True)
    names = sorted(name for name in os.listdir(source) if name.endswith(".wav"))
    if not names:
        sys.exit(f"build_site: no sounds in {source}")
    for name in names:
        target = os.path.join(out, name[: -len(".wav")] + ".mp3")
        try:
            subprocess.run(["lame", *LAME_ARGS, os.path.join(source, name), target], check=True)
        except FileNotFoundError:
            sys.exit("build_site: lame is missing; install the lame package")


# --- The pack ---------------------------------------------------------------------------------------------


def pack_assets(folder, in_page):
    """Puts every art file and cue into assets.pack, which the page reads as it streams in: one request on a
    phone network instead of a hundred, and a gzipped copy beside it (see GZIPPED). The loading screen's own
    art also stays beside them, for the page draws it before the pack is in, all but `in_page`, which the page
    carries itself; the other packed files are not shipped loose.

    The pack: "pictolock-pack\\n", one "SIZE\\tPATH\\n" line a file (PATH relative to assets/), an empty
    line, then the files' bytes in the order of the lines."""
    with open(os.path.join(folder, "layout.txt"), encoding="utf-8") as f:
        loading_art = art_of_section(f.read(), "screen Loading")
    paths = []
    for directory, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            path = os.path.relpath(os.path.join(directory, name), folder).replace(os.sep, "/")
            if path != "layout.txt":
                paths.append(path)
    contents = []
    for path in paths:
        with open(os.path.join(folder, path), "rb") as f:
            contents.append(f.read())
    index = "pictolock-pack\n" + "".join(f"{len(data)}\t{path}\n" for path, data in zip(paths, contents)) + "\n"
    pack = index.encode("utf-8") + b"".join(contents)
    write(os.path.join(folder, "assets.pack"), pack)
    # No time or name in the gzip header, so the same pack always gives the same bytes.
    write(os.path.join(folder, GZIPPED["assets/assets.pack"].removeprefix("assets/")), gzip.compress(pack, 9, mtime=0))
    for path in paths:
        if path not in loading_art or path == in_page:
            os.remove(os.path.join(folder, path))
    for directory, dirs, names in os.walk(folder, topdown=False):
        if directory != folder and not os.listdir(directory):
            os.rmdir(directory)


def art_of_section(layout, section):
    """The art files named in one [section] of the layout."""
    found = set()
    current = None
    for line in layout.splitlines():
        line = line.strip()
        if line.startswith("#"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1].strip()
        elif line and current == section:
            for word in line.split():
                if word.startswith("art="):
                    found.add(word[len("art=") :])
    return found


# --- The installable app ----------------------------------------------------------------------------------


def make_icons(icon_svg, out):
    os.makedirs(out)
    with open(icon_svg, encoding="utf-8") as f:
        svg = f.read()
    copy(icon_svg, os.path.join(out, "icon.svg"))
    for size in (192, 512):
        render_png(svg, size, os.path.join(out, f"icon-{size}.png"))
    # A maskable icon is cut to any shape that holds the circle of its central 80 %.
    render_png(maskable(svg), 512, os.path.join(out, "icon-maskable-512.png"))


def maskable(svg):
    """The padlock alone (the icon's groups, without the rounded tile drawn around them) on a square of the
    tile's blue, small enough that a round mask leaves it whole."""
    ElementTree.register_namespace("", SVG_NS)
    root = ElementTree.fromstring(svg)
    width, height = (float(v) for v in root.get("viewBox", "0 0 256 256").split()[2:])
    inner = "".join(
        ElementTree.tostring(child, encoding="unicode")
        for child in root
        if child.tag.rsplit("}", 1)[-1] in ("g", "defs")
    )
    side, scale = 512, 0.8
    inset = side * (1 - scale) / 2
    return (
        f'<svg xmlns="{SVG_NS}" width="{side}" height="{side}" viewBox="0 0 {side} {side}">'
        f'<rect width="{side}" height="{side}" fill="{THEME_COLOUR}"/>'
        f'<svg x="{inset:g}" y="{inset:g}" width="{side * scale:g}" height="{side * scale:g}" '
        f'viewBox="0 0 {width:g} {height:g}">{inner}</svg></svg>'
    )


def render_png(svg, size, target):
    try:
        subprocess.run(
            ["rsvg-convert", "--width", str(size), "--height", str(size), "--format", "png", "--output", target],
            input=svg.encode("utf-8"),
            check=True,
        )
    except FileNotFoundError:
        sys.exit("build_site: rsvg-convert is missing; install librsvg2-bin")


def write_manifest(out):
    manifest = {
        "id": "./",
        "name": "Pictolock",
        "short_name": "Pictolock",
        "description": "A picture-puzzle game: find the code in each picture and dial it on the lock.",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "portrait",
        "theme_color": THEME_COLOUR,
        "background_color": BACKGROUND_COLOUR,
        "icons": [
            {"src": "icons/icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": "icons/icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
            {"src": "icons/icon-maskable-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
            {"src": "icons/icon.svg", "sizes": "any", "type": "image/svg+xml", "purpose": "any"},
        ],
    }
    write(os.path.join(out, "manifest.webmanifest"), (json.dumps(manifest, indent=2) + "\n").encode("utf-8"))


# --- The offline worker -----------------------------------------------------------------------------------


def stamp_service_worker(web, out):
    """Names the cache after a hash of the worker and every file's path and bytes and lists the files to
    precache, so any change to the site is a new worker, a new cache and a clean switch on the next launch."""
    files = {}
    for folder, dirs, names in os.walk(out):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, out).replace(os.sep, "/")] = f.read()
    worker = os.path.join(web, "sw.js")
    with open(worker, encoding="utf-8") as f:
        body = f.read()
    digest = hashlib.sha256(body.encode("utf-8"))
    for relative in sorted(files):
        digest.update(relative.encode("utf-8") + b"\0" + hashlib.sha256(files[relative]).digest())
    version = digest.hexdigest()[:16]

    # site.json tells the page the version, every file, and the size of each asset for the loading bar's
    # progress; it follows from the other files, so the version need not cover it.
    listed = sorted([*files, "site.json", "sw.js"])
    site = {
        "version": version,
        "files": listed,
        "bytes": sum(len(data) for data in files.values()),
        "sizes": {name: len(data) for name, data in sorted(files.items()) if name.startswith("assets/")},
    }
    write(os.path.join(out, "site.json"), (json.dumps(site, indent=1) + "\n").encode("utf-8"))

    precached = ["./", *(name for name in listed if name != "sw.js")]
    # The worker checks each file it takes from the browser's HTTP cache against its hash, so a file of another
    # build kept there never slips into this build's copy.
    files["site.json"] = json.dumps(site, indent=1).encode("utf-8") + b"\n"
    files["./"] = files["index.html"]
    hashes = {name: "sha256-" + base64.b64encode(hashlib.sha256(files[name]).digest()).decode() for name in precached}
    stamp = "const site = %s;\n" % json.dumps(
        {"version": version, "files": precached, "gzipped": GZIPPED, "integrity": hashes}
    )
    write(os.path.join(out, "sw.js"), (stamp + body).encode("utf-8"))


# --- Files ------------------------------------------------------------------------------------------------


def copy(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(source, target)


def write(target, data):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
