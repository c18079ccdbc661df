#!/usr/bin/env python3
"""Draws the sample in-house campaign for "Tide & Toast", our seaside breakfast cafe game, and writes it
into the local server's campaign folder: the lobby icon, the interstitial picture (landscape and
portrait) and a short video (landscape and portrait).

Every picture is an SVG drawn here, rendered with rsvg-convert; the video's frames are rendered the same
way and encoded with ffmpeg (H.264, a few seconds, small). Both tools come from Debian's packages
(librsvg2-bin, ffmpeg).

    tools/sample_campaign/make_sample_campaign.py [OUT_DIR]    # default: server/sample/campaigns
"""
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

CAMPAIGN = "tide-and-toast"
FPS = 20
SECONDS = 3

SKY, SEA, SAND = "#ffd9a8", "#3aa6b9", "#f6e3b4"
PLUM, CREAM, CORAL = "#4a2c4f", "#fff7ea", "#ff7b5c"


def mug(x, y, s, steam_phase=0.0):
    """A coffee mug with its steam, centred at x, y, s units tall."""
    w, h = s * 0.8, s
    steam = ""
    for i in range(3):
        sx = x - w * 0.25 + i * w * 0.25
        lift = (steam_phase + i / 3) % 1
        sy = y - h * 0.55 - lift * h * 0.5
        steam += (f'<path d="M{sx:.1f},{sy + h * 0.25:.1f} q{w * 0.08:.1f},{-h * 0.12:.1f} 0,{-h * 0.25:.1f}" '
                  f'stroke="{CREAM}" stroke-width="{s * 0.05:.1f}" fill="none" stroke-linecap="round" '
                  f'opacity="{1 - lift:.2f}"/>')
    return (steam +
            f'<rect x="{x - w / 2:.1f}" y="{y - h / 2:.1f}" width="{w:.1f}" height="{h:.1f}" rx="{s * 0.12:.1f}" '
            f'fill="{CREAM}" stroke="{PLUM}" stroke-width="{s * 0.05:.1f}"/>'
            f'<path d="M{x + w / 2:.1f},{y - h * 0.25:.1f} a{s * 0.22:.1f},{s * 0.22:.1f} 0 0 1 0,{h * 0.45:.1f}" '
            f'stroke="{PLUM}" stroke-width="{s * 0.07:.1f}" fill="none"/>'
            f'<rect x="{x - w / 2:.1f}" y="{y - h * 0.1:.1f}" width="{w:.1f}" height="{h * 0.18:.1f}" fill="{CORAL}"/>')


def toast(x, y, s, angle=0.0):
    return (f'<g transform="translate({x:.1f},{y:.1f}) rotate({angle:.1f})">'
            f'<path d="M{-s * 0.5:.1f},{s * 0.5:.1f} v{-s * 0.6:.1f} a{s * 0.25:.1f},{s * 0.25:.1f} 0 0 1 '
            f'{s * 0.1:.1f},{-s * 0.38:.1f} a{s * 0.42:.1f},{s * 0.3:.1f} 0 0 1 {s * 0.8:.1f},0 '
            f'a{s * 0.25:.1f},{s * 0.25:.1f} 0 0 1 {s * 0.1:.1f},{s * 0.38:.1f} v{s * 0.6:.1f} z" '
            f'fill="#d9893d" stroke="{PLUM}" stroke-width="{s * 0.05:.1f}"/>'
            f'<rect x="{-s * 0.36:.1f}" y="{-s * 0.3:.1f}" width="{s * 0.72:.1f}" height="{s * 0.68:.1f}" '
            f'rx="{s * 0.1:.1f}" fill="#f8d58e"/>'
            f'<rect x="{-s * 0.2:.1f}" y="{-s * 0.05:.1f}" width="{s * 0.4:.1f}" height="{s * 0.22:.1f}" '
            f'rx="{s * 0.05:.1f}" fill="#fff1a8"/></g>')


