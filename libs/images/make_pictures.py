#!/usr/bin/env python3
"""Writes the SVG source of every picture of the picture store.

One visual language for all of them: flat shapes with rounded ends, a
64-unit design grid scaled to each family's size, the suite's blue as the
main colour, green for safe, amber for notice, red for danger. Each SVG
carries its pixel size (twice the largest size it is drawn at), so the build
renders it with a plain `rsvg-convert in.svg -o out.png`.

    make_pictures.py <picture_table.inc> <output folder>
"""
import math
import os
import re
import sys

BLUE = "#2B7BD6"
BLUE_DARK = "#1D5AA3"
GREEN = "#23B31C"
GREEN_DARK = "#17861A"
AMBER = "#F0A020"
RED = "#D94040"
RED_DARK = "#A82828"
GREY = "#5A5A5A"
GREY_LIGHT = "#C8C8C8"
WHITE = "#FFFFFF"


# ---------------------------------------------------------------- glyphs
# Each glyph draws on the 64 x 64 grid with round strokes of colour c.

def stroke(c, w=5):
    return f'fill="none" stroke="{c}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"'


def g_check(c):
    return f'<path d="M16 33 L28 45 L49 20" {stroke(c, 7)}/>'


def g_cross(c):
    return f'<path d="M20 20 L44 44 M44 20 L20 44" {stroke(c, 7)}/>'


def g_arrow_right(c):
    return f'<path d="M14 32 H48 M34 18 L48 32 L34 46" {stroke(c, 7)}/>'


def g_arrow_left(c):
    return f'<path d="M50 32 H16 M30 18 L16 32 L30 46" {stroke(c, 7)}/>'


def g_return(c):
    return f'<path d="M46 16 V34 a6 6 0 0 1 -6 6 H18 M28 30 L18 40 L28 50" {stroke(c, 6)}/>'


def g_refresh(c):
    return (f'<path d="M46 22 A17 17 0 1 0 49 36" {stroke(c, 6)}/>'
            f'<path d="M48 10 V24 H34" {stroke(c, 6)}/>')


def g_home(c):
    return f'<path d="M12 32 L32 14 L52 32 M19 27 V50 H45 V27 M28 50 V38 H36 V50" {stroke(c, 5)}/>'


def g_link(c):
    return (f'<path d="M28 36 L36 28" {stroke(c, 6)}/>'
            f'<path d="M30 22 l5 -5 a8 8 0 0 1 12 12 l-5 5 M34 42 l-5 5 a8 8 0 0 1 -12 -12 l5 -5" {stroke(c, 6)}/>')


def g_info(c):
    return (f'<circle cx="32" cy="17" r="4.5" fill="{c}"/>'
            f'<path d="M26 28 H33 V48 M26 48 H40" {stroke(c, 6)}/>')


def g_idea(c):
    return (f'<path d="M24 40 a14 14 0 1 1 16 0 V44 H24 Z" {stroke(c, 5)}/>'
            f'<path d="M26 51 H38 M29 57 H35" {stroke(c, 5)}/>')


def g_file(c):
    return (f'<path d="M18 10 H37 L48 21 V54 H18 Z M37 10 V21 H48" {stroke(c, 5)}/>'
            f'<path d="M25 33 H41 M25 42 H41" {stroke(c, 4)}/>')


def g_list(c):
    out = ""
    for y in (18, 32, 46):
        out += f'<circle cx="15" cy="{y}" r="3.5" fill="{c}"/><path d="M24 {y} H50" {stroke(c, 5)}/>'
    return out


def g_lock(c, open_=False):
    shackle = "M22 28 V20 a10 10 0 0 1 20 0 V28" if not open_ else "M22 28 V20 a10 10 0 0 1 20 0 V16"
    return (f'<path d="{shackle}" {stroke(c, 5)}/>'
            f'<rect x="15" y="28" width="34" height="24" rx="4" fill="{c}"/>')


