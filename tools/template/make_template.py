#!/usr/bin/env python3
"""Builds the application workbook template (.xlsx) from its readable source.

    make_template.py SOURCE OUTPUT

The source is a plain text file (UTF-8), one statement a line:

    # a comment                      (also after blanks at the start of a line)
    lists stylelists.txt             before the first sheet: the file of the cell lists
                                     (input data, underlines, titles, item names), named
                                     relative to the source
    fontoption optiondata.tsv        before the first sheet: the shipped style groups
                                     (FontOption row) the cell lists are styled with
    [シート名]                        starts a sheet; the name is everything between the
                                      brackets, blanks included ("[中間申請四面 ]")
    width A 12                        column width in characters; "width C:K 16" for a run,
                                      "width A 62mm" in millimetres (a character is a
                                      digit of the default font, Arial 11 pt: 8 pixels at
                                      96 dpi, and a column has 5 pixels more)
    height 1 30                       row height (points); "height 91:159 13.3" for a run
    merge A1:H1                       merged cells (the value goes into the first cell; the
                                      others must stay empty)
    print A1:H60                      print area of the sheet
    landscape                         page orientation (portrait by default)
    margins 15 12 18 10               page margins top, bottom, left, right in mm (header
                                      and footer 0); these four are the default
    scale 80                          print at a fixed scale (percent)
    fit 1 1                           print fitted to pages across and down (0: any number);
                                      without scale or fit a sheet with a print area is
                                      fitted to one page across
    break 46 91                       a page break above each row given
    titles 1:4                        rows printed at the top of every page (print titles)
    hide 29:43                        rows hidden (they neither show nor print); "hide 29:43
                                      30" for several runs
    box A139:H156                     a thin line around the range
    grid B3:V55 B E H                 a table: a thin line above each row of the range and
                                      below its last, a line left of each column named
                                      and right of the range (the rules under the rows
                                      are drawn as the top lines of the rows below)
    frame B3:V7 B E H                 the same without the lines between the rows
    liststyles                        the fonts and underlines of this sheet come from the
                                      cell lists: an input cell takes the input-data group,
                                      a title cell the title group, an item cell the item
                                      group (a cell in several lists ends with the last of
                                      input, title, item), a border cell a thin underline;
                                      every input cell of the sheet needs a statement
    A1 title 確認申請書               a cell: address, style, value
    D5 data ='データ入力１'!C40&""    a value starting with "=" is a formula
    C7 input                          a cell with a style and no value
    E9 label 'text                    "'" makes the rest text even if it starts with "="
    F2 number 12.5                    the style "number" writes a number
    C30:C33 nosource                  cells that show nothing: no value, no formula (long
                                      texts to their left run over them); they count as
                                      the statement an input cell needs
    E601 plain {=SUM(E595:E600)}      "{=" ... "}": an array formula over the one cell
    textbox Gou1 F19 号               a text box shape named Gou1 over the cell F19,
                                      holding the text (the item group's font, 10 pt);
                                      "textbox Gou1 F19:G19 号" spans cells
    protect                           the sheet is protected (no password)
    choices C5:C34 a,b,c              cells offer a list of texts to pick from
    middle A80:P86                    the cells' texts stand in the middle of their rows'
                                      height (else at the foot, as a reader puts them)

Styles: plain, title, subtitle, label, small, data, head, caption (a column heading, centred),
input, number (a number, right), text (a value, left), right (a value, right), shrink (a
value, shrunk to fit its cell), fitright (a value, right, shrunk to fit its cell), wrap (a
value that wraps over the lines it needs: the output raises its rows to them; a wrapping cell
outside a merge is merged with the empty cells to its right, up to the next cell that holds
something, a text box, a line of a table or box, or the print area's last column), item (an item name or unit), center (an item name, centred),
nosource.

A line of the cell lists file:  LIST  COLUMNS  ROWS, where LIST is input, border, title or
item, COLUMNS one letter or several separated by commas (D,F,H) and ROWS rows and runs
separated by commas (88-89, 96-97, 118). "[sheet]" starts a sheet's lists; "blocks 181
362" says that the lines beginning with "each" stand, in the rows given, for the first
block and again for the rows that many rows further down; "itemsize 8 except A1, B2"
gives the sheet's item names that size instead of the item group's, but for the cells
named.

A sheet with text boxes gets a drawing part of its own; a spreadsheet program keeps it,
and finds each shape by its name.

Formulas are written without a cached result and the workbook asks the reader to
recalculate on open, so the printable sheets show the data sheet's values. No text wraps
but in the style wrap and no sheet prints its gridlines.
The output is deterministic: the same source gives the same bytes.
"""

