# Draws the 30 frames of the Quillfox Studio intro (assets/intro/frame-N.svg) and the parts each is made of
# (assets/intro/parts/, listed frame by frame in assets/intro/parts.txt), which the desktop draws them from.
"""The intro plays for two seconds, each frame held for four ticks at 60 frames a second, and loops:

  frames 1-7     the fox pops in, overshoots a little and settles; the first frame already shows it
                 small and faint, so the window opens on a picture rather than on bare paper
  frames 8-16    the quill swoops in and writes a flourish under the fox
  frames 17-24   "Quillfox Studio" fades in and rises into place
  frames 25-30   everything holds still, for less than half a second: a window still for longer looks to
                 a watcher as if the intro were over

Run with Python 3 and nothing else: `python3 tools/art/make_intro.py [OUTPUT_DIR]`.
"""

import math
import pathlib
import sys

FRAMES = 30
W, H = 720, 1280

INK = "#2B2D42"
PAPER = "#FFF8EC"
SAND = "#F4E3C3"
SKY = "#BFE3F2"
CORAL = "#EF8354"
WHITE = "#FFFFFF"

FOX_X, FOX_Y = 360, 540  # the centre of the fox's face
FLOURISH_Y = 760  # the line the quill writes along
NAME_BASELINE = 880
NAME_HALF_WIDTH = 300  # "Quillfox Studio" at 64 bold is about 560 wide
MARGIN = 3  # design units of room round each part for its soft edges
# What the fox and the quill cover in their own units, strokes included.
FOX_BOX = (-130, -145, 130, 110)
QUILL_BOX = (-42, -218, 36, 3)


def num(v):
    v = round(v, 2)
    return str(int(v)) if v == int(v) else str(v)


def clamp01(t):
    return max(0.0, min(1.0, t))


def phase(frame, first, last):
    """How far frame is through the span first..last, from 0 to 1."""
    return clamp01((frame - first) / (last - first))


def ease_out_back(t):
    c = 1.9
    return 1 + (c + 1) * (t - 1) ** 3 + c * (t - 1) ** 2


def ease_in_out(t):
    return t * t * (3 - 2 * t)


def fox_head():
    """The fox, in its own units: face centre at 0,0, about 250 wide and 240 high."""
    ear = 'fill="{}" stroke="{}" stroke-width="6" stroke-linejoin="round"'.format(CORAL, INK)
    return "\n".join([
        f'<path d="M-118 -34 L-92 -140 L-28 -70 Z" {ear}/>',
        f'<path d="M118 -34 L92 -140 L28 -70 Z" {ear}/>',
        f'<path d="M-98 -54 L-86 -110 L-52 -72 Z" fill="{INK}"/>',
        f'<path d="M98 -54 L86 -110 L52 -72 Z" fill="{INK}"/>',
        f'<path d="M-126 -42 Q0 -100 126 -42 L0 106 Z" fill="{CORAL}"/>',
        f'<path d="M-126 -42 L-42 6 L0 -8 L42 6 L126 -42 L0 106 Z" fill="{WHITE}" stroke="{INK}" '
        f'stroke-width="4" stroke-linejoin="round"/>',
        f'<path d="M-126 -42 Q0 -100 126 -42 L0 106 Z" fill="none" stroke="{INK}" stroke-width="6" '
        f'stroke-linejoin="round"/>',
        f'<circle cx="-48" cy="-24" r="11" fill="{INK}"/>',
        f'<circle cx="48" cy="-24" r="11" fill="{INK}"/>',
        f'<circle cx="-44" cy="-28" r="3.5" fill="{WHITE}"/>',
        f'<circle cx="52" cy="-28" r="3.5" fill="{WHITE}"/>',
        f'<path d="M-17 80 Q0 72 17 80 L0 100 Z" fill="{INK}" stroke="{INK}" stroke-width="4" '
        f'stroke-linejoin="round"/>',
    ])


def quill():
    """The feather pen, in its own units: nib tip at 0,0, the feather rising straight up from it."""
    return "\n".join([
        f'<path d="M0 -44 C-34 -80 -38 -156 -4 -214 C32 -158 30 -86 0 -44 Z" fill="{WHITE}" stroke="{INK}" '
        f'stroke-width="5" stroke-linejoin="round"/>',
        f'<path d="M-1 -72 C-16 -104 -18 -152 -4 -190 C12 -152 12 -104 -1 -72 Z" fill="{SKY}"/>',
        f'<path d="M-1 -40 L-3 -206 M-2 -96 L-22 -118 M-2 -138 L16 -160 M-2 -168 L-16 -184" fill="none" '
        f'stroke="{INK}" stroke-width="3" stroke-linecap="round"/>',
        f'<path d="M-9 -46 L0 0 L9 -46 Z" fill="{INK}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>',
    ])


def turned_box(box, x, y, angle, scale):
    """The box round `box` turned by `angle` degrees, scaled and moved to x, y."""
    l, t, r, b = box
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    corners = [(x + scale * (px * c - py * s), y + scale * (px * s + py * c)) for px in (l, r) for py in (t, b)]
    return (min(p[0] for p in corners), min(p[1] for p in corners), max(p[0] for p in corners),
            max(p[1] for p in corners))


