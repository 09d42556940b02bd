#pragma once
// The label sheet in memory: the applied geometry (counts, millimetres, the slots' places in
// twips), the five items of every slot (cell, place, size) with one font per item kind, the
// choice of slots on the first sheet and the paging. The label window shows this model;
// printing reads it. Lengths are twips (1/1440 inch) held as floating point; a millimetre is
// 1440 / 25.4 twips. Whole numbers from fractions are nearest(): halves go to the even
// neighbour (12.5 to 12, 13.5 to 14).

#include "labels/labeltext.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace labels {

constexpr int SlotCount = 30;       // label boxes on the sheet
constexpr int PositionEntries = 49; // position and selection entries per item kind
constexpr int MaxColumns = 3;
constexpr int MaxRows = 8;
constexpr double CellWidth = 126.0;  // one character cell of a label, twips
constexpr double CellHeight = 239.7;
constexpr double TwipsPerMm = 1440.0 / 25.4;
constexpr double AddressRightGap = 150.0; // an address item ends this far before the edge
constexpr double WidthFactor = 10.5;     // twips per byte per point: address byte limits

// How far a label may run past the paper's edge and still print what the paper holds: the
// sheet is placed in whole millimetres, which may add half a millimetre a row.
constexpr double PaperOverhangMm = 5;

// A4 portrait, the page when no printer tells its paper.
constexpr double A4WidthTwips = 11906;
constexpr double A4HeightTwips = 16838;

// The design layout: what a window shows before a layout is read, and what a stored
// column without a value stands for.
constexpr int DesignColumns = 2;
constexpr int DesignRows = 6;
constexpr std::array<double, 8> DesignMillimetres{21.2, 22, 18.6, 18.6, 0, 0, 86.4, 42.3};
constexpr double DesignFontSize = 9.75;
constexpr int DesignCellX = 2; // Left 120
int designCellY(int kind);     // Top 120, 360, 600, 960, 1200
QString designFontName();      // "ＭＳ Ｐゴシック"
constexpr double DesignItemLeft = 120;
double designItemTop(int kind);
constexpr double DesignItemHeight = 255;

// The geometry boxes in order: top, bottom, left, right margin, vertical and horizontal
// gap, label width and height.
enum Geometry { Top, Bottom, Left, Right, GapV, GapH, Width, Height };

enum Item { Post, Addr1, Addr2, Corp, Name };
constexpr int ItemKinds = 5;
QString itemControl(int kind);     // "POST", "Addr1", "Addr2", "CORP", "NAMElb"
QString itemPlaceholder(int kind); // "〒", "住所1", "住所2", "会社名", "顧客名"
double itemFixedWidth(int kind);   // 975 / 3255 (address items: the design width)

struct ItemColumns {
    QString x, y, size, name;
};
ItemColumns itemColumns(int kind); // POSTX, POSTY, P_FSIZE, P_FNAME ...
QString geometryColumn(int i);     // MUp ... HLABEL

// --- numbers from text ---
double nearest(double x);
// The number at the start of the text (blanks skipped, a sign, digits, one point, an
// exponent), 0 when the text does not start with one.
double leadingNumber(const QString& text);
// The whole number the text stands for, rounded down; nothing when the text is no number.
std::optional<int> roundedDown(const QString& text);
// The shortest decimal text of a number (12, 12.5, 0).
QString numberText(double value);
// A count box's value as applied: rounded down, clamped into low..high; a box without a
// number gives fallback.
int countValue(const QString& text, int low, int high, int fallback);

struct Box {
    double left = 0, top = 0, width = 0, height = 0;
};

struct ItemFont {
    double size = DesignFontSize;
    QString name = designFontName();
};

struct LabelModel {
    LabelModel();

    // Applied counts and millimetres.
    int columns = DesignColumns;
    int rows = DesignRows;
    int count() const { return columns * rows; }
    std::array<double, 8> millimetres = DesignMillimetres;

    std::array<Box, SlotCount> boxes;                           // on the sheet
    std::array<std::array<Box, SlotCount>, ItemKinds> items;   // inside their slot
    std::array<std::array<int, PositionEntries>, ItemKinds> cellX{};
    std::array<std::array<int, PositionEntries>, ItemKinds> cellY{};
    std::array<ItemFont, ItemKinds> fonts;

