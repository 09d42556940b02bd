#pragma once
// Laying out a window
// -------------------
// Beside its field table a window declares its layout table: the frames (group boxes with
// a caption) on each page, each frame a list of lines, each line a row of pieces from left
// to right. A piece is a field by its column (or control) name, a field's caption, a fixed
// text, a note that wraps, a button, a label the window fills, a control of the window's
// own (a slot), a stretch or a gap. One LayoutBuilder creates the widgets as the field
// table says, places them and names them, so that the binder finds them by name.
//
// Three ways a frame lays out its lines:
// - lines (the default): each line one row, its pieces side by side; a line's caption
//   stands in a column of its own, one width for every frame of the build;
// - columns (inColumns()): the pieces of all lines stand in one grid, a piece covering
//   span columns;
// - places: a piece (or a frame) with a place (at(), in twips within its frame or page)
//   stands exactly there, as the window's design gives it; a placed piece that follows()
//   keeps to the edges of its frame as the window's size changes.
//
// A list (or table) that a slot holds keeps its columns within its width (ColumnsFitTheList);
// a titled frame whose pieces have places draws its title on its top line, the pieces below
// the title's text (FrameTopLine); a window the builder lays out is never narrower than a
// desktop's title bar needs for its title.
//
// A frame without title and name is no box: its pieces stand straight on the page (among
// other frames, in its column of the page, without margins). A frame that a slot of another frame names stands
// in that slot, as a frame within the frame.
//
//     const QList<Frame> frames{
//         {"Frame1", "【建設地】", 0,
//          {{"【１．地名地番】", {field("Tiban")}},
//           {"【２．住居表示】", {field("Jdisp", 200), fixed("号"), stretch()}}}},
//     };
//     LayoutBuilder(fields()).build(frames, tabbedBody({"敷地"}));

#include "forms/fieldtable.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class QGridLayout;
class QGroupBox;
class QStyleOptionGroupBox;
class QHBoxLayout;
class QLayout;
class QTabWidget;
class QWidget;

namespace forms {

// The property a field's control made by a build holds: the text it stands beside on its
// line (its line's caption, or the fixed text before it, else its frame's title).
constexpr const char* ShownCaptionProperty = "shownCaption";

struct Frame;
struct LayoutStyle;
struct Line;

struct Piece {
    enum class Kind {
        Field,   // the field table's control of a column or control name
        Caption, // the caption of a field, named "Label_<name>"
        Text,    // a fixed text
        Note,    // a text that wraps over as many lines as it needs
        Button,  // a push button (name, caption)
        Display, // a label the window fills, centred
        Slot,    // a control the window made itself (LayoutBuilder::provide)
        Stretch, // takes the room left in the line
        Gap,     // width pixels of room
        Cell,    // pieces side by side in one cell of a frame laid out in columns
        Grid     // lines in a grid of their own in one cell of a frame laid out in columns
    };
    Kind kind = Kind::Text;
    QString name;
    QString text;
    int width = 0;  // pixels; 0: a field takes the rest of its line, the others their own width
    int span = 1;   // columns covered in a frame laid out in columns
    int rows = 1;   // lines covered there
    int share = 0;  // a share of the room of the line (0: as its kind says)
    bool ownHeight = false; // keeps its own height, not the line's
    bool rest = false;      // takes the room left in its line as its control grows, without
                            // a share (the line then asks for no more room than its pieces)
    int height = 0; // pixels: a height of its own, not the line's
    Qt::Alignment alignment; // of a text's words
    Qt::Alignment cellAlignment; // in a frame laid out in columns: at its own size, there in
                                 // its cell (none: it fills the cell)
    int indent = -1; // pixels before a text's words (-1: the label's own)
    int spacing = -1; // between the pieces of a cell (-1: as between the pieces of a line)
    QString tip;
    QRect place;    // twips within its frame: the piece stands exactly there
    bool followsSize = false; // its place follows the size of its frame (follows())
    bool docked = false;      // along the bottom of its frame (docksBottom())
    bool enterPresses = false; // a button that Enter presses while it has the focus
    bool hand = false;         // the pointing hand over it
    bool hidden = false;       // made, but not shown
    std::shared_ptr<const QList<Piece>> inner; // a cell's pieces
    std::shared_ptr<const Frame> inset;        // a grid's lines and column stretch
    std::shared_ptr<const LayoutStyle> measures; // a grid's own (none: those round it)