def waves(w, top, phase):
    out = ""
    for row in range(3):
        y = top + row * 0.06 * w
        d = f"M0,{y:.1f}"
        step = w / 8
        for i in range(9):
            d += f" q{step / 2:.1f},{-step * 0.18 * math.cos(phase * 2 * math.pi + i + row):.1f} {step:.1f},0"
        d += f" V{top + w:.1f} H0 z"
        shade = ["#5cc0cf", "#3aa6b9", "#2b8ea3"][row]
        out += f'<path d="{d}" fill="{shade}"/>'
    return out


def sun(x, y, r, phase=0.0):
    rays = "".join(
        f'<line x1="{x + math.cos(a) * r * 1.25:.1f}" y1="{y + math.sin(a) * r * 1.25:.1f}" '
        f'x2="{x + math.cos(a) * r * 1.55:.1f}" y2="{y + math.sin(a) * r * 1.55:.1f}" '
        f'stroke="#ffb347" stroke-width="{r * 0.12:.1f}" stroke-linecap="round"/>'
        for a in [i * math.pi / 6 + phase for i in range(12)])
    return rays + f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r:.1f}" fill="#ffc857"/>'


def title(x, y, size, anchor="middle"):
    return (f'<text x="{x:.1f}" y="{y:.1f}" font-family="Leckerli One" font-size="{size:.1f}" '
            f'text-anchor="{anchor}" fill="{CREAM}" stroke="{PLUM}" stroke-width="{size * 0.09:.1f}" '
            f'paint-order="stroke">Tide &amp; Toast</text>')


def caption(x, y, size, text, anchor="middle", fill=PLUM):
    return (f'<text x="{x:.1f}" y="{y:.1f}" font-family="M PLUS 2" font-weight="bold" font-size="{size:.1f}" '
            f'text-anchor="{anchor}" fill="{fill}">{text}</text>')


def badge(x, y, w, h, text):
    return (f'<rect x="{x - w / 2:.1f}" y="{y - h / 2:.1f}" width="{w:.1f}" height="{h:.1f}" rx="{h / 2:.1f}" '
            f'fill="{CORAL}" stroke="{PLUM}" stroke-width="{h * 0.08:.1f}"/>' +
            caption(x, y + h * 0.17, h * 0.45, text, fill=CREAM))


def scene(w, h, t=0.0, words=True):
    """The cafe on the pier at time t (0..1 loops)."""
    portrait = h > w
    horizon = h * (0.52 if portrait else 0.55)
    unit = min(w, h)
    body = f'<rect width="{w}" height="{h}" fill="{SKY}"/>'
    body += sun(w * 0.8, h * 0.18, unit * 0.08, t * math.pi / 3)
    body += waves(w, horizon, t)
    # The pier and the cafe's awning.
    pier_y = horizon + unit * 0.12
    body += f'<rect x="0" y="{pier_y:.1f}" width="{w}" height="{h - pier_y:.1f}" fill="{SAND}"/>'
    for i in range(12):
        body += (f'<rect x="{i * w / 12:.1f}" y="{pier_y:.1f}" width="{w / 12 - 4:.1f}" '
                 f'height="{h - pier_y:.1f}" fill="#e9cf95"/>')
    aw_y = pier_y - unit * 0.34
    for i in range(8):
        colour = CORAL if i % 2 == 0 else CREAM
        body += (f'<path d="M{w * 0.08 + i * w * 0.105:.1f},{aw_y:.1f} h{w * 0.105:.1f} v{unit * 0.08:.1f} '
                 f'a{w * 0.0525:.1f},{unit * 0.04:.1f} 0 0 1 {-w * 0.105:.1f},0 z" fill="{colour}" '
                 f'stroke="{PLUM}" stroke-width="3"/>')
    # Breakfast on the counter: the mug steams and the toast hops out.
    hop = abs(math.sin(t * 2 * math.pi)) * unit * 0.12
    body += mug(w * 0.36, pier_y - unit * 0.09, unit * 0.16, t * 2)
    body += toast(w * 0.62, pier_y - unit * 0.1 - hop, unit * 0.16, 8 * math.sin(t * 4 * math.pi))
    if words:
        if portrait:
            body += title(w / 2, h * 0.12, unit * 0.16)
            body += caption(w / 2, h * 0.2, unit * 0.06, "Breakfast by the sea")
            body += badge(w / 2, h * 0.9, unit * 0.6, unit * 0.12, "PLAY FREE")
        else:
            body += title(w * 0.06, h * 0.2, unit * 0.16, "start")
            body += caption(w * 0.065, h * 0.29, unit * 0.06, "Breakfast by the sea", "start")
            body += badge(w * 0.82, h * 0.86, unit * 0.42, unit * 0.11, "PLAY FREE")
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">{body}</svg>'