def g_mail(c):
    return f'<rect x="10" y="17" width="44" height="30" rx="4" {stroke(c, 5)}/><path d="M12 20 L32 35 L52 20" {stroke(c, 5)}/>'


def g_exchange(c):
    return (f'<path d="M12 22 H48 M40 14 L48 22 L40 30" {stroke(c, 5)}/>'
            f'<path d="M52 42 H16 M24 34 L16 42 L24 50" {stroke(c, 5)}/>')


def g_flag(c):
    return (f'<path d="M18 56 V10" {stroke(c, 5)}/>'
            f'<path d="M18 12 H46 L40 22 L46 32 H18 Z" fill="{c}"/>')


def star_points(cx, cy, r1, r2, n=5):
    pts = []
    for i in range(n * 2):
        r = r1 if i % 2 == 0 else r2
        a = -math.pi / 2 + i * math.pi / n
        pts.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return " ".join(pts)


def g_star(c):
    return f'<polygon points="{star_points(32, 34, 23, 10)}" fill="{c}" stroke="{c}" stroke-width="3" stroke-linejoin="round"/>'


def g_speech(c):
    return f'<path d="M12 14 H52 V42 H28 L18 52 V42 H12 Z" {stroke(c, 5)}/>'


def g_stats(c):
    return (f'<path d="M18 50 V36 M32 50 V18 M46 50 V28" {stroke(c, 8)}/>'
            f'<path d="M10 56 H54" {stroke(c, 4)}/>')


def g_search(c):
    return f'<circle cx="27" cy="27" r="14" {stroke(c, 6)}/><path d="M37 37 L52 52" {stroke(c, 8)}/>'


def g_folder(c):
    return f'<path d="M9 18 H26 L31 24 H55 V50 H9 Z" {stroke(c, 5)}/>'


def g_gear(c):
    teeth = ""
    for i in range(8):
        a = i * 45
        teeth += f'<rect x="28" y="6" width="8" height="12" rx="2" fill="{c}" transform="rotate({a} 32 32)"/>'
    return teeth + f'<circle cx="32" cy="32" r="16" fill="{c}"/><circle cx="32" cy="32" r="6.5" fill="{WHITE if c != WHITE else BLUE}"/>'


def g_adjust(c):
    return (f'<path d="M12 20 H52 M12 44 H52" {stroke(c, 4)}/>'
            f'<circle cx="24" cy="20" r="6" fill="{c}"/><circle cx="40" cy="44" r="6" fill="{c}"/>')


def g_chart(c):
    return (f'<path d="M10 10 V54 H54" {stroke(c, 4)}/>'
            f'<path d="M16 44 L28 30 L38 38 L52 18" {stroke(c, 5)}/>')


def g_edit(c):
    return (f'<path d="M42 12 L52 22 L26 48 L13 51 L16 38 Z" {stroke(c, 5)}/>'
            f'<path d="M36 18 L46 28" {stroke(c, 4)}/>')


def g_stop(c):
    return f'<rect x="18" y="18" width="28" height="28" rx="4" fill="{c}"/>'


def g_pause(c):
    return f'<path d="M24 17 V47 M40 17 V47" {stroke(c, 9)}/>'


def g_user(c):
    return (f'<circle cx="32" cy="22" r="10" fill="{c}"/>'
            f'<path d="M12 54 a20 16 0 0 1 40 0 Z" fill="{c}"/>')


def g_login(c):
    return (f'<path d="M34 12 H50 V52 H34" {stroke(c, 5)}/>'
            f'<path d="M10 32 H38 M28 22 L38 32 L28 42" {stroke(c, 5)}/>')


def g_logout(c):
    return (f'<path d="M30 12 H14 V52 H30" {stroke(c, 5)}/>'
            f'<path d="M26 32 H54 M44 22 L54 32 L44 42" {stroke(c, 5)}/>')


def g_delete(c):
    return (f'<path d="M12 17 H52 M26 17 V11 H38 V17" {stroke(c, 5)}/>'
            f'<path d="M17 22 L20 54 H44 L47 22" {stroke(c, 5)}/>'
            f'<path d="M28 30 V46 M36 30 V46" {stroke(c, 4)}/>')