import os
import re
import sys
import zipfile
from xml.sax.saxutils import escape

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
REL_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"

# The workbook's default font, by which every reader measures column widths (the width of
# its digits): a font with the same metrics everywhere keeps the printed width of a form.
DEFAULT_FONT = ("Arial", 11, False, None)
MINCHO = "ＭＳ 明朝"
ALL_EDGES = ("left", "right", "top", "bottom")

# name -> font (name, size, bold, colour index), fill, border edges, horizontal alignment,
# shrink to fit
STYLES = {
    "plain":    (DEFAULT_FONT, 0, (), None, False),
    "title":    ((MINCHO, 16, True, None), 0, (), "center", False),
    "subtitle": ((MINCHO, 12, True, None), 0, (), "center", False),
    "label":    ((MINCHO, 10, False, None), 0, (), None, False),
    "small":    ((MINCHO, 9, False, None), 0, (), None, False),
    "data":     ((MINCHO, 11, False, None), 0, ("bottom",), None, False),
    "head":     (("ＭＳ Ｐゴシック", 11, True, None), 2, (), None, False),
    "caption":  (("ＭＳ Ｐゴシック", 9, False, None), 2, (), "center", False),
    "input":    (DEFAULT_FONT, 3, ALL_EDGES, None, False),
    "number":   (DEFAULT_FONT, 0, (), "right", False),
    "text":     ((MINCHO, 10, False, None), 0, (), "left", False),
    "right":    ((MINCHO, 10, False, None), 0, (), "right", False),
    "shrink":   ((MINCHO, 10, False, None), 0, (), "left", True),
    "fitright": ((MINCHO, 10, False, None), 0, (), "right", True),
    "wrap":     ((MINCHO, 10, False, None), 0, (), "left", "wrap"),
    "item":     ((MINCHO, 9, False, None), 0, (), None, False),
    "center":   ((MINCHO, 9, False, None), 0, (), "center", False),
    "nosource": (DEFAULT_FONT, 0, (), None, False),
}
FILLS = ['<fill><patternFill patternType="none"/></fill>',
         '<fill><patternFill patternType="gray125"/></fill>',
         '<fill><patternFill patternType="solid"><fgColor rgb="FFD9D9D9"/><bgColor indexed="64"/></patternFill></fill>',
         '<fill><patternFill patternType="solid"><fgColor rgb="FFFFFFCC"/><bgColor indexed="64"/></patternFill></fill>']
LISTS = ("input", "border", "title", "item")
# the font group of each font list; the later list wins
FONT_LISTS = (("input", 1), ("title", 2), ("item", 3))
DIGIT_PIXELS = 8      # the default font's digit at 96 dpi
CELL_PADDING = 5      # pixels a reader adds to a column's characters
MM_PER_INCH = 25.4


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
COL_RE = re.compile(r"^[A-Z]{1,3}$")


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


def parse_rows(text, where):
    """'88-89, 96-97, 118' or '1:45' -> list of rows"""
    rows = []
    for part in re.split(r"[,\s]+", text.strip()):
        if not part:
            continue
        m = re.fullmatch(r"([0-9]+)(?:[-:]([0-9]+))?", part)
        if not m:
            raise SourceError(f"{where}: not a row or run of rows: {part!r}")
        first = int(m.group(1))
        last = int(m.group(2)) if m.group(2) else first
        if first < 1 or last < first:
            raise SourceError(f"{where}: not a row or run of rows: {part!r}")
        rows.extend(range(first, last + 1))
    return rows


