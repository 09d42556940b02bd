/*
 * Reads an .xlsx workbook (a zip of XML parts) wholly into memory, edits it through pugixml trees
 * and writes it back through SafeFile. Workbook::open turns every zip entry into a Part, finds the
 * workbook part and its sheets through the relationship parts, and makes one Sheet handle per
 * sheet. A part is parsed only when first asked for (Impl::xml), and a sheet's rows are indexed
 * only on first use (Impl::index). Edits mark their part dirty, and save writes out only dirty
 * parsed parts, drops the calculation chain once a sheet changed, zips everything again and
 * replaces the file. Style edits derive new cell formats through shared tables that reuse an equal
 * record instead of adding one.
 */
#include "platform/xlsx.h"

#include "platform/safefile.h"

#include <QDir>
#include <QColor>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSizeF>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace xlsx {

// A failure that carries a system error number is worded by SafeFile, as a read or a write
// depending on how the error was made; otherwise the text meant for the user is given, or the
// message when no such text was set.
QString Error::cause() const
{
    if (m_systemError)
        return SafeFile::reasonText(m_systemError, m_reading ? SafeFile::Access::Read : SafeFile::Access::Write);
    return m_shown.isEmpty() ? m_message : m_shown;
}

namespace {

// Relationship types, compared as whole strings against each relationship's Type attribute to find
// the workbook part, its calculation chain, its shared strings and its styles.
constexpr const char* kRelOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char* kRelCalcChain =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
constexpr const char* kRelSharedStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
constexpr const char* kRelStyles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

QByteArray u8(const QString& s)
{
    return s.toUtf8();
}

// Text in cells: characters that XML cannot carry (and a literal "_xHHHH_") are written
// in the workbook's escape form "_xHHHH_".
bool isEscapeAt(const QString& s, int i)
{
    // Needs seven characters from i: '_', 'x', four hex digits of either case, '_'. "_x000D_" at 0
    // is an escape; "_x00D_" is too short and "_xZZZZ_" is not hex, so both are plain text.
    if (i + 7 > s.size() || s[i] != u'_' || s[i + 1] != u'x' || s[i + 6] != u'_')
        return false;
    for (int k = 2; k < 6; ++k)
        if (!isxdigit(s[i + k].toLatin1()))
            return false;
    return true;
}

QString escapeCellText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const ushort u = c.unicode();
        // Control characters other than tab and line feed, and U+FFFE/U+FFFF, become _xHHHH_ with
        // four upper-case digits: U+0001 gives "_x0001_", and a carriage return gives "_x000D_". A
        // literal escape already in the text has its underscore escaped as "_x005F_", so "_x0041_"
        // is written "_x005F_x0041_" and reads back as "_x0041_", not as "A".
        if ((u < 0x20 && u != 0x09 && u != 0x0A) || u == 0xFFFE || u == 0xFFFF)
            out += QStringLiteral("_x%1_").arg(QString::number(u, 16).toUpper().rightJustified(4, u'0'));
        else if (isEscapeAt(s, i))
            out += QStringLiteral("_x005F_");
        else
            out += c;
    }
    return out;
}

