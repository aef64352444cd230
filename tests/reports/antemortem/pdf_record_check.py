#!/usr/bin/python3
"""Checks documents with pikepdf and qpdf, readers this project did not write:

    pdf_record_check.py FILE TITLE AUTHOR DATE VERSION
    pdf_record_check.py --pdfa FILE...

The first form checks a document as an archive record: TITLE, AUTHOR ("" for none) and DATE
(D:YYYYMMDDHHMMSSZ) are what the document information must say; VERSION is the program's version
the creator and producer must name; the language is pt-BR, the version PDF 1.7, the output intent
sRGB. Both forms check what PDF/A-2b asks that can be decided from the file alone:

- the header %PDF-1.n, then a comment of at least four bytes of 128 or more; nothing after the
  last %%EOF but one end of line; a cross-reference the last startxref leads to; a trailer with
  an ID and no encryption;
- each object's "N G obj" and "endobj" on lines of their own; each stream's keyword followed by
  CR LF or LF, its data exactly its /Length long, an end of line before "endstream"; no external
  stream data and no LZW;
- every font embedded, with a ToUnicode map, a CIDFontType2 with its CIDToGIDMap, every glyph
  shown in its program and none of them .notdef, and the widths of the dictionary those of the
  program, for the glyphs shown and those /W lists (a font whose widths this check cannot read
  from its program fails it);
- no transparency: no transparency group, soft mask, translucent or blending graphics state;
- no device colour space the output intent does not allow (DeviceGray with any, DeviceRGB with an
  RGB profile, DeviceCMYK with a CMYK one);
- XMP metadata, unfiltered, with the PDF/A identification part 2 conformance B, that says what the
  document information says (title, author, subject, keywords, creator, producer, dates);
- one PDF/A output intent (others naming the same profile), with an embedded ICC profile of a
  monitor or printer whose colour space has as many components as /N says.

Prints every failure (prefixed by the file with --pdfa) and exits 1 on any."""

import datetime
import re
import struct
import subprocess
import sys

import pikepdf
from pikepdf.models.metadata import decode_pdf_date

EOL = rb"(?:\r\n|\n|\r)"


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, condition, what):
        if not condition and what not in self.failures:
            self.failures.append(what)
        return condition


def text(value):
    return str(value) if value is not None else None


def values(dictionary):
    return [dictionary[key] for key in dictionary.keys()] if isinstance(dictionary, pikepdf.Dictionary) else []


def items(dictionary):
    return [(key, dictionary[key]) for key in dictionary.keys()] if isinstance(dictionary, pikepdf.Dictionary) else []


def inherited(page, key):
    node = page
    while node is not None:
        if key in node:
            return node[key]
        node = node.get("/Parent")
    return None


# ---------------------------------------------------------------------------------------------
# The file's syntax, from its bytes


def offsets(path):
    """Each uncompressed object's (number, generation) and byte offset, as qpdf reads the
    cross-reference."""
    shown = subprocess.run(["qpdf", "--show-xref", path], capture_output=True, check=False)
    found = {}
    for line in shown.stdout.decode("latin-1").splitlines():
        match = re.match(r"(\d+)/(\d+): uncompressed; offset = (\d+)", line)
        if match:
            found[(int(match[1]), int(match[2]))] = int(match[3])
    return found