def mm_width(mm):
    """A column width in characters of the default font for a width in millimetres."""
    return (mm / MM_PER_INCH * 96 - CELL_PADDING) / DIGIT_PIXELS


def mm_inches(mm):
    return f"{float(mm) / MM_PER_INCH:.4f}"


class Sheet:
    def __init__(self, name):
        self.name = name
        self.cells = {}       # (row, col) -> (style, kind, value)
        self.widths = {}      # col -> width
        self.heights = {}     # row -> points
        self.merges = []
        self.boxes = []
        self.grids = []       # ((r1, c1, r2, c2), [columns with a line on their left], rules)
        self.print_area = None
        self.landscape = False
        self.margins = (15, 12, 18, 10)
        self.scale = None
        self.fit = None
        self.breaks = []
        self.titles = None    # (first row, last row) printed on every page
        self.hidden = set()   # rows
        self.liststyles = False
        self.middle = set()   # cells whose text stands in the middle of their row's height
        self.textboxes = []   # (name, (r1, c1, r2, c2), text)
        self.protect = False
        self.choices = []     # ((r1, c1, r2, c2), [texts])


class Source:
    def __init__(self):
        self.sheets = []
        self.lists = {}       # sheet name -> list name -> set of (row, col)
        self.groups = {}      # font group 1..3 -> (name, size, bold, colour index)
        self.line_index = 0


def read_lists(path):
    """The cell lists: sheet name -> list name -> set of (row, col)."""
    out = {}
    current = None
    blocks = [0]
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            where = f"{path}:{number}"
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("[") and line.endswith("]"):
                name = raw.strip()[1:raw.strip().rindex("]")]
                current = out.setdefault(name, {key: set() for key in LISTS})
                blocks = [0]
                continue
            if current is None:
                raise SourceError(f"{where}: a list outside a sheet")
            words = line.split(None, 1)
            if words[0] == "itemsize":
                m = re.fullmatch(r"([0-9.]+)(?:\s+except\s+(.*))?", words[1] if len(words) > 1 else "")
                if not m:
                    raise SourceError(f"{where}: expected itemsize SIZE except CELLS: {line!r}")
                current["itemsize"] = (float(m.group(1)), {parse_cell(c, where) for c in
                                                           re.split(r"[,\s]+", m.group(2) or "") if c})
                continue
            if words[0] == "blocks":
                blocks = [0] + [int(w) for w in words[1].split()]
                continue
            shifts = [0]
            if words[0] == "each":
                shifts = blocks
                words = words[1].split(None, 1)
            parts = words[1].split(None, 1) if len(words) > 1 else []
            if words[0] not in LISTS or len(parts) != 2:
                raise SourceError(f"{where}: expected LIST COLUMNS ROWS: {line!r}")
            columns = parts[0].split(",")
            for c in columns:
                if not COL_RE.match(c):
                    raise SourceError(f"{where}: not a column: {c!r}")
            for shift in shifts:
                for r in parse_rows(parts[1], where):
                    for c in columns:
                        current[words[0]].add((r + shift, col_number(c)))
    return out


def read_fontoption(path):
    """The style groups 1-3 of the shipped FontOption row, and group 1's line index."""
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n").rstrip("\r") for l in f if l.strip()]
    head = lines[0].split("\t")
    row = dict(zip(head, lines[1].split("\t")))
    groups = {}
    for g in (1, 2, 3):
        style = row[f"FontStyle{g}"]
        groups[g] = (row[f"FontName{g}"], int(row[f"FontSize{g}"]), "太字" in style,
                     int(row[f"FontColor{g}"]))
    return groups, int(row["LineInt1"])