def fox_mark(cx, cy, scale):
    """The studio's mark, still: the fox with the quill tucked behind its right ear."""
    return "\n".join([
        f'<g transform="translate({num(cx)} {num(cy)}) scale({num(scale)})">',
        f'<g transform="translate(112 36) rotate(28)">',
        quill(),
        "</g>",
        fox_head(),
        "</g>",
    ])


def flourish_point(t):
    """A point along the flourish: a short wave that ends in an upward flick."""
    x = 220 + 280 * t
    y = FLOURISH_Y + 16 * math.sin(math.pi * 3 * t) - 30 * t**4
    return x, y


def flourish_points(upto):
    steps = max(2, int(48 * upto))
    return [flourish_point(upto * i / steps) for i in range(steps + 1)]


def flourish(upto):
    pts = flourish_points(upto)
    d = "M" + " L".join(f"{num(x)} {num(y)}" for x, y in pts)
    return (f'<path d="{d}" fill="none" stroke="{INK}" stroke-width="9" stroke-linecap="round" '
            f'stroke-linejoin="round"/>')


def name_text(baseline, opacity):
    return (f'<text x="360" y="{num(baseline)}" font-family="DejaVu Sans" font-size="64" font-weight="bold" '
            f'fill="{INK}" text-anchor="middle" opacity="{num(opacity)}">Quillfox Studio</text>')


def name_box(baseline):
    return (360 - NAME_HALF_WIDTH, baseline - 64, 360 + NAME_HALF_WIDTH, baseline + 20)


def quill_pose(n):
    """Where the quill's nib is in frame n (from frame 8 on) and how far it leans: it flies in from the right
    edge to the start of the flourish, then writes it, rocking as it goes. The nib sits on whole design units
    and the lean moves in steps of 2.5 degrees, so frames that show it leaning alike show one picture,
    moved."""
    arrive = phase(n, 7, 9)
    write = phase(n, 9, 16)
    if write == 0:
        sx, sy = flourish_point(0)
        t = ease_in_out(arrive)
        qx, qy = 820 + (sx - 820) * t, 600 + (sy - 600) * t
        angle = 50 - 20 * t
    else:
        qx, qy = flourish_point(write)
        angle = 30 + 6 * math.sin(math.pi * 6 * write)
    return whole(qx), whole(qy), round(angle / 2.5) * 2.5


def quill_step(n):
    """The first frame that shows the quill leaning as frame n does, whose picture it draws."""
    n = min(n, 16)
    return next(k for k in range(8, n + 1) if quill_pose(k)[2] == quill_pose(n)[2])


def pop_step(n):
    """The step of the pop that frame n shows, as the frame whose picture it draws. The fox grows past its
    size, bounces back and settles; a frame whose size lies within 3.5 % of an earlier one's, or
    of the settled size, shows that picture, so it is drawn once (the bounce back to the first overshoot, the
    last step of the settle), and every frame after the pop shows the settled one."""
    def size(k):
        return ease_out_back(phase(k, 0, 7))

    def opaque(k):
        return phase(k, 0, 7) * 3 >= 1

    n = min(n, 7)
    if n == 7:
        return n  # the settled fox, shown to the end
    for other in [*range(1, n), 7]:
        if other != n and opaque(other) and opaque(n) and abs(size(other) - size(n)) <= 0.035:
            return other
    return n


def layers(n):
    """The frame's pictures over its paper, bottom first, each as (markup, part): what the frame draws
    (nothing for a part only the parts need) and the part a front end draws it from, (name, markup, box,
    how). A part's name is shared by every frame that draws the same picture; its box is in design units
    round everything its markup draws; `how` is how this frame shows it, when not as it is: "down" (design
    units lower), "opacity" (0 to 1) and "reach" (the design unit across up to which it shows)."""
    out = []

    def still(name, markup, box):
        out.append((markup, (name, markup, box, {})))

    step = pop_step(n)
    pop = phase(step, 0, 7)
    if pop > 0:
        grow = ease_out_back(pop)
        fade = clamp01(pop * 3)
        r = 230 * grow
        still(f"disc-{step}",
              f'<circle cx="{FOX_X}" cy="{FOX_Y - 10}" r="{num(r)}" fill="{SAND}" fill-opacity="{num(fade)}"/>',
              (FOX_X - r, FOX_Y - 10 - r, FOX_X + r, FOX_Y - 10 + r))

    write = phase(n, 9, 16)
    if n >= 8:
        qx, qy, angle = quill_pose(n)
        if write > 0:
            # The flourish written so far is the whole one cut where the pen has reached: one part for all.
            def box_of(pts):
                xs, ys = [x for x, _ in pts], [y for _, y in pts]
                return (min(xs) - 4.5, min(ys) - 4.5, max(xs) + 4.5, max(ys) + 4.5)

            ex, ey = whole(qx), whole(qy)
            out.append((flourish(write), ("flourish", flourish(1), box_of(flourish_points(1)),
                                          {} if write == 1 else {"reach": ex})))
            if write < 1:
                # The cut end made round again, as the pen's stroke ends: a dot of ink where the pen is, the
                # same picture in every frame, moved.
                out.append(("", ("flourish-end", f'<circle cx="{ex}" cy="{ey}" r="4.5" fill="{INK}"/>',
                                 (ex - 4.5, ey - 4.5, ex + 4.5, ey + 4.5), {})))
        still(f"quill-{quill_step(n)}",
              f'<g transform="translate({num(qx)} {num(qy)}) rotate({num(angle)}) scale(1.2)">\n{quill()}\n</g>',
              turned_box(QUILL_BOX, qx, qy, angle, 1.2))

    if pop > 0:
        scale = ease_out_back(pop)
        l, t, r, b = FOX_BOX
        still(f"fox-{step}",
              f'<g transform="translate({FOX_X} {FOX_Y}) scale({num(scale)})" '
              f'opacity="{num(clamp01(pop * 3))}">\n{fox_head()}\n</g>',
              (FOX_X + l * scale, FOX_Y + t * scale, FOX_X + r * scale, FOX_Y + b * scale))

    show = ease_in_out(phase(n, 17, 24))
    if show > 0:
        # The name fades in as it rises into place: one part, the name in place, lowered and faded.
        baseline = NAME_BASELINE + 24 * (1 - show)
        how = {"down": baseline - NAME_BASELINE, "opacity": show} if show < 1 else {}
        out.append((name_text(baseline, show), ("name", name_text(NAME_BASELINE, 1), name_box(NAME_BASELINE),
                                                how)))
    return out