QString unescapeCellText(const QString& s)
{
    // Text without "_x" can hold no escape and comes back unchanged, without a copy.
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size();) {
        if (isEscapeAt(s, i)) {
            // Each escape becomes the one UTF-16 unit its four hex digits name, and the scan
            // resumes after its seven characters; a lone '_' or a malformed form is copied through
            // as it stands.
            out += QChar(ushort(s.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 7;
        } else {
            out += s[i++];
        }
    }
    return out;
}

QString numberText(double v)
{
    char buf[64];
    // to_chars without a format gives the shortest text that reads back to the same double: 0.1
    // gives "0.1" and 3.0 gives "3". Sixty-four bytes hold any finite double.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

// The text of a shared-string item or an inline string: <t> alone, or the runs <r><t>.
QString stringItemText(const pugi::xml_node& item)
{
    QString text;
    // Only direct <t> children and the <t> of each <r> run count; every other child is skipped.
    // Escapes are undone once, over the joined text.
    for (pugi::xml_node child : item.children()) {
        if (std::strcmp(child.name(), "t") == 0)
            text += qs(child.child_value());
        else if (std::strcmp(child.name(), "r") == 0)
            text += qs(child.child("t").child_value());
    }
    return unescapeCellText(text);
}

QString partDir(const QString& part)
{
    // Everything before the last slash: "xl/worksheets/sheet1.xml" gives "xl/worksheets", and a
    // part at the package root gives an empty string.
    const int slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

QString relsPathOf(const QString& part)
{
    // The .rels part sits in a _rels folder beside its part: "xl/workbook.xml" gives
    // "xl/_rels/workbook.xml.rels", and "a.xml" gives "_rels/a.xml.rels".
    const QString dir = partDir(part);
    const QString file = part.mid(dir.isEmpty() ? 0 : dir.size() + 1);
    return (dir.isEmpty() ? QString() : dir + u'/') + QStringLiteral("_rels/") + file +
           QStringLiteral(".rels");
}

// A relationship target relative to the part that holds it, made a part name.
QString resolveTarget(const QString& sourcePart, const QString& target)
{
    // An absolute target is rooted at the package, whose part names are kept without a leading
    // slash.
    if (target.startsWith(u'/'))
        return target.mid(1);
    const QString base = partDir(sourcePart);
    // A relative target is resolved against the source part's folder, and cleanPath folds "..":
    // "../media/a.png" from "xl/drawings/d1.xml" gives "xl/media/a.png".
    return QDir::cleanPath(base.isEmpty() ? target : base + u'/' + target);
}

pugi::xml_node insertBeforeFirstOf(pugi::xml_node parent, const char* name,
                                   std::initializer_list<const char*> followers)
{
    // Children are scanned in document order, and the new child goes before the first whose name
    // is among followers, or at the end when none is. This keeps the order the schema gives the
    // parent's children.
    for (pugi::xml_node child : parent.children())
        for (const char* f : followers)
            if (std::strcmp(child.name(), f) == 0)
                return parent.insert_child_before(name, child);
    return parent.append_child(name);
}

// A worksheet's parts in the order the file format gives them.
constexpr const char* WorksheetParts[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
    "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
    "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks",
    "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing",
    "legacyDrawingHF", "picture", "oleObjects", "controls", "webPublishItems", "tableParts", "extLst"};

// A new part of a worksheet, in its place among those it has.
pugi::xml_node insertWorksheetPart(pugi::xml_node worksheet, const char* name)
{
    // Only names after name's own place in WorksheetParts are looked for, so the new part lands
    // before the first existing part that must follow it. A sheet with pageSetup and drawing gets
    // rowBreaks before drawing. A name not in the list matches nothing and is appended.
    const auto* at = std::find_if(std::begin(WorksheetParts), std::end(WorksheetParts),
                                  [name](const char* part) { return std::strcmp(part, name) == 0; });
    for (pugi::xml_node child : worksheet.children())
        for (const auto* f = at == std::end(WorksheetParts) ? at : at + 1; f != std::end(WorksheetParts); ++f)
            if (std::strcmp(child.name(), *f) == 0)
                return worksheet.insert_child_before(name, child);
    return worksheet.append_child(name);
}

int attrInt(const pugi::xml_node& n, const char* name, int fallback = 0)
{
    // The fallback applies only when the attribute is absent; an attribute that is present is read
    // by pugixml whatever its text.
    const pugi::xml_attribute a = n.attribute(name);
    return a ? a.as_int(fallback) : fallback;
}

void setAttr(pugi::xml_node n, const char* name, const QString& value)
{
    // An existing attribute keeps its place among the others and only has its value replaced; the
    // value is written as UTF-8.
    pugi::xml_attribute a = n.attribute(name);
    if (!a)
        a = n.append_attribute(name);
    a.set_value(u8(value).constData());
}

} // namespace

// ---------------------------------------------------------------------------------------
// Addresses

QString columnName(int column)
{
    char16_t name[8];
    int n = 0;
    // Bijective base 26, filled from the buffer's end: 1 gives "A", 26 "Z", 27 "AA" and 16384
    // "XFD". Zero or a negative column gives an empty string.
    while (column > 0 && n < 8) {
        name[7 - n++] = char16_t(u'A' + (column - 1) % 26);
        column = (column - 1) / 26;
    }
    return QString(reinterpret_cast<const QChar*>(name + 8 - n), n);
}

int columnNumber(const QString& letters)
{
    // The inverse of columnName for one to three letters of either case, so "xfd" gives 16384. An
    // empty string, more than three letters or any non-letter gives 0.
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (QChar c : letters) {
        const QChar u = c.toUpper();
        if (u < u'A' || u > u'Z')
            return 0;
        n = n * 26 + (u.unicode() - u'A' + 1);
    }
    return n;
}

QString CellRef::toA1() const
{
    // (written out directly: addresses are made for every cell a sheet touches)
    char16_t text[24];
    int n = 0;
    char16_t letters[8];
    int l = 0;
    // Letters come out last first and are reversed into text, as columnName builds them: row 12,
    // column 28 gives "AB12".
    for (int c = column; c > 0 && l < 8; c = (c - 1) / 26)
        letters[l++] = char16_t(u'A' + (c - 1) % 26);
    while (l > 0)
        text[n++] = letters[--l];
    char16_t digits[12];
    int d = 0;
    // The row's digits, also produced last first and reversed. The loop runs at least once, so row
    // 0 still gives one digit.
    for (unsigned r = row < 0 ? 0u : unsigned(row); r > 0 || d == 0; r /= 10)
        digits[d++] = char16_t(u'0' + r % 10);
    if (row < 0)
        text[n++] = u'-';
    while (d > 0)
        text[n++] = digits[--d];
    return QString(reinterpret_cast<const QChar*>(text), n);
}

CellRef CellRef::fromA1(const QString& a1)
{
    // letters (one to three, either case), then the row's digits; blanks around it and
    // the marks of an absolute address ($) anywhere are passed over
    qsizetype from = 0, to = a1.size();
    while (from < to && a1[from].isSpace())
        ++from;
    while (to > from && a1[to - 1].isSpace())
        --to;
    int col = 0, letters = 0;
    qint64 row = 0;
    int digits = 0;
    for (qsizetype k = from; k < to; ++k) {
        const char16_t c = a1[k].unicode();
        if (c == u'$')
            continue;
        // Letters count only before the first digit. A fourth letter, a digit before any letter,
        // or any other character than '$' makes the whole reference invalid (a default CellRef).
        if (digits == 0 && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) {
            if (++letters > 3)
                return {};
            col = col * 26 + ((c >= u'a' ? c - (u'a' - u'A') : c) - u'A' + 1);
        } else if (c >= u'0' && c <= u'9') {
            if (letters == 0)
                return {};
            row = row * 10 + (c - u'0');
            ++digits;
            // The row is checked as it grows, so a long run of digits cannot overflow: anything
            // past 1048576, the last row a sheet has, fails at once.
            if (row > 1048576)
                return {};
        } else {
            return {};
        }
    }
    // Columns run 1..16384 and rows 1..1048576: "$b$7" gives row 7, column 2; " A1 " gives row 1,
    // column 1; "A0" and "A" fail.
    if (col <= 0 || col > 16384 || digits == 0 || row <= 0)
        return {};
    return {int(row), col};
}

QString CellValue::toString() const
{
    // Booleans keep 0 or 1 in number and read as TRUE or FALSE. Text and error cells carry their
    // text, so an error cell gives the code written in its value.
    switch (type) {
    case Empty:
        return {};
    case Number:
        return numberText(number);
    case Boolean:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Text:
    case Error:
        return text;
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// The workbook in memory

struct Part {
    // One zip entry. name is its path in the package, and bytes holds its contents as read or as
    // last saved. A directory entry has no bytes and is written back as a directory.
    QString name;
    QByteArray bytes;
    bool directory = false;
    std::unique_ptr<pugi::xml_document> doc; // parsed on demand
    // dirty: the parsed tree has changes that save must write out in place of bytes. removed: the
    // part is left out of the next save.
    bool dirty = false;
    bool removed = false;
};

struct Sheet::Data {
    // One per sheet, owned by the workbook's sheetStore. part, worksheet and sheetData are filled
    // by Impl::index on first use.
    QString name;
    QString partName;
    Part* part = nullptr;
    pugi::xml_node worksheet;
    pugi::xml_node sheetData;
    // Row number to its <row> element in sheetData, kept in step as rows are made, so rows are
    // found without a scan.
    std::map<int, pugi::xml_node> rows;
    bool indexed = false;
    std::unique_ptr<Sheet> handle;
    // The sheet's dimension as last read (its text, and the cells it names), so that a
    // cell written inside it does not read it again.
    QByteArray dimensionRef;
    CellRef dimensionFirst, dimensionLast;
    // The sheet's merged ranges, read from the file once when first asked for, and for each
    // row the ranges that cross it (a range of very many rows is kept in `tallMerges`
    // instead, asked for every row). The workbook layer writes no merge: code that comes to
    // add or remove one resets this (merges = {}) so that it is read again.
    struct Merges {
        bool read = false;
        std::vector<Sheet::Range> ranges;
        QHash<int, QList<int>> ofRow;
        QList<int> tall;
    } merges;
};

struct Workbook::Impl {
    // Owns every part, with byName pointing into parts, and every sheet's data. sheets lists them
    // in the workbook's order, and that position is the tab index used by activeTab and
    // localSheetId.
    std::vector<std::unique_ptr<Part>> parts;
    QHash<QString, Part*> byName;
    QString workbookPart;
    QList<Sheet::Data*> sheets;
    std::vector<std::unique_ptr<Sheet::Data>> sheetStore;
    // The shared strings are read once, when a cell first refers to one; their positions are the
    // indexes that "s" cells hold.
    bool sharedLoaded = false;
    QStringList shared;
    QString sharedPart;
    QString stylesPart;
    // style index + change -> new style index, so that equal changes share one style
    QHash<QString, int> derivedStyles;
    // The styles part's fonts, borders and cell formats by position, and the first
    // position of each distinct record, so that an equal record is found, not added.
    struct StyleTables {
        bool built = false;
        pugi::xml_node fontList, borderList, xfList;
        std::vector<pugi::xml_node> fonts, borders, xfs;
        QHash<QByteArray, int> fontAt, borderAt, xfAt;
        std::vector<int> edges; // each cell style's border edges with a line style, -1 not yet read
    } styles;

    Part* part(const QString& name) const { return byName.value(name, nullptr); }

    pugi::xml_document& xml(Part* p)
    {
        // Parses the part's bytes on first use and keeps the tree, which is the part's contents
        // from then on; its edits reach the file only once the part is marked dirty.
        // parse_ws_pcdata_single keeps a text node made only of blanks, so a cell holding " "
        // survives. A parse failure throws and names the part.
        if (!p->doc) {
            p->doc = std::make_unique<pugi::xml_document>();
            const pugi::xml_parse_result r = p->doc->load_buffer(
                p->bytes.constData(), size_t(p->bytes.size()),
                pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single,
                pugi::encoding_auto);
            if (!r)
                throw Error::withDetail(QStringLiteral("ブックの部品 %1 が壊れています").arg(p->name),
                                        qs(r.description()));
        }
        return *p->doc;
    }
    pugi::xml_document& xml(const QString& name)
    {
        // The same by name; a name the package lacks throws instead of parsing nothing.
        Part* p = part(name);
        if (!p)
            throw Error(QStringLiteral("ブックに部品 %1 がありません").arg(name));
        return xml(p);
    }

    // Relationships of a part: id -> (type, target part)
    struct Rel {
        QString id, type, target;
    };
    QList<Rel> rels(const QString& sourcePart)
    {
        QList<Rel> out;
        // The package's own relationships live in "_rels/.rels" and are asked for with an empty
        // source; other parts keep theirs in a .rels beside them. A part without one has no
        // relationships.
        const QString path = sourcePart.isEmpty() ? QStringLiteral("_rels/.rels") : relsPathOf(sourcePart);
        Part* p = part(path);
        if (!p)
            return out;
        for (pugi::xml_node r : xml(p).child("Relationships").children("Relationship")) {
            // External targets point out of the package and name no part, so they are skipped.
            // Every other target is resolved to a part name against the source part.
            if (qs(r.attribute("TargetMode").value()) == QLatin1String("External"))
                continue;
            out << Rel{qs(r.attribute("Id").value()), qs(r.attribute("Type").value()),
                       resolveTarget(sourcePart, qs(r.attribute("Target").value()))};
        }
        return out;
    }

    void loadShared()
    {
        // sharedLoaded is set before anything is read, so a workbook without a shared strings part
        // is looked at once, not on every cell.
        if (sharedLoaded)
            return;
        sharedLoaded = true;
        if (sharedPart.isEmpty() || !part(sharedPart))
            return;
        for (pugi::xml_node si : xml(sharedPart).child("sst").children("si"))
            shared << stringItemText(si);
    }

    void index(Sheet::Data* s)
    {
        if (s->indexed)
            return;
        s->part = part(s->partName);
        if (!s->part)
            throw Error(QStringLiteral("シート「%1」の部品 %2 がありません").arg(s->name, s->partName));
        pugi::xml_document& doc = xml(s->part);
        s->worksheet = doc.child("worksheet");
        if (!s->worksheet)
            throw Error(QStringLiteral("「%1」はワークシートではありません").arg(s->name));
        s->sheetData = s->worksheet.child("sheetData");
        // A worksheet without sheetData gets an empty one in its place among the parts, so that
        // lookups and inserts always have a parent.
        if (!s->sheetData)
            s->sheetData = insertWorksheetPart(s->worksheet, "sheetData");
        // A row without "r" follows the one before it, so rows written 3, (none), 7 are indexed 3,
        // 4, 7. The implied number is written into the row, so the tree and the index agree from
        // then on.
        int implied = 0;
        for (pugi::xml_node row : s->sheetData.children("row")) {
            int r = attrInt(row, "r");
            if (r <= 0) {
                r = implied + 1;
                row.append_attribute("r").set_value(r);
            }
            implied = r;
            // A row number that appears twice keeps the later element in the index.
            s->rows[r] = row;
        }
        s->indexed = true;
    }

    // Marks the sheet's part for saving. index must have run first, because it is what sets part.
    void touch(Sheet::Data* s) { s->part->dirty = true; }
};

namespace {

// The cells of a row, with their column numbers (a cell without "r" follows the one before).
int cellColumn(const pugi::xml_node& c, int previous)
{
    // A cell with no "r" is the column after the previous one. The fast path reads upper-case
    // letters followed by a non-zero digit, so "AB12" gives 28. Lower-case letters, '$' or any
    // other form go to the full parse of fromA1.
    const char* r = c.attribute("r").value();
    if (!*r)
        return previous + 1;
    // the column letters of "AB12" read in place: every cell lookup of a row passes here
    int column = 0;
    const char* at = r;
    for (; *at >= 'A' && *at <= 'Z' && column < 100000; ++at)
        column = column * 26 + (*at - 'A' + 1);
    if (column > 0 && *at >= '1' && *at <= '9')
        return column;
    return CellRef::fromA1(qs(r)).column;
}

pugi::xml_node findCell(const pugi::xml_node& row, int column)
{
    // Cells are taken to be in column order, so the scan stops at the first column past the one
    // sought; nothing is made.
    int col = 0;
    for (pugi::xml_node c : row.children("c")) {
        col = cellColumn(c, col);
        if (col == column)
            return c;
        if (col > column)
            break;
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------
// Sheet

QString Sheet::name() const
{
    return m_d->name;
}

static pugi::xml_node rowNode(Workbook::Impl& d, Sheet::Data* s, int row, bool create)
{
    d.index(s);
    // Existing rows come from the index. With create, a missing row goes before the next higher
    // row (upper_bound) or at the end, which keeps sheetData in row order, and it is entered in
    // the index.
    auto it = s->rows.find(row);
    if (it != s->rows.end())
        return it->second;
    if (!create)
        return {};
    auto next = s->rows.upper_bound(row);
    pugi::xml_node node = next == s->rows.end() ? s->sheetData.append_child("row")
                                                : s->sheetData.insert_child_before("row", next->second);
    node.append_attribute("r").set_value(row);
    s->rows[row] = node;
    return node;
}

// The style of a cell the sheet does not hold: its row's, when the row has one, else its
// column's, else the default.
static int impliedStyle(Sheet::Data* s, const pugi::xml_node& row, int column)
{
    // The row's style counts only with customFormat set. Otherwise the first <col> whose min..max
    // holds the column decides, and one without a style gives 0, the default, as does no <col> at
    // all.
    if (row && row.attribute("customFormat").as_bool() && row.attribute("s"))
        return attrInt(row, "s");
    if (pugi::xml_node cols = s->worksheet.child("cols"))
        for (pugi::xml_node cdef : cols.children("col"))
            if (column >= attrInt(cdef, "min") && column <= attrInt(cdef, "max"))
                return attrInt(cdef, "style");
    return 0;
}

static pugi::xml_node cellNode(Workbook::Impl& d, Sheet::Data* s, int row, int column, bool create)
{
    pugi::xml_node r = rowNode(d, s, row, create);
    if (!r)
        return {};
    int col = 0;
    pugi::xml_node before;
    for (pugi::xml_node c : r.children("c")) {
        col = cellColumn(c, col);
        // Cells without "r" that the scan passes are given their address. A cell inserted before
        // them would otherwise shift their implied columns.
        if (!c.attribute("r"))
            c.append_attribute("r").set_value(u8(CellRef{row, col}.toA1()).constData());
        if (col == column)
            return c;
        if (col > column) {
            before = c;
            break;
        }
    }
    if (!create)
        return {};
    // The new cell goes before the first cell of a higher column, which keeps the row in column
    // order.
    pugi::xml_node c = before ? r.insert_child_before("c", before) : r.append_child("c");
    c.append_attribute("r").set_value(u8(CellRef{row, column}.toA1()).constData());
    // A style given to the whole row or column applies to a new cell in it.
    if (const int implied = impliedStyle(s, r, column))
        c.append_attribute("s").set_value(implied);
    if (r.attribute("spans"))
        r.remove_attribute("spans"); // an optional hint that a new cell may contradict
    return c;
}

static void extendDimension(Sheet::Data* s, int row, int column)
{
    // Keeps the sheet's <dimension ref> covering every written cell; a sheet without <dimension>
    // is left so. The cached range avoids parsing ref again while the text in the file is the one
    // last written and the cell lies inside it. "B2:D5" with a write at F1 gives "B1:F5"; "A1"
    // with a write at A1 stays "A1"; an unreadable ref is replaced by the written cell alone.
    pugi::xml_node dim = s->worksheet.child("dimension");
    if (!dim)
        return;
    const char* written = dim.attribute("ref").value();
    if (!s->dimensionRef.isEmpty() && s->dimensionRef == written && s->dimensionFirst.row <= row &&
        row <= s->dimensionLast.row && s->dimensionFirst.column <= column && column <= s->dimensionLast.column)
        return; // (inside it, written as it would be)
    const QString ref = qs(written);
    const QStringList ends = ref.split(u':');
    CellRef a = CellRef::fromA1(ends.value(0));
    CellRef b = ends.size() > 1 ? CellRef::fromA1(ends.value(1)) : a;
    if (!a.isValid()) {
        setAttr(dim, "ref", CellRef{row, column}.toA1());
        return;
    }
    CellRef lo{std::min({a.row, b.row, row}), std::min({a.column, b.column, column})};
    CellRef hi{std::max({a.row, b.row, row}), std::max({a.column, b.column, column})};
    const QString extended = lo.row == hi.row && lo.column == hi.column ? lo.toA1() : lo.toA1() + u':' + hi.toA1();
    if (extended != ref)
        setAttr(dim, "ref", extended);
    s->dimensionRef = u8(extended);
    s->dimensionFirst = lo;
    s->dimensionLast = hi;
}

static CellRef requireRef(const QString& a1)
{
    // Throws with the address in the message instead of going on with an invalid reference.
    const CellRef ref = CellRef::fromA1(a1);
    if (!ref.isValid())
        throw Error(QStringLiteral("セル番地「%1」は正しくありません").arg(a1));
    return ref;
}

static CellRef requireRef(int row, int column)
{
    const CellRef ref{row, column};
    if (!ref.isValid())
        throw Error(QStringLiteral("セル番地 %1, %2 は正しくありません").arg(row).arg(column));
    return ref;
}

// Empties what a cell holds but keeps its style.
static void clearContent(pugi::xml_node c)
{
    // The type and the cm and vm attributes go with the formula, the value and the inline string.
    // A cell that held a shared string or a formula result then reads as empty, while its "s"
    // style stays.
    c.remove_attribute("t");
    c.remove_attribute("cm");
    c.remove_attribute("vm");
    while (pugi::xml_node f = c.child("f"))
        c.remove_child(f);
    while (pugi::xml_node v = c.child("v"))
        c.remove_child(v);
    while (pugi::xml_node is = c.child("is"))
        c.remove_child(is);
}

CellValue Sheet::cell(const QString& a1) const
{
    const CellRef ref = requireRef(a1);
    return cell(ref.row, ref.column);
}

CellValue Sheet::cell(int row, int column) const
{
    Workbook::Impl& d = *m_book->d;
    CellValue out;
    // A row or a cell that the sheet does not hold reads as Empty. Any cell that has a formula
    // reports its text, whatever value it holds.
    pugi::xml_node r = rowNode(d, m_d, row, false);
    if (!r)
        return out;
    pugi::xml_node c = findCell(r, column);
    if (!c)
        return out;
    if (pugi::xml_node f = c.child("f"))
        out.formula = qs(f.child_value());
    const QString t = qs(c.attribute("t").value());
    pugi::xml_node v = c.child("v");
    // The t attribute decides how the value reads. "inlineStr" is read from <is>, and "s" is an
    // index into the shared strings, where an index out of range throws. "str" and "d" read as
    // text, "b" as 0 or 1, "e" as the error's text, and anything else, no t included, as a number.
    if (t == QLatin1String("inlineStr")) {
        out.type = CellValue::Text;
        out.text = stringItemText(c.child("is"));
    } else if (t == QLatin1String("s")) {
        // A shared-string cell without <v> stays Empty.
        if (!v)
            return out;
        d.loadShared();
        const int i = v.text().as_int(-1);
        if (i < 0 || i >= d.shared.size())
            throw Error(QStringLiteral("共有文字列 %1 がありません").arg(i));
        out.type = CellValue::Text;
        out.text = d.shared[i];
    } else if (!v) {
        // a formula not yet calculated, or an empty styled cell
    } else if (t == QLatin1String("str") || t == QLatin1String("d")) {
        out.type = CellValue::Text;
        out.text = unescapeCellText(qs(v.child_value()));
    } else if (t == QLatin1String("b")) {
        out.type = CellValue::Boolean;
        out.number = v.text().as_int() != 0 ? 1 : 0;
    } else if (t == QLatin1String("e")) {
        out.type = CellValue::Error;
        out.text = qs(v.child_value());
    } else {
        out.type = CellValue::Number;
        out.number = v.text().as_double();
    }
    return out;
}

QStringList Sheet::usedCells() const
{
    Workbook::Impl& d = *m_book->d;
    d.index(m_d);
    QStringList out;
    // Rows in number order and cells in their order in the row. Only cells holding a value, a
    // formula or an inline string are listed; a cell that only carries a style is not.
    for (const auto& [row, node] : m_d->rows) {
        int col = 0;
        for (pugi::xml_node c : node.children("c")) {
            col = cellColumn(c, col);
            if (c.child("v") || c.child("f") || c.child("is"))
                out << CellRef{row, col}.toA1();
        }
    }
    return out;
}

void Sheet::setText(const QString& a1, const QString& text)
{
    const CellRef ref = requireRef(a1);
    setText(ref.row, ref.column, text);
}

void Sheet::setText(int row, int column, const QString& text)
{
    Workbook::Impl& d = *m_book->d;
    // Empty text clears the cell, keeping its style, instead of writing an empty string.
    if (text.isEmpty()) {
        clear(CellRef{row, column}.toA1());
        return;
    }
    pugi::xml_node c = cellNode(d, m_d, row, column, true);
    clearContent(c);
    // Text is always written as an inline string, so this method never adds to the shared strings
    // part. The cell's "s" style stays.
    c.append_attribute("t").set_value("inlineStr");
    pugi::xml_node t = c.append_child("is").append_child("t");
    const QString escaped = escapeCellText(text);
    // Leading or trailing blanks, a line feed or a tab get xml:space="preserve", so that XML
    // readers keep them as written.
    if (escaped.front().isSpace() || escaped.back().isSpace() || escaped.contains(u'\n') ||
        escaped.contains(u'\t'))
        t.append_attribute("xml:space").set_value("preserve");
    t.text().set(u8(escaped).constData());
    extendDimension(m_d, row, column);
    d.touch(m_d);
}

void Sheet::setNumber(const QString& a1, double value)
{
    const CellRef ref = requireRef(a1);
    setNumber(ref.row, ref.column, value);
}

void Sheet::setNumber(int row, int column, double value)
{
    // NaN and infinities have no form in the file; they throw before the cell is made.
    if (!std::isfinite(value))
        throw Error(QStringLiteral("セル %1 に書ける数値ではありません").arg(CellRef{row, column}.toA1()));
    Workbook::Impl& d = *m_book->d;
    pugi::xml_node c = cellNode(d, m_d, row, column, true);
    clearContent(c);
    // The number goes into <v> with no t attribute, which reads back as a number.
    c.append_child("v").text().set(u8(numberText(value)).constData());
    extendDimension(m_d, row, column);
    d.touch(m_d);
}

bool Sheet::setFormula(const QString& a1, const QString& formula)
{
    const CellRef ref = requireRef(a1);
    Workbook::Impl& d = *m_book->d;
    pugi::xml_node c = cellNode(d, m_d, ref.row, ref.column, true);
    // A cell whose <f> has a t attribute (a shared or array formula, or a data table) is left
    // untouched and false is returned. The cell has already been made by then if it was missing.
    if (pugi::xml_node f = c.child("f"); f && f.attribute("t"))
        return false;
    clearContent(c);
    // Only the formula is written, without a cached value; a reader shows its result once it
    // recalculates (see setRecalculateOnOpen).
    c.append_child("f").text().set(u8(formula).constData());
    extendDimension(m_d, ref.row, ref.column);
    d.touch(m_d);
    return true;
}

void Sheet::clear(const QString& a1)
{
    const CellRef ref = requireRef(a1);
    Workbook::Impl& d = *m_book->d;
    // A cell that the sheet does not hold is left alone, and nothing is marked changed. The
    // dimension is never shrunk.
    pugi::xml_node c = cellNode(d, m_d, ref.row, ref.column, false);
    if (!c)
        return;
    clearContent(c);
    d.touch(m_d);
}

void Sheet::setRowsHidden(const QString& range, bool hidden)
{
    // Takes "A3:A7" or a single address. The columns are ignored and the ends may come in either
    // order: "B9:B4" hides rows 4 to 9. A bad address throws before any row changes.
    const QStringList ends = range.split(u':');
    const CellRef a = requireRef(ends.value(0));
    const CellRef b = ends.size() > 1 ? requireRef(ends.value(1)) : a;
    setRowsHidden(std::min(a.row, b.row), std::max(a.row, b.row), hidden);
}

void Sheet::setRowsHidden(int firstRow, int lastRow, bool hidden)
{
    Workbook::Impl& d = *m_book->d;
    for (int r = firstRow; r <= lastRow; ++r) {
        // Hiding makes missing rows so that they can carry the flag. Unhiding skips rows that do
        // not exist, since they are not hidden.
        pugi::xml_node row = rowNode(d, m_d, r, hidden);
        if (!row)
            continue;
        if (hidden)
            setAttr(row, "hidden", QStringLiteral("1"));
        else
            row.remove_attribute("hidden");
    }
    d.touch(m_d);
}

bool Sheet::isRowHidden(int row) const
{
    pugi::xml_node r = rowNode(*m_book->d, m_d, row, false);
    return r && r.attribute("hidden").as_bool();
}

double Sheet::rowHeight(int row) const
{
    pugi::xml_node r = rowNode(*m_book->d, m_d, row, false);
    // A row without its own ht takes the sheet's defaultRowHeight, or 15 points when the sheet
    // gives none.
    if (r && r.attribute("ht"))
        return r.attribute("ht").as_double();
    return m_d->worksheet.child("sheetFormatPr").attribute("defaultRowHeight").as_double(15);
}

void Sheet::setRowHeight(int row, double points)
{
    Workbook::Impl& d = *m_book->d;
    pugi::xml_node r = rowNode(d, m_d, row, true);
    // The height is rounded to hundredths of a point (12.3456 is written "12.35"), and
    // customHeight marks it as set by hand.
    setAttr(r, "ht", numberText(std::round(points * 100) / 100));
    setAttr(r, "customHeight", QStringLiteral("1"));
    d.touch(m_d);
}

QList<int> Sheet::pageBreakRows() const
{
    // Each break is returned as the first row of the new page, sorted: <brk id="9"> gives 10.
    m_book->d->index(m_d);
    QList<int> out;
    for (pugi::xml_node b : m_d->worksheet.child("rowBreaks").children("brk"))
        out << attrInt(b, "id") + 1; // the break lies below the row it names
    std::sort(out.begin(), out.end());
    return out;
}

void Sheet::setPageBreakRows(const QList<int>& rows)
{
    Workbook::Impl& d = *m_book->d;
    d.index(m_d);
    // Every existing row break is replaced by the ones given.
    m_d->worksheet.remove_child("rowBreaks");
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // The rows are sorted, duplicates are dropped, and rows 1 and below are removed, since no page
    // can start above row 1.
    sorted.removeIf([](int r) { return r <= 1; });
    if (!sorted.isEmpty()) {
        pugi::xml_node breaks = insertWorksheetPart(m_d->worksheet, "rowBreaks");
        // count and manualBreakCount both equal the number of breaks written. Each break spans up
        // to column index 16383, the last column counted from zero, and man marks it as manual.
        breaks.append_attribute("count").set_value(int(sorted.size()));
        breaks.append_attribute("manualBreakCount").set_value(int(sorted.size()));
        for (const int r : sorted) {
            pugi::xml_node b = breaks.append_child("brk");
            b.append_attribute("id").set_value(r - 1); // the break lies below the row it names
            b.append_attribute("max").set_value(16383);
            b.append_attribute("man").set_value(1);
        }
    }
    d.touch(m_d);
}

std::pair<int, int> Sheet::printTitleRows() const
{
    Workbook::Impl& d = *m_book->d;
    // The sheet's position among the workbook's sheets is the localSheetId that its print titles
    // name carries.
    const int at = int(d.sheets.indexOf(m_d));
    const pugi::xml_node names = d.xml(d.workbookPart).child("workbook").child("definedNames");
    // "'記録'!$1:$4", possibly after the title columns ("'記録'!$A:$B,'記録'!$1:$4")
    static const QRegularExpression rows(QStringLiteral("!\\$?([0-9]+):\\$?([0-9]+)(,|$)"));
    // Only a _xlnm.Print_Titles name scoped to this sheet counts. The pattern takes the first
    // "!$n:$m" that ends the text or is followed by a comma, so "'記録'!$A:$B,'記録'!$1:$4" gives {1,
    // 4}. No such name gives {0, 0}.
    for (pugi::xml_node n : names.children("definedName"))
        if (qs(n.attribute("name").value()) == QLatin1String("_xlnm.Print_Titles") && n.attribute("localSheetId") &&
            attrInt(n, "localSheetId") == at)
            if (const QRegularExpressionMatch m = rows.match(qs(n.text().get())); m.hasMatch())
                return {m.captured(1).toInt(), m.captured(2).toInt()};
    return {0, 0};
}

int Sheet::lastRow() const
{
    m_book->d->index(m_d);
    // The highest row element, whether or not it holds any cell; 0 for a sheet without rows.
    return m_d->rows.empty() ? 0 : m_d->rows.rbegin()->first;
}

Sheet::PageLayout Sheet::pageLayout() const
{
    m_book->d->index(m_d);
    PageLayout out;
    const pugi::xml_node setup = m_d->worksheet.child("pageSetup");
    // the papers the forms use: A3, A4, B4, B5 (ECMA-376 paper sizes 8, 9, 12, 13), else A4
    static const QHash<int, QSizeF> papers{{8, {841.9, 1190.6}}, {9, {595.3, 841.9}},
                                           {12, {728.5, 1031.8}}, {13, {515.9, 728.5}}};
    // A missing or unknown paper size falls back to A4. Sizes are in points and are swapped for
    // landscape.
    const QSizeF paper = papers.value(attrInt(setup, "paperSize", 9), papers.value(9));
    const bool landscape = qs(setup.attribute("orientation").value()) == QLatin1String("landscape");
    out.paperWidth = landscape ? paper.height() : paper.width();
    out.paperHeight = landscape ? paper.width() : paper.height();
    // Margins are kept in the file in inches and returned in points (×72). A missing attribute
    // uses 0.75 for top and bottom and 0.7 for left and right; without <pageMargins>, PageLayout's
    // own values stand.
    if (const pugi::xml_node m = m_d->worksheet.child("pageMargins")) {
        out.top = m.attribute("top").as_double(0.75) * 72;
        out.bottom = m.attribute("bottom").as_double(0.75) * 72;
        out.left = m.attribute("left").as_double(0.7) * 72;
        out.right = m.attribute("right").as_double(0.7) * 72;
    }
    out.fitted = m_d->worksheet.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool();
    // With fitToPage, the page counts across and down apply, 1 each by default, and scale keeps
    // PageLayout's value. Otherwise scale is the percentage as a factor: 85 gives 0.85.
    if (out.fitted) {
        out.fitWidth = attrInt(setup, "fitToWidth", 1);
        out.fitHeight = attrInt(setup, "fitToHeight", 1);
    } else {
        out.scale = attrInt(setup, "scale", 100) / 100.0;
    }
    return out;
}

void Sheet::setPrintScale(double scale)
{
    Workbook::Impl& d = *m_book->d;
    d.index(m_d);
    pugi::xml_node setup = m_d->worksheet.child("pageSetup");
    if (!setup)
        setup = insertWorksheetPart(m_d->worksheet, "pageSetup");
    // The factor becomes a whole percentage clamped to 10..400, so 0.5 gives 50 and 5 gives 400.
    // The fit-to-page settings are removed so that the scale applies.
    setAttr(setup, "scale", QString::number(qBound(10, int(std::lround(scale * 100)), 400)));
    setup.remove_attribute("fitToWidth");
    setup.remove_attribute("fitToHeight");
    // A sheet without sheetPr or pageSetUpPr yields pugixml's empty node here, on which the
    // removal does nothing.
    m_d->worksheet.child("sheetPr").child("pageSetUpPr").remove_attribute("fitToPage");
    d.touch(m_d);
}

double Sheet::columnWidth(int column) const
{
    m_book->d->index(m_d);
    // The width of the first <col> that holds the column and has a width. Otherwise
    // defaultColWidth, or 8.43 when the sheet gives none.
    if (pugi::xml_node cols = m_d->worksheet.child("cols"))
        for (pugi::xml_node c : cols.children("col"))
            if (column >= attrInt(c, "min") && column <= attrInt(c, "max") && c.attribute("width"))
                return c.attribute("width").as_double();
    return m_d->worksheet.child("sheetFormatPr").attribute("defaultColWidth").as_double(8.43);
}

// Rows of a merge past this many are not indexed one by one.
constexpr int TallMergeRows = 4096;

Sheet::Range Sheet::mergedRange(int row, int column) const
{
    m_book->d->index(m_d);
    Data::Merges& m = m_d->merges;
    // Read once. Each valid mergeCell is stored in file order; a merge spanning fewer than
    // TallMergeRows extra rows is entered under each of its rows, so a lookup looks only at the
    // merges that cross its row.
    if (!m.read) {
        for (pugi::xml_node node : m_d->worksheet.child("mergeCells").children("mergeCell")) {
            const QStringList ends = qs(node.attribute("ref").value()).split(u':');
            const CellRef a = CellRef::fromA1(ends.value(0));
            const CellRef b = CellRef::fromA1(ends.value(1));
            if (!a.isValid() || !b.isValid())
                continue;
            const int at = int(m.ranges.size());
            m.ranges.push_back({a, b});
            if (b.row - a.row >= TallMergeRows)
                m.tall << at;
            else
                for (int r = a.row; r <= b.row; ++r)
                    m.ofRow[r] << at;
        }
        m.read = true;
    }
    const auto holds = [&](int at) {
        const Range& r = m.ranges[size_t(at)];
        return row >= r.first.row && row <= r.last.row && column >= r.first.column && column <= r.last.column;
    };
    // the first range in the file's order that holds the cell
    int found = -1;
    // A row's short merges are listed in file order, so the first that holds the cell is the
    // earliest among them. A tall merge wins only if it comes earlier in the file. A cell in no
    // merge gives a range of itself alone.
    if (const auto it = m.ofRow.constFind(row); it != m.ofRow.cend())
        for (int at : *it)
            if (holds(at)) {
                found = at;
                break;
            }
    for (int at : std::as_const(m.tall))
        if ((found < 0 || at < found) && holds(at))
            found = at;
    if (found >= 0)
        return m.ranges[size_t(found)];
    return {{row, column}, {row, column}};
}

// --- styles -------------------------------------------------------------------------

namespace {

struct Styles {
    pugi::xml_node root, fonts, borders, cellXfs;
};

const char* borderStyleName(LineStyle s)
{
    // Continuous is written "thin". None gives an empty name, which changeBottom never writes into
    // a style attribute.
    switch (s) {
    case LineStyle::Continuous: return "thin";
    case LineStyle::Dash: return "dashed";
    case LineStyle::DashDot: return "dashDot";
    case LineStyle::DashDotDot: return "dashDotDot";
    case LineStyle::Dot: return "dotted";
    case LineStyle::Double: return "double";
    case LineStyle::None: return "";
    }
    return "";
}

LineStyle lineStyleOf(const QString& name)
{
    // Reads any border style name as the nearest LineStyle. The medium and hair forms fold into
    // their pattern, an empty or "none" style is None, and every other name (thin, medium, thick,
    // slantDashDot and so on) reads as Continuous.
    if (name == QLatin1String("dashed") || name == QLatin1String("mediumDashed"))
        return LineStyle::Dash;
    if (name == QLatin1String("dashDot") || name == QLatin1String("mediumDashDot"))
        return LineStyle::DashDot;
    if (name == QLatin1String("dashDotDot") || name == QLatin1String("mediumDashDotDot"))
        return LineStyle::DashDotDot;
    if (name == QLatin1String("dotted") || name == QLatin1String("hair"))
        return LineStyle::Dot;
    if (name == QLatin1String("double"))
        return LineStyle::Double;
    if (name.isEmpty() || name == QLatin1String("none"))
        return LineStyle::None;
    return LineStyle::Continuous;
}

struct ByteWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
};

// A record's form for comparing: two records are equal when they are written the same.
QByteArray canonical(const pugi::xml_node& n)
{
    ByteWriter w;
    // format_raw writes without indentation, so two records compare equal only when their
    // elements, attributes and attribute order match exactly.
    n.print(w, "", pugi::format_raw);
    return w.out;
}

// The name without its namespace prefix ("xdr:sp" -> "sp").
const char* localName(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool isLocal(const pugi::xml_node& n, const char* name)
{
    return std::strcmp(localName(n), name) == 0;
}

// The first child of that name without regard to its prefix.
pugi::xml_node localChild(const pugi::xml_node& parent, const char* name)
{
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && isLocal(c, name))
            return c;
    return {};
}

// Inserts a child where its kind belongs among the children that `order` ranks; children
// of other kinds are passed over.
pugi::xml_node insertOrdered(pugi::xml_node parent, const char* qualified, const char* local,
                             const std::vector<const char*>& order)
{
    auto rank = [&](const char* n) {
        for (size_t i = 0; i < order.size(); ++i)
            if (std::strcmp(order[i], n) == 0)
                return int(i);
        return -1;
    };
    // A name not in order ranks -1 and goes before the first ranked child. Otherwise the new child
    // goes before the first element that ranks above it, or at the end: "sz" in
    // <font><b/><color/><name/></font> goes before color.
    const int mine = rank(local);
    for (pugi::xml_node c : parent.children()) {
        if (c.type() != pugi::node_element)
            continue;
        const int theirs = rank(localName(c));
        if (theirs > mine)
            return parent.insert_child_before(qualified, c);
    }
    return parent.append_child(qualified);
}

// The children of a font in the order the file format writes them.
const std::vector<const char*>& fontOrder()
{
    static const std::vector<const char*> order{"b", "i", "strike", "condense", "extend", "outline", "shadow",
                                                "u", "vertAlign", "sz", "color", "name", "family", "charset",
                                                "scheme"};
    return order;
}

// Changes a font record to the name, style, size and colour of `font`; whatever else it
// holds (underline, strike, family, character set) stays. A part that already says what
// is asked is left as written.
void changeFont(pugi::xml_node f, const CellFont& font)
{
    // A flag element counts as on when it is present without val or with a true val. Turning it on
    // drops val, so <b val="0"/> becomes <b/>; turning it off removes the element.
    const auto flag = [&](const char* name, bool on) {
        pugi::xml_node n = f.child(name);
        const bool is = n && n.attribute("val").as_bool(true);
        if (is == on)
            return;
        if (!on)
            f.remove_child(n);
        else if (n)
            n.remove_attribute("val");
        else
            insertOrdered(f, name, name, fontOrder());
    };
    // Bold and italic come from the style text, in Japanese or in English: "太字 斜体" or "Bold
    // Italic" sets both.
    flag("b", font.style.contains(QStringLiteral("太字")) || font.style.contains(QLatin1String("Bold")));
    flag("i", font.style.contains(QStringLiteral("斜体")) || font.style.contains(QLatin1String("Italic")));

    pugi::xml_node sz = f.child("sz");
    if (!sz)
        sz = insertOrdered(f, "sz", "sz", fontOrder());
    // The size is written only when it differs, so an equal size keeps its text as it was. The
    // record then stays equal to the one it came from, and deriveStyle adds nothing.
    if (!sz.attribute("val") || sz.attribute("val").as_double() != font.size)
        setAttr(sz, "val", numberText(font.size));

    // A palette index 1..56 is written as indexed index+7 (1 gives 8) and replaces any other
    // colour form. An index of 0 or out of range leaves the colour as it was.
    if (font.colorIndex >= 1 && font.colorIndex <= 56) {
        const int indexed = font.colorIndex + 7;
        pugi::xml_node c = f.child("color");
        const bool same = c && attrInt(c, "indexed", -1) == indexed && !c.attribute("rgb") &&
                          !c.attribute("theme") && !c.attribute("tint") && !c.attribute("auto");
        if (!same) {
            if (c)
                f.remove_child(c);
            insertOrdered(f, "color", "color", fontOrder()).append_attribute("indexed").set_value(indexed);
        }
    }

    pugi::xml_node name = f.child("name");
    if (!name)
        name = insertOrdered(f, "name", "name", fontOrder());
    if (qs(name.attribute("val").value()) != font.name)
        setAttr(name, "val", font.name);
    // A theme font would show the theme's typeface in place of the name.
    if (pugi::xml_node scheme = f.child("scheme"))
        f.remove_child(scheme);
}

// Changes a border record's bottom edge; the other edges stay.
void changeBottom(pugi::xml_node b, LineStyle style)
{
    static const std::vector<const char*> order{"start", "end", "left", "right", "top", "bottom", "diagonal",
                                                "vertical", "horizontal"};
    pugi::xml_node bottom = b.child("bottom");
    // Nothing changes when the bottom edge already has the style under the name written here. A
    // "medium" edge asked to be Continuous is still rewritten as "thin", since its name differs.
    // An existing edge without a line stays when None is asked.
    if (bottom && lineStyleOf(qs(bottom.attribute("style").value())) == style &&
        (style == LineStyle::None || qs(bottom.attribute("style").value()) == qs(borderStyleName(style))))
        return;
    // The old edge's colour is carried over, or indexed 64 is used when it had none. The new edge
    // is placed in order before the old one is removed.
    pugi::xml_node color = bottom.child("color");
    pugi::xml_node fresh = insertOrdered(b, "bottom", "bottom", order);
    if (style != LineStyle::None) {
        fresh.append_attribute("style").set_value(borderStyleName(style));
        if (color)
            fresh.append_copy(color);
        else
            fresh.append_child("color").append_attribute("indexed").set_value(64);
    }
    if (bottom)
        b.remove_child(bottom);
    // the edges a reader expects in every border
    for (const char* edge : {"left", "right", "top", "diagonal"})
        if (!b.child(edge))
            insertOrdered(b, edge, edge, order);
}

} // namespace

static Styles stylesOf(Workbook::Impl& d)
{
    // Every style edit needs the styles part and its fonts, borders and cellXfs lists; a workbook
    // lacking any of them throws here.
    if (d.stylesPart.isEmpty() || !d.part(d.stylesPart))
        throw Error(QStringLiteral("ブックに書式の部品がありません"));
    Styles s;
    s.root = d.xml(d.stylesPart).child("styleSheet");
    s.fonts = s.root.child("fonts");
    s.borders = s.root.child("borders");
    s.cellXfs = s.root.child("cellXfs");
    if (!s.fonts || !s.borders || !s.cellXfs)
        throw Error(QStringLiteral("書式の部品が不完全です"));
    return s;
}

static Workbook::Impl::StyleTables& styleTables(Workbook::Impl& d)
{
    // Built once per workbook: every font, border and cell format node by position, and each
    // distinct canonical form mapped to its first position. The nodes point into the styles part's
    // tree, so they stay valid as long as that tree does.
    Workbook::Impl::StyleTables& t = d.styles;
    if (t.built)
        return t;
    const Styles st = stylesOf(d);
    t.fontList = st.fonts;
    t.borderList = st.borders;
    t.xfList = st.cellXfs;
    const auto load = [](pugi::xml_node list, const char* name, std::vector<pugi::xml_node>& nodes,
                         QHash<QByteArray, int>& at) {
        for (pugi::xml_node n : list.children(name)) {
            const QByteArray key = canonical(n);
            // A record that appears twice keeps its first position, so interning an equal record
            // finds the earlier one.
            if (!at.contains(key))
                at.insert(key, int(nodes.size()));
            nodes.push_back(n);
        }
    };
    load(st.fonts, "font", t.fonts, t.fontAt);
    load(st.borders, "border", t.borders, t.borderAt);
    load(st.cellXfs, "xf", t.xfs, t.xfAt);
    t.built = true;
    return t;
}

// The position of a record equal to `record` in its list, added at the end when the list
// has none.
static int intern(Workbook::Impl& d, pugi::xml_node list, std::vector<pugi::xml_node>& nodes,
                  QHash<QByteArray, int>& at, const pugi::xml_node& record)
{
    const QByteArray key = canonical(record);
    const auto found = at.constFind(key);
    if (found != at.constEnd())
        return *found;
    const int index = int(nodes.size());
    nodes.push_back(list.append_copy(record));
    at.insert(key, index);
    // The list's count attribute is kept equal to its number of records. The styles part is marked
    // for saving only when a record is added.
    setAttr(list, "count", QString::number(nodes.size()));
    d.part(d.stylesPart)->dirty = true;
    return index;
}

static pugi::xml_node recordAt(const std::vector<pugi::xml_node>& nodes, int index, const char* what)
{
    // An index outside the list throws, naming the kind of record it was.
    if (index < 0 || size_t(index) >= nodes.size())
        throw Error(QStringLiteral("書式の部品に%1 %2 がありません").arg(qs(what)).arg(index));
    return nodes[size_t(index)];
}

// The style a cell shows: its own, or the one its row or column gives it.
static int cellStyleIndex(Workbook::Impl& d, Sheet::Data* s, const CellRef& ref)
{
    pugi::xml_node r = rowNode(d, s, ref.row, false);
    pugi::xml_node c = r ? findCell(r, ref.column) : pugi::xml_node();
    return c ? attrInt(c, "s") : impliedStyle(s, r, ref.column);
}

// The cell style that differs from style `from` only in what `change` does to one of its
// records (the font or the border): an equal style already there is used; none is added
// when the change changes nothing.
template <typename F>
static int deriveStyle(Workbook::Impl& d, int from, const QString& key, const char* attribute, F change)
{
    // Keyed by the starting style and the change, so the same font set on many cells of one style
    // is derived once: "3|font|…" maps to the result.
    const QString cacheKey = QString::number(from) + u'|' + key;
    const auto cached = d.derivedStyles.constFind(cacheKey);
    if (cached != d.derivedStyles.constEnd())
        return *cached;
    Workbook::Impl::StyleTables& t = styleTables(d);
    const pugi::xml_node xf = recordAt(t.xfs, from, "セルの書式");
    const bool font = std::strcmp(attribute, "fontId") == 0;
    const int had = attrInt(xf, attribute);
    // The record is changed in a scratch copy, never in place, because other cell formats may
    // refer to the same record.
    pugi::xml_document scratch;
    const pugi::xml_node model = recordAt(font ? t.fonts : t.borders, had, font ? "フォント" : "罫線");
    pugi::xml_node record = scratch.append_copy(model);
    change(record);
    int to = from;
    // A change that leaves the record as written keeps the cell's style. Otherwise the changed
    // record is interned, a copy of the cell format points at it with applyFont or applyBorder
    // set, and that format is interned too, so an equal style already there is reused. Style 3
    // made bold thus gives some format m, and the next cell of style 3 asking the same gets m from
    // the cache.
    if (canonical(record) != canonical(model)) {
        const int made = font ? intern(d, t.fontList, t.fonts, t.fontAt, record)
                              : intern(d, t.borderList, t.borders, t.borderAt, record);
        pugi::xml_node cellXf = scratch.append_copy(xf);
        setAttr(cellXf, attribute, QString::number(made));
        setAttr(cellXf, font ? "applyFont" : "applyBorder", QStringLiteral("1"));
        to = intern(d, t.xfList, t.xfs, t.xfAt, cellXf);
    }
    d.derivedStyles.insert(cacheKey, to);
    return to;
}

static void setCellStyle(Workbook::Impl& d, Sheet::Data* s, const CellRef& ref, int from, int to)
{
    // Only a changed style makes or touches the cell, so a cell without one of its own keeps
    // taking its row or column style when the result is the same.
    if (to == from)
        return;
    pugi::xml_node c = cellNode(d, s, ref.row, ref.column, true);
    setAttr(c, "s", QString::number(to));
    d.touch(s);
}

void Sheet::setFont(const QString& a1, const CellFont& font)
{
    const CellRef ref = requireRef(a1);
    setFont(ref.row, ref.column, font);
}

void Sheet::setFont(int row, int column, const CellFont& font)
{
    const CellRef ref = requireRef(row, column);
    // Sizes run 1..409 points, and a NaN size fails the test too. The name must not be empty.
    if (!(font.size >= 1 && font.size <= 409))
        throw Error(QStringLiteral("セル %1 の文字サイズ %2 は使えません").arg(ref.toA1(), numberText(font.size)));
    if (font.name.isEmpty())
        throw Error(QStringLiteral("セル %1 のフォント名が空です").arg(ref.toA1()));
    Workbook::Impl& d = *m_book->d;
    d.index(m_d);
    const int from = cellStyleIndex(d, m_d, ref);
    // The key holds every value the change depends on, so different fonts never share a cached
    // result.
    const QString key = QStringLiteral("font|%1|%2|%3|%4")
                            .arg(font.name, font.style, numberText(font.size))
                            .arg(font.colorIndex);
    const int to = deriveStyle(d, from, key, "fontId", [&](pugi::xml_node f) { changeFont(f, font); });
    setCellStyle(d, m_d, ref, from, to);
}

CellFont Sheet::font(const QString& a1) const
{
    Workbook::Impl& d = *m_book->d;
    Workbook::Impl::StyleTables& t = styleTables(d);
    const pugi::xml_node xf = recordAt(t.xfs, cellStyleIndex(d, m_d, requireRef(a1)), "セルの書式");
    const pugi::xml_node f = recordAt(t.fonts, attrInt(xf, "fontId"), "フォント");
    // Read from the cell's effective style. style is one of "太字 斜体", "太字", "斜体" or "標準", and size
    // defaults to 11. colorIndex is the indexed colour less 7 when that lies in 1..56, else 0, so
    // an rgb or theme colour gives 0.
    CellFont out;
    out.name = qs(f.child("name").attribute("val").value());
    const bool b = f.child("b") && f.child("b").attribute("val").as_bool(true);
    const bool i = f.child("i") && f.child("i").attribute("val").as_bool(true);
    out.style = b && i ? QStringLiteral("太字 斜体") : b ? QStringLiteral("太字")
                       : i ? QStringLiteral("斜体") : QStringLiteral("標準");
    out.size = f.child("sz").attribute("val").as_double(11);
    const pugi::xml_attribute indexed = f.child("color").attribute("indexed");
    const int n = indexed ? indexed.as_int() - 7 : 0;
    out.colorIndex = n >= 1 && n <= 56 ? n : 0;
    return out;
}

QString Sheet::fontRecord(const QString& a1) const
{
    Workbook::Impl& d = *m_book->d;
    Workbook::Impl::StyleTables& t = styleTables(d);
    const pugi::xml_node xf = recordAt(t.xfs, cellStyleIndex(d, m_d, requireRef(a1)), "セルの書式");
    // The record as canonical writes it, so styles can be compared as text.
    return qs(canonical(recordAt(t.fonts, attrInt(xf, "fontId"), "フォント")).constData());
}

QString Sheet::formatRecord(const QString& a1) const
{
    Workbook::Impl& d = *m_book->d;
    Workbook::Impl::StyleTables& t = styleTables(d);
    return qs(canonical(recordAt(t.xfs, cellStyleIndex(d, m_d, requireRef(a1)), "セルの書式")).constData());
}

bool Sheet::wrapsText(const QString& a1) const
{
    Workbook::Impl& d = *m_book->d;
    Workbook::Impl::StyleTables& t = styleTables(d);
    const pugi::xml_node xf = recordAt(t.xfs, cellStyleIndex(d, m_d, requireRef(a1)), "セルの書式");
    return xf.child("alignment").attribute("wrapText").as_bool(false);
}

bool Sheet::shrinksToFit(const QString& a1) const
{
    Workbook::Impl& d = *m_book->d;
    Workbook::Impl::StyleTables& t = styleTables(d);
    const pugi::xml_node xf = recordAt(t.xfs, cellStyleIndex(d, m_d, requireRef(a1)), "セルの書式");
    return xf.child("alignment").attribute("shrinkToFit").as_bool(false);
}

QString Sheet::horizontalAlignment(const QString& a1) const
{
    Workbook::Impl& d = *m_book->d;
    Workbook::Impl::StyleTables& t = styleTables(d);
    const pugi::xml_node xf = recordAt(t.xfs, cellStyleIndex(d, m_d, requireRef(a1)), "セルの書式");
    const QString h = qs(xf.child("alignment").attribute("horizontal").value());
    // "general" and no alignment both give an empty string.
    return h == QLatin1String("general") ? QString() : h;
}

// Gives a cell a style of its own made from the one it has, its alignment changed as asked
// (each style so made is kept by the key given, made once).
static void setDerivedAlignment(Workbook::Impl& d, Sheet::Data* s, int row, int column, const QString& key,
                                const std::function<void(pugi::xml_node)>& change)
{
    // The changed format is interned even when the change altered nothing, and it always carries
    // applyAlignment, so an equal format already there is found rather than a new one added. The
    // cache key works as it does in deriveStyle.
    const CellRef ref = requireRef(row, column);
    d.index(s);
    const int from = cellStyleIndex(d, s, ref);
    const QString cacheKey = QString::number(from) + u'|' + key;
    int to = d.derivedStyles.value(cacheKey, -1);
    if (to < 0) {
        Workbook::Impl::StyleTables& t = styleTables(d);
        pugi::xml_document scratch;
        pugi::xml_node cellXf = scratch.append_copy(recordAt(t.xfs, from, "セルの書式"));
        pugi::xml_node alignment = cellXf.child("alignment");
        if (!alignment)
            alignment = cellXf.prepend_child("alignment"); // the first of an xf's parts
        change(alignment);
        setAttr(cellXf, "applyAlignment", QStringLiteral("1"));
        to = intern(d, t.xfList, t.xfs, t.xfAt, cellXf);
        d.derivedStyles.insert(cacheKey, to);
    }
    setCellStyle(d, s, ref, from, to);
}

void Sheet::setWrapsText(int row, int column)
{
    setDerivedAlignment(*m_book->d, m_d, row, column, QStringLiteral("wrap"), [](pugi::xml_node alignment) {
        // shrinkToFit is removed so that only wrapping applies.
        alignment.remove_attribute("shrinkToFit");
        setAttr(alignment, "wrapText", QStringLiteral("1"));
    });
}

void Sheet::mergeCells(const Range& range)
{
    mergeCells(QList<Range>{range});
}

void Sheet::mergeCells(const QList<Range>& ranges)
{
    if (ranges.isEmpty())
        return;
    // Every range is checked before the file is touched, so one bad range changes nothing.
    for (const Range& range : ranges)
        if (!range.first.isValid() || !range.last.isValid())
            throw Error(QStringLiteral("結合するセルの範囲がありません"));
    Workbook::Impl& d = *m_book->d;
    d.index(m_d);
    pugi::xml_node merges = m_d->worksheet.child("mergeCells");
    if (!merges)
        merges = insertWorksheetPart(m_d->worksheet, "mergeCells");
    const auto within = [](const Range& r, const Range& range) {
        return r.first.row >= range.first.row && r.last.row <= range.last.row && r.first.column >= range.first.column &&
               r.last.column <= range.last.column;
    };
    const auto withinAny = [&](const Range& r) {
        return std::any_of(ranges.cbegin(), ranges.cend(), [&](const Range& range) { return within(r, range); });
    };
    // a merge inside a range is taken into it (the file's merges read once for all ranges)
    int count = 0;
    // The next sibling is taken before a node may be removed. Merges lying wholly inside any new
    // range are removed, and the others are counted for count.
    for (pugi::xml_node node = merges.first_child(); node;) {
        const pugi::xml_node next = node.next_sibling();
        if (std::string_view(node.name()) == "mergeCell") {
            const QStringList ends = qs(node.attribute("ref").value()).split(u':');
            const CellRef a = CellRef::fromA1(ends.value(0)), b = CellRef::fromA1(ends.value(1));
            if (a.isValid() && b.isValid() && withinAny({a, b}))
                merges.remove_child(node);
            else
                ++count;
        }
        node = next;
    }
    for (const Range& range : ranges) {
        pugi::xml_node cell = merges.append_child("mergeCell");
        setAttr(cell, "ref", range.first.toA1() + u':' + range.last.toA1());
        ++count;
    }
    setAttr(merges, "count", QString::number(count));
    // the index read before takes the change: the merges taken in hold no cell any more,
    // the new ones are found after them
    Data::Merges& m = m_d->merges;
    // When the lookup index was already read, merges taken in become the range row 1 to row 0,
    // which holds no cell, so the positions in ofRow and tall stay valid. New ranges are entered
    // as mergedRange enters what it reads.
    if (m.read) {
        for (Range& r : m.ranges)
            if (withinAny(r))
                r = {{1, 1}, {0, 0}};
        for (const Range& range : ranges) {
            const int at = int(m.ranges.size());
            m.ranges.push_back(range);
            if (range.last.row - range.first.row >= TallMergeRows)
                m.tall << at;
            else
                for (int r = range.first.row; r <= range.last.row; ++r)
                    m.ofRow[r] << at;
        }
    }
    d.touch(m_d);
}

void Sheet::setTopAligned(int row, int column)
{
    setVerticalAlignment(row, column, QStringLiteral("top"));
}

void Sheet::setMiddleAligned(int row, int column)
{
    setVerticalAlignment(row, column, QStringLiteral("center"));
}

void Sheet::setVerticalAlignment(int row, int column, const QString& how)
{
    // how is also the cache key, so "top" and "center" each derive their own style once from a
    // given one.
    setDerivedAlignment(*m_book->d, m_d, row, column, how,
                        [&](pugi::xml_node alignment) { setAttr(alignment, "vertical", how); });
}

bool Sheet::isTopAligned(const QString& a1) const
{
    return verticalAlignment(a1) == QLatin1String("top");
}

bool Sheet::isMiddleAligned(const QString& a1) const
{
    return verticalAlignment(a1) == QLatin1String("center");
}

QString Sheet::verticalAlignment(const QString& a1) const
{
    Workbook::Impl& d = *m_book->d;
    Workbook::Impl::StyleTables& t = styleTables(d);
    const pugi::xml_node xf = recordAt(t.xfs, cellStyleIndex(d, m_d, requireRef(a1)), "セルの書式");
    // Empty when the style sets no vertical alignment.
    return qs(xf.child("alignment").attribute("vertical").value());
}

QString Sheet::borderRecord(const QString& a1) const
{
    Workbook::Impl& d = *m_book->d;
    Workbook::Impl::StyleTables& t = styleTables(d);
    const pugi::xml_node xf = recordAt(t.xfs, cellStyleIndex(d, m_d, requireRef(a1)), "セルの書式");
    return qs(canonical(recordAt(t.borders, attrInt(xf, "borderId"), "罫線")).constData());
}

// The BorderEdge flags of a cell style's border record: the edges that name a line style.
static int borderEdgesOf(Workbook::Impl::StyleTables& t, int style)
{
    // (a cell style's records stay as they are: a changed style is a new one)
    if (style >= 0 && size_t(style) < t.edges.size() && t.edges[size_t(style)] >= 0)
        return t.edges[size_t(style)];
    const pugi::xml_node xf = recordAt(t.xfs, style, "セルの書式");
    int edges = 0;
    for (pugi::xml_node e : recordAt(t.borders, attrInt(xf, "borderId"), "罫線").children()) {
        // An edge counts when it has a style attribute. start, end, diagonal and any other edge
        // all fold into OtherEdges.
        if (!e.attribute("style"))
            continue;
        const std::string_view name = e.name();
        edges |= name == "left" ? Sheet::LeftEdge
                 : name == "right" ? Sheet::RightEdge
                 : name == "top" ? Sheet::TopEdge
                 : name == "bottom" ? Sheet::BottomEdge
                                    : Sheet::OtherEdges;
    }
    // The cache grows to the number of formats, with -1 marking entries not yet read; formats
    // interned later extend it when first read.
    if (t.edges.size() < t.xfs.size())
        t.edges.resize(t.xfs.size(), -1);
    t.edges[size_t(style)] = edges;
    return edges;
}

int Sheet::borderEdges(int row, int column) const
{
    Workbook::Impl& d = *m_book->d;
    return borderEdgesOf(styleTables(d), cellStyleIndex(d, m_d, requireRef(row, column)));
}

bool Sheet::rowHasBorderEdges(int row, int firstColumn, int lastColumn) const
{
    Workbook::Impl& d = *m_book->d;
    Workbook::Impl::StyleTables& t = styleTables(d);
    // Columns below 1 are raised to 1, and the row and the first column are checked. An empty span
    // has no edges.
    firstColumn = qMax(1, firstColumn);
    requireRef(row, firstColumn);
    if (lastColumn < firstColumn)
        return false;
    // (the row's cells once, in order; then the styles of the columns it holds no cell of,
    // each style once: its own where it has one, else each column definition's)
    const pugi::xml_node r = rowNode(d, m_d, row, false);
    // held marks the columns of the span that have a cell, and missing counts those still without
    // one.
    std::vector<bool> held(size_t(lastColumn - firstColumn + 1), false);
    qsizetype missing = qsizetype(held.size());
    if (r) {
        int column = 0;
        for (pugi::xml_node c : r.children("c")) {
            column = cellColumn(c, column);
            if (column < firstColumn)
                continue;
            if (column > lastColumn)
                break;
            // Any cell in the span whose style has a bordered edge answers at once.
            if (borderEdgesOf(t, attrInt(c, "s")) != 0)
                return true;
            if (!held[size_t(column - firstColumn)]) {
                held[size_t(column - firstColumn)] = true;
                --missing;
            }
        }
    }
    if (missing == 0)
        return false;
    // Columns left without a cell take the row's style when the row has one, so that style alone
    // decides.
    if (r && r.attribute("customFormat").as_bool() && r.attribute("s"))
        return borderEdgesOf(t, attrInt(r, "s")) != 0;
    // Otherwise each <col> claims the unclaimed columns it covers, and its style is checked only
    // if it claimed some. A definition shadowed by an earlier one is therefore not read.
    if (pugi::xml_node cols = m_d->worksheet.child("cols"))
        for (pugi::xml_node cdef : cols.children("col")) {
            const int from = attrInt(cdef, "min"), to = attrInt(cdef, "max");
            // (the first definition of a column is its own, as a cell finds it)
            bool some = false;
            for (int c = qMax(from, firstColumn); c <= qMin(to, lastColumn); ++c)
                if (!held[size_t(c - firstColumn)]) {
                    held[size_t(c - firstColumn)] = true;
                    --missing;
                    some = true;
                }
            if (some && borderEdgesOf(t, attrInt(cdef, "style")) != 0)
                return true;
            if (missing == 0)
                return false;
        }
    // (some column is still without a style of its own: the default style's)
    return borderEdgesOf(t, 0) != 0;
}

int Sheet::styleIndex(const QString& a1) const
{
    Workbook::Impl& d = *m_book->d;
    return cellStyleIndex(d, m_d, requireRef(a1));
}

void Sheet::setBottomBorder(const QString& a1, LineStyle style)
{
    const CellRef ref = requireRef(a1);
    setBottomBorder(ref.row, ref.column, style);
}

void Sheet::setBottomBorder(int row, int column, LineStyle style)
{
    const CellRef ref = requireRef(row, column);
    Workbook::Impl& d = *m_book->d;
    d.index(m_d);
    const int from = cellStyleIndex(d, m_d, ref);
    // The key is the style name written, so each line style, None included, is derived once per
    // starting style.
    const QString key = QStringLiteral("bottom|") + qs(borderStyleName(style));
    const int to = deriveStyle(d, from, key, "borderId", [&](pugi::xml_node b) { changeBottom(b, style); });
    setCellStyle(d, m_d, ref, from, to);
}

LineStyle Sheet::borderOf(const QString& a1, const char* edge) const
{
    Workbook::Impl& d = *m_book->d;
    Workbook::Impl::StyleTables& t = styleTables(d);
    const pugi::xml_node xf = recordAt(t.xfs, cellStyleIndex(d, m_d, requireRef(a1)), "セルの書式");
    const pugi::xml_node b = recordAt(t.borders, attrInt(xf, "borderId"), "罫線");
    // A missing edge has no style attribute and reads as None.
    return lineStyleOf(qs(b.child(edge).attribute("style").value()));
}

LineStyle Sheet::bottomBorder(const QString& a1) const
{
    return borderOf(a1, "bottom");
}

LineStyle Sheet::topBorder(const QString& a1) const
{
    return borderOf(a1, "top");
}

// --- drawing objects ------------------------------------------------------------------

namespace {

constexpr const char* kRelDrawing =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";

struct FoundObject {
    Part* part = nullptr;
    pugi::xml_node shape;
};

// Collects every cNvPr below n, at any depth, in document order; the search does not go inside a
// cNvPr.
void collectNamed(const pugi::xml_node& n, QList<pugi::xml_node>& out)
{
    for (pugi::xml_node c : n.children()) {
        if (c.type() != pugi::node_element)
            continue;
        if (isLocal(c, "cNvPr"))
            out << c;
        else
            collectNamed(c, out);
    }
}

// The prefix a qualified name carries ("a:" for "a:bodyPr"), "" when none.
QByteArray prefixOf(const pugi::xml_node& n)
{
    const char* name = n.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? QByteArray(name, int(colon - name + 1)) : QByteArray();
}

// The run properties of every run and paragraph end of a shape's text.
QList<pugi::xml_node> textProperties(pugi::xml_node body, const QByteArray& prefix, bool create)
{
    QList<pugi::xml_node> out;
    for (pugi::xml_node p : body.children()) {
        if (!isLocal(p, "p"))
            continue;
        for (pugi::xml_node r : p.children()) {
            if (isLocal(r, "r") || isLocal(r, "fld")) {
                pugi::xml_node props = localChild(r, "rPr");
                // With create, a run without rPr gets one as its first child, using the body's
                // prefix. endParaRPr is taken as it stands, since it holds the paragraph end's
                // properties itself.
                if (!props && create)
                    props = r.prepend_child((prefix + "rPr").constData());
                if (props)
                    out << props;
            } else if (isLocal(r, "endParaRPr")) {
                out << r;
            }
        }
    }
    return out;
}

// The children of a run's properties in schema order, for insertOrdered.
const std::vector<const char*>& runPropertyOrder()
{
    static const std::vector<const char*> order{"ln", "noFill", "solidFill", "gradFill", "blipFill", "pattFill",
                                                "grpFill", "effectLst", "effectDag", "highlight", "uLnTx", "uLn",
                                                "uFillTx", "uFill", "latin", "ea", "cs", "sym", "hlinkClick",
                                                "hlinkMouseOver", "rtl", "extLst"};
    return order;
}

} // namespace

// Looks in the drawing parts that the sheet's <drawing> elements point to. The relationship id
// attribute is found by its ":id" ending, whatever its prefix, and a drawing whose target part is
// missing is skipped. A null name takes every named shape.
static QList<FoundObject> sheetObjects(Workbook::Impl& d, Sheet::Data* s, const QString& name)
{
    d.index(s);
    QList<FoundObject> out;
    QHash<QString, QString> targets;
    for (const Workbook::Impl::Rel& r : d.rels(s->partName))
        if (r.type == QLatin1String(kRelDrawing))
            targets.insert(r.id, r.target);
    for (pugi::xml_node drawing : s->worksheet.children()) {
        if (!isLocal(drawing, "drawing"))
            continue;
        QString id;
        for (pugi::xml_attribute a : drawing.attributes())
            if (qs(a.name()).endsWith(QLatin1String(":id")))
                id = qs(a.value());
        Part* p = d.part(targets.value(id));
        if (!p)
            continue;
        QList<pugi::xml_node> named;
        collectNamed(d.xml(p).document_element(), named);
        for (const pugi::xml_node& c : named) {
            const QString objectName = qs(c.attribute("name").value());
            // cNvPr stands in the shape's non-visual part: the shape is two levels up
            if (name.isNull() || objectName == name)
                out << FoundObject{p, c.parent().parent()};
        }
    }
    return out;
}

// Of several shapes with the same name, the first in document order is taken; none throws.
static FoundObject requireObject(Workbook::Impl& d, Sheet::Data* s, const QString& name)
{
    const QList<FoundObject> found = sheetObjects(d, s, name);
    if (found.isEmpty())
        throw Error(QStringLiteral("シート「%1」にオブジェクト「%2」がありません").arg(s->name, name));
    return found.first();
}

// Each found shape's name is read back from the cNvPr in its non-visual part, in document order.
QStringList Sheet::objectNames() const
{
    QStringList out;
    for (const FoundObject& o : sheetObjects(*m_book->d, m_d, QString()))
        for (pugi::xml_node c : o.shape.children())
            if (pugi::xml_node pr = localChild(c, "cNvPr"))
                out << qs(pr.attribute("name").value());
    return out;
}

void Sheet::setObjectFont(const QString& object, const ObjectFont& font)
{
    // The name and the size (1..400 points) are checked before the object is looked up.
    if (font.name.isEmpty())
        throw Error(QStringLiteral("オブジェクト「%1」のフォント名が空です").arg(object));
    if (!(font.size >= 1 && font.size <= 400))
        throw Error(QStringLiteral("オブジェクト「%1」の文字サイズ %2 は使えません").arg(object, numberText(font.size)));
    Workbook::Impl& d = *m_book->d;
    const FoundObject o = requireObject(d, m_d, object);
    const pugi::xml_node body = localChild(o.shape, "txBody");
    if (!body || !localChild(body, "bodyPr"))
        throw Error(QStringLiteral("シート「%1」のオブジェクト「%2」は文字を持ちません").arg(m_d->name, object));
    // New elements take the prefix of the body's bodyPr, so they match the drawing's namespace
    // whatever prefix it uses.
    const QByteArray a = prefixOf(localChild(body, "bodyPr"));
    const QList<pugi::xml_node> props = textProperties(body, a, true);
    if (props.isEmpty())
        throw Error(QStringLiteral("シート「%1」のオブジェクト「%2」は文字を持ちません").arg(m_d->name, object));
    for (pugi::xml_node rPr : props) {
        // Size is stored in hundredths of a point (10.5 gives "1050"), and italic is always
        // written as 0 or 1.
        setAttr(rPr, "sz", QString::number(qRound(font.size * 100)));
        setAttr(rPr, "i", font.italic ? QStringLiteral("1") : QStringLiteral("0"));
        // A colour replaces every fill of the text with a single solid RGB fill (red gives
        // "FF0000"); without a colour, the fill stays.
        if (font.color) {
            for (const char* fill : {"noFill", "solidFill", "gradFill", "blipFill", "pattFill", "grpFill"})
                while (pugi::xml_node old = localChild(rPr, fill))
                    rPr.remove_child(old);
            pugi::xml_node solid = insertOrdered(rPr, (a + "solidFill").constData(), "solidFill", runPropertyOrder());
            solid.append_child((a + "srgbClr").constData())
                .append_attribute("val")
                .set_value(font.color->name(QColor::HexRgb).mid(1).toUpper().toLatin1().constData());
        }
        // The Latin and the East Asian typeface both take the name.
        for (const char* face : {"latin", "ea"}) {
            pugi::xml_node n = localChild(rPr, face);
            if (!n)
                n = insertOrdered(rPr, (a + face).constData(), face, runPropertyOrder());
            setAttr(n, "typeface", font.name);
        }
    }
    // The drawing part is marked for saving, not the sheet's, because the shape lives there.
    o.part->dirty = true;
}

// Read from the first run's or paragraph end's properties: the Latin typeface as name, size from
// hundredths of a point (0 when unset), italic, and a colour only for an sRGB solid fill. A shape
// without text properties gives a default ObjectFont.
ObjectFont Sheet::objectFont(const QString& object) const
{
    Workbook::Impl& d = *m_book->d;
    const FoundObject o = requireObject(d, m_d, object);
    const pugi::xml_node body = localChild(o.shape, "txBody");
    const QList<pugi::xml_node> props = textProperties(body, QByteArray(), false);
    ObjectFont out;
    if (props.isEmpty())
        return out;
    const pugi::xml_node rPr = props.first();
    out.name = qs(localChild(rPr, "latin").attribute("typeface").value());
    out.eastAsianName = qs(localChild(rPr, "ea").attribute("typeface").value());
    out.italic = rPr.attribute("i").as_bool(false);
    out.size = rPr.attribute("sz") ? rPr.attribute("sz").as_double() / 100 : 0;
    const pugi::xml_attribute rgb = localChild(localChild(rPr, "solidFill"), "srgbClr").attribute("val");
    if (rgb)
        out.color = QColor(QLatin1Char('#') + qs(rgb.value()));
    return out;
}

// ---------------------------------------------------------------------------------------
// Workbook

Workbook::~Workbook() = default;

std::unique_ptr<Workbook> Workbook::open(const QString& path)
{
    QByteArray bytes;
    QString why;
    int error = 0;
    // The whole file is read first, keeping the system error number, and the error is marked as a
    // read so that its cause is worded that way.
    if (!SafeFile::readWhole(path, &bytes, &why, &error))
        throw Error(why, error, true);

    std::unique_ptr<Workbook> book(new Workbook);
    book->d = std::make_unique<Impl>();
    book->m_path = path;
    Impl& d = *book->d;

    zip_error_t zerr;
    zip_error_init(&zerr);
    // The zip is opened from the bytes in memory. A source that could not be opened is still the
    // caller's to free, while one that opened belongs to the archive.
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zerr);
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY, &zerr) : nullptr;
    if (!za) {
        const QString why = qs(zip_error_strerror(&zerr));
        if (src)
            zip_source_free(src);
        zip_error_fini(&zerr);
        throw Error::withDetail(QStringLiteral("%1 はブックではないか、壊れています。").arg(path), why);
    }
    zip_error_fini(&zerr);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        auto p = std::make_unique<Part>();
        // Each entry becomes a Part in archive order, and save keeps that order. Names ending in
        // "/" are directory entries without contents.
        p->name = qs(zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        if (p->name.endsWith(u'/')) {
            p->directory = true;
        } else {
            zip_stat_t st;
            zip_stat_init(&st);
            zip_file_t* f = nullptr;
            if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0)
                f = zip_fopen_index(za, zip_uint64_t(i), 0);
            if (!f) {
                const QString why = qs(zip_strerror(za));
                zip_discard(za);
                throw Error::withDetail(QStringLiteral("%1 の部品 %2 が壊れています").arg(path, p->name), why);
            }
            p->bytes.resize(qsizetype(st.size));
            // An unreadable entry or a short read throws, naming the entry, after the archive is
            // discarded.
            const zip_int64_t got = st.size ? zip_fread(f, p->bytes.data(), st.size) : 0;
            zip_fclose(f);
            if (got != zip_int64_t(st.size)) {
                zip_discard(za);
                throw Error(QStringLiteral("%1 の部品 %2 が壊れています").arg(path, p->name));
            }
        }
        d.byName.insert(p->name, p.get());
        d.parts.push_back(std::move(p));
    }
    zip_discard(za);

    // The package's officeDocument relationship names the workbook part; without it the file is no
    // workbook.
    for (const Impl::Rel& r : d.rels({}))
        if (r.type == QLatin1String(kRelOfficeDocument))
            d.workbookPart = r.target;
    if (d.workbookPart.isEmpty() || !d.part(d.workbookPart))
        throw Error(QStringLiteral("%1 はブックではありません (ブックの部品がありません)").arg(path));

    QHash<QString, QString> targets;
    // The workbook's relationships map each sheet's id to its part and name the shared strings and
    // styles parts; either of those may be missing.
    for (const Impl::Rel& r : d.rels(d.workbookPart)) {
        targets.insert(r.id, r.target);
        if (r.type == QLatin1String(kRelSharedStrings))
            d.sharedPart = r.target;
        else if (r.type == QLatin1String(kRelStyles))
            d.stylesPart = r.target;
    }
    pugi::xml_node sheets = d.xml(d.workbookPart).child("workbook").child("sheets");
    for (pugi::xml_node s : sheets.children("sheet")) {
        auto data = std::make_unique<Sheet::Data>();
        data->name = qs(s.attribute("name").value());
        // The sheet's id is looked up under "r:id", else under any attribute ending in ":id". A
        // sheet whose id names no part keeps an empty part name and fails only when first indexed.
        data->partName = targets.value(qs(s.attribute("r:id").value()));
        if (data->partName.isEmpty()) // another prefix for the relationships namespace
            for (pugi::xml_attribute a : s.attributes())
                if (qs(a.name()).endsWith(QLatin1String(":id")))
                    data->partName = targets.value(qs(a.value()));
        // Each handle is allocated on its own, so its address stays fixed for callers however the
        // sheet lists change.
        data->handle.reset(new Sheet(book.get(), data.get()));
        d.sheets << data.get();
        d.sheetStore.push_back(std::move(data));
    }
    return book;
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const Sheet::Data* s : d->sheets)
        names << s->name;
    return names;
}

// The first sheet with exactly that name, or nullptr. requireSheet throws instead and indexes the
// sheet at once.
Sheet* Workbook::sheet(const QString& name)
{
    for (Sheet::Data* s : d->sheets)
        if (s->name == name)
            return s->handle.get();
    return nullptr;
}

Sheet& Workbook::requireSheet(const QString& name)
{
    Sheet* s = sheet(name);
    if (!s)
        throw Error(QStringLiteral("ブック %1 にシート「%2」がありません").arg(m_path, name));
    d->index(s->m_d);
    return *s;
}

void Workbook::setActiveSheet(const QString& name)
{
    // The tab is the sheet's position among the workbook's sheets.
    const int tab = sheetNames().indexOf(name);
    if (tab < 0)
        throw Error(QStringLiteral("ブック %1 にシート「%2」がありません").arg(m_path, name));
    pugi::xml_node wb = d->xml(d->workbookPart).child("workbook");
    pugi::xml_node views = wb.child("bookViews");
    // A missing bookViews is made just before sheets, its place in the workbook element.
    if (!views)
        views = wb.insert_child_before("bookViews", wb.child("sheets"));
    pugi::xml_node view = views.child("workbookView");
    if (!view)
        view = views.append_child("workbookView");
    setAttr(view, "activeTab", QString::number(tab));
    // firstSheet is moved back when it lies past the active tab, so that the first tab shown is
    // not after the active one.
    if (attrInt(view, "firstSheet") > tab)
        setAttr(view, "firstSheet", QString::number(tab));
    d->part(d->workbookPart)->dirty = true;

    // Every sheet is indexed. The active one gets tabSelected, and a sheetView when it has none,
    // and every other sheet loses the flag. Only sheets whose views were written are marked
    // changed.
    for (int i = 0; i < d->sheets.size(); ++i) {
        Sheet::Data* s = d->sheets[i];
        d->index(s);
        pugi::xml_node sv = s->worksheet.child("sheetViews").child("sheetView");
        if (i == tab) {
            if (!sv) {
                pugi::xml_node svs = s->worksheet.child("sheetViews");
                if (!svs)
                    svs = insertWorksheetPart(s->worksheet, "sheetViews");
                sv = svs.append_child("sheetView");
                sv.append_attribute("workbookViewId").set_value(0);
            }
            setAttr(sv, "tabSelected", QStringLiteral("1"));
            d->touch(s);
        } else if (sv && sv.attribute("tabSelected").as_bool()) {
            sv.remove_attribute("tabSelected");
            d->touch(s);
        }
    }
}

QString Workbook::activeSheet() const
{
    pugi::xml_node view = d->xml(d->workbookPart).child("workbook").child("bookViews").child("workbookView");
    const int tab = attrInt(view, "activeTab");
    // A missing view or activeTab reads as 0, the first sheet; an index past the sheets gives an
    // empty name.
    return tab >= 0 && tab < d->sheets.size() ? d->sheets[tab]->name : QString();
}

void Workbook::setRecalculateOnOpen(bool on)
{
    pugi::xml_node wb = d->xml(d->workbookPart).child("workbook");
    pugi::xml_node calc = wb.child("calcPr");
    // calcPr goes before the first child that the schema puts after it, or at the end.
    if (!calc)
        calc = insertBeforeFirstOf(wb, "calcPr",
                                   {"oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr",
                                    "smartTagTypes", "webPublishing", "fileRecoveryPr",
                                    "webPublishObjects", "extLst"});
    // fullCalcOnLoad asks the reader to recalculate every formula on opening, so formulas written
    // without values show results.
    if (on)
        setAttr(calc, "fullCalcOnLoad", QStringLiteral("1"));
    else
        calc.remove_attribute("fullCalcOnLoad");
    d->part(d->workbookPart)->dirty = true;
}

bool Workbook::recalculateOnOpen() const
{
    return d->xml(d->workbookPart).child("workbook").child("calcPr").attribute("fullCalcOnLoad").as_bool();
}

namespace {

struct XmlWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
};

} // namespace

void Workbook::save(const QString& target)
{
    // An empty target saves over the file the workbook came from. A given target becomes that file
    // after a successful save.
    const QString path = target.isEmpty() ? m_path : target;
    Impl& w = *d;

    // Formulas replaced by values would leave the calculation chain pointing at cells that
    // hold none; the reader rebuilds the chain, so it is dropped once anything changed.
    bool sheetChanged = false;
    for (Sheet::Data* s : w.sheets)
        sheetChanged |= s->part && s->part->dirty;
    if (sheetChanged) {
        // The chain part is left out of the save, its relationship is removed from the workbook's
        // rels, and its content-type override is dropped; each changed part is marked for saving.
        for (const Impl::Rel& r : w.rels(w.workbookPart)) {
            if (r.type != QLatin1String(kRelCalcChain))
                continue;
            if (Part* chain = w.part(r.target))
                chain->removed = true;
            Part* rels = w.part(relsPathOf(w.workbookPart));
            pugi::xml_node root = w.xml(rels).child("Relationships");
            for (pugi::xml_node rel : root.children("Relationship"))
                if (qs(rel.attribute("Id").value()) == r.id) {
                    root.remove_child(rel);
                    break;
                }
            rels->dirty = true;
            if (Part* types = w.part(QStringLiteral("[Content_Types].xml"))) {
                pugi::xml_node tr = w.xml(types).child("Types");
                for (pugi::xml_node o : tr.children("Override"))
                    if (qs(o.attribute("PartName").value()) == u'/' + r.target) {
                        tr.remove_child(o);
                        break;
                    }
                types->dirty = true;
            }
        }
    }

    std::vector<QByteArray> contents;
    contents.reserve(w.parts.size());
    // Each part's bytes for the new file: a dirty parsed part is written raw as UTF-8, and every
    // other part goes as it was read, even if it was parsed.
    for (const auto& p : w.parts) {
        if (p->dirty && p->doc) {
            XmlWriter xw;
            p->doc->save(xw, "", pugi::format_raw, pugi::encoding_utf8);
            contents.push_back(xw.out);
        } else {
            contents.push_back(p->bytes);
        }
    }

    zip_error_t zerr;
    zip_error_init(&zerr);
    // The archive is built in a memory buffer. zip_source_keep holds an extra reference, so the
    // buffer outlives zip_close and can be read back.
    zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    zip_t* za = mem ? zip_open_from_source(mem, ZIP_TRUNCATE, &zerr) : nullptr;
    if (!za) {
        const QString why = qs(zip_error_strerror(&zerr));
        if (mem)
            zip_source_free(mem);
        zip_error_fini(&zerr);
        throw Error::withDetail(QStringLiteral("ブックを組み立てられません"), why);
    }
    zip_error_fini(&zerr);
    zip_source_keep(mem);
    // On any failure, the archive is discarded and the kept source freed before the throw.
    auto fail = [&](const QString& why) {
        zip_discard(za);
        zip_source_free(mem);
        throw Error::withDetail(QStringLiteral("ブックを組み立てられません"), why);
    };
    for (size_t i = 0; i < w.parts.size(); ++i) {
        const Part& p = *w.parts[i];
        if (p.removed)
            continue;
        const QByteArray name = u8(p.name);
        if (p.directory) {
            if (zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
                fail(qs(zip_strerror(za)));
            continue;
        }
        // The part's bytes are not copied, so contents must stay alive until zip_close has written
        // them; it lives to the end of save.
        zip_source_t* s = zip_source_buffer(za, contents[i].constData(), contents[i].size(), 0);
        if (!s)
            fail(qs(zip_strerror(za)));
        const zip_int64_t idx = zip_file_add(za, name.constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            zip_source_free(s);
            fail(qs(zip_strerror(za)));
        }
        // Each part is deflated at level 2.
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 2);
    }
    if (zip_close(za) < 0)
        fail(qs(zip_strerror(za)));

    QByteArray packed;
    // The finished zip is read back whole from the memory source; a read that does not return all
    // of it throws.
    if (zip_source_open(mem) < 0) {
        zip_source_free(mem);
        throw Error(QStringLiteral("ブックを組み立てられません"));
    }
    zip_source_seek(mem, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(mem);
    zip_source_seek(mem, 0, SEEK_SET);
    packed.resize(qsizetype(std::max<zip_int64_t>(size, 0)));
    const zip_int64_t got = size > 0 ? zip_source_read(mem, packed.data(), zip_uint64_t(size)) : -1;
    zip_source_close(mem);
    zip_source_free(mem);
    if (got != size)
        throw Error(QStringLiteral("ブックを組み立てられません"));

    QString why;
    int error = 0;
    // The bytes go to disk through SafeFile, so a failed write leaves the previous file as it was
    // and throws with the system's error number.
    if (!SafeFile::writeWhole(path, packed, &why, &error))
        throw Error(why, error);

    // What was written is now what the workbook holds.
    for (size_t i = 0; i < w.parts.size(); ++i) {
        // Only after a successful write: bytes become what was written and dirty is cleared, so an
        // unedited part is written from bytes at the next save.
        w.parts[i]->bytes = contents[i];
        w.parts[i]->dirty = false;
    }
    m_path = path;
}

} // namespace xlsx