def check_syntax(check, data, pdf, path):
    header = re.match(rb"%PDF-1\.[0-7]" + EOL + rb"%([^\r\n]*)" + EOL, data)
    check.expect(header is not None, "the header is not %PDF-1.n followed by a comment line")
    if header:
        check.expect(sum(1 for byte in header[1] if byte >= 128) >= 4,
                     "the comment after the header has fewer than four bytes of 128 or more")
    end = data.rfind(b"%%EOF")
    check.expect(end >= 0 and re.fullmatch(EOL + rb"?", data[end + 5:]) is not None,
                 "something other than one end of line follows the last %%EOF")
    start = re.search(rb"startxref" + EOL + rb"(\d+)" + EOL + rb"%%EOF" + EOL + rb"?$", data)
    if check.expect(start is not None, "no startxref before the last %%EOF"):
        at = int(start[1])
        check.expect(re.match(rb"xref" + EOL + rb"\d+ \d+", data[at:at + 40]) is not None
                     or re.match(rb"\d+ \d+ obj" + EOL + rb"<<[^>]*/Type\s*/XRef", data[at:at + 400]) is not None,
                     f"startxref {at} does not lead to a cross-reference table or stream")
    ids = pdf.trailer.get("/ID")
    check.expect(isinstance(ids, pikepdf.Array) and len(ids) == 2 and all(len(bytes(i)) > 0 for i in ids),
                 "the trailer has no document ID")
    check.expect("/Encrypt" not in pdf.trailer, "the document is encrypted")

    streams = 0
    for (number, generation), at in sorted(offsets(path).items()):
        where = f"object {number} {generation}"
        opening = re.match(rb"(\d+) (\d+) obj" + EOL, data[at:at + 40])
        if not check.expect(opening is not None and (int(opening[1]), int(opening[2])) == (number, generation),
                            f"{where}: its offset does not hold \"{number} {generation} obj\" and an end of line"):
            continue
        check.expect(at == 0 or data[at - 1:at] in (b"\n", b"\r"), f"{where}: \"obj\" does not start a line")
        obj = pdf.get_object((number, generation))
        body = at + opening.end()
        if isinstance(obj, pikepdf.Stream):
            streams += 1
            keyword = re.compile(rb">>\s*stream(\r\n|\n|\r|)").search(data, body)
            if not check.expect(keyword is not None, f"{where}: no stream keyword"):
                continue
            check.expect(keyword[1] in (b"\r\n", b"\n"), f"{where}: \"stream\" is not followed by CR LF or LF")
            length = obj.stream_dict.get("/Length")
            after = keyword.end() + int(length) if length is not None else -1
            closing = re.compile(EOL + rb"endstream").match(data, after) if after >= 0 else None
            check.expect(closing is not None,
                         f"{where}: no end of line and \"endstream\" right after its /Length {length} bytes")
            for key in ("/F", "/FFilter", "/FDecodeParms"):
                check.expect(key not in obj.stream_dict, f"{where}: the stream's data is external ({key})")
            filters = obj.stream_dict.get("/Filter")
            filters = list(filters) if isinstance(filters, pikepdf.Array) else [filters]
            check.expect(pikepdf.Name.LZWDecode not in filters, f"{where}: LZW compression")
            last = closing.end() if closing else body
        else:
            last = body
        ending = data.find(b"endobj", last)
        check.expect(ending > 0 and data[ending - 1:ending] in (b"\n", b"\r")
                     and re.match(rb"endobj" + EOL, data[ending:ending + 8]) is not None,
                     f"{where}: \"endobj\" is not on a line of its own")
    # What a reader sees without the cross-reference: every endstream after an end of line.
    check.expect(data.count(b"endstream") == len(re.findall(EOL + rb"endstream", data)),
                 "an \"endstream\" follows something other than an end of line")
    check.expect(streams > 0, "qpdf found no stream in the cross-reference")


# ---------------------------------------------------------------------------------------------
# Fonts


class TrueType:
    """The figures of a TrueType program the widths are checked against."""

    def __init__(self, program):
        count = struct.unpack(">H", program[4:6])[0]
        tables = {}
        for n in range(count):
            tag, _, offset, length = struct.unpack(">4sIII", program[12 + 16 * n:28 + 16 * n])
            tables[tag] = program[offset:offset + length]
        self.units = struct.unpack(">H", tables[b"head"][18:20])[0]
        self.glyphs = struct.unpack(">H", tables[b"maxp"][4:6])[0]
        metrics = struct.unpack(">H", tables[b"hhea"][34:36])[0]
        hmtx = tables[b"hmtx"]
        self.advances = [struct.unpack(">H", hmtx[4 * n:4 * n + 2])[0] for n in range(metrics)]

    def width(self, glyph):
        advance = self.advances[min(glyph, len(self.advances) - 1)]
        return advance * 1000.0 / self.units


def cid_widths(cid_font):
    widths = {}
    entries = list(cid_font.get("/W", []))
    n = 0
    while n < len(entries):
        first = int(entries[n])
        if isinstance(entries[n + 1], pikepdf.Array):
            for k, width in enumerate(entries[n + 1]):
                widths[first + k] = float(width)
            n += 2
        else:
            for cid in range(first, int(entries[n + 1]) + 1):
                widths[cid] = float(entries[n + 2])
            n += 3
    return widths, float(cid_font.get("/DW", 1000))


