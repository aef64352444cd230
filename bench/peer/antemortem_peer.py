#!/usr/bin/python3
"""The ante-mortem document of one slaughter date, as a plain script would make it: the peer that
`kestu-antemortem render` is measured against (bench/run-render-compare.sh).

It does what the render command does, in Python with ReportLab: connects to the same host
database (sqlite:PATH, with the host's routines loaded from kestu-host-sqlite.so, or a
PostgreSQL URI), opens the report's three queries (their SQL read from
src/reports/antemortem/sql at run time), lays out the front page and the verso from the layout
descriptions in src/reports/antemortem/layouts (read at run time, with the engine's rules for
bands, groups, wrapping and alignment), draws them with the same fonts embedded as TrueType
subsets, writes two PDF files and merges them with the qpdf command.

    antemortem_peer.py --db URL --date YYYY-MM-DD --out FILE [--company N] [--order lot|sequence]
                       [--summary] [--hide-travel-time] [--extension PATH] [--timing]

With --timing it prints "timing PHASE MS" lines on standard error, as the render command does.
"""

import argparse
import datetime
import decimal
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SQL_DIR = os.path.join(ROOT, "src", "reports", "antemortem", "sql")
LAYOUT_DIR = os.path.join(ROOT, "src", "reports", "antemortem", "layouts")

MM = 72.0 / 25.4  # points per millimetre
TOLERANCE = 0.005  # a band that fits to a hundredth of a millimetre fits
TEXT_TOLERANCE = 0.01
SMALLEST_NUMBER_POINTS = 5.0
SKIP_WHEN_EMPTY = {"BDEPIPELINEVERSO"}

# The design fonts of the layouts and the installed faces of the same metrics.
FONT_FILES = {
    ("liberation sans", False, False): "liberation2/LiberationSans-Regular.ttf",
    ("liberation sans", True, False): "liberation2/LiberationSans-Bold.ttf",
    ("liberation sans", False, True): "liberation2/LiberationSans-Italic.ttf",
    ("liberation sans", True, True): "liberation2/LiberationSans-BoldItalic.ttf",
    ("dejavu sans", False, False): "dejavu/DejaVuSans.ttf",
    ("dejavu sans", True, False): "dejavu/DejaVuSans-Bold.ttf",
    ("dejavu sans", False, True): "dejavu/DejaVuSans-Oblique.ttf",
    ("dejavu sans", True, True): "dejavu/DejaVuSans-BoldOblique.ttf",
}
SUBSTITUTES = {"arial": "liberation sans", "helvetica": "liberation sans", "ms sans serif": "liberation sans",
               "verdana": "dejavu sans"}
FONT_DIR = "/usr/share/fonts/truetype"


class Timer:
    def __init__(self, on, origin):
        self.on = on
        self.last = origin

    def mark(self, phase):
        if self.on:
            now = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
            sys.stderr.write("timing %s %.2f\n" % (phase, (now - self.last) / 1e6))
            self.last = now


# Fonts ------------------------------------------------------------------------------------------

def vertical_metrics(path):
    """Ascent, descent and line gap of a TrueType file, in em (its hhea table)."""
    with open(path, "rb") as f:
        data = f.read(4096)
    tables = {}
    count = struct.unpack(">H", data[4:6])[0]
    for k in range(count):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * k:28 + 16 * k])
        tables[tag] = offset
    with open(path, "rb") as f:
        f.seek(tables[b"head"] + 18)
        units = struct.unpack(">H", f.read(2))[0]
        f.seek(tables[b"hhea"] + 4)
        ascent, descent, gap = struct.unpack(">hhh", f.read(6))
    return ascent / units, -descent / units, gap / units