    Piece& wide(int pixels) { width = pixels; return *this; }
    Piece& twips(int widthTwips);
    Piece& spans(int columns) { span = columns; return *this; }
    Piece& spansRows(int lines) { rows = lines; return *this; }
    // Takes a share of the line's room, as the others with a share do.
    Piece& shares(int n = 1) { share = n; return *this; }
    Piece& keepsHeight() { ownHeight = true; return *this; }
    Piece& takesRest() { rest = true; return *this; }
    Piece& tall(int pixels) { height = pixels; return *this; }
    Piece& aligned(Qt::Alignment a) { alignment = a; return *this; }
    Piece& alignedInCell(Qt::Alignment a) { cellAlignment = a; return *this; }
    Piece& indented(int pixels) { indent = pixels; return *this; }
    Piece& spaced(int pixels) { spacing = pixels; return *this; }
    Piece& tipped(const QString& text) { tip = text; return *this; }
    Piece& named(const QString& objectName) { name = objectName; return *this; }
    Piece& at(int left, int top, int width, int height)
    {
        place = QRect(left, top, width, height);
        return *this;
    }
    // A placed piece that follows the size of its frame (or page), placed again as that
    // changes: a negative left or top counts from the right or bottom edge, a width or height
    // of 0 or less reaches that far short of it. What is docked at the bottom is left out.
    Piece& follows() { followsSize = true; return *this; }
    // Stands along the bottom of its frame, as wide, at its own height (a status bar).
    Piece& docksBottom() { docked = true; return *this; }
    // A button of a dialog that Enter presses while it has the focus, as the platform's
    // dialogs do (else Enter is the window's own).
    Piece& pressedByEnter() { enterPresses = true; return *this; }
    // The pointing hand shows over it (a button or a colour that a click chooses).
    Piece& pointing() { hand = true; return *this; }
    // Made and bound like the others, never shown.
    Piece& hide() { hidden = true; return *this; }
    // A grid that keeps to measures of its own (its spacings, its pieces' line height).
    Piece& measuredBy(const LayoutStyle& style);
};

Piece field(const QString& name, int width = 0);
Piece caption(const QString& name);
Piece fixed(const QString& text, int width = 0);
Piece note(const QString& text);
Piece button(const QString& name, const QString& caption, int width = 0);
Piece display(const QString& name);
Piece slot(const QString& name);
Piece stretch();
// In a frame laid out in columns a gap keeps its column at least that wide; a line of
// nothing but a gap is that much room between the lines above and below it.
Piece gap(int pixels);
Piece cell(const QList<Piece>& pieces);
// Lines laid out in columns of their own (their stretch as inColumns() takes it), standing
// in one cell of a frame laid out in columns: a table within the frame's table.
Piece grid(const QList<Line>& lines, QList<int> columnStretch = {});

// In a frame where lines have captions, a line without one runs across the frame. A cell in
// a line stands as a line of its own inside it (a cell in a cell too), taking the line's room
// only where one of its pieces does. A line of nothing but a stretch takes the room the
// frame has left, so that the lines above it keep their height.
struct Line {
    QString caption; // in the caption column of the frame
    QList<Piece> pieces;
    QString captionName; // the caption's object name (none: "Label_<first field>")
    bool fill = false;   // takes the height left in its frame (a list, a table)

    Line(std::initializer_list<Piece> list) : pieces(list) {}
    Line(QList<Piece> list) : pieces(std::move(list)) {}
    Line(const QString& text, QList<Piece> list) : caption(text), pieces(std::move(list)) {}
    Line& named(const QString& name)
    {
        captionName = name;
        return *this;
    }
    Line& fills() { fill = true; return *this; }
};

struct Frame {
    QString name;  // the group box's object name
    QString title;
    int page = 0;  // which of the pages the build is given
    QList<Line> lines;
    bool columns = false;     // the pieces of all lines in one grid
    QList<int> columnStretch; // how the columns share the width (none: the last takes it)
    bool beside = false;      // on the same row of the page as the frame before it
    QRect place;              // twips within its page
    QList<Piece> side;        // a column at the right of a frame laid out in columns, its
                              // last piece taking the height
    bool hidden = false;
    QString tip;
    int column = 0;  // the column of its page: a page's columns stand side by side, the
                     // frames of each one under the other
    int share = 0;   // a share of the height left in its column (0: its own height)
    bool fills = false;       // takes the room left on its page, its lines at its top
    std::shared_ptr<const LayoutStyle> measures; // its own measures (none: the build's)

