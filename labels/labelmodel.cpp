/*
 * Holds the label sheet in twips and derives from it what the preview and printing both use.
 * placeSlots turns the eight millimetre texts into slot boxes. Item boxes follow the cell
 * coordinates in cellX/cellY, which placeItems, the press/move/release drag steps and
 * applyItemFonts keep in step with the boxes. The slot choice and the paging (sheetsFor,
 * updatePages, recipientInSlot) map recipients to slots sheet by sheet. Text layout runs in areas
 * cut to the label and the paper, and holdsWholeTexts checks that no character was lost; the free
 * functions parse numbers and split addresses by CP932 byte width.
 */
#include "labels/labelmodel.h"

#include "app/numberunits.h"
#include "app/textroutines.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cmath>

namespace labels {

namespace {
// Default item tops in twips, indexed by item kind in the order itemControl names them.
constexpr std::array<double, ItemKinds> designTops{120, 360, 600, 960, 1200};
} // namespace

QString designFontName() { return QStringLiteral("ＭＳ Ｐゴシック"); }

double designItemTop(int kind) { return designTops.at(kind); }

// Cell rows count from 1 (row 1 is top 0), so the design top is divided by CellHeight and shifted
// up by one.
int designCellY(int kind) { return int(nearest(designTops.at(kind) / CellHeight + 1)); }

QString itemControl(int kind)
{
    // kind must lie in 0..4; the same index order is used by every per-kind table here.
    static const char* names[] = {"POST", "Addr1", "Addr2", "CORP", "NAMElb"};
    return QString::fromLatin1(names[kind]);
}

QString itemPlaceholder(int kind)
{
    static const QString texts[] = {QStringLiteral("〒"), QStringLiteral("住所1"),
                                    QStringLiteral("住所2"), QStringLiteral("会社名"),
                                    QStringLiteral("顧客名")};
    return texts[kind];
}

// The post item is 975 twips wide and every other kind 3255; address widths are later replaced by
// addressWidth.
double itemFixedWidth(int kind) { return kind == Post ? 975 : 3255; }

ItemColumns itemColumns(int kind)
{
    static const char* cols[][4] = {{"POSTX", "POSTY", "P_FSIZE", "P_FNAME"},
                                    {"ADR1X", "ADR1Y", "A1_FSIZE", "A1_FNAME"},
                                    {"ADR2X", "ADR2Y", "A2_FSIZE", "A2_FNAME"},
                                    {"CORPX", "CORPY", "C_FSIZE", "C_FNAME"},
                                    {"UNAMEX", "UNAMEY", "U_FSIZE", "U_FNAME"}};
    const auto* c = cols[kind];
    return {QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QString::fromLatin1(c[2]),
            QString::fromLatin1(c[3])};
}

QString geometryColumn(int i)
{
    static const char* cols[] = {"MUp", "MDown", "MLeft", "MRight", "HBet", "WBet", "WLABEL", "HLABEL"};
    return QString::fromLatin1(cols[i]);
}

// Examples: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2, so every cell and twip rounding in the model
// leans the same way.
double nearest(double x) { return std::nearbyint(x); } // the default mode: halves to even

// Reads the longest number at the front and ignores what follows: "12.5mm" gives 12.5, "-.5" gives
// -0.5, "abc" gives 0; full-width digits do not count, because only code points below 128 pass.
double leadingNumber(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    // A sign or point with no digit, such as "+" or ".", reads as 0.
    if (digits == 0)
        return 0;
    int end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        int expDigits = 0;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            ++j;
            ++expDigits;
        }
        // An exponent is kept only with digits after it, so "3e+" reads as 3.
        if (expDigits > 0)
            end = j;
    }
    bool ok = false;
    const double v = text.mid(start, end - start).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Unlike leadingNumber, the whole trimmed text must be a number; beyond ±1e9 or not finite gives
// nullopt. floor rounds down: "2.9" gives 2, "-1.5" gives -2.
std::optional<int> roundedDown(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e9)
        return std::nullopt;
    return int(std::floor(v));
}