def read_source(path):
    src = Source()
    sheets = src.sheets
    current = None
    base = os.path.dirname(os.path.abspath(path))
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
            words = stripped.split(None, 2)
            key = words[0]
            if current is None:
                if key == "lists":
                    src.lists = read_lists(os.path.join(base, words[1]))
                elif key == "fontoption":
                    src.groups, src.line_index = read_fontoption(os.path.join(base, words[1]))
                else:
                    raise SourceError(f"{where}: statement outside a sheet")
                continue
            if key == "width":
                a, _, b = words[1].partition(":")
                value = words[2]
                width = mm_width(float(value[:-2])) if value.endswith("mm") else float(value)
                for c in range(col_number(a), col_number(b or a) + 1):
                    current.widths[c] = round(width, 2)
            elif key == "height":
                for r in parse_rows(words[1], where):
                    current.heights[r] = float(words[2])
            elif key == "merge":
                current.merges.append(parse_range(words[1], where))
            elif key == "box":
                current.boxes.append(parse_range(words[1], where))
            elif key in ("grid", "frame"):
                cols = stripped.split()[2:]
                for c in cols:
                    if not COL_RE.match(c):
                        raise SourceError(f"{where}: not a column: {c!r}")
                current.grids.append((parse_range(words[1], where), [col_number(c) for c in cols],
                                      key == "grid"))
            elif key == "print":
                current.print_area = parse_range(words[1], where)
            elif key == "landscape":
                current.landscape = True
            elif key == "margins":
                values = stripped.split()[1:]
                if len(values) != 4:
                    raise SourceError(f"{where}: margins take top, bottom, left and right")
                current.margins = tuple(float(v) for v in values)
            elif key == "scale":
                current.scale = int(words[1])
                if not 10 <= current.scale <= 400:
                    raise SourceError(f"{where}: a scale lies between 10 and 400")
            elif key == "fit":
                current.fit = (int(words[1]), int(words[2]))
            elif key == "break":
                current.breaks.extend(int(w) for w in stripped.split()[1:])
            elif key == "titles":
                rows = parse_rows(words[1], where)
                current.titles = (min(rows), max(rows))
            elif key == "hide":
                current.hidden.update(parse_rows(stripped.split(None, 1)[1], where))
            elif key == "liststyles":
                current.liststyles = True
            elif key == "middle":
                r1, c1, r2, c2 = parse_range(words[1], where)
                current.middle.update((r, c) for r in range(r1, r2 + 1) for c in range(c1, c2 + 1))
            elif key == "protect":
                current.protect = True
            elif key == "textbox":
                parts = stripped.split(None, 3)
                if len(parts) != 4:
                    raise SourceError(f"{where}: expected textbox NAME CELLS TEXT")
                current.textboxes.append((parts[1], parse_range(parts[2], where), parts[3]))
            elif key == "choices":
                if len(words) != 3:
                    raise SourceError(f"{where}: expected choices CELLS TEXT,TEXT")
                current.choices.append((parse_range(words[1], where), words[2].split(",")))
            else:
                r1, c1, r2, c2 = parse_range(key, where)
                if len(words) < 2 or words[1] not in STYLES:
                    raise SourceError(f"{where}: unknown style in {stripped!r}")
                style = words[1]
                if (r1, c1) != (r2, c2) and style != "nosource":
                    raise SourceError(f"{where}: only nosource takes a range")
                # the value is the rest of the line as written (inner blanks kept)
                value = line.split(None, 2)[2] if len(words) > 2 else ""
                if style == "nosource":
                    if value:
                        raise SourceError(f"{where}: a nosource cell has no value")
                    kind = "empty"
                elif value.startswith("{=") and value.endswith("}"):
                    kind = "array"
                    value = value[2:-1]
                elif value.startswith("="):
                    kind = "formula"
                    value = value[1:]
                elif style == "number" and value:
                    kind = "number"
                    float(value)
                else:
                    kind = "text"
                    if value.startswith("'"):
                        value = value[1:]
                for r in range(r1, r2 + 1):
                    for c in range(c1, c2 + 1):
                        if (r, c) in current.cells:
                            raise SourceError(f"{where}: cell {col_name(c)}{r} twice")
                        current.cells[(r, c)] = (style, kind, value)
    if not sheets:
        raise SourceError(f"{path}: no sheet")
    check(src, path)
    for sheet in src.sheets:
        span_wrapped(sheet)
    return src