def g_plus(c):
    return f'<path d="M32 14 V50 M14 32 H50" {stroke(c, 8)}/>'


def g_minus(c):
    return f'<path d="M14 32 H50" {stroke(c, 8)}/>'


def g_chevron(c, direction):
    d = {"left": "M38 16 L22 32 L38 48", "right": "M26 16 L42 32 L26 48",
         "up": "M16 38 L32 22 L48 38", "down": "M16 26 L32 42 L48 26"}[direction]
    return f'<path d="{d}" {stroke(c, 7)}/>'


def g_question(c):
    return (f'<path d="M22 22 a10 10 0 1 1 14 9 c-3 1.5 -4 3 -4 7 V40" {stroke(c, 7)}/>'
            f'<circle cx="32" cy="51" r="4.5" fill="{c}"/>')


def g_exclamation(c):
    return f'<path d="M32 14 V38" {stroke(c, 8)}/><circle cx="32" cy="50" r="5" fill="{c}"/>'


def g_download(c):
    return f'<path d="M32 10 V40 M20 28 L32 40 L44 28 M14 52 H50" {stroke(c, 6)}/>'


def g_database(c):
    return (f'<ellipse cx="32" cy="16" rx="18" ry="6" {stroke(c, 5)}/>'
            f'<path d="M14 16 V48 a18 6 0 0 0 36 0 V16 M14 32 a18 6 0 0 0 36 0" {stroke(c, 5)}/>')


def g_engine(c):
    return (f'<rect x="16" y="16" width="32" height="32" rx="4" {stroke(c, 5)}/>'
            f'<path d="M24 8 V14 M32 8 V14 M40 8 V14 M24 50 V56 M32 50 V56 M40 50 V56 '
            f'M8 24 H14 M8 32 H14 M8 40 H14 M50 24 H56 M50 32 H56 M50 40 H56" {stroke(c, 4)}/>'
            f'<rect x="25" y="25" width="14" height="14" rx="2" fill="{c}"/>')


def g_bolt(c):
    return f'<path d="M36 8 L16 36 H30 L26 56 L48 26 H34 Z" fill="{c}" stroke="{c}" stroke-width="2" stroke-linejoin="round"/>'


def g_clock(c):
    return f'<circle cx="32" cy="32" r="20" {stroke(c, 5)}/><path d="M32 20 V32 L41 38" {stroke(c, 5)}/>'


def g_bug(c):
    return (f'<ellipse cx="32" cy="36" rx="12" ry="15" fill="{c}"/><circle cx="32" cy="18" r="7" fill="{c}"/>'
            f'<path d="M14 28 L21 32 M50 28 L43 32 M12 40 H20 M52 40 H44 M15 52 L22 46 M49 52 L42 46 '
            f'M27 12 L23 6 M37 12 L41 6" {stroke(c, 3.5)}/>')


def g_bell(c):
    return (f'<path d="M18 44 V30 a14 14 0 0 1 28 0 V44 L50 48 H14 Z" fill="{c}"/>'
            f'<circle cx="32" cy="53" r="5" fill="{c}"/>')


def g_heart(c):
    return f'<path d="M32 52 L12 32 a10 10 0 0 1 20 -14 a10 10 0 0 1 20 14 Z" fill="{c}"/>'


def g_dots(c):
    return "".join(f'<circle cx="{x}" cy="32" r="5" fill="{c}"/>' for x in (18, 32, 46))


def g_tray(c):
    return (f'<path d="M12 38 V50 H52 V38" {stroke(c, 5)}/>'
            f'<path d="M32 12 V36 M22 26 L32 36 L42 26" {stroke(c, 5)}/>')


def g_child_shield(c):
    # A shield with a child in it: parental control.
    return (f'<path d="M32 6 L53 13 V30 C53 44 44 53 32 58 C20 53 11 44 11 30 V13 Z" {stroke(c, 5)}/>'
            f'<circle cx="32" cy="23" r="5.5" fill="{c}"/>'
            f'<path d="M32 31 V41 M24 33 L32 31 L40 33 M32 41 L27 49 M32 41 L37 49" {stroke(c, 4.5)}/>')