class Font:
    """One face at one size, with the engine's metrics in millimetres."""
    registered = {}

    def __init__(self, text):
        words = text.split()
        styles = {w.lower() for w in words if w.lower() in ("bold", "italic", "underline")}
        rest = [w for w in words if w.lower() not in styles]
        self.size = float(rest[-1])
        family = " ".join(rest[:-1]).lower()
        self.bold, self.italic, self.underline = "bold" in styles, "italic" in styles, "underline" in styles
        family = SUBSTITUTES.get(family, family)
        key = (family, self.bold, self.italic)
        if key not in Font.registered:
            path = os.path.join(FONT_DIR, FONT_FILES[key])
            name = os.path.splitext(os.path.basename(path))[0]
            pdfmetrics.registerFont(TTFont(name, path))
            Font.registered[key] = (name, vertical_metrics(path))
        self.name, (ascent, descent, gap) = Font.registered[key]
        em = self.size / MM  # mm
        self.ascent, self.descent = ascent * em, descent * em
        self.line_spacing = (ascent + descent + gap) * em
        self.height = self.ascent + self.descent
        self.widths = {}

    def resized(self, size):
        other = Font.__new__(Font)
        other.__dict__.update(self.__dict__)
        scale = size / self.size
        other.size = size
        other.ascent, other.descent = self.ascent * scale, self.descent * scale
        other.line_spacing, other.height = self.line_spacing * scale, self.height * scale
        other.widths = {}
        return other

    def width(self, text):
        w = self.widths.get(text)
        if w is None:
            w = pdfmetrics.stringWidth(text, self.name, self.size) / MM
            self.widths[text] = w
        return w


# Layout -----------------------------------------------------------------------------------------

def number(element, name, default=0.0):
    value = element.get(name)
    return float(value) if value is not None else default


def flag(element, name, default=False):
    value = element.get(name)
    return default if value is None else value == "true"


class Text:
    def __init__(self, e, fonts):
        self.kind = e.tag
        self.name = e.get("name", "")
        self.left, self.top = number(e, "left"), number(e, "top")
        self.width, self.h = number(e, "width"), number(e, "height")
        font_text = e.get("font")
        if font_text not in fonts:
            fonts[font_text] = Font(font_text)
        self.font = fonts[font_text]
        self.align = e.get("align", "left")
        self.vcenter = e.get("valign", "top") == "center"
        self.memo = e.tag == "memo"
        self.wrap = flag(e, "wrap", self.memo)
        self.rotated = number(e, "rotate") == 90
        self.autosize = flag(e, "autosize")
        self.stretch = flag(e, "stretch")
        self.visible = flag(e, "visible", True)
        self.field = e.get("field", "").upper()
        self.pipeline = e.get("pipeline", "")
        self.format = e.get("format", "")
        self.text = (e.text or "") if e.tag == "label" else ""


class Line:
    def __init__(self, e):
        self.horizontal = e.tag == "hline"
        self.at, self.start, self.end = number(e, "at"), number(e, "from"), number(e, "to")
        self.weight = number(e, "weight", 0.75) / MM
        self.visible = flag(e, "visible", True)


class Rect:
    def __init__(self, e):
        self.left, self.top = number(e, "left"), number(e, "top")
        self.width, self.h = number(e, "width"), number(e, "height")
        self.fill = e.get("fill", "#ffffff")
        self.pen = None if e.get("pen", "#000000") == "none" else e.get("pen", "#000000")
        self.pen_weight = number(e, "pen-weight", 0.75)
        self.visible = flag(e, "visible", True)


class SubReport:
    def __init__(self, e, fonts):
        self.name = e.get("name", "")
        self.left, self.top = number(e, "left"), number(e, "top")
        self.h = number(e, "height")
        self.visible = flag(e, "visible", True)
        self.layout = Layout(e, fonts)


class Band:
    def __init__(self, e, fonts):
        self.height = number(e, "height")
        self.stretch = flag(e, "stretch")
        self.visible = flag(e, "visible", True)
        self.elements = []
        for child in e:
            if child.tag in ("hline", "vline"):
                self.elements.append(Line(child))
            elif child.tag == "rect":
                self.elements.append(Rect(child))
            elif child.tag == "subreport":
                self.elements.append(SubReport(child, fonts))
            else:
                self.elements.append(Text(child, fonts))