    Frame& inColumns(QList<int> stretch = {})
    {
        columns = true;
        columnStretch = std::move(stretch);
        return *this;
    }
    Frame& besidePrevious() { beside = true; return *this; }
    Frame& withSide(QList<Piece> pieces)
    {
        side = std::move(pieces);
        return *this;
    }
    Frame& at(int left, int top, int width, int height)
    {
        place = QRect(left, top, width, height);
        return *this;
    }
    Frame& hide() { hidden = true; return *this; }
    Frame& inColumn(int n) { column = n; return *this; }
    Frame& takesRoom(int n = 1) { share = n; return *this; }
    Frame& fillsPage() { fills = true; return *this; }
    Frame& tipped(const QString& text) { tip = text; return *this; }
    // The frame keeps to measures of its own (margins, spacings, line height).
    Frame& measuredBy(const LayoutStyle& style);
};

// The measures a build keeps to.
struct LayoutStyle {
    int lineHeight = 21;             // pixels: every piece of a line but notes and slots (0: their own)
    QMargins pageMargins{4, 2, 4, 2}; // (-1 each: the platform's)
    int frameSpacing = 2;            // between the frames of a page
    int besideSpacing = 4;           // between frames side by side
    QMargins frameMargins{6, 2, 6, 4}; // (-1 each: the platform's)
    int lineSpacing = 2;             // between the lines of a frame
    int pieceSpacing = 4;            // between the pieces of a line (-1: as the layout round it)
    int captionSpacing = 6;          // between a line's caption and its pieces
    int columnSpacing = -1;          // between the columns of a frame laid out in columns
                                     // (-1: as between pieces)
    int checkGap = 0;                // after each check box or option of a line
    QColor titleColour;              // of the frames' titles (invalid: the style's)
    QList<int> pageColumns;          // how the columns of a page share its width (none: the
                                     // last takes the room left)
    bool fillPage = false;           // the last frame of a page takes the room left (else
                                     // the room stays below the frames): the lines of a grid
                                     // stand at its top, plain lines share the room
    bool textsOwnHeight = false;     // texts and captions keep their own height, only the
                                     // controls take the line's
    int comboChars = 0;              // lists as wide as this many characters, whatever their
                                     // entries, so that they take the width their line gives
                                     // (0: as wide as their longest entry)
    int comboListWidth = 0;          // pixels: an opened list at least this wide (0: its own)

    // Lines of 19 pixels, one pixel apart (the sheets with many lines).
    static LayoutStyle compact();
    // The platform's margins and spacings (-1 each), each control at its own height (the
    // dialogs laid out as the platform lays out a dialog).
    static LayoutStyle platform();
};

// Where a frame of the builder draws its top line (pixels from the frame's top): through the
// middle of its title where its pieces stand at the design's places, else under the title.
int FrameTopLine(const QGroupBox* box);
// The style's description of a frame as it draws it: title, alignment, frame, label and, for
// a frame with a check box, the box.
QStyleOptionGroupBox GroupBoxOption(const QGroupBox* box);

class LayoutBuilder {
public:
    explicit LayoutBuilder(const FieldTable& fields, LayoutStyle style = {});
    // Further fields (a window with a table for each of its binders).
    LayoutBuilder& addFields(const FieldTable& fields);
    // A control the window makes itself, for slot(name); one without a name takes the slot's.
    LayoutBuilder& provide(const QString& name, QWidget* widget);
    // The same, made when the build reaches the slot (so that it takes its place in the
    // focus order there).
    LayoutBuilder& provide(const QString& name, std::function<QWidget*()> make);

    // Builds the frames, each onto pages[frame.page]. A page with frames that flow gets a
    // column of them (the page's margins, the frames, then the room left); placed frames
    // stand where they are placed. A name the field table lacks stops the build.
    void build(const QList<Frame>& frames, const QList<QWidget*>& pages);
    // The same onto the pages of a tab control.
    void build(const QList<Frame>& frames, QTabWidget* tabs);

    // What the build made, by name: fields, captions, buttons, displays, named texts, frames.
    QWidget* widget(const QString& name) const;
    template <class W> W* widgetAs(const QString& name) const
    {
        return qobject_cast<W*>(widget(name));
    }

private:
    QWidget* make(const Piece& piece, QWidget* parent);
    // True when a piece takes the room of the line; else, when fillsRest, a stretch does.
    bool fillLine(QHBoxLayout* row, const Line& line, QWidget* parent, bool fillsRest = true);
    QHBoxLayout* cellRow(const Piece& cell, QWidget* parent, bool fillsRest, bool* stretches = nullptr);
    // True when a line of the grid (one of nothing but a stretch, or one that fills) takes
    // the room left.
    bool fillGrid(QGridLayout* grid, const Frame& frame, QWidget* parent);
    QWidget* buildFrame(const Frame& frame, QWidget* page, bool fills);
    void keep(QWidget* w);
    void setMargins(QLayout* layout) const;

    FieldTable m_fields;
    LayoutStyle m_style;
    QHash<QString, QWidget*> m_slots;
    QHash<QString, std::function<QWidget*()>> m_makers;
    QHash<QString, QWidget*> m_made;
    QList<QWidget*> m_captions; // the line captions of the build, one width for all
    QColor m_inside;            // the pieces' text colour where the titles have their own
    class Follower;
    QHash<QWidget*, Follower*> m_followers; // by the frame whose size the pieces follow
};

} // namespace forms