def frame(n):
    parts = [f'<rect width="{W}" height="{H}" fill="{PAPER}"/>'] + [markup for markup, _ in layers(n) if markup]
    body = "\n".join("  " + line for block in parts for line in block.split("\n"))
    return (f"<!-- Frame {n} of {FRAMES} of the Quillfox Studio intro. Made by tools/art/make_intro.py. -->\n"
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
            f"{body}\n</svg>\n")


def whole_units(box):
    """The box rounded out to whole design units, with a margin for the soft edges."""
    l, t, r, b = box
    l, t = math.floor(l) - MARGIN, math.floor(t) - MARGIN
    return l, t, math.ceil(r) + MARGIN - l, math.ceil(b) + MARGIN - t


def part(name, markup, box):
    x, y, w, h = whole_units(box)
    # Its own units start at the box's corner, as every picture's do.
    body = "\n".join("  " + line for line in [f'<g transform="translate({-x} {-y})">', *markup.split("\n"), "</g>"])
    kind, _, frame_number = name.partition("-")
    if frame_number.isdigit():
        what = f"The {kind} of the Quillfox Studio intro, as frame {frame_number} shows it"
    else:
        what = f"The {name.replace('-', ' ')} of the Quillfox Studio intro, as every frame showing it draws it from"
    return (f"<!-- {what}. Made by tools/art/make_intro.py. -->\n"
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f"{body}\n</svg>\n")


def whole(v):
    """v to the nearest whole number, halves up."""
    return math.floor(v + 0.5)


def part_line(name, box, how):
    x, y, w, h = whole_units(box)
    fields = [f"intro/parts/{name}.svg", str(x), str(y + whole(how.get("down", 0))), str(w), str(h)]
    if "opacity" in how:
        fields.append(f"opacity={num(how['opacity'])}")
    if "reach" in how:
        fields.append(f"clip={whole(how['reach']) - x}")
    return "  " + " ".join(fields)


def parts_list():
    """What each frame is made of, for a front end that draws the intro from its parts: the paper, then each
    part's file and box in design units, bottom first, with how the frame fades or cuts it."""
    lines = ["# The intro's frames as their parts: a frame line, then each part over its paper, bottom first, as",
             "# FILE X Y WIDTH HEIGHT in design units, then opacity=O (0 to 1) when the frame fades it and",
             "# clip=WIDTH when it shows only the part's left WIDTH units. Made by tools/art/make_intro.py."]
    for n in range(1, FRAMES + 1):
        lines.append(f"frame intro/frame-{n}.svg paper={PAPER}")
        for _, (name, _, box, how) in layers(n):
            lines.append(part_line(name, box, how))
    return "\n".join(lines) + "\n"


def main():
    root = pathlib.Path(__file__).resolve().parents[2]
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "assets" / "intro"
    out.mkdir(parents=True, exist_ok=True)
    for n in range(1, FRAMES + 1):
        (out / f"frame-{n}.svg").write_text(frame(n), encoding="utf-8")
    (out / "parts").mkdir(exist_ok=True)
    written = {}
    for n in range(1, FRAMES + 1):
        for _, (name, markup, box, _) in layers(n):
            written.setdefault(name, part(name, markup, box))
    # Parts no frame draws any more go.
    for old in (out / "parts").glob("*.svg"):
        if old.stem not in written:
            old.unlink()
    for name, text in written.items():
        (out / "parts" / f"{name}.svg").write_text(text, encoding="utf-8")
    (out / "parts.txt").write_text(parts_list(), encoding="utf-8")


if __name__ == "__main__":
    main()