class Group:
    def __init__(self, e, fonts):
        self.field = e.get("field").upper()
        self.keep_together = flag(e, "keep-together")
        self.reprint_header = flag(e, "reprint-header")
        header, footer = e.find("header"), e.find("footer")
        self.header = Band(header, fonts) if header is not None else Band(ET.Element("header"), fonts)
        self.footer = Band(footer, fonts) if footer is not None else Band(ET.Element("footer"), fonts)


class Layout:
    def __init__(self, root, fonts):
        self.name = root.get("name", "")
        self.pipeline = root.get("pipeline", "")
        page = root.find("page")
        if page is not None:
            self.page_width, self.page_height = number(page, "width"), number(page, "height")
            self.margin_left, self.margin_top, _, self.margin_bottom = (
                float(v) for v in page.get("margins").split())

        def band(tag):
            e = root.find(tag)
            return Band(e, fonts) if e is not None else None

        self.title, self.page_header, self.detail = band("title"), band("page-header"), band("detail")
        self.page_footer, self.summary = band("page-footer"), band("summary")
        self.groups = [Group(g, fonts) for g in root.findall("group")]

    def elements(self):
        for b in (self.title, self.page_header, self.detail, self.page_footer, self.summary):
            if b:
                yield from b.elements
        for g in self.groups:
            yield from g.header.elements
            yield from g.footer.elements


def set_visible(layout, name, visible):
    for e in layout.elements():
        if getattr(e, "name", "") == name:
            e.visible = visible
            return
    raise SystemExit("layout %s has no element %s" % (layout.name, name))


# Values -----------------------------------------------------------------------------------------

ISO_DATE = re.compile(r"^\d{4}-\d{2}-\d{2}$")


def group_thousands(digits):
    out = []
    for i, c in enumerate(digits):
        if i > 0 and (len(digits) - i) % 3 == 0:
            out.append(".")
        out.append(c)
    return "".join(out)


def format_number(value, fmt):
    """The display formats the layouts use: general, and "#,0;-#,0" style sections."""
    value = float(value)
    if not fmt:
        if value == 0:
            return "0"
        text = "%.15g" % value
        return text.replace(".", ",")
    sections = fmt.split(";")
    negative = value < 0 and len(sections) >= 2 and sections[1]
    section = sections[1] if negative else sections[0]
    magnitude = -value if negative else abs(value)
    decimals = section.split(".")[1].count("0") if "." in section else 0
    body = "%.*f" % (decimals, magnitude)
    whole, _, fraction = body.partition(".")
    if "," in section.split(".")[0]:
        whole = group_thousands(whole)
    prefix = section[:len(section) - len(section.lstrip("-"))]
    text = prefix + whole + ("," + fraction if fraction else "")
    if value < 0 and not negative and any(c in "123456789" for c in text):
        text = "-" + text
    return text


def format_value(value, fmt):
    if value is None:
        return ""
    if isinstance(value, bool):
        return str(int(value))
    if isinstance(value, int):
        return format_number(value, fmt) if fmt else str(value)
    if isinstance(value, (float, decimal.Decimal)):
        if isinstance(value, decimal.Decimal) and value == value.to_integral_value() and not fmt:
            return str(int(value))
        return format_number(value, fmt)
    if isinstance(value, datetime.datetime):
        text = value.strftime("%d/%m/%Y")
        return text if value.time() == datetime.time(0) else text + value.strftime(" %H:%M:%S")
    if isinstance(value, datetime.date):
        return value.strftime("%d/%m/%Y")
    if isinstance(value, str) and ISO_DATE.match(value):
        try:
            return datetime.date.fromisoformat(value).strftime("%d/%m/%Y")
        except ValueError:
            return value
    return str(value)


def is_number(value):
    return isinstance(value, (int, float, decimal.Decimal)) and not isinstance(value, bool)


# Text placement ---------------------------------------------------------------------------------