class FontCheck:
    """What one font dictionary promises, and the codes shown with it."""

    def __init__(self, check, font, name):
        self.check = check
        self.name = name
        self.font = font
        self.used = set()

    def run(self):
        check, font, name = self.check, self.font, self.name
        check.expect("/ToUnicode" in font, f"font {name}: no ToUnicode map")
        if font.get("/Subtype") != "/Type0":
            descriptor = font.get("/FontDescriptor")
            embedded = descriptor is not None and any(
                k in descriptor for k in ("/FontFile", "/FontFile2", "/FontFile3"))
            if check.expect(embedded, f"font {name} is not embedded"):
                check.expect(False, f"font {name}: the widths of a {font.get('/Subtype')} font are not checked here")
            return
        cid_font = font["/DescendantFonts"][0]
        descriptor = cid_font.get("/FontDescriptor")
        program = descriptor.get("/FontFile2") if descriptor is not None else None
        if not check.expect(program is not None or (descriptor is not None and "/FontFile3" in descriptor),
                            f"font {name} is not embedded"):
            return
        if not check.expect(cid_font.get("/Subtype") == "/CIDFontType2" and program is not None,
                            f"font {name}: the widths of a {cid_font.get('/Subtype')} program are not checked here"):
            return
        check.expect(font.get("/Encoding") in ("/Identity-H", "/Identity-V"),
                     f"font {name}: the encoding {font.get('/Encoding')} is not checked here")
        mapping = cid_font.get("/CIDToGIDMap")
        if not check.expect(mapping is not None, f"font {name}: a CIDFontType2 without CIDToGIDMap"):
            return
        table = None if mapping == pikepdf.Name.Identity else mapping.read_bytes()

        def glyph(cid):
            if table is None:
                return cid
            return struct.unpack(">H", table[2 * cid:2 * cid + 2])[0] if 2 * cid + 2 <= len(table) else 0

        try:
            truetype = TrueType(program.read_bytes())
        except (KeyError, struct.error, IndexError):
            check.expect(False, f"font {name}: the embedded program is no TrueType program")
            return
        widths, default = cid_widths(cid_font)
        for cid in sorted(self.used):
            gid = glyph(cid)
            check.expect(gid != 0, f"font {name}: code {cid} shows .notdef")
            check.expect(gid < truetype.glyphs, f"font {name}: code {cid} shows glyph {gid}, not in the program")
        wrong = []
        for cid in sorted(self.used | set(widths)):
            gid = glyph(cid)
            if gid >= truetype.glyphs:
                continue
            said = widths.get(cid, default)
            if abs(said - truetype.width(gid)) > 1:
                wrong.append(f"{cid}: {said:g} against {truetype.width(gid):.1f}")
        check.expect(not wrong, f"font {name}: widths differ from the program's ({'; '.join(wrong[:5])})")


# ---------------------------------------------------------------------------------------------
# What the pages draw with: fonts, colour, transparency


