#!/usr/bin/env python3
"""Builds the application workbook template (.xlsx) from its readable source.

    make_template.py SOURCE OUTPUT

The source is a plain text file (UTF-8), one statement a line:

    # a comment                      (also after blanks at the start of a line)
    [シート名]                        starts a sheet; the name is everything between the
                                      brackets, blanks included ("[中間申請四面 ]")
    width A 12                        column width (characters); "width C:K 16" for a run
    height 1 30                       row height (points)
    merge A1:H1                       merged cells
    print A1:H60                      print area of the sheet
    landscape                         page orientation (portrait by default)
    break 362                         a page break above row 362
    A1 title 確認申請書               a cell: address, style, value
    D5 data ='データ入力１'!C40&""    a value starting with "=" is a formula
    C7 input                          a cell with a style and no value
    E9 label 'text                    "'" makes the rest text even if it starts with "="
    F2 number 12.5                    the style "number" writes a number

Styles: plain, title, subtitle, label, small, data, head, input, number.

Formulas are written without a cached result and the workbook asks the reader to
recalculate on open, so the printable sheets show the data sheet's values.
The output is deterministic: the same source gives the same bytes.
"""

import re
import sys
import zipfile
from xml.sax.saxutils import escape

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
REL_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"

# name -> (font index, fill index, border index, horizontal alignment, wrap)
STYLES = {
    "plain":    (0, 0, 0, None, False),
    "title":    (1, 0, 0, "center", False),
    "subtitle": (2, 0, 0, "center", False),
    "label":    (3, 0, 0, None, False),
    "small":    (4, 0, 0, None, False),
    "data":     (5, 0, 1, None, False),
    "head":     (6, 2, 0, None, False),
    "input":    (0, 3, 2, None, False),
    "number":   (0, 0, 0, "right", False),
}
STYLE_ORDER = list(STYLES)

FONTS = [
    # (name, size, bold)
    ("ＭＳ Ｐゴシック", 11, False),
    ("ＭＳ 明朝", 16, True),
    ("ＭＳ 明朝", 12, True),
    ("ＭＳ 明朝", 10, False),
    ("ＭＳ 明朝", 9, False),
    ("ＭＳ 明朝", 11, False),
    ("ＭＳ Ｐゴシック", 11, True),
]


class SourceError(Exception):
    pass


def col_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + (ord(ch) - 64)
    return n


def col_name(n):
    s = ""
    while n > 0:
        n, rem = divmod(n - 1, 26)
        s = chr(65 + rem) + s
    return s


CELL_RE = re.compile(r"^([A-Z]{1,3})([1-9][0-9]*)$")


def parse_cell(a1, where):
    m = CELL_RE.match(a1)
    if not m:
        raise SourceError(f"{where}: not a cell address: {a1!r}")
    return int(m.group(2)), col_number(m.group(1))


def parse_range(text, where):
    a, _, b = text.partition(":")
    r1, c1 = parse_cell(a, where)
    r2, c2 = parse_cell(b or a, where)
    return min(r1, r2), min(c1, c2), max(r1, r2), max(c1, c2)


class Sheet:
    def __init__(self, name):
        self.name = name
        self.cells = {}       # (row, col) -> (style, kind, value)
        self.widths = {}      # col -> width
        self.heights = {}     # row -> points
        self.merges = []
        self.print_area = None
        self.landscape = False
        self.breaks = []


def read_source(path):
    sheets = []
    current = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            where = f"{path}:{number}"
            line = raw.rstrip("\n").rstrip("\r")
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            if stripped.startswith("[") and line.rstrip().endswith("]"):
                name = line[line.index("[") + 1: line.rstrip().rindex("]")]
                if any(s.name == name for s in sheets):
                    raise SourceError(f"{where}: sheet {name!r} twice")
                current = Sheet(name)
                sheets.append(current)
                continue
            if current is None:
                raise SourceError(f"{where}: statement outside a sheet")
            words = stripped.split(None, 2)
            key = words[0]
            if key == "width":
                a, _, b = words[1].partition(":")
                for c in range(col_number(a), col_number(b or a) + 1):
                    current.widths[c] = float(words[2])
            elif key == "height":
                current.heights[int(words[1])] = float(words[2])
            elif key == "merge":
                current.merges.append(parse_range(words[1], where))
            elif key == "print":
                current.print_area = parse_range(words[1], where)
            elif key == "landscape":
                current.landscape = True
            elif key == "break":
                current.breaks.append(int(words[1]))
            else:
                row, col = parse_cell(key, where)
                if len(words) < 2 or words[1] not in STYLES:
                    raise SourceError(f"{where}: unknown style in {stripped!r}")
                style = words[1]
                # the value is the rest of the line as written (inner blanks kept)
                value = line.split(None, 2)[2] if len(words) > 2 else ""
                if value.startswith("="):
                    kind = "formula"
                    value = value[1:]
                elif style == "number" and value:
                    kind = "number"
                    float(value)
                else:
                    kind = "text"
                    if value.startswith("'"):
                        value = value[1:]
                if (row, col) in current.cells:
                    raise SourceError(f"{where}: cell {key} twice")
                current.cells[(row, col)] = (style, kind, value)
    if not sheets:
        raise SourceError(f"{path}: no sheet")
    return sheets