    // The first sheet's choice and the pages.
    std::array<bool, PositionEntries> slotSelected{};
    int startSlot = 0;
    int printStartMode = 0; // 0 from the top, 1 from a clicked label, 2 labels picked
    int choiceColumns = 0;  // the sheet the choice was made on
    int choiceRows = 0;
    int pageCount = 0;
    int currentPage = 0;

    // Counts from the boxes' texts, clamped to 1-3 columns and 1-8 rows (a text without a
    // number keeps the applied count).
    void setCounts(const QString& columnsText, const QString& rowsText);
    // The slots' sizes and places from millimetre texts: whole millimetres (nearest), single
    // precision twips; the bottom and right margins take no part.
    void placeSlots(const std::array<QString, 8>& millimetreTexts);
    // Every shown slot's items at the cells of entry 0 (a cell below 1 at cell 1).
    void placeItems();
    // Fonts, heights and address widths of every shown slot's items; both address items
    // take the width from Addr1's left on slot 0.
    void applyItemFonts();
    // An address item's width in a slot of that width at that left: whole cells ending about
    // 150 twips before the edge, never below 0.
    static double addressWidth(double slotWidth, double left);

    // The columns and the rows (from 0) of the sheet whose labels do not lie on paper of
    // that width or height (twips): they start before its edge or end past it by more than
    // PaperOverhangMm. A label off the paper is not printed.
    QList<int> columnsOffPaper(double paperWidth) const;
    QList<int> rowsOffPaper(double paperHeight) const;
    bool slotOnPaper(int slot, double paperWidth, double paperHeight) const;

    // The room of an item's text in a slot (twips from the slot's corner): from the item's
    // corner to TextEdgeGap before the slot's right and bottom edges, or the paper's where
    // the slot runs past them.
    TextArea textArea(int kind, int slot, double paperWidth, double paperHeight) const;
    // The lines of the items' texts in a slot, each item in its room, none over another, the
    // name no smaller than the address and the company lines.
    std::array<QList<TextLine>, ItemKinds> layoutTexts(int slot, const std::array<QString, ItemKinds>& texts,
                                                       double paperWidth, double paperHeight) const;
    // Whether the lines hold every character of the texts (blanks aside): a label that does not
    // print whole is told before printing.
    static bool holdsWholeTexts(const std::array<QString, ItemKinds>& texts,
                                const std::array<QList<TextLine>, ItemKinds>& lines);

    // Dragging: press, move by (dx, dy) twips, release.
    void pressItem(int kind, int slot, double x, double y);
    void moveItem(int kind, int slot, double x, double y);
    void releaseItem(int kind, int slot);
    std::array<std::array<int, PositionEntries>, ItemKinds> grabX{}, grabY{};
    std::array<std::array<bool, PositionEntries>, ItemKinds> dragging{};

    // Slot choice.
    void markSlotsFromStart(); // selects the shown slots from startSlot on
    void clearSlotMarks();
    int chosenSlots() const;
    // Whether the choice was made on a sheet of the columns and rows shown now: picks on
    // another sheet stand for other places, or for labels the sheet no longer has.
    bool choiceFitsSheet() const { return choiceColumns == columns && choiceRows == rows; }

    // The sheets n recipients need with the choice as it stands: the first sheet's chosen
    // labels, then whole sheets; 0 when no label of the first sheet is chosen.
    int sheetsFor(int recipients) const;
    // Pages for n recipients (ShowPageStatus's arithmetic); back to the first sheet.
    void updatePages(int recipients);
    int firstRecipientOfPage() const;
    // The recipient the slot shows on the displayed sheet: its index, -1 for an empty label,
    // -2 when the label is left as it is (nothing to show).
    int recipientInSlot(int slot, int recipients) const;
};

// The byte width of a text in code page 932 (half-width katakana 1 byte).
int byteWidth(const QString& text);
// An address's two lines at a byte limit: the first full-width space, else the first
// half-width one, ends line 1 and starts the remainder; without a space whole characters
// up to the limit, a number with its counter (8番地36) going whole to the remainder where line
// 1 keeps something before it. A text that fits is line 1 alone.
struct AddressLines {
    QString first;
    QString rest;
};
AddressLines splitLabelAddress(const QString& text, long limit);
// The byte limit of an address item of that width (twips) and size (points).
long addressByteLimit(double width, double size);

} // namespace labels