def g_blocked(c):
    # The no-entry sign: a ring crossed from top left to bottom right.
    return f'<circle cx="32" cy="32" r="21" {stroke(c, 6)}/><path d="M17 17 L47 47" {stroke(c, 6)}/>'


def g_upload(c):
    return f'<path d="M32 42 V12 M20 24 L32 12 L44 24 M14 40 V52 H50 V40" {stroke(c, 6)}/>'


def g_monitor(c):
    # A screen with a pulse line and its stand: watching what runs.
    return (f'<rect x="8" y="11" width="48" height="34" rx="4" {stroke(c, 5)}/>'
            f'<path d="M14 29 H22 L26 21 L32 37 L36 27 L39 29 H50" {stroke(c, 4)}/>'
            f'<path d="M32 46 V53 M22 54 H42" {stroke(c, 5)}/>')


def g_apps(c):
    # Four tiles, the last a plus: the extra tools.
    return (f'<rect x="10" y="10" width="18" height="18" rx="4" fill="{c}"/>'
            f'<rect x="36" y="10" width="18" height="18" rx="4" fill="{c}"/>'
            f'<rect x="10" y="36" width="18" height="18" rx="4" fill="{c}"/>'
            f'<path d="M45 36 V54 M36 45 H54" {stroke(c, 6)}/>')


GLYPHS = {
    "OK": g_check, "CANCEL": g_cross, "NEXT": g_arrow_right, "BACK": g_arrow_left, "RETURN": g_return,
    "REFRESH": g_refresh, "HOME": g_home, "LINK": g_link, "INFO": g_info, "IDEA": g_idea, "FILE": g_file,
    "LIST": g_list, "LOCK": g_lock, "UNLOCK": lambda c: g_lock(c, True), "MAIL": g_mail,
    "EXCHANGE": g_exchange, "FLAG": g_flag, "STAR": g_star, "SPEECH": g_speech, "STATS": g_stats,
    "SEARCH": g_search, "BROWSE": g_folder, "SETTINGS": g_gear, "ADJUST": g_adjust, "CHART": g_chart,
    "EDIT": g_edit, "STOP": g_stop, "PAUSE": g_pause, "USER": g_user, "LOGIN": g_login,
    "LOGOUT": g_logout, "DELETE": g_delete, "PLUS": g_plus, "MINUS": g_minus,
}


# The product's name, "Veltrane", in round strokes: x-height 18 units,
# capital and ascender 28, baseline at y 47; 188 units wide.
NAME_LETTERS = [
    (0, "M2 19 L13 47 L24 19"),                                            # V
    (31, "M1 38 H21 A10 10 0 1 0 18.1 45.1"),                              # e
    (60, "M2 17 V47"),                                                     # l
    (68, "M6 21 V42 a5 5 0 0 0 5 5 H14 M0 29 H14"),                        # t
    (88, "M2 29 V47 M2 37 a8 8 0 0 1 8 -8 H14"),                           # r
    (110, "M21 29 V47 M21 38 A10 10 0 1 0 21 38.1"),                       # a
    (138, "M2 29 V47 M2 37 a8 8 0 0 1 16 0 V47"),                          # n
    (164, "M1 38 H21 A10 10 0 1 0 18.1 45.1"),                             # e
]


def product_name(c):
    return "".join(f'<path transform="translate({x} 0)" d="{d}" {stroke(c, 5)}/>' for x, d in NAME_LETTERS)


# ---------------------------------------------------------------- shapes

def svg(size_w, size_h, body, view_w=64, view_h=64):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size_w}" height="{size_h}" '
            f'viewBox="0 0 {view_w} {view_h}">\n{body}\n</svg>\n')