def span_wrapped(sheet):
    """A wrapping cell outside a merge is merged with the empty cells to its right, up to
    the next cell that holds something, a text box, a line of a table or box, or the print
    area's last column: its value wraps in the width that an overflowing text would have
    taken."""
    last_col = sheet.print_area[3] if sheet.print_area else max(sheet.widths, default=1)
    taken = set()
    for r1, c1, r2, c2 in sheet.merges:
        taken.update((r, c) for r in range(r1, r2 + 1) for c in range(c1, c2 + 1))
    for _name, (r1, c1, r2, c2), _text in sheet.textboxes:
        taken.update((r, c) for r in range(r1, r2 + 1) for c in range(c1, c2 + 1))
    # a vertical line of a table or a box between two cells of a row: (row, the column on its right)
    lines = set()
    for (r1, c1, r2, c2), cols, _rules in sheet.grids:
        for r in range(r1, r2 + 1):
            lines.update((r, c) for c in cols + [c1, c2 + 1])
    for r1, c1, r2, c2 in sheet.boxes:
        for r in range(r1, r2 + 1):
            lines.update({(r, c1), (r, c2 + 1)})
    for (row, col), (style, _kind, _value) in sorted(sheet.cells.items()):
        if style != "wrap" or (row, col) in taken:
            continue
        end = col
        while end < last_col and (row, end + 1) not in taken and (row, end + 1) not in lines and \
                sheet.cells.get((row, end + 1), ("", "empty", ""))[1] == "empty":
            end += 1
        if end > col:
            sheet.merges.append((row, col, row, end))
            taken.update((row, c) for c in range(col, end + 1))


def check(src, path):
    for sheet in src.sheets:
        for r1, c1, r2, c2 in sheet.merges:
            for r in range(r1, r2 + 1):
                for c in range(c1, c2 + 1):
                    if (r, c) != (r1, c1) and sheet.cells.get((r, c), ("", "empty", ""))[1] != "empty":
                        raise SourceError(f"{path}: [{sheet.name}] {col_name(c)}{r} lies inside a merge "
                                          "and holds something")
        if not sheet.liststyles:
            continue
        if sheet.name not in src.lists:
            raise SourceError(f"{path}: [{sheet.name}] takes its styles from the cell lists, which "
                              "have no lists for it")
        if not src.groups:
            raise SourceError(f"{path}: the cell lists need the style groups (fontoption)")
        missing = sorted(src.lists[sheet.name]["input"] - set(sheet.cells))
        if missing:
            names = ", ".join(f"{col_name(c)}{r}" for r, c in missing[:20])
            raise SourceError(f"{path}: [{sheet.name}] input cells without a statement "
                              f"(a formula, a constant or nosource): {names}")


def xml_text(value):
    return escape(value)


def attr(value):
    return escape(value, {'"': "&quot;"})


def quoted_sheet(name):
    return "'" + name.replace("'", "''") + "'"


