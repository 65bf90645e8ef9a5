#!/usr/bin/env python3
"""Draws Tinselpick's artwork and writes it as SVG next to this script.

Run it with no arguments:  python3 draw_art.py

Outputs
  frame01.svg .. frame10.svg  "picking a name from the hat" animation, 311 x 428
  tinselpick.svg              application icon, 64 x 64
  gift.svg                    status bar icon, 16 x 16
  logo.svg                    product logo of the About window, 164 x 66

The SVGs are checked in, so the program never needs Python at run time; this
script exists so the art can be tweaked and regenerated instead of hand-edited
ten times over.

Everything stays within what Qt's SVG renderer (SVG Tiny 1.2) draws reliably:
paths, basic shapes, linear/radial gradients, fill-opacity and transforms.
No filters, clip paths, masks, text or images -- soft shadows and glows are
built from gradients and stacked translucent shapes instead, and the note
poking out of the hat is clipped here in Python rather than with <clipPath>.

Layout the dialog relies on (origin top-left, px):
  y 0..150      giver's name and caption are painted here -> plain background
  below y 355   push button and "Cancel" link              -> plain background
  frame 5..10   the blank face of the note covers x 62..248, y 292..342, where
                the program paints the recipient's name, so nothing but paper
                may be drawn there (the sparkle keeps to the note's top edge).
"""

import math
import os

OUT_DIR = os.path.dirname(os.path.abspath(__file__))

W, H = 311, 428
CX = W / 2  # 155.5, the hat's vertical axis

BACKGROUND = "#1fbf3a"

# --- hat geometry ---------------------------------------------------------
# The brim sits high enough that, once the note lies across the front of the
# hat, the back of the brim, its curled tips and the top of the red band still
# show around the note: the hat must stay recognisable behind the name.
BRIM_Y = 292.0      # centre of the brim ellipse
BRIM_RX = 110.0     # tips reach past both ends of the note
BRIM_RY = 22.0
BRIM_CURL = 7.0     # how far the tips turn up
BRIM_EDGE = 6.0     # visible thickness of the brim's front edge

CROWN_TOP_Y = 170.0
CROWN_TOP_RX = 58.0   # the crown flares a little towards the top
CROWN_TOP_RY = 11.5
CROWN_BOT_RX = 53.0
# Concentric with the brim, so the crown stands on it in the same perspective.
CROWN_BOT_RY = BRIM_RY * CROWN_BOT_RX / BRIM_RX

BAND_H = 30.0

# --- the note as it finally rests (frames 5..10) --------------------------
NOTE_X0, NOTE_Y0, NOTE_X1, NOTE_Y1 = 55.0, 285.0, 256.0, 350.0
NOTE_W = NOTE_X1 - NOTE_X0
NOTE_H = NOTE_Y1 - NOTE_Y0
NOTE_CX = (NOTE_X0 + NOTE_X1) / 2
NOTE_CY = (NOTE_Y0 + NOTE_Y1) / 2
NAME_AREA = (62.0, 292.0, 248.0, 342.0)   # must stay plain paper

PAPER = "#fffdf4"
PAPER_SHADE = "#f1e9d3"
PAPER_EDGE = "#d9cba6"


# --------------------------------------------------------------------------
# small helpers
# --------------------------------------------------------------------------