def xml_text(value):
    return escape(value)


def attr(value):
    return escape(value, {'"': "&quot;"})


def quoted_sheet(name):
    return "'" + name.replace("'", "''") + "'"


def sheet_xml(sheet, index, strings, selected):
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n',
           f'<worksheet xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">']
    if sheet.print_area:
        out.append('<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>')
    if sheet.cells:
        rows = [r for r, _ in sheet.cells]
        cols = [c for _, c in sheet.cells]
        out.append(f'<dimension ref="{col_name(min(cols))}{min(rows)}:{col_name(max(cols))}{max(rows)}"/>')
    out.append('<sheetViews><sheetView workbookViewId="0"'
               + (' tabSelected="1"' if selected else "") + '/></sheetViews>')
    out.append('<sheetFormatPr defaultRowHeight="13.5"/>')
    if sheet.widths:
        out.append("<cols>")
        for c in sorted(sheet.widths):
            out.append(f'<col min="{c}" max="{c}" width="{sheet.widths[c]:g}" customWidth="1"/>')
        out.append("</cols>")
    out.append("<sheetData>")
    rows = sorted({r for r, _ in sheet.cells} | set(sheet.heights))
    for r in rows:
        height = sheet.heights.get(r)
        row_attr = f' ht="{height:g}" customHeight="1"' if height else ""
        out.append(f'<row r="{r}"{row_attr}>')
        for c in sorted(c for rr, c in sheet.cells if rr == r):
            style, kind, value = sheet.cells[(r, c)]
            ref = f"{col_name(c)}{r}"
            s = STYLE_ORDER.index(style)
            s_attr = f' s="{s}"' if s else ""
            if kind == "formula":
                out.append(f'<c r="{ref}"{s_attr}><f>{xml_text(value)}</f></c>')
            elif kind == "number":
                out.append(f'<c r="{ref}"{s_attr}><v>{value}</v></c>')
            elif value:
                if value not in strings:
                    strings[value] = len(strings)
                out.append(f'<c r="{ref}"{s_attr} t="s"><v>{strings[value]}</v></c>')
            else:
                out.append(f'<c r="{ref}"{s_attr}/>')
        out.append("</row>")
    out.append("</sheetData>")
    if sheet.merges:
        out.append(f'<mergeCells count="{len(sheet.merges)}">')
        for r1, c1, r2, c2 in sheet.merges:
            out.append(f'<mergeCell ref="{col_name(c1)}{r1}:{col_name(c2)}{r2}"/>')
        out.append("</mergeCells>")
    out.append('<pageMargins left="0.59" right="0.39" top="0.59" bottom="0.39" header="0.3" footer="0.3"/>')
    orientation = "landscape" if sheet.landscape else "portrait"
    fit = ' fitToWidth="1" fitToHeight="0"' if sheet.print_area else ""
    out.append(f'<pageSetup paperSize="9" orientation="{orientation}"{fit}/>')
    if sheet.breaks:
        out.append(f'<rowBreaks count="{len(sheet.breaks)}" manualBreakCount="{len(sheet.breaks)}">')
        for b in sorted(sheet.breaks):
            out.append(f'<brk id="{b - 1}" max="16383" man="1"/>')
        out.append("</rowBreaks>")
    out.append("</worksheet>")
    return "".join(out)