def wrap_paragraph(paragraph, font, length, out):
    words = paragraph.split(" ")
    line = words[0]
    continuation = False
    for word in words[1:]:
        if continuation and not line:
            line = word
            continue
        candidate = line + " " + word
        if not line.rstrip(" ") or font.width(candidate.rstrip(" ")) <= length + TEXT_TOLERANCE:
            line = candidate
            continue
        out.append(line.rstrip(" "))
        line = word
        continuation = True
    out.append(line.rstrip(" "))


def break_lines(text, element, length):
    if not element.wrap:
        return [text.replace("\r\n", " ").replace("\n", " ").replace("\r", " ")]
    if element.memo:
        paragraphs = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    else:
        paragraphs = [text.replace("\r\n", " ").replace("\n", " ").replace("\r", " ")]
    lines = []
    for p in paragraphs:
        wrap_paragraph(p, element.font, length, lines)
    return lines


def stretched_height(element, text):
    if not text:
        return element.h
    length = element.h if element.rotated else element.width
    lines = len(break_lines(text, element, length))
    return max(element.h, lines * element.font.line_spacing)


# The engine -------------------------------------------------------------------------------------

class Level:
    def __init__(self, layout, rows, names, x):
        self.layout = layout
        self.rows = rows
        self.next = 0
        self.names = names
        self.x = x
        self.current = rows[0] if rows else None
        self.open_groups = 0
        self.in_rows = False
        self.sums = {}
        for e in layout.elements():
            if isinstance(e, Text) and e.kind == "sum":
                self.sums[e.field] = 0.0

    def value(self, field):
        if self.current is None:
            return None
        return self.current[self.names[field]]


class Pdf:
    """The pages of one document, drawn as they are laid out."""

    def __init__(self, path, layout, date):
        self.canvas = canvas.Canvas(path, pagesize=(layout.page_width * MM, layout.page_height * MM),
                                    pageCompression=1, invariant=1)
        self.canvas.setCreator("antemortem_peer")
        self.page_height = layout.page_height
        self.font = None

    def text(self, font, text, x, y, rotated, clip):
        c = self.canvas
        if clip:
            c.saveState()
            path = c.beginPath()
            left, top, width, height = clip
            path.rect(left * MM, (self.page_height - top - height) * MM, width * MM, height * MM)
            c.clipPath(path, stroke=0, fill=0)
            self.font = None
        if self.font is not font:
            c.setFont(font.name, font.size)
            self.font = font
        px, py = x * MM, (self.page_height - y) * MM
        if rotated:
            c.saveState()
            c.translate(px, py)
            c.rotate(90)
            c.drawString(0, 0, text)
            if font.underline:
                self.underline(font, text, 0, 0)
            c.restoreState()
            self.font = None
        else:
            c.drawString(px, py, text)
            if font.underline:
                self.underline(font, text, px, py)
        if clip:
            c.restoreState()
            self.font = None

    def underline(self, font, text, px, py):
        c = self.canvas
        c.setLineWidth(font.size * 0.07)
        drop = font.size * 0.1
        c.line(px, py - drop, px + font.width(text) * MM, py - drop)

    def line(self, x1, y1, x2, y2, weight):
        c = self.canvas
        c.setLineWidth(weight * MM)
        c.line(x1 * MM, (self.page_height - y1) * MM, x2 * MM, (self.page_height - y2) * MM)

    def rect(self, left, top, width, height, fill, pen, pen_weight):
        c = self.canvas
        c.setFillColor(fill)
        if pen:
            c.setStrokeColor(pen)
            c.setLineWidth(pen_weight)
        c.rect(left * MM, (self.page_height - top - height) * MM, width * MM, height * MM,
               stroke=1 if pen else 0, fill=1)
        c.setFillColor("#000000")
        c.setStrokeColor("#000000")

    def end_page(self):
        self.canvas.showPage()
        self.font = None

    def save(self):
        self.canvas.save()