def n(v):
    """Short, stable number formatting: at most two decimals, no '-0'."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{n(x)},{n(y)}" for x, y in points)


def attrs(**kw):
    """Keyword arguments as SVG attributes; 'stroke_width' -> 'stroke-width'."""
    out = []
    for key, val in kw.items():
        if val is None:
            continue
        key = key.rstrip("_").replace("_", "-")
        if isinstance(val, float):
            val = n(val)
        out.append(f'{key}="{val}"')
    return " ".join(out)


class Svg:
    """Collects indented lines and gradient definitions for one document."""

    def __init__(self, width, height, title):
        self.width, self.height, self.title = width, height, title
        self.defs = []
        self.body = []
        self.depth = 1
        self._defined = set()

    def add(self, line):
        self.body.append("  " * self.depth + line)

    def el(self, tag, **kw):
        self.add(f"<{tag} {attrs(**kw)}/>")

    def comment(self, text):
        self.add(f"<!-- {text} -->")

    def open(self, **kw):
        a = attrs(**kw)
        self.add(f"<g {a}>" if a else "<g>")
        self.depth += 1

    def close(self):
        self.depth -= 1
        self.add("</g>")

    def gradient(self, gid, kind, stops, **kw):
        """Define a gradient once per document; stops: (offset, colour[, opacity])."""
        if gid in self._defined:
            return f"url(#{gid})"
        self._defined.add(gid)
        self.defs.append(f'    <{kind} id="{gid}" {attrs(**kw)}>')
        for stop in stops:
            offset, colour = stop[0], stop[1]
            extra = f' stop-opacity="{n(stop[2])}"' if len(stop) > 2 else ""
            self.defs.append(
                f'      <stop offset="{n(offset)}" stop-color="{colour}"{extra}/>')
        self.defs.append(f"    </{kind}>")
        return f"url(#{gid})"

    def linear(self, gid, stops, x1, y1, x2, y2, **kw):
        return self.gradient(gid, "linearGradient", stops,
                             gradientUnits="userSpaceOnUse",
                             x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), **kw)

    def radial(self, gid, stops, cx, cy, r, box=False):
        """box=True: cx, cy, r are fractions of the filled shape's bounding
        box, so the same gradient stretches to fit any ellipse or star."""
        units = None if box else "userSpaceOnUse"
        return self.gradient(gid, "radialGradient", stops, gradientUnits=units,
                             cx=float(cx), cy=float(cy), r=float(r))

    def render(self):
        head = [
            '<?xml version="1.0" encoding="UTF-8"?>',
            f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" '
            f'baseProfile="tiny" width="{self.width}" height="{self.height}" '
            f'viewBox="0 0 {self.width} {self.height}">',
            f"  <title>{self.title}</title>",
        ]
        defs = ["  <defs>", *self.defs, "  </defs>"] if self.defs else []
        return "\n".join(head + defs + self.body + ["</svg>", ""])


def rotate(point, angle_deg, about=(0.0, 0.0)):
    a = math.radians(angle_deg)
    x, y = point[0] - about[0], point[1] - about[1]
    return (about[0] + x * math.cos(a) - y * math.sin(a),
            about[1] + x * math.sin(a) + y * math.cos(a))


def place(points, cx, cy, angle):
    """Local note coordinates (centred on 0,0) -> frame coordinates."""
    return [(cx + x, cy + y) for x, y in (rotate(p, angle) for p in points)]


def clip_below(poly, y_cut):
    """Keep the part of a convex polygon above the line y = y_cut."""
    out = []
    for i, cur in enumerate(poly):
        prev = poly[i - 1]
        cur_in, prev_in = cur[1] <= y_cut, prev[1] <= y_cut
        if cur_in != prev_in:
            t = (y_cut - prev[1]) / (cur[1] - prev[1])
            out.append((prev[0] + t * (cur[0] - prev[0]), y_cut))
        if cur_in:
            out.append(cur)
    return out


def polygon_path(poly):
    return "M" + " L".join(f"{n(x)},{n(y)}" for x, y in poly) + " Z"


def star_path(r, inner=0.14):
    """Four-pointed twinkle centred on the origin, with concave sides."""
    k = r * inner
    return (f"M0,{n(-r)} Q{n(k)},{n(-k)} {n(r)},0 Q{n(k)},{n(k)} 0,{n(r)} "
            f"Q{n(-k)},{n(k)} {n(-r)},0 Q{n(-k)},{n(-k)} 0,{n(-r)} Z")


# --------------------------------------------------------------------------
# the top hat
# --------------------------------------------------------------------------

def crown_half_width(y):
    """Crown sides are straight lines flaring slightly towards the top."""
    t = (y - CROWN_TOP_Y) / (BRIM_Y - CROWN_TOP_Y)
    return CROWN_TOP_RX + t * (CROWN_BOT_RX - CROWN_TOP_RX)


def crown_ry(y):
    t = (y - CROWN_TOP_Y) / (BRIM_Y - CROWN_TOP_Y)
    return CROWN_TOP_RY + t * (CROWN_BOT_RY - CROWN_TOP_RY)


def front_band(y_top, y_bot):
    """A strip wrapped round the front of the crown, between two side heights."""
    wt, wb = crown_half_width(y_top), crown_half_width(y_bot)
    rt, rb = crown_ry(y_top), crown_ry(y_bot)
    return (f"M{n(CX - wb)},{n(y_bot)} A{n(wb)},{n(rb)} 0 0 0 {n(CX + wb)},{n(y_bot)} "
            f"L{n(CX + wt)},{n(y_top)} A{n(wt)},{n(rt)} 0 0 1 {n(CX - wt)},{n(y_top)} Z")


def brim_outline(dy=0.0):
    """Brim edge: an ellipse whose two ends curl upwards."""
    y = BRIM_Y + dy
    lx, rx = CX - BRIM_RX, CX + BRIM_RX
    ty = y - BRIM_CURL                       # the curled-up tips
    k = 0.5523                               # cubic approximation of a quarter ellipse
    back, front = y - BRIM_RY, y + BRIM_RY
    up = ty - BRIM_RY * k                     # tip handles towards the back...
    down = ty + BRIM_RY * k * 1.3             # ...and, a little longer, to the front
    hl, hr = CX - BRIM_RX * k, CX + BRIM_RX * k
    return (f"M{n(lx)},{n(ty)} "
            f"C{n(lx)},{n(up)} {n(hl)},{n(back)} {n(CX)},{n(back)} "
            f"C{n(hr)},{n(back)} {n(rx)},{n(up)} {n(rx)},{n(ty)} "
            f"C{n(rx)},{n(down)} {n(hr)},{n(front)} {n(CX)},{n(front)} "
            f"C{n(hl)},{n(front)} {n(lx)},{n(down)} {n(lx)},{n(ty)} Z")


def holly_leaf(length, width):
    """Spiky holly leaf pointing along +x from the origin."""
    spikes = [(0.22, 0.36), (0.47, 0.5), (0.72, 0.38), (1.0, 0.0)]
    top = [(0.0, 0.0)] + [(length * a, -width * b) for a, b in spikes]

    def scallops(points, sign):
        segs = []
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            # pull the control point towards the midrib for the concave bite
            mx, my = (x0 + x1) / 2, (y0 + y1) / 2
            segs.append(f"Q{n(mx)},{n(my + sign * width * 0.16)} {n(x1)},{n(y1)}")
        return segs

    bottom = [(x, -y) for x, y in reversed(top)]
    return "M0,0 " + " ".join(scallops(top, +1) + scallops(bottom, -1)) + " Z"


def draw_hat(svg):
    svg.comment("soft shadow on the ground")
    svg.el("ellipse", cx=CX, cy=BRIM_Y + 26.0, rx=BRIM_RX + 6, ry=15.0,
           fill=svg.radial("groundShadow", [(0, "#064d14", 0.45), (0.7, "#064d14", 0.2),
                                             (1, "#064d14", 0)], 0.5, 0.5, 0.5, box=True))

    svg.comment("brim: front edge first, then the upper face on top of it")
    svg.el("path", d=brim_outline(BRIM_EDGE), fill="#060607")
    svg.el("path", d=brim_outline(),
           fill=svg.linear("brimFace", [(0, "#3b3b42"), (0.55, "#202024"), (1, "#111113")],
                           0, BRIM_Y - BRIM_RY, 0, BRIM_Y + BRIM_RY))
    # thin sheen along the curled left tip
    svg.el("path", d=f"M{n(CX - BRIM_RX + 3)},{n(BRIM_Y - BRIM_CURL - 2)} "
                     f"Q{n(CX - BRIM_RX + 14)},{n(BRIM_Y - BRIM_RY + 2)} "
                     f"{n(CX - 70)},{n(BRIM_Y - BRIM_RY + 2.5)}",
           fill="none", stroke="#ffffff", stroke_opacity=0.22, stroke_width=1.5,
           stroke_linecap="round")
    svg.comment("shadow the crown casts onto the brim")
    svg.el("ellipse", cx=CX + 4, cy=BRIM_Y + 1.5, rx=CROWN_BOT_RX + 12, ry=CROWN_BOT_RY + 5,
           fill="#000000", fill_opacity=0.45)

    svg.comment("crown")
    body = (f"M{n(CX - CROWN_TOP_RX)},{n(CROWN_TOP_Y)} "
            f"L{n(CX - CROWN_BOT_RX)},{n(BRIM_Y)} "
            f"A{n(CROWN_BOT_RX)},{n(CROWN_BOT_RY)} 0 0 0 {n(CX + CROWN_BOT_RX)},{n(BRIM_Y)} "
            f"L{n(CX + CROWN_TOP_RX)},{n(CROWN_TOP_Y)} Z")
    crown_fill = svg.linear("crownBody", [
        (0, "#202024"), (0.12, "#4a4a52"), (0.24, "#2c2c31"), (0.55, "#141416"),
        (0.86, "#0a0a0b"), (0.95, "#26262b"), (1, "#141416")],
        CX - CROWN_TOP_RX, 0, CX + CROWN_TOP_RX, 0)
    svg.el("path", d=body, fill=crown_fill)
    # broad soft highlight running up the left of the crown
    svg.el("path", d=front_band(CROWN_TOP_Y, BRIM_Y - BAND_H),
           fill=svg.linear("crownSheen", [(0, "#ffffff", 0), (0.2, "#ffffff", 0.13),
                                           (0.32, "#ffffff", 0), (1, "#ffffff", 0)],
                           CX - CROWN_TOP_RX, 0, CX + CROWN_TOP_RX, 0))

    svg.comment("red hat band")
    band_top, band_bot = BRIM_Y - BAND_H, BRIM_Y - 1.0
    svg.el("path", d=front_band(band_top, band_bot),
           fill=svg.linear("band", [(0, "#7e0c14"), (0.14, "#e0343c"), (0.3, "#d42630"),
                                    (0.7, "#b3161f"), (0.92, "#7a0a11"), (1, "#951019")],
                           CX - CROWN_BOT_RX, 0, CX + CROWN_BOT_RX, 0))
    # a lighter lip along the top of the band and a dark seam under it
    svg.el("path", d=front_band(band_top, band_top + 3.0), fill="#ff6b6b", fill_opacity=0.45)
    svg.el("path", d=front_band(band_bot - 3.0, band_bot), fill="#4d0509", fill_opacity=0.5)

    svg.comment("sprig of holly tucked into the band")
    hx = CX - 33.0
    hy = band_top + crown_ry(band_top) * math.sqrt(1 - (33.0 / crown_half_width(band_top)) ** 2) + 9
    svg.open(transform=f"translate({n(hx)} {n(hy)})")
    leaf = holly_leaf(25.0, 12.0)
    leaf_fill = svg.linear("holly", [(0, "#1f9a3d"), (1, "#0b5e22")], 0, -6, 0, 6)
    for angle in (-158.0, -28.0):
        svg.open(transform=f"rotate({n(angle)})")
        svg.el("path", d=leaf, fill=leaf_fill, stroke="#06401a", stroke_width=0.8,
               stroke_linejoin="round")
        svg.el("path", d="M2,0 Q12,-1.2 21,0", fill="none", stroke="#7fd68f",
               stroke_opacity=0.7, stroke_width=0.9, stroke_linecap="round")
        svg.close()
    berry = svg.radial("berry", [(0, "#ff6f6f"), (0.55, "#e3121f"), (1, "#8c0610")],
                       -1.2, -1.4, 4.2)
    for bx, by in ((-3.2, 1.8), (3.0, 2.2), (0.0, -2.6)):
        svg.open(transform=f"translate({n(bx)} {n(by)})")
        svg.el("circle", cx=0.0, cy=0.0, r=3.4, fill=berry, stroke="#4a0207", stroke_width=0.7)
        svg.el("circle", cx=-1.1, cy=-1.2, r=0.9, fill="#ffffff", fill_opacity=0.85)
        svg.close()
    svg.close()

    svg.comment("top of the crown")
    svg.el("ellipse", cx=CX, cy=CROWN_TOP_Y, rx=CROWN_TOP_RX, ry=CROWN_TOP_RY,
           fill=svg.radial("crownTop", [(0, "#5a5a64"), (0.6, "#34343b"), (1, "#202025")],
                           0.35, 0.3, 0.75, box=True),
           stroke="#141417", stroke_width=1.0)
    # rim catches the light on the front left
    rx, ry = CROWN_TOP_RX - 2, CROWN_TOP_RY - 1
    svg.el("path", d=f"M{n(CX - rx)},{n(CROWN_TOP_Y + 2)} "
                     f"A{n(rx)},{n(ry)} 0 0 0 {n(CX - 6)},{n(CROWN_TOP_Y + ry)}",
           fill="none", stroke="#9a9aa8", stroke_opacity=0.55, stroke_width=1.2,
           stroke_linecap="round")


# --------------------------------------------------------------------------
# the paper note
# --------------------------------------------------------------------------

def rect_pts(w, h):
    return [(-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)]


def folded_slip(svg, cx, cy, angle, w, h, cut_y=None):
    """The slip still folded in half: two paper layers, the back one peeking out.

    With cut_y, everything below that line is left out: the slip is still
    partly inside the hat."""
    def shape(points):
        poly = place(points, cx, cy, angle)
        if cut_y is not None:
            poly = clip_below(poly, cut_y)
        return polygon_path(poly)

    # contact shadow (skipped while the slip is inside the hat)
    if cut_y is None:
        svg.el("path", d=shape([(x + 3, y + 4) for x, y in rect_pts(w, h)]),
               fill="#0a4d17", fill_opacity=0.28)
    # back layer, shifted towards the open edge
    svg.el("path", d=shape([(x + 1.5, y - 2.5) for x, y in rect_pts(w - 2, h)]),
           fill=PAPER_SHADE, stroke=PAPER_EDGE, stroke_width=0.8, stroke_linejoin="round")
    svg.el("path", d=shape(rect_pts(w, h)), fill=PAPER, stroke=PAPER_EDGE,
           stroke_width=0.8, stroke_linejoin="round")
    # the fold itself, along the long bottom edge
    fold = [(-w / 2 + 2, h / 2 - 2.5), (w / 2 - 2, h / 2 - 2.5),
            (w / 2 - 2, h / 2 - 1), (-w / 2 + 2, h / 2 - 1)]
    svg.el("path", d=shape(fold), fill=PAPER_SHADE)


def opening_note(svg, cx, cy, angle, w, h):
    """The note unfolding as it comes down: two halves meeting at a crease."""
    svg.open(transform=f"translate({n(cx)} {n(cy)}) rotate({n(angle)})")
    for i, op in enumerate((0.1, 0.14, 0.2)):
        g = 3 - i
        svg.el("rect", x=-w / 2 + 3 - g, y=-h / 2 + 5 - g, width=w + 2 * g, height=h + 2 * g,
               rx=3.0 + g, fill="#0a4d17", fill_opacity=op)
    svg.el("rect", x=-w / 2, y=-h / 2, width=w, height=h, rx=2.0,
           fill=PAPER, stroke=PAPER_EDGE, stroke_width=0.8)
    # lower half still angled away from the light
    svg.el("rect", x=-w / 2 + 0.4, y=0.0, width=w - 0.8, height=h / 2 - 0.4,
           fill=svg.linear("noteLowerHalf", [(0, "#efe5cb"), (1, "#fbf6e8")], 0, 0, 0, h / 2))
    svg.el("path", d=f"M{n(-w / 2 + 1)},0 L{n(w / 2 - 1)},0", stroke="#d8c9a3",
           stroke_width=1.0, fill="none")
    svg.close()


def note_shadow_rects():
    """Stacked translucent rounded rects: a soft shadow falling down-right."""
    layers = []
    for spread, op in ((4.0, 0.07), (2.5, 0.09), (1.0, 0.13)):
        layers.append(dict(x=NOTE_X0 + 3 - spread, y=NOTE_Y0 + 2 - spread,
                           width=NOTE_W + 2 * spread, height=NOTE_H + 2 * spread - 1,
                           rx=3.0 + spread, fill="#053b10", fill_opacity=op))
    return layers


def resting_note(svg):
    """The open note lying flat across the hat; its face is left blank."""
    svg.comment("shadow under the note")
    for layer in note_shadow_rects():
        svg.el("rect", **layer)
    svg.comment(f"note: blank face x {n(NOTE_X0)}..{n(NOTE_X1)}, y {n(NOTE_Y0)}..{n(NOTE_Y1)}"
                " - the recipient's name is painted here")
    svg.el("rect", x=NOTE_X0, y=NOTE_Y0, width=NOTE_W, height=NOTE_H, rx=2.0,
           fill=PAPER, stroke=PAPER_EDGE, stroke_width=1.0)
    # Marks of the old fold, only at the very ends so the name area stays clean.
    for x0, x1 in ((NOTE_X0 + 0.5, NAME_AREA[0] - 2), (NAME_AREA[2] + 2, NOTE_X1 - 0.5)):
        svg.el("path", d=f"M{n(x0)},{n(NOTE_CY)} L{n(x1)},{n(NOTE_CY)}",
               stroke="#d8c9a3", stroke_width=1.0, fill="none")


# --------------------------------------------------------------------------
# sparkle
# --------------------------------------------------------------------------

def sparkle(svg, x, y, r, angle):
    glow = svg.radial("sparkGlow", [(0, "#fffbe0", 0.95), (0.35, "#ffe45c", 0.55),
                                    (1, "#ffd21f", 0)], 0.5, 0.5, 0.5, box=True)
    core = svg.radial("sparkCore", [(0, "#ffffff"), (0.2, "#fff6b8"), (0.5, "#ffc414")],
                      0.5, 0.5, 0.5, box=True)
    turn = f" rotate({n(angle)})" if angle else ""
    svg.open(transform=f"translate({n(x)} {n(y)}){turn}")
    svg.el("circle", cx=0.0, cy=0.0, r=r * 1.5, fill=glow)
    # a smaller diagonal twinkle behind the main one
    svg.el("path", d=star_path(r * 0.55, 0.2), fill="#ffe45c", fill_opacity=0.9,
           transform="rotate(45)")
    svg.el("path", d=star_path(r), fill=core, stroke="#e8a400", stroke_width=0.6,
           stroke_linejoin="round")
    svg.el("circle", cx=0.0, cy=0.0, r=r * 0.16, fill="#ffffff")
    svg.close()


def tiny_spark(svg, x, y, r, opacity=1.0):
    svg.el("path", d=star_path(r, 0.18), fill="#fffbd6", fill_opacity=opacity,
           transform=f"translate({n(x)} {n(y)})")


# Along the top edge of the note, left corner to right corner, twinkling as it
# goes (size and turn vary from frame to frame).
SPARKLE_PATH = [
    (NOTE_X0 + 3, NOTE_Y0 + 1, 10.0, 0.0),
    (NOTE_X0 + 52, NOTE_Y0 - 5, 13.0, 14.0),
    (NOTE_CX, NOTE_Y0 - 5, 11.0, -8.0),
    (NOTE_X1 - 52, NOTE_Y0 - 6, 14.0, 10.0),
    (NOTE_X1 - 3, NOTE_Y0 + 1, 11.0, 0.0),
]


# --------------------------------------------------------------------------
# frames
# --------------------------------------------------------------------------

def trail(svg, points, sizes):
    """Glitter left behind by the flying note, growing towards it."""
    for (x, y), r, op in zip(points, sizes, (0.7, 0.85, 1.0)):
        tiny_spark(svg, x, y, r, op)


def frame(index):
    svg = Svg(W, H, f"Tinselpick - picking a name, frame {index}")
    svg.el("rect", x=0.0, y=0.0, width=float(W), height=float(H), fill=BACKGROUND)
    draw_hat(svg)

    if index == 2:
        svg.comment("a folded slip peeks out of the top of the hat")
        svg.el("ellipse", cx=CX + 3, cy=CROWN_TOP_Y + 0.5, rx=34.0, ry=3.5, fill="#000000",
               fill_opacity=0.6)
        folded_slip(svg, CX + 6, CROWN_TOP_Y + 10, -18.0, 86.0, 28.0, cut_y=CROWN_TOP_Y)
        tiny_spark(svg, CX - 40, CROWN_TOP_Y - 9, 5.0)
        tiny_spark(svg, CX + 50, CROWN_TOP_Y - 13, 4.0, 0.85)
    elif index == 3:
        svg.comment("the slip flies up and over the hat, trailing glitter")
        trail(svg, [(CX - 6, CROWN_TOP_Y + 2), (CX + 6, CROWN_TOP_Y - 8),
                    (CX + 19, CROWN_TOP_Y - 13)], [2.5, 3.5, 4.5])
        folded_slip(svg, CX + 62, CROWN_TOP_Y + 11, 18.0, 90.0, 30.0)
    elif index == 4:
        svg.comment("opening up, the note drops in front of the hat")
        trail(svg, [(CX + 84, CROWN_TOP_Y + 34), (CX + 80, CROWN_TOP_Y + 49),
                    (CX + 72, CROWN_TOP_Y + 62)], [2.5, 3.5, 4.5])
        opening_note(svg, CX + 8, NOTE_CY - 36, -8.0, NOTE_W * 0.88, NOTE_H * 0.8)
    elif index >= 5:
        resting_note(svg)
        if index >= 6:
            step = index - 6
            svg.comment("sparkle travelling along the top edge of the note")
            # a couple of fading specks trail behind it
            for back, (size, op) in enumerate(((3.5, 0.9), (2.5, 0.6)), start=1):
                if step - back >= 0:
                    px, py, _, _ = SPARKLE_PATH[step - back]
                    x, y, _, _ = SPARKLE_PATH[step]
                    t = 0.45 * back
                    tiny_spark(svg, x + (px - x) * t, y + (py - y) * t - 3, size, op)
            sparkle(svg, *SPARKLE_PATH[step])
    return svg


# --------------------------------------------------------------------------
# icons
# --------------------------------------------------------------------------

def app_icon():
    svg = Svg(64, 64, "Tinselpick")
    draw_gift(svg)
    return svg


def draw_gift(svg):
    """The wrapped gift box of the program icon, in its 64 x 64 coordinates."""
    red = svg.linear("boxRed", [(0, "#f0474b"), (1, "#b3121d")], 0, 30, 0, 60)
    lid = svg.linear("lidRed", [(0, "#ff6a6a"), (1, "#cf1f2a")], 0, 21, 0, 32)
    gold = svg.linear("gold", [(0, "#ffe27a"), (0.5, "#f5bd1f"), (1, "#d99608")], 27, 0, 37, 0)
    gold_v = svg.linear("goldV", [(0, "#ffe27a"), (1, "#e2a00c")], 0, 4, 0, 24)
    svg.comment("box")
    svg.el("rect", x=10.0, y=29.0, width=44.0, height=31.0, rx=2.5, fill=red,
           stroke="#6e0a10", stroke_width=1.5)
    svg.el("rect", x=27.5, y=29.75, width=9.0, height=29.5, fill=gold)
    svg.el("rect", x=10.75, y=31.5, width=42.5, height=3.0, fill="#5a0309", fill_opacity=0.35)
    svg.comment("lid")
    svg.el("rect", x=7.0, y=20.0, width=50.0, height=12.0, rx=2.5, fill=lid,
           stroke="#6e0a10", stroke_width=1.5)
    svg.el("rect", x=27.5, y=20.75, width=9.0, height=10.5, fill=gold)
    svg.el("rect", x=8.5, y=21.5, width=47.0, height=2.0, rx=1.0, fill="#ffffff", fill_opacity=0.3)
    svg.comment("bow")
    loop = "M32,20 C26,8 12,6 13,14 C14,20 24,20 32,20 Z"
    inner = "M30,18 C25,12 18,11 18,14.5 C18.5,17.5 25,18 30,18 Z"
    for tr in (None, "matrix(-1 0 0 1 64 0)"):
        svg.el("path", d=loop, fill=gold_v, stroke="#9a6500", stroke_width=1.3,
               stroke_linejoin="round", transform=tr)
        svg.el("path", d=inner, fill="#c98a06", fill_opacity=0.7, transform=tr)
    svg.el("rect", x=28.0, y=15.0, width=8.0, height=7.5, rx=2.5, fill=gold,
           stroke="#9a6500", stroke_width=1.3)


# "Tinselpick" in the bundled Dancing Script at 34 px, as outlines (baseline at
# y 0), so the logo looks the same whatever fonts the system has. Made once with
# Qt's QPainterPath::addText; spans x 2.3..117.9, y -24.5..9.5.
WORDMARK = (
    "M2.3,-21.5C5.3,-22 7.1,-22.1 11.9,-22.2C9.5,-17 6.5,-8.9 4.9,-4.4C4.4,-2.8 3.7,-0.8 3.7,0.5C3.7,2 4.3,3 6.4,3C6.3,2.7 6.3,2.5 6.3,2.2C6.3,0 7,-2.3 8,-6C9.9,-12.9 11.9,-18.5 13.4,-22.2C14.2,-22.2 15,-22.1 15.8,-22.1C18,-22.1 20,-22.3 21.6,-23.7C18.3,-23.8 15.3,-24.5 10.6,-24.5C6,-24.5 2.5,-23.8 2.3,-21.5M18.7,-11.5C16.4,-11.5 13.8,-4.6 13.8,-2C13.8,-0.4 14.7,0.9 16.4,0.9C19.1,0.9 21.8,-1.3 23.1,-5.2L22.8,-5.5C20.9,-1.6 19.1,-0.3 17.6,-0.3C16.5,-0.3 15.9,-0.7 15.9,-2.3C15.9,-5.5 19.4,-9.7 19.4,-10.8C19.4,-11.3 19.1,-11.5 18.7,-11.5M20.5,-14.7C21.6,-14.7 22.7,-15.7 22.7,-16.5C22.7,-17.3 22.3,-17.6 21.6,-17.6C20.5,-17.6 19.1,-16.8 19.1,-15.8C19.1,-15 19.8,-14.7 20.5,-14.7M20.9,-0.2C21.3,0.3 22,0.5 22.7,0.5C24.5,-2.5 27.6,-7.9 30.4,-7.9C31.2,-7.9 31.8,-7.5 31.8,-6.2C31.8,-4.6 30.8,-2.9 30.8,-1.5C30.8,-0.2 31.6,0.7 33.2,0.7C35.7,0.7 37.6,-1.7 39,-5.1L38.7,-5.5C37.4,-3 35.6,-0.2 33.9,-0.2C33.3,-0.2 32.9,-0.5 32.9,-1.5C32.9,-3.2 34.3,-4.8 34.3,-6.9C34.3,-8.4 33.5,-9.9 31.8,-9.9C29.2,-9.9 26.5,-6.7 24.7,-3.9C25.3,-5.8 25.8,-7.7 25.8,-8.4C25.8,-9 25.5,-9.3 24.9,-9.3C24.2,-9.3 23.6,-8.9 23.3,-8.6C23.3,-5.6 20.9,-0.6 20.9,-0.2M37.4,-2.7C37.4,-0.7 38.4,1.7 41.6,1.7C43.6,1.7 45.3,0.8 46,-1.1C48,-1.4 49.9,-2.7 50.8,-5.1L50.4,-5.5C49.1,-2.9 47.7,-1.9 46.2,-1.6C46.3,-2.1 46.4,-2.7 46.4,-3.3C46.4,-6.4 44.6,-9.3 44.6,-11.5C44.6,-12.3 44.8,-12.8 44.8,-13C44.8,-13.2 44.6,-13.4 44.3,-13.4C43.6,-13.4 42.9,-12.8 42.9,-11.1L42.9,-10.7C42.1,-8.9 40.9,-7.3 39.6,-5.8C39.2,-5.4 37.4,-5.4 37.4,-2.7M44.1,-3.3C44.1,-2.6 44.1,-2.1 44,-1.7C41.9,-2.1 40.5,-3.5 39.8,-5C40.8,-6 42,-7.7 43.1,-9.4C43.4,-7.5 44.1,-5.4 44.1,-3.3M41.7,0.5C39.9,0.5 38.9,-1.1 38.9,-2.8C38.9,-3.5 39.1,-3.9 39.7,-3.9C40.4,-2.8 41.9,-1.5 43.8,-1.1C43.3,0.4 42.3,0.5 41.7,0.5M60.1,-10.2C60.1,-11.8 59,-12.2 58,-12.2C54,-12.2 49.3,-6.5 49.3,-2.5C49.3,-0.2 50.7,1.5 53.5,1.5C56.8,1.5 60.4,-1.1 62.2,-5.2L61.8,-5.5C60.1,-2.3 57.1,0.5 54.2,0.5C52.1,0.5 51.5,-1 51.5,-2.3C51.5,-2.7 51.5,-3.1 51.6,-3.6C55.5,-3.9 60.1,-6.7 60.1,-10.2M57.9,-11.2C58.5,-11.2 58.6,-10.9 58.6,-10.4C58.6,-7.5 54.2,-5.1 51.8,-4.2C52.7,-7.4 55.7,-11.2 57.9,-11.2M73,-22C73,-22.9 72.5,-24.5 71.8,-24.5C69.5,-24.5 61.3,-9 61.3,-2.5C61.3,-0.5 62,1 64,1C66.4,1 68.6,-1.4 70.4,-5.2L69.9,-5.5C68.7,-2.9 66.8,-0.1 65,-0.1C64,-0.1 63.5,-0.9 63.5,-2.7C63.5,-3.7 63.6,-4.9 63.9,-6.1C68.9,-10.2 73,-18.9 73,-22M71.7,-21.7C71.8,-21.7 71.9,-21.6 71.9,-21.2C71.9,-18.9 68.2,-11.3 64.2,-7.3C66.1,-13.8 70.8,-21.7 71.7,-21.7M73.4,0.9C78.1,0.9 81.4,-4.1 81.4,-7.7C81.4,-10 80,-11.5 78,-11.5C75.4,-11.5 73.3,-8.8 72.1,-6.5C72.6,-8.7 72.9,-10.5 72.9,-11.1C72.9,-11.9 72.4,-12.7 71.3,-12.7C70.7,-12.7 70.7,-12.5 70.6,-12.1C69,1.5 67.6,2.6 66,8.2C66,8.4 66.5,9.5 67.1,9.5C67.2,9.5 67.4,9.5 67.5,9.3C68.3,8.6 70,2.3 71.7,-4.5C72.5,-6.5 74.9,-10 77.3,-10C78.7,-10 79.2,-8.8 79.2,-7.3C79.2,-3.9 75.9,0.1 72.3,0.1C71.8,0.1 71.5,0.1 71.5,0.3C71.5,0.5 72.2,0.9 73.4,0.9M87.2,-11.5C84.9,-11.5 82.3,-4.6 82.3,-2C82.3,-0.4 83.2,0.9 85,0.9C87.6,0.9 90.3,-1.3 91.7,-5.2L91.4,-5.5C89.4,-1.6 87.7,-0.3 86.1,-0.3C85,-0.3 84.5,-0.7 84.5,-2.3C84.5,-5.5 88,-9.7 88,-10.8C88,-11.3 87.7,-11.5 87.2,-11.5M89,-14.7C90.1,-14.7 91.3,-15.7 91.3,-16.5C91.3,-17.3 90.8,-17.6 90.1,-17.6C89,-17.6 87.7,-16.8 87.7,-15.8C87.7,-15 88.3,-14.7 89,-14.7M98,-11.5C94.5,-11.5 90.6,-7 90.6,-2.5C90.6,0.5 92.2,1.9 94.4,1.9C97.7,1.9 101.2,-1.1 102.8,-5.2L102.4,-5.5C100.9,-1.8 97.8,0.6 95.2,0.6C93.2,0.6 92.7,-0.8 92.7,-2.2C92.7,-5.5 95.8,-10.5 98.3,-10.5C98.8,-10.5 99,-10.2 99,-9.7C99,-8.7 98.4,-7.3 97.7,-7C98,-6.6 98.4,-6.5 98.7,-6.5C99.8,-6.5 100.4,-7.7 100.4,-9C100.4,-10.2 99.9,-11.5 98,-11.5M108.4,-4.8C108.4,-2.8 109.3,1.3 111.8,1.3C114.2,1.3 116.9,-1.9 117.9,-5.2L117.6,-5.5C116.2,-2.5 114.5,0 112.5,0C110.7,0 110,-3.6 109.9,-4.4C111.2,-4.4 114.7,-5.4 114.7,-8.4C114.7,-10 113.3,-11.4 111.7,-11.4C108.3,-11.4 105.5,-5.5 104.1,-1.9C104.1,-4.2 104.8,-7.9 106.3,-11.6C110.3,-14 113.2,-18.9 113.2,-22.1C113.2,-23.3 112.8,-24.3 112.2,-24.3C109.8,-24.3 101.9,-9.3 101.9,-2.1C101.9,-0.6 101.9,1 103.1,1C103.5,1 104,0.8 104.2,0.4C104.6,-0.3 107,-9.6 111,-9.6C111.9,-9.6 112.7,-9 112.7,-8.1C112.7,-5.8 109.4,-4.8 108.4,-4.8M112,-21.5C112,-21.5 112.1,-21.5 112.1,-21.2C112.1,-19.5 110,-15.5 106.9,-13C108.9,-17.5 111.3,-21.5 112,-21.5"
)


def logo():
    svg = Svg(164, 66, "Tinselpick")
    svg.comment("the gift of the program icon, smaller, on the left")
    svg.open(transform="translate(-4 8) scale(0.8)")
    draw_gift(svg)
    svg.close()
    svg.comment("tinsel garland under the name")
    garland = "M48,56 C62,62 74,50 88,56 C102,62 114,50 128,56 C142,62 152,52 161,55"
    svg.el("path", d=garland, fill="none", stroke="#9a6500", stroke_width=3.6, stroke_linecap="round")
    svg.el("path", d=garland, fill="none", stroke="#f5bd1f", stroke_width=2.4, stroke_linecap="round")
    svg.el("path", d=garland, fill="none", stroke="#fff3b0", stroke_width=0.8, stroke_linecap="round",
           stroke_dasharray="1.5,3")
    svg.comment("the name")
    red = svg.linear("wordRed", [(0, "#e8303a"), (1, "#a50f1a")], 0, 16, 0, 50)
    svg.el("path", d=WORDMARK, fill=red, stroke="#5a0309", stroke_width=0.5,
           stroke_linejoin="round", transform="translate(44 40)")
    svg.comment("glints")
    for x, y, r in ((52.0, 14.0, 4.5), (158.0, 20.0, 3.5), (104.0, 58.5, 3.0)):
        svg.el("path", d=star_path(r, 0.18), fill="#ffd21f", stroke="#c98a06", stroke_width=0.4,
               transform=f"translate({n(x)} {n(y)})")
    return svg


def status_icon():
    svg = Svg(16, 16, "Gift")
    svg.comment("box and lid, snapped to the pixel grid")
    svg.el("rect", x=2.5, y=7.5, width=11.0, height=7.0, fill="#d8232d", stroke="#7a0a10")
    svg.el("rect", x=1.5, y=4.5, width=13.0, height=3.0, fill="#ef4148", stroke="#7a0a10")
    svg.el("rect", x=7.0, y=5.0, width=2.0, height=9.0, fill="#f7c21d")
    svg.comment("bow")
    # bow-tie loops on half-pixel coordinates so the outline stays crisp at 16 px
    svg.el("path", d="M8,4.5 L4.5,1.5 L3.5,1.5 L3.5,4.5 Z M8,4.5 L11.5,1.5 L12.5,1.5 L12.5,4.5 Z",
           fill="#f7c21d", stroke="#9a6500", stroke_linejoin="round")
    return svg


def main():
    outputs = {f"frame{i:02d}.svg": frame(i) for i in range(1, 11)}
    outputs["tinselpick.svg"] = app_icon()
    outputs["gift.svg"] = status_icon()
    outputs["logo.svg"] = logo()
    for name, svg in outputs.items():
        with open(os.path.join(OUT_DIR, name), "w", encoding="utf-8", newline="\n") as fh:
            fh.write(svg.render())
        print(name)


if __name__ == "__main__":
    main()