QString numberText(double value)
{
    // -0.0 also compares equal here, so it prints as "0"; other values keep 15 significant digits.
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

// Unreadable text takes the fallback, then the result is clamped: "abc" keeps the fallback, "0"
// becomes low.
int countValue(const QString& text, int low, int high, int fallback)
{
    const std::optional<int> v = roundedDown(text);
    return std::clamp(v.value_or(fallback), low, high);
}

LabelModel::LabelModel()
{
    // Every slot starts at the design cell and the design box of its kind, and every slot is
    // chosen.
    for (int k = 0; k < ItemKinds; ++k) {
        cellX[k].fill(DesignCellX);
        cellY[k].fill(designCellY(k));
        for (Box& b : items[k])
            b = {DesignItemLeft, designItemTop(k), itemFixedWidth(k), DesignItemHeight};
    }
    slotSelected.fill(true);
}

// The current counts are the fallbacks, so a box holding bad text leaves its count as it was.
void LabelModel::setCounts(const QString& columnsText, const QString& rowsText)
{
    columns = countValue(columnsText, 1, MaxColumns, columns);
    rows = countValue(rowsText, 1, MaxRows, rows);
}

void LabelModel::placeSlots(const std::array<QString, 8>& texts)
{
    std::array<float, 8> v{};
    for (int i = 0; i < 8; ++i)
        v[i] = float(nearest(leadingNumber(texts[i])) * 1440 / 25.4);
    const float T = v[Top], L = v[Left], Gv = v[GapV], Gh = v[GapH], W = v[Width], H = v[Height];
    const int n = count();
    for (int i = 0; i < n; ++i) {
        boxes[i].width = W;
        boxes[i].height = H;
    }
    double y = 0;
    for (int first = 0; first < n; first += columns) {
        // Column c starts at L + c·(W + Gh); only three columns get a left.
        const float lefts[3] = {L, W + (Gh + L), W + (Gh + (W + (Gh + L)))};
        float top;
        // The first row's top keeps the unrounded T, while y holds it rounded (566.93 gives 567).
        // Each later row is the rounded sum of the previous y, H and Gv: with H 1000 and Gv 100,
        // that is 1667.
        if (first == 0) {
            top = T;
            y = nearest(T);
        } else {
            y = nearest(float(H + (Gv + float(y))));
            top = float(y);
        }
        for (int c = 0; c < columns && c < 3; ++c) {
            boxes[first + c].left = lefts[c];
            boxes[first + c].top = top;
        }
    }
}

void LabelModel::placeItems()
{
    for (int k = 0; k < ItemKinds; ++k) {
        for (int e = 1; e < PositionEntries; ++e) {
            // Entry 0 holds the stored cell, and the other position entries are made equal to it.
            cellX[k][e] = cellX[k][0];
            cellY[k][e] = cellY[k][0];
        }
        // every slot, shown or not: a slot shown later, when the sheet grows, is alike; a
        // cell below 1 (an older file's) stands at cell 1, inside its label, as a drag stops
        // there
        const int x = std::max(cellX[k][0], 1);
        const int y = std::max(cellY[k][0], 1);
        for (int s = 0; s < SlotCount; ++s) {
            items[k][s].left = (x - 1) * CellWidth;
            items[k][s].top = (y - 1) * CellHeight;
        }
    }
}

namespace {
// Whether a label from start for length (twips) lies on paper of that length.
bool liesOnPaper(double start, double length, double paper)
{
    // A label may stick out by PaperOverhangMm on either side and still count as on the paper.
    const double overhang = PaperOverhangMm * TwipsPerMm;
    return start >= -overhang && start + length <= paper + overhang;
}
} // namespace

// Every row shares the same column lefts, so the first row's boxes stand for each column.
QList<int> LabelModel::columnsOffPaper(double paperWidth) const
{
    QList<int> off;
    for (int c = 0; c < columns; ++c)
        if (!liesOnPaper(boxes[c].left, boxes[c].width, paperWidth))
            off << c;
    return off;
}

QList<int> LabelModel::rowsOffPaper(double paperHeight) const
{
    QList<int> off;
    for (int r = 0; r < rows; ++r) {
        // Every label of a row shares its top, so the row's first box stands for it.
        const Box& b = boxes[r * columns];
        if (!liesOnPaper(b.top, b.height, paperHeight))
            off << r;
    }
    return off;
}

bool LabelModel::slotOnPaper(int slot, double paperWidth, double paperHeight) const
{
    const Box& b = boxes[slot];
    return liesOnPaper(b.left, b.width, paperWidth) && liesOnPaper(b.top, b.height, paperHeight);
}

TextArea LabelModel::textArea(int kind, int slot, double paperWidth, double paperHeight) const
{
    const Box& label = boxes[slot];
    const Box& item = items[kind][slot];
    // Limits measured from the label's corner: the smaller of the label's extent and the paper
    // left beyond its start, less TextEdgeGap. A label at left 1000, 5000 wide, on paper 5500 wide
    // gets 4500 − TextEdgeGap.
    const double right = std::min(label.width, paperWidth - label.left) - TextEdgeGap;
    const double bottom = std::min(label.height, paperHeight - label.top) - TextEdgeGap;
    return {item.left, item.top, right, bottom};
}

std::array<QList<TextLine>, ItemKinds> LabelModel::layoutTexts(int slot, const std::array<QString, ItemKinds>& texts,
                                                                double paperWidth, double paperHeight) const
{
    QStringList itemTexts;
    QList<ItemFont> itemFonts;
    QList<TextArea> areas;
    for (int k = 0; k < ItemKinds; ++k) {
        itemTexts << texts[k];
        itemFonts << fonts[k];
        areas << textArea(k, slot, paperWidth, paperHeight);
    }
    const QList<QList<TextLine>> laid = layoutLabelTexts(itemTexts, itemFonts, areas, Name, {Addr1, Addr2, Corp});
    std::array<QList<TextLine>, ItemKinds> out;
    for (int k = 0; k < ItemKinds; ++k)
        out[k] = laid[k];
    return out;
}

bool LabelModel::holdsWholeTexts(const std::array<QString, ItemKinds>& texts,
                                 const std::array<QList<TextLine>, ItemKinds>& lines)
{
    const auto blank = [](QChar c) { return c.isSpace() || c == QChar(0x3000); };
    for (int k = 0; k < ItemKinds; ++k) {
        const QString& text = texts[k];
        if (lines[k].size() == 1 && lines[k].first().text == text)
            continue; // on one line (as most are)
        // the text's characters one by one against the lines', blanks passed over
        qsizetype at = 0;
        for (const TextLine& line : lines[k])
            for (const QChar c : line.text) {
                if (blank(c))
                    continue;
                while (at < text.size() && blank(text.at(at)))
                    ++at;
                if (at == text.size() || text.at(at) != c)
                    return false;
                ++at;
            }
        while (at < text.size() && blank(text.at(at)))
            ++at;
        if (at != text.size())
            return false;
    }
    return true;
}

double LabelModel::addressWidth(double slotWidth, double left)
{
    // The space right of the item, less AddressRightGap, rounded to whole cells and never
    // negative.
    const double w = nearest(slotWidth - left - AddressRightGap);
    return std::max(0.0, nearest(w / CellWidth) * CellWidth);
}

void LabelModel::applyItemFonts()
{
    // Slot 0's width and Addr1's left decide the width of both address items in every slot.
    const double width = addressWidth(boxes[0].width, items[Addr1][0].left);
    for (int s = 0; s < SlotCount; ++s) {
        for (int k = 0; k < ItemKinds; ++k) {
            // 24 twips a point: a 10.5-point font makes the item 252 twips high; a negative size
            // gives 0.
            items[k][s].height = std::max(0.0, 24 * fonts[k].size);
            if (k == Addr1 || k == Addr2)
                items[k][s].width = width;
        }
    }
}

void LabelModel::pressItem(int kind, int slot, double x, double y)
{
    dragging[kind][slot] = true;
    // The grab point, in whole twips, is what later moves are measured against.
    grabX[kind][slot] = int(nearest(x));
    grabY[kind][slot] = int(nearest(y));
    const Box& b = items[kind][slot];
    cellY[kind][slot] = int(nearest(b.top / CellHeight + 1));
    cellX[kind][slot] = int(nearest(b.left / CellWidth + 1));
}

void LabelModel::moveItem(int kind, int slot, double x, double y)
{
    Box& b = items[kind][slot];
    // Each move shifts the box by the pointer's offset from the grab point, clamped at 0 so the
    // item never passes the label's top or left edge; the cell follows the box.
    b.top = std::max(0.0, b.top + (y - grabY[kind][slot]));
    b.left = std::max(0.0, b.left + (x - grabX[kind][slot]));
    cellY[kind][slot] = int(nearest(b.top / CellHeight + 1));
    cellX[kind][slot] = int(nearest(b.left / CellWidth + 1));
}

void LabelModel::releaseItem(int kind, int slot)
{
    dragging[kind][slot] = false;
    Box& b = items[kind][slot];
    // The box snaps to the nearest cell corner, so the drop point is rounded to the cell grid.
    const int cy = int(nearest(b.top / CellHeight + 1));
    b.top = (cy - 1) * CellHeight;
    const int cx = int(nearest(b.left / CellWidth + 1));
    b.left = (cx - 1) * CellWidth;
    const double t = nearest(b.top);
    const double l = nearest(b.left);
    const bool address = kind == Addr1 || kind == Addr2;
    const double width = address ? addressWidth(boxes[slot].width, b.left) : b.width;
    // One drag moves the item in every label. The address width is computed from the dragged
    // slot's label width.
    for (int s = 0; s < SlotCount; ++s) {
        items[kind][s].top = t;
        items[kind][s].left = l;
        if (address)
            items[kind][s].width = width;
    }
    for (int e = 0; e < PositionEntries; ++e) {
        cellX[kind][e] = cx;
        cellY[kind][e] = cy;
    }
}

void LabelModel::markSlotsFromStart()
{
    // Slots past the sheet's count are left chosen; those on the sheet are chosen from startSlot
    // on.
    std::fill(slotSelected.begin(), slotSelected.begin() + 48, true);
    for (int s = 0; s < count(); ++s)
        slotSelected[s] = s >= startSlot;
    choiceColumns = columns;
    choiceRows = rows;
}

void LabelModel::clearSlotMarks()
{
    slotSelected.fill(false);
    choiceColumns = columns;
    choiceRows = rows;
}

int LabelModel::chosenSlots() const
{
    return int(std::count(slotSelected.begin(), slotSelected.begin() + count(), true));
}

int LabelModel::sheetsFor(int n) const
{
    // The first sheet holds the chosen slots and each further sheet holds all count() slots. With
    // count 12, 5 chosen and 20 recipients: 1 + 15/12 = 2, plus 1 for the remainder of 3, gives 3
    // sheets. Fewer recipients than chosen slots, even none, gives 1; none chosen gives 0.
    const int k = chosenSlots();
    if (k == 0)
        return 0;
    if (n < k)
        return 1;
    return 1 + (n - k) / count() + ((n - k) % count() != 0 ? 1 : 0);
}

void LabelModel::updatePages(int n)
{
    pageCount = sheetsFor(n);
    currentPage = pageCount != 0 ? 1 : 0;
    // With no recipients no page is current, even though one sheet is counted.
    if (n == 0)
        currentPage = 0;
}

int LabelModel::firstRecipientOfPage() const
{
    if (currentPage <= 1)
        return 0;
    // Page 2 starts after the count() − startSlot labels of the first sheet. With count 12 and
    // startSlot 4, page 2 starts at recipient 8 and page 3 at 20.
    return (currentPage - 2) * count() + (count() - startSlot);
}

int LabelModel::recipientInSlot(int slot, int n) const
{
    // -2: nothing to show at all; -1 below: this slot stays empty.
    if (n == 0 || currentPage == 0)
        return -2;
    if (currentPage == 1) {
        if (!slotSelected[slot])
            return -1;
        // On the first sheet, chosen slots take recipients in order. With slots 0 and 1 not chosen
        // and 2–4 chosen, slot 4 gets recipient 2.
        const int j = int(std::count(slotSelected.begin(), slotSelected.begin() + slot, true));
        return j < n ? j : -1;
    }
    const int idx = firstRecipientOfPage() + slot;
    return idx < n ? idx : -1;
}

// Counts CP932 bytes: ASCII and half-width kana count 1 byte each, and full-width characters count
// 2.
int byteWidth(const QString& text) { return cp932::byteWidth(text); }

AddressLines splitLabelAddress(const QString& text, long limit)
{
    if (byteWidth(text) <= limit)
        return {text, QString()};
    // A full-width space is preferred even when a half-width one comes earlier.
    const qsizetype full = text.indexOf(QChar(0x3000));
    const qsizetype half = text.indexOf(QLatin1Char(' '));
    if (full < 0 && half < 0) {
        QString head = text;
        QString rest;
        const QString first = SplitByByteWidth(head, limit, rest);
        // The limit is checked only after SplitByByteWidth has run; a limit below 1 gives two
        // empty lines.
        if (limit < 1)
            return {QString(), QString()};
        for (const auto& [from, to] : numberunits::find(text))
            if (from > 0 && from < first.size() && to > first.size())
                return {text.left(from), text.mid(from)};
        return {first, rest};
    }
    const qsizetype p = full >= 0 ? full : half; // the space ends line 1 and starts line 2
    return {text.left(p + 1), text.mid(p)};
}

long addressByteLimit(double width, double size)
{
    // A size of zero, below zero or NaN counts as DesignFontSize; the limit is the width divided
    // by size × WidthFactor, rounded.
    if (!(size > 0))
        size = DesignFontSize;
    return long(nearest(width / (size * WidthFactor)));
}

} // namespace labels