class Styles:
    """The fonts, borders and cell formats in the order they are first used."""

    def __init__(self):
        self.fonts = [DEFAULT_FONT]
        self.borders = [()]
        self.xfs = [(0, 0, 0, None, False, None)]

    def _index(self, table, item):
        if item not in table:
            table.append(item)
        return table.index(item)

    def xf(self, font, fill, edges, halign, shrink, valign=None):
        key = (self._index(self.fonts, font), fill,
               self._index(self.borders, tuple(e for e in ALL_EDGES if e in edges)), halign, shrink,
               valign)
        return self._index(self.xfs, key)

    def xml(self):
        def font_xml(font):
            name, size, bold, colour = font
            return ("<font>" + ("<b/>" if bold else "") + f'<sz val="{size:g}"/>'
                    + (f'<color indexed="{colour + 7}"/>' if colour else "")
                    + f'<name val="{attr(name)}"/><family val="1"/><charset val="128"/></font>')

        def border_xml(edges):
            return "<border>" + "".join(
                f'<{e} style="thin"><color indexed="64"/></{e}>' if e in edges else f"<{e}/>"
                for e in ALL_EDGES) + "<diagonal/></border>"

        xfs = []
        for font, fill, border, halign, shrink, valign in self.xfs:
            align = ""
            if halign or shrink or valign:
                fit = ' wrapText="1"' if shrink == "wrap" else ' shrinkToFit="1"' if shrink else ""
                align = "<alignment" + (f' horizontal="{halign}"' if halign else "") + \
                        (f' vertical="{valign}"' if valign else "") + fit + "/>"
            applies = (' applyFont="1"' if font else "") + (' applyFill="1"' if fill else "") + \
                      (' applyBorder="1"' if border else "") + (' applyAlignment="1"' if align else "")
            body = f">{align}</xf>" if align else "/>"
            xfs.append(f'<xf numFmtId="0" fontId="{font}" fillId="{fill}" borderId="{border}" xfId="0"{applies}{body}')
        return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                f'<styleSheet xmlns="{MAIN_NS}">'
                f'<fonts count="{len(self.fonts)}">{"".join(font_xml(f) for f in self.fonts)}</fonts>'
                f'<fills count="{len(FILLS)}">{"".join(FILLS)}</fills>'
                f'<borders count="{len(self.borders)}">{"".join(border_xml(b) for b in self.borders)}</borders>'
                '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
                f'<cellXfs count="{len(xfs)}">{"".join(xfs)}</cellXfs>'
                '<cellStyles count="1"><cellStyle name="標準" xfId="0" builtinId="0"/></cellStyles>'
                '</styleSheet>')


def cell_formats(sheet, src):
    """(row, col) -> (font, fill, edges, halign, shrink, valign) of every cell the sheet writes."""
    lists = src.lists.get(sheet.name) if sheet.liststyles else None
    where = set(sheet.cells)
    if lists:
        for key in LISTS:
            where |= lists[key]
    edges_of = {}
    for r1, c1, r2, c2 in sheet.boxes:
        for r in range(r1, r2 + 1):
            for c in range(c1, c2 + 1):
                e = set()
                if r == r1: e.add("top")
                if r == r2: e.add("bottom")
                if c == c1: e.add("left")
                if c == c2: e.add("right")
                if e:
                    edges_of.setdefault((r, c), set()).update(e)
    for (r1, c1, r2, c2), cols, inner in sheet.grids:
        for r in range(r1, r2 + 2):
            for c in range(c1, c2 + 1):
                e = {"top"} if inner or r in (r1, r2 + 1) else set()
                if r <= r2 and c in cols: e.add("left")
                if r <= r2 and c == c2: e.add("right")
                edges_of.setdefault((r, c), set()).update(e)
    where |= set(edges_of)
    out = {}
    for rc in where:
        style = sheet.cells.get(rc, ("plain",))[0]
        font, fill, edges, halign, shrink = STYLES[style]
        edges = set(edges) | edges_of.get(rc, set())
        if lists:
            for key, group in FONT_LISTS:
                if rc in lists[key]:
                    font = src.groups[group]
            size, kept = lists.get("itemsize", (None, ()))
            if size and rc in lists["item"] and rc not in kept:
                font = (font[0], size, font[2], font[3])
            if rc in lists["border"]:
                edges.add("bottom")
        out[rc] = (font, fill, tuple(sorted(edges)), halign, shrink,
                   "center" if rc in sheet.middle else None)
    return out