class Engine:
    def __init__(self, layout, pipelines, pdf):
        self.layout = layout
        self.pipelines = pipelines  # pipeline name -> (rows, column positions by upper-case name)
        self.pdf = pdf
        self.levels = []
        self.page = 0

    def run(self):
        main = self.level(self.layout, self.layout.margin_left)
        self.levels = [main]
        self.start_page()
        if self.layout.title:
            self.print_flowing(self.layout.title, main)
        self.run_rows(main)
        if self.layout.summary:
            self.print_flowing(self.layout.summary, main)
        self.end_page()
        return self.page

    def level(self, layout, x):
        rows, names = self.pipelines(layout.pipeline)
        return Level(layout, rows, names, x)

    # Pages

    def footer_height(self):
        f = self.layout.page_footer
        return f.height if f and f.visible else 0

    def header_height(self):
        h = self.layout.page_header
        return h.height if h and h.visible else 0

    def start_page(self):
        self.page += 1
        self.y = self.layout.margin_top
        self.body_bottom = self.layout.page_height - self.layout.margin_bottom - self.footer_height()
        if self.layout.page_header and self.layout.page_header.visible:
            self.draw(self.layout.page_header, self.levels[0], self.layout.margin_left, self.y)
            self.y += self.layout.page_header.height
        self.fresh = True

    def end_page(self):
        if self.layout.page_footer and self.layout.page_footer.visible:
            self.draw(self.layout.page_footer, self.levels[0], self.layout.margin_left, self.body_bottom)
        self.pdf.end_page()

    def new_page(self):
        self.end_page()
        self.start_page()
        for level in self.levels:
            if not level.in_rows:
                continue
            for g in level.layout.groups[:level.open_groups]:
                if g.reprint_header and g.header.visible:
                    self.draw(g.header, level, level.x, self.y)
                    self.y += self.band_height(g.header, level)

    def ensure_space(self, height):
        if not self.fresh and self.y + height > self.body_bottom + TOLERANCE:
            self.new_page()

    def fresh_capacity(self):
        return (self.layout.page_height - self.layout.margin_top - self.layout.margin_bottom -
                self.header_height() - self.footer_height())

    # Rows and groups

    def run_rows(self, level):
        layout = level.layout
        if not level.rows:
            # Without rows the detail prints once, empty, unless its pipeline skips it (the verso's).
            if layout.detail and level.layout.pipeline.upper() not in SKIP_WHEN_EMPTY:
                level.current = None
                self.print_flowing(layout.detail, level)
            return
        level.in_rows = True
        level.open_groups = 0
        fields = [g.field for g in layout.groups]
        previous = None
        for index, row in enumerate(level.rows):
            changed = len(fields)
            if previous is None:
                changed = 0
            else:
                for g, field in enumerate(fields):
                    if previous[level.names[field]] != row[level.names[field]]:
                        changed = g
                        break
            if previous is not None:
                for g in range(len(fields) - 1, changed - 1, -1):
                    level.open_groups = g
                    self.print_flowing(layout.groups[g].footer, level)
            level.current = row
            level.next = index + 1
            for g in range(changed, len(fields)):
                self.print_group_header(level, g)
            if layout.detail:
                self.print_flowing(layout.detail, level)
            for field in level.sums:
                value = row[level.names[field]]
                if value is not None:
                    level.sums[field] += float(value)
            previous = row
        for g in range(len(fields) - 1, -1, -1):
            level.open_groups = g
            self.print_flowing(layout.groups[g].footer, level)
        level.in_rows = False

    def print_group_header(self, level, group):
        g = level.layout.groups[group]
        level.open_groups = group
        if g.keep_together:
            height = self.measure_group(level, group)
            if height <= self.fresh_capacity() + TOLERANCE:
                self.ensure_space(height)
        if g.header.visible:
            needed = self.band_height(g.header, level)
            if level.layout.detail and level.layout.detail.visible:
                needed += self.band_height(level.layout.detail, level)
            self.ensure_space(needed)
            self.print_flowing(g.header, level)
        level.open_groups = group + 1

    def measure_group(self, level, group):
        layout = level.layout
        groups = layout.groups
        limit = self.fresh_capacity() + TOLERANCE
        saved = level.current

        def visible_height(band):
            return self.band_height(band, level) if band.visible else 0.0

        height = sum(visible_height(g.header) for g in groups[group:])
        previous = saved
        k = 0
        while True:
            if k > 0:
                at = level.next + k - 1
                if at >= len(level.rows):
                    break
                row = level.rows[at]
                changed = len(groups)
                for g, gr in enumerate(groups):
                    if previous[level.names[gr.field]] != row[level.names[gr.field]]:
                        changed = g
                        break
                if changed <= group:
                    break
                level.current = row
                for gr in groups[changed:]:
                    height += visible_height(gr.header) + visible_height(gr.footer)
                previous = row
            if layout.detail:
                height += visible_height(layout.detail)
            if height > limit:
                break
            k += 1
        height += sum(visible_height(g.footer) for g in groups[group:])
        level.current = saved
        return height

    # Bands

    def flowing_subreport(self, band):
        if not band.stretch:
            return None
        for e in band.elements:
            if isinstance(e, SubReport) and e.visible:
                return e
        return None

    def print_flowing(self, band, level):
        if not band.visible:
            return
        sub = self.flowing_subreport(band)
        if sub:
            self.flow_subreport(band, sub, level)
            return
        height = self.band_height(band, level)
        if height <= 0 and not band.elements:
            return
        self.ensure_space(height)
        self.draw(band, level, level.x, self.y)
        self.y += height
        self.fresh = False

    def flow_subreport(self, band, sub, level):
        self.ensure_space(sub.top)
        top, page = self.y, self.page
        self.draw(band, level, level.x, top)
        self.fresh = False
        self.y = top + sub.top
        child = self.level(sub.layout, level.x + sub.left)
        self.levels.append(child)
        if sub.layout.title:
            self.print_flowing(sub.layout.title, child)
        self.run_rows(child)
        if sub.layout.summary:
            self.print_flowing(sub.layout.summary, child)
        self.levels.pop()
        end = self.y + max(0.0, band.height - (sub.top + sub.h))
        self.y = max(top + band.height, end) if self.page == page else end

    def band_height(self, band, level):
        if not band.stretch:
            return band.height
        height = band.height
        for e in band.elements:
            if isinstance(e, Text) and e.visible and e.stretch:
                grown = stretched_height(e, self.text_of(e, level)[0])
                height = max(height, e.top + grown + max(0.0, band.height - e.top - e.h))
        return height

    def draw(self, band, level, ox, oy):
        pdf = self.pdf
        for e in band.elements:
            if not e.visible:
                continue
            if isinstance(e, Text):
                text, numeric = self.text_of(e, level)
                height = stretched_height(e, text) if e.stretch else e.h
                self.place(e, text, ox, oy, height, numeric)
            elif isinstance(e, Line):
                if e.horizontal:
                    y = oy + e.at + e.weight / 2
                    pdf.line(ox + e.start, y, ox + e.end, y, e.weight)
                else:
                    x = ox + e.at + e.weight / 2
                    pdf.line(x, oy + e.start, x, oy + e.end, e.weight)
            elif isinstance(e, Rect):
                pdf.rect(ox + e.left, oy + e.top, e.width, e.h, e.fill, e.pen, e.pen_weight)

    def level_for(self, pipeline, context):
        if not pipeline:
            return context
        for level in reversed(self.levels):
            if level.layout.pipeline.upper() == pipeline.upper():
                return level
        raise SystemExit("pipeline %s is not running here" % pipeline)

    def text_of(self, e, level):
        if e.kind == "label":
            return e.text, False
        if e.kind in ("field", "memo"):
            value = self.level_for(e.pipeline, level).value(e.field)
            return format_value(value, e.format), is_number(value)
        if e.kind == "sum":
            return format_number(self.level_for(e.pipeline, level).sums[e.field], e.format), True
        if e.kind == "page-number":
            return str(self.page), True
        return "", False

    def place(self, e, text, ox, oy, height, numeric):
        if not text:
            return
        font = e.font
        left, top, width = ox + e.left, oy + e.top, e.width
        along = height if e.rotated else width
        across = width if e.rotated else height
        lines = break_lines(text, e, along)
        shown = len(lines)
        if not e.stretch:
            shown = 1
            while shown < len(lines) and shown * font.line_spacing + font.height <= across + TEXT_TOLERANCE:
                shown += 1
        offset_top = 0.0
        if e.vcenter:
            offset_top = (across - ((shown - 1) * font.line_spacing + font.height)) / 2
        clipped = not e.autosize and not e.stretch
        for k in range(shown):
            line = lines[k].rstrip(" ") if e.align == "center" else lines[k]
            trimmed = line.rstrip(" ")
            if not trimmed:
                continue
            used = font
            w = font.width(line)
            if numeric and clipped and len(lines) == 1 and w > along + TEXT_TOLERANCE:
                size = math.floor(font.size * along / w * 2) / 2
                used = font.resized(size if size >= SMALLEST_NUMBER_POINTS else
                                    min(font.size, SMALLEST_NUMBER_POINTS))
                w = used.width(line)
            offset = 0.0
            if e.align == "center":
                offset = (along - w) / 2
            elif e.align == "right":
                offset = along - w
            baseline = offset_top + k * font.line_spacing + font.ascent
            # Only a text that does not fit its box is clipped to it.
            fits = (offset >= -TEXT_TOLERANCE and offset + w <= along + TEXT_TOLERANCE and
                    baseline + font.descent <= across + TEXT_TOLERANCE and baseline - font.ascent >= -TEXT_TOLERANCE)
            clip = (left, top, width, height) if clipped and not fits else None
            if e.rotated:
                self.pdf.text(used, trimmed, left + baseline, top + height - offset, True, clip)
            else:
                self.pdf.text(used, trimmed, left + offset, top + baseline, False, clip)