def icon(size):
    s = size
    body = (f'<rect width="{s}" height="{s}" rx="{s * 0.22:.1f}" fill="{SEA}"/>'
            f'<circle cx="{s * 0.72:.1f}" cy="{s * 0.26:.1f}" r="{s * 0.12:.1f}" fill="#ffc857"/>' +
            waves(s, s * 0.62, 0.25) +
            mug(s * 0.36, s * 0.52, s * 0.34, 0.2) + toast(s * 0.7, s * 0.58, s * 0.3, 12))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" viewBox="0 0 {s} {s}">'
            f'<clipPath id="c"><rect width="{s}" height="{s}" rx="{s * 0.22:.1f}"/></clipPath>'
            f'<g clip-path="url(#c)">{body}</g></svg>')


def render(svg, png, work):
    src = os.path.join(work, "frame.svg")
    with open(src, "w") as f:
        f.write(svg)
    subprocess.run(["rsvg-convert", "-o", png, src], check=True)


def video(w, h, out, work):
    frames = os.path.join(work, f"frames_{w}x{h}")
    os.makedirs(frames, exist_ok=True)
    count = FPS * SECONDS
    for i in range(count):
        render(scene(w, h, i / count), os.path.join(frames, f"{i:03d}.png"), work)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-framerate", str(FPS), "-i",
                    os.path.join(frames, "%03d.png"), "-c:v", "libx264", "-preset", "veryslow", "-crf", "30",
                    "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-an", out], check=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "server", "sample", "campaigns")
    files = os.path.join(out, CAMPAIGN)
    os.makedirs(files, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        render(icon(256), os.path.join(files, "tidetoast_icon.png"), work)
        render(scene(1280, 720, 0.2), os.path.join(files, "tidetoast_wide.png"), work)
        render(scene(720, 1280, 0.2), os.path.join(files, "tidetoast_tall.png"), work)
        video(640, 360, os.path.join(files, "tidetoast_wide.mp4"), work)
        video(360, 640, os.path.join(files, "tidetoast_tall.mp4"), work)
    campaign = {
        "pknId": "com.brellow.tidetoast",
        "targetUrl": "https://games.brellow-hotels.example/tide-and-toast",
        "time": 1767052800,
        "creatives": [
            {"type": "1", "file": "tidetoast_icon.png"},
            {"type": "5", "file": "tidetoast_wide.png"},
            {"type": "4", "file": "tidetoast_tall.png"},
            {"type": "7", "file": "tidetoast_wide.mp4"},
            {"type": "6", "file": "tidetoast_tall.mp4"},
        ],
    }
    with open(os.path.join(out, CAMPAIGN + ".json"), "w") as f:
        json.dump(campaign, f, indent=2)
        f.write("\n")
    for name in sorted(os.listdir(files)):
        print(f"{name}: {os.path.getsize(os.path.join(files, name))} bytes")


if __name__ == "__main__":
    if not shutil.which("rsvg-convert") or not shutil.which("ffmpeg"):
        sys.exit("needs rsvg-convert (librsvg2-bin) and ffmpeg")
    main()