def styles_xml():
    fonts = "".join(
        "<font>" + ("<b/>" if bold else "") + f'<sz val="{size}"/><name val="{attr(name)}"/>'
        '<family val="1"/><charset val="128"/></font>'
        for name, size, bold in FONTS)
    fills = ('<fill><patternFill patternType="none"/></fill>'
             '<fill><patternFill patternType="gray125"/></fill>'
             '<fill><patternFill patternType="solid"><fgColor rgb="FFD9D9D9"/><bgColor indexed="64"/></patternFill></fill>'
             '<fill><patternFill patternType="solid"><fgColor rgb="FFFFFFCC"/><bgColor indexed="64"/></patternFill></fill>')
    thin = '<{0} style="thin"><color indexed="64"/></{0}>'
    borders = ("<border><left/><right/><top/><bottom/><diagonal/></border>"
               "<border><left/><right/><top/>" + thin.format("bottom") + "<diagonal/></border>"
               "<border>" + "".join(thin.format(e) for e in ("left", "right", "top", "bottom"))
               + "<diagonal/></border>")
    xfs = []
    for name in STYLE_ORDER:
        font, fill, border, halign, wrap = STYLES[name]
        align = ""
        if halign or wrap:
            align = "<alignment" + (f' horizontal="{halign}"' if halign else "") + \
                    (' wrapText="1"' if wrap else "") + ' vertical="center"/>'
        applies = (' applyFont="1"' if font else "") + (' applyFill="1"' if fill else "") + \
                  (' applyBorder="1"' if border else "") + (' applyAlignment="1"' if align else "")
        body = f">{align}</xf>" if align else "/>"
        xfs.append(f'<xf numFmtId="0" fontId="{font}" fillId="{fill}" borderId="{border}" xfId="0"{applies}{body}')
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<styleSheet xmlns="{MAIN_NS}">'
            f'<fonts count="{len(FONTS)}">{fonts}</fonts>'
            f'<fills count="4">{fills}</fills>'
            f'<borders count="3">{borders}</borders>'
            '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
            f'<cellXfs count="{len(xfs)}">{"".join(xfs)}</cellXfs>'
            '<cellStyles count="1"><cellStyle name="標準" xfId="0" builtinId="0"/></cellStyles>'
            '</styleSheet>')


def build(sheets, output):
    strings = {}
    sheet_parts = [sheet_xml(s, i, strings, i == 0) for i, s in enumerate(sheets)]

    sst = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n',
           f'<sst xmlns="{MAIN_NS}" count="{len(strings)}" uniqueCount="{len(strings)}">']
    for text in strings:
        space = ' xml:space="preserve"' if text != text.strip() else ""
        sst.append(f"<si><t{space}>{xml_text(text)}</t></si>")
    sst.append("</sst>")

    sheet_entries = "".join(
        f'<sheet name="{attr(s.name)}" sheetId="{i + 1}" r:id="rId{i + 1}"/>'
        for i, s in enumerate(sheets))
    names = "".join(
        f'<definedName name="_xlnm.Print_Area" localSheetId="{i}">'
        f'{xml_text(quoted_sheet(s.name))}!${col_name(s.print_area[1])}${s.print_area[0]}'
        f':${col_name(s.print_area[3])}${s.print_area[2]}</definedName>'
        for i, s in enumerate(sheets) if s.print_area)
    workbook = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                f'<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">'
                '<workbookPr/>'
                '<bookViews><workbookView activeTab="0"/></bookViews>'
                f'<sheets>{sheet_entries}</sheets>'
                + (f"<definedNames>{names}</definedNames>" if names else "")
                + '<calcPr calcId="191029" fullCalcOnLoad="1"/>'
                '</workbook>')
    n = len(sheets)
    wb_rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               f'<Relationships xmlns="{PKG_REL_NS}">'
               + "".join(f'<Relationship Id="rId{i + 1}" Type="{REL_TYPE}worksheet" '
                         f'Target="worksheets/sheet{i + 1}.xml"/>' for i in range(n))
               + f'<Relationship Id="rId{n + 1}" Type="{REL_TYPE}styles" Target="styles.xml"/>'
               f'<Relationship Id="rId{n + 2}" Type="{REL_TYPE}sharedStrings" Target="sharedStrings.xml"/>'
               '</Relationships>')
    root_rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 f'<Relationships xmlns="{PKG_REL_NS}">'
                 f'<Relationship Id="rId1" Type="{REL_TYPE}officeDocument" Target="xl/workbook.xml"/>'
                 '</Relationships>')
    ct = "application/vnd.openxmlformats-officedocument.spreadsheetml."
    types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             f'<Override PartName="/xl/workbook.xml" ContentType="{ct}sheet.main+xml"/>'
             + "".join(f'<Override PartName="/xl/worksheets/sheet{i + 1}.xml" ContentType="{ct}worksheet+xml"/>'
                       for i in range(n))
             + f'<Override PartName="/xl/styles.xml" ContentType="{ct}styles+xml"/>'
             f'<Override PartName="/xl/sharedStrings.xml" ContentType="{ct}sharedStrings+xml"/>'
             '</Types>')

    parts = [("[Content_Types].xml", types), ("_rels/.rels", root_rels),
             ("xl/workbook.xml", workbook), ("xl/_rels/workbook.xml.rels", wb_rels),
             ("xl/styles.xml", styles_xml()), ("xl/sharedStrings.xml", "".join(sst))]
    parts += [(f"xl/worksheets/sheet{i + 1}.xml", x) for i, x in enumerate(sheet_parts)]

    tmp = output + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, text.encode("utf-8"))
    import os
    os.replace(tmp, output)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        sheets = read_source(argv[1])
    except (SourceError, ValueError, IndexError) as e:
        print(f"make_template: {e}", file=sys.stderr)
        return 1
    build(sheets, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