def shield(fill, dark, glyph_svg="", scale=1.0):
    # The suite's emblem: a rounded shield with a lighter left half.
    body = (f'<path d="M32 4 L56 12 V30 C56 45 46 55 32 60 C18 55 8 45 8 30 V12 Z" fill="{fill}"/>'
            f'<path d="M32 4 L56 12 V30 C56 45 46 55 32 60 Z" fill="{dark}" opacity="0.35"/>')
    if glyph_svg:
        body += f'<g transform="translate(32 32) scale({0.6 * scale}) translate(-32 -32)">{glyph_svg}</g>'
    return body


def disc(fill, glyph_svg, ring=None):
    body = f'<circle cx="32" cy="32" r="29" fill="{fill}"/>'
    if ring:
        body += f'<circle cx="32" cy="32" r="29" fill="none" stroke="{ring}" stroke-width="3"/>'
    return body + f'<g transform="translate(32 32) scale(0.68) translate(-32 -32)">{glyph_svg}</g>'


def tile(fill, glyph_svg):
    return (f'<rect x="3" y="3" width="58" height="58" rx="12" fill="{fill}"/>'
            f'<g transform="translate(32 32) scale(0.66) translate(-32 -32)">{glyph_svg}</g>')


# ---------------------------------------------------------------- families

def stdbutton(key):
    # Drawn 32 x 32 and faint (about a third opaque) on the push buttons'
    # band or grey face: a near-black glyph keeps enough contrast there.
    return svg(64, 64, GLYPHS[key]("#202020"))


def scroll(direction):
    return svg(48, 48, f'<rect x="4" y="4" width="56" height="56" rx="10" fill="{GREY_LIGHT}"/>' +
               g_chevron(GREY, direction))


def controlbox(kind):
    glyphs = {
        "CLOSE": f'<path d="M18 18 L46 46 M46 18 L18 46" {stroke(GREY, 6)}/>',
        "MINIMIZE": f'<path d="M16 44 H48" {stroke(GREY, 6)}/>',
        "MAXIMIZE": f'<rect x="16" y="16" width="32" height="32" rx="3" {stroke(GREY, 6)}/>',
        "RESTORE": (f'<rect x="14" y="24" width="26" height="26" rx="3" {stroke(GREY, 5)}/>'
                    f'<path d="M24 18 V14 H50 V40 H46" {stroke(GREY, 5)}/>'),
        "SYSTRAY": g_tray(GREY),
    }
    return svg(48, 48, glyphs[kind])


# The tab tiles' pictures (drawn 105 x 105, faint, on the tiles' light
# grey): Security the emblem, Settings a gear, Extras the tool tiles, More
# three dots. The two pictures no tile shows keep a glyph of their own.
TAB_GLYPHS = {"SCANNER": None, "SETTINGS": g_gear, "PROCESSES": g_engine, "UTILITIES": g_apps,
              "REPORTS": g_file, "ABOUT": g_dots}


def tabbutton(kind):
    if kind == "SCANNER":
        return svg(210, 210, shield(BLUE_DARK, BLUE_DARK, g_check(WHITE)))
    scale = 1.3 if kind == "ABOUT" else 0.9  # the dots are small for their width
    return svg(210, 210, f'<g transform="translate(32 32) scale({scale}) translate(-32 -32)">{TAB_GLYPHS[kind](BLUE_DARK)}</g>')


def msgbox(kind):
    shapes = {
        "CRITICAL": disc(RED, g_cross(WHITE)),
        "EXCLAMATION": (f'<path d="M32 5 L61 56 H3 Z" fill="{AMBER}" stroke="{AMBER}" stroke-width="4" stroke-linejoin="round"/>'
                        f'<g transform="translate(32 36) scale(0.62) translate(-32 -32)">{g_exclamation(WHITE)}</g>'),
        "QUESTION": disc(BLUE, g_question(WHITE)),
        "INFORMATION": disc(BLUE, g_info(WHITE)),
    }
    return svg(96, 96, shapes[kind])


