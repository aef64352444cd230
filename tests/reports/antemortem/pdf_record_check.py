#!/usr/bin/python3
"""Checks a document as an archive record with pikepdf, a reader this project did not write:

    pdf_record_check.py FILE TITLE AUTHOR DATE VERSION

TITLE, AUTHOR ("" for none) and DATE (D:YYYYMMDDHHMMSSZ) are what the document information must
say; VERSION is the program's version the creator and producer must name. Besides those, the
requirements of PDF/A-2b that an open tool can check: PDF 1.7, no encryption, a document ID, XMP
with the PDF/A identification that agrees with the document information, an sRGB output intent,
every font embedded, no transparency. Prints every failure and exits 1 on any."""

import sys

import pikepdf

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def text(value):
    return str(value) if value is not None else None


def values(dictionary):
    return [dictionary[key] for key in dictionary.keys()] if dictionary is not None else []


def items(dictionary):
    return [(key, dictionary[key]) for key in dictionary.keys()] if dictionary is not None else []


def fonts(resources, seen):
    """Every font dictionary the resources reach, the fonts of forms and patterns included."""
    if resources is None:
        return
    for font in values(resources.get("/Font")):
        if font.objgen not in seen:
            seen.add(font.objgen)
            yield font
    for xobject in values(resources.get("/XObject")):
        if xobject.get("/Subtype") == "/Form":
            yield from fonts(xobject.get("/Resources"), seen)


def embedded(font):
    if font.get("/Subtype") == "/Type0":
        return all(embedded(descendant) for descendant in font["/DescendantFonts"])
    descriptor = font.get("/FontDescriptor")
    return descriptor is not None and any(k in descriptor for k in ("/FontFile", "/FontFile2", "/FontFile3"))


def transparency(pdf):
    """Where the document uses transparency, if anywhere."""
    for number, page in enumerate(pdf.pages, 1):
        group = page.obj.get("/Group")
        if group is not None and group.get("/S") == "/Transparency":
            return f"page {number} has a transparency group"
        resources = page.obj.get("/Resources")
        if resources is None:
            continue
        for name, state in items(resources.get("/ExtGState")):
            if float(state.get("/CA", 1)) < 1 or float(state.get("/ca", 1)) < 1:
                return f"page {number}: graphics state {name} is translucent"
            if state.get("/SMask", pikepdf.Name.None_) != pikepdf.Name.None_:
                return f"page {number}: graphics state {name} has a soft mask"
            if state.get("/BM", pikepdf.Name.Normal) not in (pikepdf.Name.Normal, pikepdf.Name.Compatible):
                return f"page {number}: graphics state {name} blends"
        for name, xobject in items(resources.get("/XObject")):
            if "/SMask" in xobject:
                return f"page {number}: image {name} has a soft mask"
    return None


def main():
    path, title, author, date, version = sys.argv[1:6]
    pdf = pikepdf.open(path)
    expect(pdf.pdf_version == "1.7", f"PDF version {pdf.pdf_version}, not 1.7")
    expect(not pdf.is_encrypted, "the document is encrypted")
    ids = pdf.trailer.get("/ID")
    expect(ids is not None and len(ids) == 2 and len(bytes(ids[0])) > 0, "no document ID")

    info = pdf.docinfo
    expect(text(info.get("/Title")) == title, f"title {text(info.get('/Title'))!r}, not {title!r}")
    expect(text(info.get("/Author")) == (author or None), f"author {text(info.get('/Author'))!r}, not {author!r}")
    expect(bool(text(info.get("/Subject"))), "no subject")
    for key in ("/Creator", "/Producer"):
        expect(version in (text(info.get(key)) or ""), f"{key} {text(info.get(key))!r} names no version {version}")
    for key in ("/CreationDate", "/ModDate"):
        expect(text(info.get(key)) == date, f"{key} {text(info.get(key))!r}, not {date}")
    expect(text(pdf.Root.get("/Lang")) == "pt-BR", f"language {text(pdf.Root.get('/Lang'))!r}, not pt-BR")

    metadata = pdf.Root.get("/Metadata")
    expect(metadata is not None and "/Filter" not in metadata, "no unfiltered XMP metadata stream")
    xmp = pdf.open_metadata()
    expect(xmp.get("pdfaid:part") == "2" and xmp.get("pdfaid:conformance") == "B",
           f"PDF/A identification {xmp.get('pdfaid:part')!r}{xmp.get('pdfaid:conformance')!r}, not 2B")
    expect(xmp.get("dc:title") == title, f"XMP title {xmp.get('dc:title')!r}")
    expect(xmp.get("xmp:CreatorTool") == text(info.get("/Creator")), "XMP creator tool differs from /Creator")
    expect(xmp.get("pdf:Producer") == text(info.get("/Producer")), "XMP producer differs from /Producer")
    xmp_date = "D:" + (xmp.get("xmp:CreateDate") or "").replace("-", "").replace("T", "").replace(":", "")
    expect(xmp_date == date, f"XMP creation date {xmp.get('xmp:CreateDate')!r} differs from {date}")

    intents = pdf.Root.get("/OutputIntents") or []
    expect(len(intents) == 1, f"{len(intents)} output intents, not one")
    for intent in intents:
        expect(intent.get("/S") == "/GTS_PDFA1", "the output intent is not PDF/A's")
        profile = intent.get("/DestOutputProfile")
        data = profile.read_bytes() if profile is not None else b""
        expect(int(profile.get("/N", 0)) == 3 if profile is not None else False, "the profile has not 3 components")
        expect(len(data) > 128 and data[36:40] == b"acsp" and data[16:20] == b"RGB ", "the profile is no RGB ICC profile")

    seen = set()
    for number, page in enumerate(pdf.pages, 1):
        for font in fonts(page.obj.get("/Resources"), seen):
            expect(embedded(font), f"page {number}: font {text(font.get('/BaseFont'))} is not embedded")
    expect(bool(seen), "no fonts at all")
    why = transparency(pdf)
    expect(why is None, why)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