# Database ---------------------------------------------------------------------------------------

def read_sql(name, dialect):
    with open(os.path.join(SQL_DIR, "%s.%s.sql" % (name, dialect)), encoding="utf-8") as f:
        return f.read()


TOKENS = re.compile(r"""('(?:[^']|'')*'|"[^"]*"|--[^\n]*|/\*.*?\*/|::|:[A-Za-z_][A-Za-z0-9_]*|%)""", re.S)


def pyformat(sql):
    """:NAME parameters as psycopg2's %(NAME)s; quoted texts, comments and casts left alone."""
    def replace(m):
        token = m.group(0)
        if token == "%":
            return "%%"
        if token.startswith(":") and token != "::":
            return "%%(%s)s" % token[1:].upper()
        if token.startswith("--") or token.startswith("/*"):
            return token.replace("%", "%%")
        if token.startswith("'") or token.startswith('"'):
            return token.replace("%", "%%")
        return token
    return TOKENS.sub(replace, sql)


def connect(url, extension):
    if url.startswith("sqlite:"):
        import sqlite3
        path = url[len("sqlite:"):]
        if not os.path.exists(path):
            raise SystemExit("antemortem_peer: %s does not exist" % path)
        db = sqlite3.connect(path, isolation_level=None)
        db.enable_load_extension(True)
        db.execute("SELECT load_extension(?, 'sqlite3_kestuhost_init')", (extension,))
        db.enable_load_extension(False)
        for schema in ("kestu", "kestu_fis", "kestu_pec", "kestu_ven"):
            db.execute("ATTACH DATABASE ? AS %s" % schema, (path,))
        db.execute("PRAGMA foreign_keys = ON")
        db.execute("PRAGMA case_sensitive_like = ON")
        db.execute("SELECT kestu_set_nls_parameters()").fetchall()
        db.execute("SELECT pkg_kestu_set_empresa(?)", (1.0,)).fetchall()
        return db, "sqlite"
    import psycopg2
    db = psycopg2.connect(url)
    db.autocommit = True
    cursor = db.cursor()
    cursor.execute("SELECT kestu.set_nls_parameters()")
    cursor.execute("SELECT pkg_kestu.set_empresa(%s)", (1.0,))
    return db, "postgresql"