def switch(on):
    # The on/off switch, drawn 60 x 27: a rounded track with its knob on the
    # right in the suite's blue when on, on the left in grey when off.
    if on:
        track = f'<rect x="3" y="3" width="114" height="48" rx="24" fill="#CFE1F7" stroke="{BLUE}" stroke-width="4"/>'
        knob = f'<circle cx="93" cy="27" r="17" fill="{BLUE}"/>'
    else:
        track = f'<rect x="3" y="3" width="114" height="48" rx="24" fill="#EDEDED" stroke="#9A9A9A" stroke-width="4"/>'
        knob = f'<circle cx="27" cy="27" r="17" fill="#8C8C8C"/>'
    return svg(120, 54, track + knob, 120, 54)


def checkbox(on):
    if on:
        body = f'<rect x="5" y="5" width="54" height="54" rx="10" fill="{BLUE}"/>' + g_check(WHITE)
    else:
        body = f'<rect x="7" y="7" width="50" height="50" rx="9" fill="{WHITE}" stroke="{GREY}" stroke-width="5"/>'
    return svg(48, 48, body)


def element(kind):
    big = 400
    shapes = {
        "HEADER": None,
        # The protection levels by number: 1 at risk, 2 threats waiting, 3 protected.
        "SHIELD1": shield(RED, RED_DARK, g_cross(WHITE)),
        "SHIELD2": shield(AMBER, "#B07010", g_exclamation(WHITE)),
        "SHIELD3": shield(GREEN, GREEN_DARK, g_check(WHITE)),
        "WELCOME": shield(BLUE, BLUE_DARK, g_star(WHITE)),
        "UPDATE": disc(BLUE, g_refresh(WHITE)),
        "UPDATECHECK": disc(BLUE, g_search(WHITE)),
        "UPDATEDOWNLOAD": disc(BLUE, g_download(WHITE)),
        "READY": disc(GREEN, g_check(WHITE)),
        "DATABASE": disc(BLUE, g_database(WHITE)),
        "ENGINE": disc(BLUE, g_engine(WHITE)),
        "REALTIME": disc(GREEN, g_bolt(WHITE)),
        "QUICKSCAN": tile(BLUE, g_bolt(WHITE)),
        "FULLSCAN": tile(BLUE, g_search(WHITE)),
        "ADVSCAN": tile(BLUE, g_adjust(WHITE)),
        "BEFORESCAN": shield(BLUE, BLUE_DARK, g_search(WHITE)),
        "ANTIVIRUS": shield(BLUE, BLUE_DARK, g_bug(WHITE)),
        "LOADSCAN": disc(BLUE, g_clock(WHITE)),
        "LOADSCANFAILED": disc(RED, g_exclamation(WHITE)),
        "UPDATESKIP": disc(GREY, g_arrow_right(WHITE)),
        "SCANNING": shield(BLUE, BLUE_DARK, g_search(WHITE)),
        "THREAT": disc(RED, g_bug(WHITE)),
        "OBDETECTED": disc(RED, g_bug(WHITE), ring=RED_DARK),
        "OBSCANNED": disc(GREEN, g_file(WHITE)),
        "SCANSAFE": shield(GREEN, GREEN_DARK, g_check(WHITE)),
        "SCANTHREATS": shield(RED, RED_DARK, g_bug(WHITE)),
        "NOTICE": disc(AMBER, g_bell(WHITE)),
        "HOME": tile(BLUE, g_home(WHITE)),
        "INFO": tile(BLUE, g_info(WHITE)),
        "SETTINGS": tile(BLUE, g_gear(WHITE)),
        "ABOUT": tile(BLUE, g_heart(WHITE)),
        "REPORTS": tile(BLUE, g_file(WHITE)),
        "UPDATEFAILED": disc(RED, g_refresh(WHITE)),
        "SETTINGS2": tile(GREY, g_gear(WHITE)),
        "ABOUT2": tile(GREY, g_heart(WHITE)),
        "SEL": None,
        "PUSHMSG": disc(BLUE, g_speech(WHITE)),
        "HELPIMPROVE": disc(GREEN, g_heart(WHITE)),
        "REALTIME2": shield(GREEN, GREEN_DARK, g_bolt(WHITE)),
        "NOTSAFE": shield(RED, RED_DARK, g_exclamation(WHITE)),
    }
    if kind == "HEADER":
        # The page header: the emblem and the product's name beside it.
        body = (f'<g transform="translate(2 4) scale(0.875)">{shield(BLUE, BLUE_DARK, g_check(WHITE))}</g>'
                f'<g transform="translate(72 0)">{product_name(BLUE_DARK)}</g>')
        return svg(600, 128, body, 300, 64)
    if kind == "SEL":
        # The selection marker of a list or menu row: a small blue chevron.
        return svg(64, 64, f'<circle cx="32" cy="32" r="20" fill="{BLUE}"/>' +
                   f'<g transform="translate(32 32) scale(0.55) translate(-32 -32)">{g_chevron(WHITE, "right")}</g>')
    small = kind in ("QUICKSCAN", "FULLSCAN", "ADVSCAN", "HOME", "INFO", "SETTINGS", "ABOUT", "REPORTS",
                     "SETTINGS2", "ABOUT2")
    size = 100 if small else big
    return svg(size, size, shapes[kind])