def sheet_xml(sheet, src, styles, strings, selected):
    formats = cell_formats(sheet, src)
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n',
           f'<worksheet xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">']
    fit = sheet.fit
    if fit is None and sheet.scale is None and sheet.print_area:
        fit = (1, 0)
    if fit:
        out.append('<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>')
    if formats:
        rows = [r for r, _ in formats]
        cols = [c for _, c in formats]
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
    by_row = {}
    for r, c in formats:
        by_row.setdefault(r, []).append(c)
    for r in sorted(set(by_row) | set(sheet.heights) | sheet.hidden):
        height = sheet.heights.get(r)
        row_attr = f' ht="{height:g}" customHeight="1"' if height else ""
        if r in sheet.hidden:
            row_attr += ' hidden="1"'
        out.append(f'<row r="{r}"{row_attr}>')
        for c in sorted(by_row.get(r, [])):
            style, kind, value = sheet.cells.get((r, c), ("plain", "empty", ""))
            ref = f"{col_name(c)}{r}"
            s = styles.xf(*formats[(r, c)])
            s_attr = f' s="{s}"' if s else ""
            if kind == "formula":
                out.append(f'<c r="{ref}"{s_attr}><f>{xml_text(value)}</f></c>')
            elif kind == "array":
                out.append(f'<c r="{ref}"{s_attr}><f t="array" ref="{ref}">{xml_text(value)}</f></c>')
            elif kind == "number":
                out.append(f'<c r="{ref}"{s_attr}><v>{value}</v></c>')
            elif kind == "text" and value:
                if value not in strings:
                    strings[value] = len(strings)
                out.append(f'<c r="{ref}"{s_attr} t="s"><v>{strings[value]}</v></c>')
            else:
                out.append(f'<c r="{ref}"{s_attr}/>')
        out.append("</row>")
    out.append("</sheetData>")
    if sheet.protect:
        out.append('<sheetProtection sheet="1" objects="1" scenarios="1"/>')
    if sheet.merges:
        out.append(f'<mergeCells count="{len(sheet.merges)}">')
        for r1, c1, r2, c2 in sheet.merges:
            out.append(f'<mergeCell ref="{col_name(c1)}{r1}:{col_name(c2)}{r2}"/>')
        out.append("</mergeCells>")
    if sheet.choices:
        out.append(f'<dataValidations count="{len(sheet.choices)}">')
        for (r1, c1, r2, c2), texts in sheet.choices:
            out.append('<dataValidation type="list" allowBlank="1" showErrorMessage="1" '
                       f'sqref="{col_name(c1)}{r1}:{col_name(c2)}{r2}">'
                       f'<formula1>{xml_text(chr(34) + ",".join(texts) + chr(34))}</formula1></dataValidation>')
        out.append("</dataValidations>")
    top, bottom, left, right = sheet.margins
    out.append(f'<pageMargins left="{mm_inches(left)}" right="{mm_inches(right)}" top="{mm_inches(top)}" '
               f'bottom="{mm_inches(bottom)}" header="0" footer="0"/>')
    orientation = "landscape" if sheet.landscape else "portrait"
    how = f' fitToWidth="{fit[0]}" fitToHeight="{fit[1]}"' if fit else f' scale="{sheet.scale}"' if sheet.scale else ""
    out.append(f'<pageSetup paperSize="9"{how} orientation="{orientation}"/>')
    if sheet.breaks:
        breaks = sorted(set(sheet.breaks))
        out.append(f'<rowBreaks count="{len(breaks)}" manualBreakCount="{len(breaks)}">')
        for b in breaks:
            out.append(f'<brk id="{b - 1}" max="16383" man="1"/>')
        out.append("</rowBreaks>")
    if sheet.textboxes:
        out.append('<drawing r:id="rId1"/>')
    out.append("</worksheet>")
    return "".join(out)


XDR_NS = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
A_NS = "http://schemas.openxmlformats.org/drawingml/2006/main"