def open_query(db, dialect, name, parameters):
    sql = read_sql(name, dialect)
    if dialect == "sqlite":
        cursor = db.cursor()
        used = {k: v for k, v in parameters.items() if re.search(r":%s\b" % k, sql)}
        cursor.execute(sql, used)
    else:
        cursor = db.cursor()
        cursor.execute(pyformat(sql), parameters)
    names = {d[0].upper(): i for i, d in reversed(list(enumerate(cursor.description)))}
    return cursor, names


# The run ----------------------------------------------------------------------------------------

def main():
    started = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--db", required=True)
    parser.add_argument("--date", required=True)
    parser.add_argument("--company", type=int, default=0)
    parser.add_argument("--order", choices=("lot", "sequence"), default="lot")
    parser.add_argument("--summary", action="store_true")
    parser.add_argument("--hide-travel-time", action="store_true")
    parser.add_argument("--out", required=True)
    parser.add_argument("--extension", default=os.environ.get(
        "KESTU_SQLITE_EXTENSION", os.path.join(ROOT, "build", "lib", "kestu-host-sqlite.so")))
    parser.add_argument("--timing", action="store_true")
    args = parser.parse_args()
    origin = os.environ.get("KESTU_TIMING_T0_NS")
    timer = Timer(args.timing, int(origin) if origin else started)
    if origin:
        timer.last = int(origin)
        timer.mark("start")  # up to here: the interpreter and the modules loaded
    day = datetime.date.fromisoformat(args.date)

    db, dialect = connect(args.db, args.extension)
    timer.mark("session")
    parameters = {"DATA_ABATE": day.isoformat() if dialect == "sqlite" else day,
                  "CODIGO_EMPRESA": float(args.company), "ORDENACAO": 0.0 if args.order == "lot" else 1.0,
                  "HABILITACAO": 0}
    relatorio = open_query(db, dialect, "Q_Relatorio", parameters)
    resumo = open_query(db, dialect, "Q_Resumo", parameters)
    verso = open_query(db, dialect, "Q_verso", parameters)
    lots = relatorio[0].fetchall()
    timer.mark("queries")
    if not lots:
        sys.stderr.write("antemortem_peer: Não existem dados a serem exibidos para a data informada.\n")
        return 1

    fonts = {}
    front = Layout(ET.parse(os.path.join(LAYOUT_DIR, "ppReport1.xml")).getroot(), fonts)
    back = Layout(ET.parse(os.path.join(LAYOUT_DIR, "ppReportVerso.xml")).getroot(), fonts)
    set_visible(front, "ppSubReport1", args.summary)
    set_visible(front, "ppDBText18", not args.hide_travel_time)
    timer.mark("fonts")

    folder = tempfile.mkdtemp(prefix="antemortem_peer.")
    try:
        front_file, back_file = os.path.join(folder, "relatorio.pdf"), os.path.join(folder, "verso.pdf")

        def pipelines(name):
            if name.upper() == "BDEPIPELINE1":
                return lots, relatorio[1]
            if name.upper() == "BDERESUMO":
                return resumo[0].fetchall(), resumo[1]
            return verso[0].fetchall(), verso[1]

        pdf = Pdf(front_file, front, day)
        Engine(front, pipelines, pdf).run()
        pdf.save()
        timer.mark("front")
        pdf = Pdf(back_file, back, day)
        Engine(back, pipelines, pdf).run()
        pdf.save()
        timer.mark("verso")
        subprocess.run(["qpdf", "--empty", "--pages", front_file, back_file, "--", args.out], check=True)
        timer.mark("merge")
    finally:
        for name in os.listdir(folder):
            os.unlink(os.path.join(folder, name))
        os.rmdir(folder)
    print(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