# The tile and switch pictures come in threes: 1 normal, 2 hover, 3 pressed.
STATE_FILL = {1: BLUE, 2: "#4A93E4", 3: BLUE_DARK}
GROUP_GLYPHS = {
    "S": [g_bolt, g_search, g_folder],
    "T": [g_gear, g_search, g_refresh, g_file],
    "U": [g_monitor, g_child_shield, g_blocked, g_upload, g_info, g_mail],
}


def button(name):
    m = re.fullmatch(r"BUTTON_M(\d)_(\d)", name)
    if m:
        # Switches: M1 on, M2 off, M3 on (disabled), M4 off (disabled).
        kind, state = int(m.group(1)), int(m.group(2))
        on = kind in (1, 3)
        track = (GREEN if on else GREY_LIGHT) if kind <= 2 else ("#9CCB99" if on else "#E2E2E2")
        if state == 2:
            track = GREEN_DARK if on and kind <= 2 else track
        knob_x = 94 if on else 34
        body = (f'<rect x="4" y="4" width="120" height="56" rx="28" fill="{track}"/>'
                f'<circle cx="{knob_x}" cy="32" r="{22 if state != 3 else 20}" fill="{WHITE}"/>')
        return svg(128, 64, body, 128, 64)
    m = re.fullmatch(r"BUTTON_([STU])(\d)(\d)", name)
    group, index, state = m.group(1), int(m.group(2)), int(m.group(3))
    glyph = GROUP_GLYPHS[group][index - 1]
    return svg(100, 100, tile(STATE_FILL[state], glyph(WHITE)))


def picture_svg(resource_type, name):
    if resource_type == "STDBUTTON":
        return stdbutton(name[len("STDBUTTON_"):])
    if resource_type == "SCROLLS":
        return scroll(name[len("SCROLL_"):].lower())
    if resource_type == "CONTROLBOX":
        return controlbox(name[len("CONTROLBOX_"):])
    if resource_type == "TABBUTTON":
        return tabbutton(name[len("TABBUTTON_"):])
    if resource_type == "MSGBOX":
        return msgbox(name[len("MSGBOX_"):])
    if resource_type == "OPTIONBOX":
        return switch(name == "OPT_ACTIVE")
    if resource_type == "CHECKBOX":
        return checkbox(name == "CHECKBOX_ON")
    if resource_type == "BUTTONS":
        return button(name)
    return element(name[len("ELEMENT_"):])


def main():
    table, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    rows = re.findall(r"^PICTURE\((\d+), (\w+), (\w+)\)", open(table).read(), re.M)
    for _, resource_type, name in rows:
        with open(os.path.join(out, name + ".svg"), "w") as f:
            f.write(picture_svg(resource_type, name))


if __name__ == "__main__":
    main()