def drawing_xml(sheet, src):
    """The drawing part of a sheet's text boxes: each a borderless, unfilled rectangle over
    its cells, its text in the item group's font at 10 pt, centred."""
    font = src.groups.get(3, (MINCHO,))[0] if src.groups else MINCHO
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n',
           f'<xdr:wsDr xmlns:xdr="{XDR_NS}" xmlns:a="{A_NS}">']
    for i, (name, (r1, c1, r2, c2), text) in enumerate(sheet.textboxes):
        out.append('<xdr:twoCellAnchor editAs="oneCell">'
                   f'<xdr:from><xdr:col>{c1 - 1}</xdr:col><xdr:colOff>0</xdr:colOff>'
                   f'<xdr:row>{r1 - 1}</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>'
                   f'<xdr:to><xdr:col>{c2}</xdr:col><xdr:colOff>0</xdr:colOff>'
                   f'<xdr:row>{r2}</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>'
                   '<xdr:sp macro="" textlink="">'
                   f'<xdr:nvSpPr><xdr:cNvPr id="{i + 2}" name="{attr(name)}"/><xdr:cNvSpPr txBox="1"/></xdr:nvSpPr>'
                   '<xdr:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></a:xfrm>'
                   '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln></xdr:spPr>'
                   '<xdr:txBody><a:bodyPr vertOverflow="clip" wrap="none" lIns="0" tIns="0" rIns="0" bIns="0" '
                   'anchor="b"/><a:lstStyle/><a:p><a:pPr algn="l"/><a:r>'
                   f'<a:rPr lang="ja-JP" altLang="en-US" sz="1000"><a:solidFill><a:srgbClr val="000000"/></a:solidFill>'
                   f'<a:latin typeface="{attr(font)}"/><a:ea typeface="{attr(font)}"/></a:rPr>'
                   f'<a:t>{xml_text(text)}</a:t></a:r></a:p></xdr:txBody></xdr:sp>'
                   '<xdr:clientData/></xdr:twoCellAnchor>')
    out.append("</xdr:wsDr>")
    return "".join(out)


def build(src, output):
    sheets = src.sheets
    strings = {}
    styles = Styles()
    sheet_parts = [sheet_xml(s, src, styles, strings, i == 0) for i, s in enumerate(sheets)]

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
        for i, s in enumerate(sheets) if s.print_area) + "".join(
        f'<definedName name="_xlnm.Print_Titles" localSheetId="{i}">'
        f'{xml_text(quoted_sheet(s.name))}!${s.titles[0]}:${s.titles[1]}</definedName>'
        for i, s in enumerate(sheets) if s.titles)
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
             + "".join(f'<Override PartName="/xl/drawings/drawing{i + 1}.xml" '
                       'ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>'
                       for i in range(sum(1 for s in sheets if s.textboxes)))
             + f'<Override PartName="/xl/styles.xml" ContentType="{ct}styles+xml"/>'
             f'<Override PartName="/xl/sharedStrings.xml" ContentType="{ct}sharedStrings+xml"/>'
             '</Types>')

    parts = [("[Content_Types].xml", types), ("_rels/.rels", root_rels),
             ("xl/workbook.xml", workbook), ("xl/_rels/workbook.xml.rels", wb_rels),
             ("xl/styles.xml", styles.xml()), ("xl/sharedStrings.xml", "".join(sst))]
    parts += [(f"xl/worksheets/sheet{i + 1}.xml", x) for i, x in enumerate(sheet_parts)]
    drawings = 0
    for i, s in enumerate(sheets):
        if not s.textboxes:
            continue
        drawings += 1
        parts.append((f"xl/worksheets/_rels/sheet{i + 1}.xml.rels",
                      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                      f'<Relationships xmlns="{PKG_REL_NS}">'
                      f'<Relationship Id="rId1" Type="{REL_TYPE}drawing" Target="../drawings/drawing{drawings}.xml"/>'
                      '</Relationships>'))
        parts.append((f"xl/drawings/drawing{drawings}.xml", drawing_xml(s, src)))

    tmp = output + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, text.encode("utf-8"))
    os.replace(tmp, output)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        src = read_source(argv[1])
    except (SourceError, ValueError, IndexError, KeyError, OSError) as e:
        print(f"make_template: {e}", file=sys.stderr)
        return 1
    build(src, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