class Painting:
    def __init__(self, check, allowed_device_spaces):
        self.check = check
        self.allowed = allowed_device_spaces
        self.fonts = {}           # objgen → FontCheck
        self.seen_forms = set()

    def device(self, space, where):
        space = str(space)
        if space in ("/DeviceGray", "/DeviceRGB", "/DeviceCMYK", "/G", "/RGB", "/CMYK"):
            full = {"/G": "/DeviceGray", "/RGB": "/DeviceRGB", "/CMYK": "/DeviceCMYK"}.get(space, space)
            self.check.expect(full in self.allowed, f"{where}: {full} is used, which the output intent does not allow")

    def colour_space(self, space, resources, where):
        """A colour space as named by an operator or an image: a device space, a resource name, or
        an array whose base or alternate space counts too."""
        if isinstance(space, pikepdf.Name):
            spaces = resources.get("/ColorSpace") if resources is not None else None
            if isinstance(spaces, pikepdf.Dictionary) and space in spaces:
                return self.colour_space(spaces[space], None, where)
            self.device(space, where)
        elif isinstance(space, pikepdf.Array) and len(space) > 0:
            family = space[0]
            if family in ("/Indexed", "/I") and len(space) > 1:
                self.colour_space(space[1], resources, where)
            elif family == "/Separation" and len(space) > 2:
                self.colour_space(space[2], resources, where)
            elif family == "/DeviceN" and len(space) > 2:
                self.colour_space(space[2], resources, where)
            elif family == "/Pattern" and len(space) > 1:
                self.colour_space(space[1], resources, where)
            elif family == "/ICCBased" and len(space) > 1:
                data = space[1].read_bytes()
                components = {b"GRAY": 1, b"RGB ": 3, b"CMYK": 4}.get(data[16:20])
                self.check.expect(data[36:40] == b"acsp" and int(space[1].get("/N", 0)) == components,
                                  f"{where}: an ICC-based colour space whose /N is not its profile's")

    def transparency(self, resources, where):
        for name, state in items(resources.get("/ExtGState")):
            self.check.expect(float(state.get("/CA", 1)) >= 1 and float(state.get("/ca", 1)) >= 1,
                              f"{where}: graphics state {name} is translucent")
            self.check.expect(state.get("/SMask", pikepdf.Name.None_) == pikepdf.Name.None_,
                              f"{where}: graphics state {name} has a soft mask")
            blend = state.get("/BM", pikepdf.Name.Normal)
            blends = list(blend) if isinstance(blend, pikepdf.Array) else [blend]
            self.check.expect(all(b in (pikepdf.Name.Normal, pikepdf.Name.Compatible) for b in blends),
                              f"{where}: graphics state {name} blends")

    def image(self, image, resources, where):
        self.check.expect("/SMask" not in image, f"{where}: an image has a soft mask")
        self.check.expect(int(image.get("/SMaskInData", 0)) == 0, f"{where}: an image has a soft mask in its data")
        if "/ColorSpace" in image:
            self.colour_space(image["/ColorSpace"], resources, where)
        self.check.expect(image.get("/Interpolate", False) is not True, f"{where}: an image asks for interpolation")

    def resources(self, resources, where):
        if resources is None:
            return
        self.transparency(resources, where)
        for name, space in items(resources.get("/ColorSpace")):
            self.colour_space(space, None, f"{where}, colour space {name}")
        for name, shading in items(resources.get("/Shading")):
            if "/ColorSpace" in shading:
                self.colour_space(shading["/ColorSpace"], resources, f"{where}, shading {name}")
        for name, pattern in items(resources.get("/Pattern")):
            if int(pattern.get("/PatternType", 0)) == 1:
                self.content(pattern, pattern.get("/Resources"), f"{where}, pattern {name}")
            elif "/Shading" in pattern and "/ColorSpace" in pattern["/Shading"]:
                self.colour_space(pattern["/Shading"]["/ColorSpace"], resources, f"{where}, pattern {name}")
        for name, font in items(resources.get("/Font")):
            if font.objgen not in self.fonts:
                self.fonts[font.objgen] = FontCheck(self.check, font, str(font.get("/BaseFont", name)))

    def form(self, xobject, where):
        group = xobject.get("/Group")
        self.check.expect(group is None or group.get("/S") != "/Transparency", f"{where} is a transparency group")
        self.check.expect("/SMask" not in xobject, f"{where} has a soft mask")
        if xobject.objgen in self.seen_forms and xobject.objgen != (0, 0):
            return
        self.seen_forms.add(xobject.objgen)
        self.content(xobject, xobject.get("/Resources"), where)

    def content(self, holder, resources, where):
        """The operators of a page, form or pattern: the colour they set, the text they show and
        the forms and images they draw."""
        self.resources(resources, where)
        font = None
        saved = []  # the font is part of the graphics state: Q restores the one q saved
        for operands, operator in pikepdf.parse_content_stream(holder):
            op = str(operator)
            if op == "q":
                saved.append(font)
            elif op == "Q":
                if saved:
                    font = saved.pop()
            elif op in ("rg", "RG"):
                self.device("/DeviceRGB", where)
            elif op in ("k", "K"):
                self.device("/DeviceCMYK", where)
            elif op in ("g", "G"):
                self.device("/DeviceGray", where)
            elif op in ("cs", "CS"):
                self.colour_space(operands[0], resources, where)
            elif op == "Tf":
                fonts = resources.get("/Font") if resources is not None else None
                font = fonts.get(operands[0]) if isinstance(fonts, pikepdf.Dictionary) else None
                self.check.expect(font is not None, f"{where}: font {operands[0]} is not in the resources")
            elif op in ("Tj", "'", '"', "TJ"):
                if font is None or font.objgen not in self.fonts:
                    continue
                strings = operands[0] if op == "TJ" else operands[-1:]
                shown = self.fonts[font.objgen]
                for piece in strings:
                    if isinstance(piece, pikepdf.String):
                        raw = bytes(piece)
                        if font.get("/Subtype") == "/Type0":
                            shown.used.update(struct.unpack(f">{len(raw) // 2}H", raw[:len(raw) // 2 * 2]))
                        else:
                            shown.used.update(raw)
            elif op == "Do":
                xobjects = resources.get("/XObject") if resources is not None else None
                xobject = xobjects.get(operands[0]) if isinstance(xobjects, pikepdf.Dictionary) else None
                if xobject is None:
                    continue
                if xobject.get("/Subtype") == "/Form":
                    self.form(xobject, f"{where}, form {operands[0]}")
                elif xobject.get("/Subtype") == "/Image":
                    self.image(xobject, resources, f"{where}, image {operands[0]}")
            elif op == "INLINE IMAGE":
                image = operands[0].obj
                for key in ("/CS", "/ColorSpace"):
                    if key in image:
                        self.colour_space(image[key], resources, f"{where}, an inline image")
            elif op == "sh":
                shadings = resources.get("/Shading") if resources is not None else None
                shading = shadings.get(operands[0]) if isinstance(shadings, pikepdf.Dictionary) else None
                if shading is not None and "/ColorSpace" in shading:
                    self.colour_space(shading["/ColorSpace"], resources, f"{where}, shading {operands[0]}")


# ---------------------------------------------------------------------------------------------
# The document's description of itself


def xmp_date(value):
    try:
        return datetime.datetime.fromisoformat(value) if value else None
    except ValueError:
        return None


def info_date(value):
    try:
        return decode_pdf_date(value) if value else None
    except ValueError:
        return None


def check_metadata(check, pdf):
    metadata = pdf.Root.get("/Metadata")
    if not check.expect(isinstance(metadata, pikepdf.Stream), "no XMP metadata stream"):
        return
    check.expect("/Filter" not in metadata, "the XMP metadata stream is filtered")
    packet = metadata.read_bytes()
    opening = re.search(rb"<\?xpacket begin=[^>]*\?>", packet)
    check.expect(opening is not None and b"bytes=" not in opening[0] and b"encoding=" not in opening[0],
                 "the XMP packet's header is missing or has bytes or encoding attributes")
    xmp = pdf.open_metadata()
    check.expect(xmp.get("pdfaid:part") == "2" and xmp.get("pdfaid:conformance") == "B",
                 f"PDF/A identification {xmp.get('pdfaid:part')!r}{xmp.get('pdfaid:conformance')!r}, not 2B")
    info = pdf.trailer.get("/Info")
    info = info if isinstance(info, pikepdf.Dictionary) else pikepdf.Dictionary()
    pairs = [("/Title", "dc:title"), ("/Subject", "dc:description"), ("/Keywords", "pdf:Keywords"),
             ("/Creator", "xmp:CreatorTool"), ("/Producer", "pdf:Producer"), ("/Trapped", "pdf:Trapped")]
    for key, name in pairs:
        said, xmp_said = text(info.get(key)), xmp.get(name)
        if key == "/Trapped" and said is not None:
            said = said.lstrip("/")
        check.expect(said == xmp_said or (said is None and not xmp_said),
                     f"document information {key} {said!r} against XMP {name} {xmp_said!r}")
    author, creators = text(info.get("/Author")), xmp.get("dc:creator")
    creators = [creators] if isinstance(creators, str) else list(creators or [])
    check.expect(creators == ([author] if author is not None else []),
                 f"document information /Author {author!r} against XMP dc:creator {creators!r}")
    for key, name in (("/CreationDate", "xmp:CreateDate"), ("/ModDate", "xmp:ModifyDate")):
        said, xmp_said = text(info.get(key)), xmp.get(name)
        check.expect((said is None and xmp_said is None)
                     or (info_date(said) is not None and info_date(said) == xmp_date(xmp_said)),
                     f"document information {key} {said!r} against XMP {name} {xmp_said!r}")


def check_output_intent(check, pdf):
    """The colour spaces the output intent lets the pages use without a profile of their own."""
    intents = [i for i in (pdf.Root.get("/OutputIntents") or []) if i.get("/S") == "/GTS_PDFA1"]
    if not check.expect(len(intents) >= 1, "no PDF/A output intent"):
        return set()
    profiles = {i.get("/DestOutputProfile").objgen if i.get("/DestOutputProfile") is not None else None
                for i in intents}
    check.expect(len(profiles) == 1, "the PDF/A output intents name different profiles")
    profile = intents[0].get("/DestOutputProfile")
    if not check.expect(isinstance(profile, pikepdf.Stream), "the output intent embeds no ICC profile"):
        return set()
    data = profile.read_bytes()
    space = data[16:20]
    components = {b"GRAY": 1, b"RGB ": 3, b"CMYK": 4}.get(space)
    check.expect(len(data) > 128 and data[36:40] == b"acsp", "the output intent's profile is no ICC profile")
    check.expect(data[12:16] in (b"mntr", b"prtr"), f"the output intent's profile is of class {data[12:16]!r}")
    check.expect(data[8] <= 4, f"the output intent's profile is of ICC version {data[8]}")
    check.expect(components is not None and int(profile.get("/N", 0)) == components,
                 f"the profile's /N {profile.get('/N')} does not match its colour space {space!r}")
    allowed = {"/DeviceGray"}
    if space == b"RGB ":
        allowed.add("/DeviceRGB")
    if space == b"CMYK":
        allowed.add("/DeviceCMYK")
    return allowed


def check_pdfa(check, path):
    with open(path, "rb") as file:
        data = file.read()
    pdf = pikepdf.open(path)
    check_syntax(check, data, pdf, path)
    check_metadata(check, pdf)
    painting = Painting(check, check_output_intent(check, pdf))
    for number, page in enumerate(pdf.pages, 1):
        where = f"page {number}"
        group = page.obj.get("/Group")
        check.expect(group is None or group.get("/S") != "/Transparency", f"{where} has a transparency group")
        painting.content(page, inherited(page.obj, "/Resources"), where)
        for annotation in page.obj.get("/Annots", []):
            appearance = annotation.get("/AP")
            for state in values(appearance):
                for stream in [state] if isinstance(state, pikepdf.Stream) else values(state):
                    painting.form(stream, f"{where}, an annotation's appearance")
    check.expect(bool(painting.fonts), "no fonts at all")
    for font in painting.fonts.values():
        font.run()
    return pdf


def check_record(check, pdf, title, author, date, version):
    check.expect(pdf.pdf_version == "1.7", f"PDF version {pdf.pdf_version}, not 1.7")
    info = pdf.docinfo
    check.expect(text(info.get("/Title")) == title, f"title {text(info.get('/Title'))!r}, not {title!r}")
    check.expect(text(info.get("/Author")) == (author or None),
                 f"author {text(info.get('/Author'))!r}, not {author!r}")
    check.expect(bool(text(info.get("/Subject"))), "no subject")
    for key in ("/Creator", "/Producer"):
        check.expect(version in (text(info.get(key)) or ""),
                     f"{key} {text(info.get(key))!r} names no version {version}")
    for key in ("/CreationDate", "/ModDate"):
        check.expect(text(info.get(key)) == date, f"{key} {text(info.get(key))!r}, not {date}")
    check.expect(text(pdf.Root.get("/Lang")) == "pt-BR", f"language {text(pdf.Root.get('/Lang'))!r}, not pt-BR")
    check.expect(pdf.open_metadata().get("dc:title") == title, "the XMP title differs")
    intents = pdf.Root.get("/OutputIntents") or []
    check.expect(len(intents) == 1, f"{len(intents)} output intents, not one")
    for intent in intents:
        profile = intent.get("/DestOutputProfile")
        data = profile.read_bytes() if profile is not None else b""
        check.expect(data[16:20] == b"RGB ", "the output intent's profile is not of RGB")


def main(arguments):
    if arguments[:1] == ["--pdfa"]:
        failed = False
        for path in arguments[1:]:
            check = Checks()
            try:
                check_pdfa(check, path)
            except Exception as error:  # a file no reader can open fails as any other rule
                check.expect(False, f"cannot be read: {error}")
            for failure in check.failures:
                print(f"{path}: {failure}")
            failed = failed or bool(check.failures)
        return 1 if failed else 0
    path, title, author, date, version = arguments[:5]
    check = Checks()
    pdf = check_pdfa(check, path)
    check_record(check, pdf, title, author, date, version)
    for failure in check.failures:
        print(failure)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
