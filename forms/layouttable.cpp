/*
 * Builds Qt widgets and layouts for pages from a table of frames, each frame made of lines of
 * pieces. build() checks each frame's page, turns frames that a slot names into makers that run
 * when the slot is reached, and hands every other frame to buildFrame(). buildFrame() chooses one
 * of five layouts: pieces at their own places, a grid of columns, a grid with captions, a single
 * row, or stacked lines. make() creates each piece's widget and records it by object name for
 * widget(). m_style and m_inside are swapped while a frame or inner grid with its own measures is
 * built, then restored. After the frames are built, build() shares one caption width, places the
 * size-following pieces, gives fields their shown caption and widens windows for their titles.
 */
#include "forms/layouttable.h"

#include "forms/combotexts.h"
#include "forms/listhelpers.h"
#include "forms/recordbinder.h"
#include "forms/screenarea.h"
#include "platform/twips.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>
#include <stdexcept>

namespace forms {

namespace {

// Each of left, top, width and height is converted on its own, so width and height are rounded by
// themselves and are not derived from the converted corners.
QRect inPixels(const QRect& t)
{
    return {twips::toPixels(t.left()), twips::toPixels(t.top()), twips::toPixels(t.width()),
            twips::toPixels(t.height())};
}

// Only kind, name, text and width are set here; every other member keeps the default of its
// declaration.
Piece piece(Piece::Kind kind, const QString& name, const QString& text, int width)
{
    Piece p;
    p.kind = kind;
    p.name = name;
    p.text = text;
    p.width = width;
    return p;
}

// A check box or an option: only the box and its caption take a click, so it never
// takes the room of the line.
bool isChoice(QWidget* w)
{
    // Any QAbstractButton that is not a QPushButton counts as a choice, so a tool button counts as
    // well.
    return qobject_cast<QAbstractButton*>(w) && !qobject_cast<QPushButton*>(w);
}

// Neither the frame nor any of its pieces has a place of its own.
bool flows(const Frame& frame)
{
    // One placed piece anywhere in the frame is enough to return false, and so is a place on the
    // frame itself.
    if (!frame.place.isNull())
        return false;
    for (const Line& line : frame.lines)
        for (const Piece& piece : line.pieces)
            if (!piece.place.isNull())
                return false;
    return true;
}

bool onlyStretch(const Line& line)
{
    // A stretch standing among other pieces does not count; the line must hold the stretch alone.
    return line.pieces.size() == 1 && line.pieces.front().kind == Piece::Kind::Stretch;
}

bool hasCaptions(const Frame& frame)
{
    // A single captioned line is enough for buildFrame() to choose the caption grid for the whole
    // frame.
    for (const Line& line : frame.lines)
        if (!line.caption.isEmpty())
            return true;
    return false;
}

// Places a control at a rectangle in twips.
void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    // The rectangle is given in twips and converted with inPixels before it is set.
    w->setGeometry(inPixels(QRect(left, top, width, height)));
}

// The style of every frame: its title's room is as wide as the title is drawn. The common
// styles measure a title by the ink of its glyphs, which stops short of the advance of a
// last wide bracket (「】」), and the title is clipped to that room.
class WholeTitleStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Only the label rectangle of a group box changes, and only by growing. Example: a title with
    // an advance of 100 pixels needs 102; a room 98 wide becomes 102 wide, and a room 110 wide
    // stays as it is.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        QRect r = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control != CC_GroupBox || sub != SC_GroupBoxLabel)
            return r;
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (!box || box->text.isEmpty())
            return r;
        const int whole = option->fontMetrics.horizontalAdvance(box->text) + 2;
        if (whole <= r.width())
            return r;
        // In right-to-left the right edge stays where the base style put it and the room grows to
        // the left.
        if (option->direction == Qt::RightToLeft)
            r.setLeft(r.right() + 1 - whole);
        else
            r.setWidth(whole);
        return r;
    }

    // A frame whose pieces stand at the design's places draws its top line through the middle
    // of its title (the title on the line, as the design has it), not under the title, where
    // the design puts its first boxes.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // A checkable box, an untitled box, and any box without the TitleOnLine property are drawn
        // entirely by the base style.
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box || box->text.isEmpty() || (box->subControls & SC_GroupBoxCheckBox)
            || !widget || !widget->property(TitleOnLine).toBool()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // Asked through this style's own subControlRect, so the title room here is the widened
        // one.
        const QRect title = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
        QStyleOptionFrame frame;
        // The frame option copies the palette, state and rectangle of the group box option through
        // the QStyleOption base, then takes over the frame's line settings.
        frame.QStyleOption::operator=(*box);
        frame.features = box->features;
        frame.lineWidth = box->lineWidth;
        frame.midLineWidth = box->midLineWidth;
        // the common styles draw the line this far below the top of the rectangle they are given
        frame.rect = option->rect.adjusted(0, title.center().y() - underTitle(option->fontMetrics, widget), 0, 0);
        painter->save();
        QRegion around(option->rect);
        // The clip leaves out the title widened by 2 pixels on each side, so the line breaks
        // around the text instead of running through it.
        around -= title.adjusted(-2, 0, 2, 0);
        painter->setClipRegion(around);
        QProxyStyle::drawPrimitive(PE_FrameGroupBox, &frame, painter, widget);
        painter->restore();
        painter->save();
        painter->setPen(QPen(option->palette.windowText(), 1));
        // The title is drawn in the window text colour, left aligned and vertically centred in its
        // room, with its mnemonic underlined.
        drawItemText(painter, title, Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignVCenter, box->palette,
                     box->state & State_Enabled, box->text, QPalette::NoRole);
        painter->restore();
    }

    // Where the common styles draw a frame's top line: under the title's text (or under a
    // check box, the taller), 3 pixels apart.
    static int underTitle(const QFontMetrics& metrics, const QWidget* widget)
    {
        // Example: an indicator 13 pixels high and a font 16 pixels high give 16 + 3 = 19.
        return qMax(widget->style()->pixelMetric(PM_ExclusiveIndicatorHeight, nullptr, widget), metrics.height()) + 3;
    }

    // The property name that keepBelowTitle sets on a box; drawComplexControl and FrameTopLine
    // read it.
    static constexpr const char* TitleOnLine = "titleOnLine";

    // One style is shared by every frame and parented to the application object; the QPointer
    // makes a new one if the old one has been deleted.
    static QStyle* instance()
    {
        static QPointer<QStyle> style;
        if (!style) {
            style = new WholeTitleStyle;
            style->setParent(QCoreApplication::instance());
        }
        return style;
    }
};

// A text placed where the design puts it (a caption, a check box's or an option's) keeps
// within its place, a little apart from what follows it and from its own border: where the
// font draws it wider (a desktop's larger font), its letters stand closer. Measured each time
// it is shown or resized, from its font as set.
class TextInPlace : public QObject {
public:
    // The filter is a child of the widget, so it is deleted together with the widget.
    explicit TextInPlace(QWidget* w) : QObject(w), m_widget(w) { w->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // A font change caused by fit() itself is ignored, so setting the font does not start
        // another fit.
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize
            || (event->type() == QEvent::FontChange && !m_fitting))
            fit();
        return false;
    }

private:
    void fit()
    {
        constexpr int Apart = 2; // pixels left after the text
        constexpr int Closest = 75; // per cent of the letters' own advance
        QString text;
        int room = 0;
        // a button measures its text by its whole size, which may round a pixel above the advance
        const bool button = qobject_cast<QAbstractButton*>(m_widget) != nullptr;
        const auto measure = [button](const QFont& font, const QString& t) {
            const QFontMetrics metrics(font);
            return button ? qMax(metrics.horizontalAdvance(t), metrics.size(Qt::TextShowMnemonic, t).width())
                          : metrics.horizontalAdvance(t);
        };
        // Measured with the widget's current font, so any narrowing already set is included in
        // this width.
        const int drawn = measure(m_widget->font(), textOf(m_widget));
        if (auto* label = qobject_cast<QLabel*>(m_widget)) {
            if (label->wordWrap() || Qt::mightBeRichText(label->text()))
                return;
            text = label->text();
            // The label's room is its contents width less the margin on both sides, the Apart gap,
            // a second gap when framed, and a positive indent.
            room = label->contentsRect().width() - 2 * label->margin() - Apart
                   - (label->frameShape() != QFrame::NoFrame ? Apart : 0) - qMax(label->indent(), 0);
        } else if (auto* box = qobject_cast<QAbstractButton*>(m_widget)) {
            text = box->text();
            // The part of the size hint that is not text (the box and its spacing) is taken off
            // the width. Example: width 120, size hint 110, text 90 leave 120 - 20 = 100.
            room = box->width() - (box->sizeHint().width() - drawn); // less the box and its spacing
        }
        QFont font = m_widget->font();
        // The text is measured at the letters' full advance, so an earlier narrowing does not
        // shrink the measure.
        font.setLetterSpacing(QFont::PercentageSpacing, 100);
        const int width = measure(font, text);
        // A widget that is neither a label nor a button has empty text and is left alone.
        if (text.isEmpty() || room <= 0)
            return;
        if (width > room) {
            // The first try is the ratio of room to width, then one per cent less each time.
            // Example: room 90 and width 100 start at 90 and step down to 89, 88 and so on until
            // the text fits or 75 is reached.
            int spacing = 100 * room / width;
            for (; spacing > Closest; --spacing) {
                font.setLetterSpacing(QFont::PercentageSpacing, spacing);
                if (measure(font, text) <= room)
                    break;
            }
            // Never closer than 75 per cent, even when the text still does not fit there.
            font.setLetterSpacing(QFont::PercentageSpacing, qMax(spacing, Closest));
        }
        // a font at its letters' own advance is left as the window set it (nothing is set on it)
        const QFont& now = m_widget->font();
        const bool closer = now.letterSpacingType() == QFont::PercentageSpacing && now.letterSpacing() > 0
                            && now.letterSpacing() < 100;
        // When the text fits, the font is set only to undo an earlier narrowing (back to 100 per
        // cent); when it does not fit, it is skipped only if the same narrowing is already in
        // place.
        if (width <= room ? !closer : (closer && now.letterSpacing() == font.letterSpacing()))
            return;
        // m_fitting stays true while the font is set, so the FontChange this causes is ignored.
        m_fitting = true;
        m_widget->setFont(font);
        m_fitting = false;
    }

    static QString textOf(const QWidget* w)
    {
        if (auto* label = qobject_cast<const QLabel*>(w))
            return label->text();
        if (auto* box = qobject_cast<const QAbstractButton*>(w))
            return box->text();
        return {};
    }

    QWidget* m_widget;
    bool m_fitting = false;
};

// The pieces placed in a titled frame stand below its title, which stands on the frame's
// top line: where the title's font is taller than the design's room for it, they move down
// together, as far as the room below them allows.
void keepBelowTitle(QGroupBox* box, const Frame& frame)
{
    // Set before any early return, so the box draws its line through the title even when no piece
    // moves.
    box->setProperty(WholeTitleStyle::TitleOnLine, true);
    QList<QWidget*> placed;
    int top = INT_MAX;
    int bottom = 0;
    // Only direct children are moved, and a child that is a window is skipped.
    for (QWidget* w : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;
        placed << w;
        top = qMin(top, w->y());
        bottom = qMax(bottom, w->geometry().bottom() + 1);
    }
    for (const Line& line : frame.lines)
        for (const Piece& piece : line.pieces)
            if (piece.followsSize || piece.docked)
                return; // pieces that keep to the frame's edges: placed as they are
    constexpr int BottomLine = 2; // the frame's bottom line and a pixel apart from it
    const int below = box->fontMetrics().height() + 1; // the title's line of text, a pixel apart
    // The move is the smaller of what the title needs and the room left above the bottom line.
    // Example: font height 16 gives below 17; top 12 wants 5; box height 200 with bottom 196
    // leaves 2, so the pieces move down by 2.
    const int down = qMin(below - top, box->height() - BottomLine - bottom);
    if (placed.isEmpty() || down <= 0)
        return;
    for (QWidget* w : std::as_const(placed))
        w->move(w->x(), w->y() + down);
}

// A window that its frames lay out is never narrower than a desktop's title bar needs for
// its title: the title in the bold face title bars use, beside the bar's icon and its
// buttons (the window's own minimum and maximum width holding).
class TitleRoom : public QObject {
public:
    // a window icon, three buttons and the bar's margins
    static constexpr int Furniture = 150;

    // Parented to the window and widened at once; after that, title and font changes widen the
    // window again.
    explicit TitleRoom(QWidget* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
        widen();
    }

    // The bold width of the title without its "[*]" marker, plus the Furniture allowance.
    static int wanted(const QWidget* window)
    {
        QFont bold = window->font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(window->windowTitle().remove(QStringLiteral("[*]"))) + Furniture;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::FontChange)
            widen();
        return false;
    }

private:
    void widen()
    {
        // A window without a title or without a layout is left alone.
        if (m_window->windowTitle().isEmpty() || !m_window->layout())
            return;
        const int width = wanted(m_window);
        // The minimum is only raised, never lowered, and only when the title needs more than both
        // the layout's minimum and the current minimum and no more than the maximum width.
        if (width > m_window->layout()->totalMinimumSize().width() && width > m_window->minimumWidth()
            && width <= m_window->maximumWidth())
            m_window->setMinimumWidth(width);
    }

    QWidget* m_window;
};

} // namespace

// Builds the option a group box is styled with: its frame and label, plus its check box when it is
// checkable.
QStyleOptionGroupBox GroupBoxOption(const QGroupBox* box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    return option;
}

// Returns the y, in the box's pixels, where its top line is drawn. A title on the line gives the
// centre of the title room; an untitled box that is not checkable gives 3; any other box gives the
// height under its title.
int FrameTopLine(const QGroupBox* box)
{
    const QStyleOptionGroupBox option = GroupBoxOption(box);
    // Asked through the box's own style, which is WholeTitleStyle for boxes made by buildFrame, so
    // the widened title room is used.
    if (!box->title().isEmpty() && !box->isCheckable() && box->property(WholeTitleStyle::TitleOnLine).toBool())
        return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box).center().y();
    if (box->title().isEmpty() && !box->isCheckable())
        return 3; // the common styles' margin above a frame without a title
    return WholeTitleStyle::underTitle(box->fontMetrics(), box);
}

Piece& Piece::twips(int widthTwips)
{
    // The width given in twips is converted to pixels once; returning *this lets calls be chained
    // on the piece.
    width = twips::toPixels(widthTwips);
    return *this;
}

Piece field(const QString& name, int width)
{
    // The width is in pixels; 0 leaves the width to fillLine, where a field without a width takes
    // the row's spare room.
    return piece(Piece::Kind::Field, name, {}, width);
}
Piece caption(const QString& name)
{
    // A caption piece makes the field's caption widget through RecordBinder instead of its input
    // widget.
    return piece(Piece::Kind::Caption, name, {}, 0);
}
Piece fixed(const QString& text, int width)
{
    return piece(Piece::Kind::Text, {}, text, width);
}
Piece note(const QString& text)
{
    return piece(Piece::Kind::Note, {}, text, 0);
}
Piece button(const QString& name, const QString& caption, int width)
{
    return piece(Piece::Kind::Button, name, caption, width);
}
Piece display(const QString& name)
{
    return piece(Piece::Kind::Display, name, {}, 0);
}
Piece slot(const QString& name)
{
    return piece(Piece::Kind::Slot, name, {}, 0);
}
Piece stretch()
{
    return piece(Piece::Kind::Stretch, {}, {}, 0);
}
Piece gap(int pixels)
{
    // The width field holds the gap in pixels, used as horizontal spacing in a row and as space in
    // a grid.
    return piece(Piece::Kind::Gap, {}, {}, pixels);
}
Piece cell(const QList<Piece>& pieces)
{
    // The inner pieces are held through a shared pointer to a const list, so copies of the piece
    // share them.
    Piece p = piece(Piece::Kind::Cell, {}, {}, 0);
    p.inner = std::make_shared<const QList<Piece>>(pieces);
    return p;
}
Piece grid(const QList<Line>& lines, QList<int> columnStretch)
{
    Piece p = piece(Piece::Kind::Grid, {}, {}, 0);
    // The inner frame holds only these lines and is passed through inColumns with the given column
    // stretches.
    p.inset = std::make_shared<const Frame>(Frame{{}, {}, 0, lines}.inColumns(std::move(columnStretch)));
    return p;
}

Piece& Piece::measuredBy(const LayoutStyle& style)
{
    // A copy of the style is stored; fillGrid uses it in place of the builder's style while this
    // inner grid is built.
    measures = std::make_shared<const LayoutStyle>(style);
    return *this;
}

Frame& Frame::measuredBy(const LayoutStyle& style)
{
    // buildFrame uses this style in place of the builder's style while the frame is built, then
    // restores the builder's style.
    measures = std::make_shared<const LayoutStyle>(style);
    return *this;
}

LayoutStyle LayoutStyle::platform()
{
    // Negative margins and spacings and a zero line height leave the layouts and widgets their own
    // sizes: setMargins skips a negative left margin, make() sets no height for 0, and fillLine
    // sets no spacing below 0.
    LayoutStyle s;
    s.lineHeight = 0;
    s.pageMargins = QMargins(-1, -1, -1, -1);
    s.frameSpacing = -1;
    s.frameMargins = QMargins(-1, -1, -1, -1);
    s.lineSpacing = -1;
    s.pieceSpacing = -1;
    s.captionSpacing = -1;
    return s;
}

LayoutStyle LayoutStyle::compact()
{
    // Members not set here keep the defaults of their declaration.
    LayoutStyle s;
    s.lineHeight = 19;
    s.frameSpacing = 1;
    s.frameMargins = QMargins(6, 1, 6, 3);
    s.lineSpacing = 1;
    return s;
}

// ---------------------------------------------------------------------------------------

// Places the pieces that follow the size of their frame, again whenever it changes; a
// minimized window keeps its layout.
class LayoutBuilder::Follower : public QObject {
public:
    // Parented to the frame and filtering its events, so it lives as long as the frame does.
    explicit Follower(QWidget* frame) : QObject(frame), m_frame(frame) { frame->installEventFilter(this); }
    // Only the widget, its place in twips and its docked flag are stored from the piece.
    void add(QWidget* w, const Piece& piece) { m_pieces.append({w, piece.place, piece.docked}); }

    void place()
    {
        // The frame's size is worked in twips, because the places are given in twips.
        const int width = int(twips::fromPixels(m_frame->width()));
        int height = int(twips::fromPixels(m_frame->height()));
        for (const Placed& p : std::as_const(m_pieces)) {
            if (!p.docked || !p.widget)
                continue;
            // A docked piece is set across the whole width at the bottom edge, at its size hint
            // height, and the height left for the other pieces shrinks by that height.
            const int own = p.widget->sizeHint().height();
            p.widget->setGeometry(0, m_frame->height() - own, m_frame->width(), own);
            height -= int(twips::fromPixels(own));
        }
        for (const Placed& p : std::as_const(m_pieces)) {
            if (p.docked || !p.widget)
                continue;
            // A negative left or top counts back from the right or bottom edge, and a width or
            // height of 0 or less reaches the edge less that amount. Example: frame 6000 wide,
            // left -2000 gives 4000; width 0 gives 2000, width -100 gives 1900.
            const int left = p.place.left() < 0 ? width + p.place.left() : p.place.left();
            const int top = p.place.top() < 0 ? height + p.place.top() : p.place.top();
            placeTwips(p.widget, left, top, p.place.width() > 0 ? p.place.width() : width - left + p.place.width(),
                       p.place.height() > 0 ? p.place.height() : height - top + p.place.height());
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only resizes and state changes of the frame itself are handled, and nothing is placed
        // while its window is minimized.
        if (watched == m_frame && (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange)
            && !m_frame->window()->isMinimized())
            place();
        return false;
    }

private:
    struct Placed {
        // A QPointer, so a piece deleted since it was added is skipped.
        QPointer<QWidget> widget;
        QRect place;
        bool docked;
    };
    QWidget* m_frame;
    QList<Placed> m_pieces;
};

LayoutBuilder::LayoutBuilder(const FieldTable& fields, LayoutStyle style)
    : m_fields(fields), m_style(std::move(style))
{
}

LayoutBuilder& LayoutBuilder::addFields(const FieldTable& fields)
{
    m_fields += fields;
    return *this;
}

LayoutBuilder& LayoutBuilder::provide(const QString& name, QWidget* widget)
{
    // An object name the widget already has is kept; the slot name only fills an empty one.
    if (widget->objectName().isEmpty())
        widget->setObjectName(name);
    m_slots.insert(name, widget);
    return *this;
}

LayoutBuilder& LayoutBuilder::provide(const QString& name, std::function<QWidget*()> make)
{
    // The maker runs once, when make() first reaches the slot, and its widget is then remembered
    // as the slot's widget.
    m_makers.insert(name, std::move(make));
    return *this;
}

QWidget* LayoutBuilder::widget(const QString& name) const
{
    // Returns null for a name with no widget; only widgets passed through keep() can be found.
    return m_made.value(name);
}

void LayoutBuilder::keep(QWidget* w)
{
    // A widget without an object name is not recorded; a later widget with the same name replaces
    // the earlier one.
    if (!w->objectName().isEmpty())
        m_made.insert(w->objectName(), w);
}

QWidget* LayoutBuilder::make(const Piece& piece, QWidget* parent)
{
    QWidget* w = nullptr;
    switch (piece.kind) {
    case Piece::Kind::Field:
    case Piece::Kind::Caption: {
        const Field* f = findField(m_fields, piece.name);
        // A field or caption that the table does not hold throws logic_error with the field's
        // name.
        if (!f)
            throw std::logic_error(("layout: no field " + piece.name).toStdString());
        w = piece.kind == Piece::Kind::Field ? RecordBinder::createWidget(*f, parent)
                                             : RecordBinder::createCaption(*f, parent);
        break;
    }
    case Piece::Kind::Text:
    case Piece::Kind::Note: {
        auto* l = new QLabel(piece.text, parent);
        // Notes wrap; fixed texts stay on one line.
        l->setWordWrap(piece.kind == Piece::Kind::Note);
        if (piece.indent >= 0)
            l->setIndent(piece.indent);
        // a line's text asks for the whole advance of its letters (the label's own measure
        // stops short of a last wide bracket)
        if (piece.kind == Piece::Kind::Text && piece.place.isNull())
            l->setMinimumWidth(l->fontMetrics().horizontalAdvance(piece.text) + 1 + qMax(piece.indent, 0));
        if (!piece.name.isEmpty())
            l->setObjectName(piece.name);
        w = l;
        break;
    }
    case Piece::Kind::Display: {
        auto* l = new QLabel(parent);
        l->setObjectName(piece.name);
        l->setAlignment(Qt::AlignCenter);
        w = l;
        break;
    }
    case Piece::Kind::Button: {
        auto* b = new QPushButton(piece.text, parent);
        b->setObjectName(piece.name);
        // in a dialog too, Enter is the window's own and presses no button by itself, unless
        // the table says otherwise
        b->setAutoDefault(piece.enterPresses);
        w = b;
        break;
    }
    case Piece::Kind::Slot:
        // A provided widget comes first; otherwise the maker is taken out of the map, so it runs
        // once, and its widget is stored as the slot's widget.
        w = m_slots.value(piece.name);
        if (!w && m_makers.contains(piece.name)) {
            w = m_makers.take(piece.name)();
            if (w && w->objectName().isEmpty())
                w->setObjectName(piece.name);
            m_slots.insert(piece.name, w);
        }
        if (!w)
            throw std::logic_error(("layout: no control provided for " + piece.name).toStdString());
        // A slot's widget is moved under the frame it stands in.
        if (w->parentWidget() != parent)
            w->setParent(parent);
        if (auto* list = qobject_cast<QAbstractItemView*>(w))
            ColumnsFitTheList(list);
        break;
    case Piece::Kind::Stretch:
    case Piece::Kind::Gap:
    case Piece::Kind::Cell:
    case Piece::Kind::Grid:
        // These pieces are layout items only; callers add spacing, stretches or layouts for them.
        return nullptr;
    }
    // An alignment takes effect only on labels.
    if (piece.alignment)
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setAlignment(piece.alignment);
    if (!piece.tip.isEmpty())
        w->setToolTip(piece.tip);
    if (piece.hand)
        w->setCursor(Qt::PointingHandCursor);
    if (piece.hidden)
        w->hide();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        ShowSetTextsFromStart(edit);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        ShowTextsWhole(combo);
        if (m_style.comboChars > 0) {
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(m_style.comboChars);
        }
        if (m_style.comboListWidth > 0)
            combo->view()->setMinimumWidth(m_style.comboListWidth);
    }
    // Inside a frame with a title colour, m_inside holds the page's text colour, so that only the
    // title takes the colour.
    if (m_inside.isValid()) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, m_inside);
        w->setPalette(p);
    }
    if (piece.followsSize || piece.docked) {
        // One follower per parent, made on first use; build() places them all after every frame is
        // built.
        Follower*& follower = m_followers[parent];
        if (!follower)
            follower = new Follower(parent);
        follower->add(w, piece);
    } else if (!piece.place.isNull()) {
        // Placed by its design rectangle in twips; texts, captions and fields that are labels or
        // choices then keep their text within that rectangle.
        w->setGeometry(inPixels(piece.place));
        if ((piece.kind == Piece::Kind::Text || piece.kind == Piece::Kind::Caption || piece.kind == Piece::Kind::Field)
            && (qobject_cast<QLabel*>(w) || isChoice(w)))
            new TextInPlace(w);
    } else if (piece.kind != Piece::Kind::Slot) {
        // Slots keep their own size. Other flowing pieces take the piece's height, else the
        // style's line height, unless the piece is a note, keeps its own height, or is a text
        // while texts keep their own height.
        const bool text = piece.kind == Piece::Kind::Text || piece.kind == Piece::Kind::Caption;
        if (piece.height > 0)
            w->setFixedHeight(piece.height);
        else if (piece.kind != Piece::Kind::Note && !piece.ownHeight && m_style.lineHeight > 0
                 && !(text && m_style.textsOwnHeight))
            w->setFixedHeight(m_style.lineHeight);
        if (piece.width > 0)
            w->setFixedWidth(piece.width);
    }
    keep(w);
    return w;
}

bool LayoutBuilder::fillLine(QHBoxLayout* row, const Line& line, QWidget* parent, bool fillsRest)
{
    // A negative piece spacing leaves the row its default spacing.
    if (m_style.pieceSpacing >= 0)
        row->setSpacing(m_style.pieceSpacing);
    bool stretches = false;
    for (const Piece& piece : line.pieces) {
        if (piece.kind == Piece::Kind::Stretch) {
            row->addStretch(1);
            stretches = true;
            continue;
        }
        if (piece.kind == Piece::Kind::Gap) {
            row->addSpacing(piece.width);
            continue;
        }
        if (piece.kind == Piece::Kind::Cell) {
            bool inner = false;
            QHBoxLayout* cellLine = cellRow(piece, parent, false, &inner);
            // A cell stretches only if something inside it stretches.
            row->addLayout(cellLine, inner ? 1 : 0);
            stretches = stretches || inner;
            continue;
        }
        QWidget* w = make(piece, parent);
        // A piece that takes the rest, or has a share, counts as stretching, so no stretch is
        // added after the row. A choice keeps its own width plus checkGap, and a field or note
        // without a width gets factor 1.
        if (piece.rest) {
            row->addWidget(w);
            stretches = true;
        } else if (piece.share > 0) {
            row->addWidget(w, piece.share);
            stretches = true;
        } else if (isChoice(w)) {
            row->addWidget(w);
            if (m_style.checkGap > 0)
                row->addSpacing(m_style.checkGap);
        } else if (piece.width > 0
                   || (piece.kind != Piece::Kind::Field && piece.kind != Piece::Kind::Note)) {
            row->addWidget(w);
        } else {
            row->addWidget(w, 1);
            stretches = true;
        }
    }
    // When nothing in the row takes the spare width and the row should fill it, a closing stretch
    // keeps the pieces at the start.
    if (!stretches && fillsRest)
        row->addStretch(1);
    return stretches;
}

QHBoxLayout* LayoutBuilder::cellRow(const Piece& cell, QWidget* parent, bool fillsRest, bool* stretches)
{
    auto* row = new QHBoxLayout;
    const bool takes = fillLine(row, Line(*cell.inner), parent, fillsRest);
    // The cell's own spacing, when set, overrides the piece spacing that fillLine set.
    if (cell.spacing >= 0)
        row->setSpacing(cell.spacing);
    // The stretches flag is optional; callers that pass null do not learn whether the cell
    // stretches.
    if (stretches)
        *stretches = takes;
    return row;
}

bool LayoutBuilder::fillGrid(QGridLayout* grid, const Frame& frame, QWidget* parent)
{
    // A negative column spacing falls back to the piece spacing.
    grid->setHorizontalSpacing(m_style.columnSpacing >= 0 ? m_style.columnSpacing : m_style.pieceSpacing);
    grid->setVerticalSpacing(m_style.lineSpacing);
    int columns = 0;
    bool ownStretch = false;
    for (int r = 0; r < frame.lines.size(); ++r) {
        const QList<Piece>& pieces = frame.lines[r].pieces;
        // A line holding one gap alone becomes vertical space of that many pixels in column 0.
        if (pieces.size() == 1 && pieces[0].kind == Piece::Kind::Gap) {
            grid->addItem(new QSpacerItem(0, pieces[0].width), r, 0); // room between lines
            continue;
        }
        if (pieces.size() == 1 && pieces[0].kind == Piece::Kind::Stretch) {
            grid->setRowStretch(r, 1);
            ownStretch = true;
            continue;
        }
        int c = 0;
        for (const Piece& piece : pieces) {
            if (piece.kind == Piece::Kind::Cell) {
                // A cell fills the rest of its row and spans the piece's rows and columns.
                grid->addLayout(cellRow(piece, parent, true), r, c, piece.rows, piece.span);
            } else if (piece.kind == Piece::Kind::Grid) {
                // The inner grid is built with its own measures, if any, and the builder's style
                // is restored right after.
                const LayoutStyle round = m_style;
                if (piece.measures)
                    m_style = *piece.measures;
                auto* inner = new QGridLayout;
                fillGrid(inner, *piece.inset, parent);
                m_style = round;
                grid->addLayout(inner, r, c, 1, piece.span);
            } else if (piece.kind == Piece::Kind::Gap) {
                // A gap without a width still takes its columns, because c advances by its span
                // below.
                if (piece.width > 0)
                    grid->addItem(new QSpacerItem(piece.width, 0), r, c, 1, piece.span);
            } else if (QWidget* w = make(piece, parent)) {
                grid->addWidget(w, r, c, piece.rows, piece.span, piece.cellAlignment);
            }
            // Every piece moves the column index on by its span, so later pieces land in later
            // columns.
            c += piece.span;
        }
        if (frame.lines[r].fill) {
            grid->setRowStretch(r, 1);
            ownStretch = true;
        }
        columns = qMax(columns, c);
    }
    if (!frame.columnStretch.isEmpty())
        for (int c = 0; c < frame.columnStretch.size(); ++c)
            grid->setColumnStretch(c, frame.columnStretch[c]);
    else if (columns > 0)
        grid->setColumnStretch(columns - 1, 1);
    // True when a row stretches, so callers add no extra stretching row after the grid.
    return ownStretch;
}

void LayoutBuilder::setMargins(QLayout* layout) const
{
    // Negative margins leave the layout its default margins.
    if (m_style.frameMargins.left() >= 0)
        layout->setContentsMargins(m_style.frameMargins);
}

QWidget* LayoutBuilder::buildFrame(const Frame& frame, QWidget* page, bool fills)
{
    // The style is kept here and restored at the end, so a frame's own measures apply only to that
    // frame and to slots built inside it.
    const LayoutStyle buildStyle = m_style;
    if (frame.measures)
        m_style = *frame.measures;
    // A frame with a title or a name gets a group box.
    const bool boxed = !frame.title.isEmpty() || !frame.name.isEmpty();
    const QColor inside = m_inside; // a frame in a slot leaves its frame's colours alone
    QWidget* host = page;
    if (boxed) {
        auto* group = new QGroupBox(frame.title, page);
        group->setObjectName(frame.name);
        group->setStyle(WholeTitleStyle::instance());
        if (m_style.titleColour.isValid()) {
            // Pieces inside take the page's text colour through m_inside, while the box shows the
            // title colour.
            m_inside = page->palette().color(QPalette::WindowText);
            QPalette p = group->palette();
            p.setColor(QPalette::WindowText, m_style.titleColour);
            group->setPalette(p);
        }
        if (!frame.tip.isEmpty())
            group->setToolTip(frame.tip);
        if (!frame.place.isNull())
            group->setGeometry(inPixels(frame.place));
        keep(group);
        host = group;
    } else if (!frame.place.isNull()) {
        // An unboxed frame with its own place gets a plain host widget at that place.
        host = new QWidget(page);
        host->setGeometry(inPixels(frame.place));
    }

    // One placed or docked piece is enough to lay out the whole frame by places.
    bool placed = false;
    for (const Line& line : frame.lines)
        for (const Piece& piece : line.pieces)
            placed = placed || !piece.place.isNull() || piece.docked;

    if (placed) {
        // Every piece where the design puts it; a text ends where the next piece of its line
        // begins, so that it keeps apart from that piece.
        for (const Line& line : frame.lines) {
            QList<std::pair<const Piece*, QWidget*>> made;
            for (const Piece& piece : line.pieces)
                made.append({&piece, make(piece, host)});
            for (const auto& [piece, w] : made) {
                // make() returns null for layout pieces, which are then skipped, as are labels
                // that follow the frame's size.
                if (!qobject_cast<QLabel*>(w) || piece->place.isNull() || piece->followsSize)
                    continue;
                QRect room = w->geometry();
                for (const auto& [other, next] : made) {
                    if (!next || next == w || other->place.isNull() || other->followsSize || other->hidden)
                        continue;
                    const QRect r = next->geometry();
                    // The label's right edge is pulled back to just before a shown, placed piece
                    // that starts inside its span and overlaps it vertically. Example: a label
                    // from x 100 to 299 and a field starting at 250 give a right edge of 249.
                    if (r.left() > room.left() && r.left() <= room.right() && r.top() <= room.bottom()
                        && r.bottom() >= room.top())
                        room.setRight(r.left() - 1);
                }
                w->setGeometry(room);
            }
        }
        // Only a titled frame with its own place moves its pieces below the title.
        if (auto* box = qobject_cast<QGroupBox*>(host); box && !frame.title.isEmpty() && !frame.place.isNull())
            keepBelowTitle(box, frame);
    } else if (frame.columns) {
        QGridLayout* grid = nullptr;
        QVBoxLayout* side = nullptr;
        // Without side pieces the grid fills the frame; with them, the grid takes the spare width
        // and a column on the right holds the side pieces.
        if (frame.side.isEmpty()) {
            grid = new QGridLayout(host);
            setMargins(grid);
        } else {
            auto* outer = new QHBoxLayout(host);
            setMargins(outer);
            grid = new QGridLayout;
            outer->addLayout(grid, 1);
            side = new QVBoxLayout;
            outer->addLayout(side);
        }
        const bool ownStretch = fillGrid(grid, frame, host);
        // the side made after the grid, so that the Tab order follows the table
        for (int i = 0; side && i < frame.side.size(); ++i)
            side->addWidget(make(frame.side[i], host), i + 1 == frame.side.size() ? 1 : 0);
        // An empty row after the last line takes the spare height, so the lines keep to the top.
        if (fills && !ownStretch)
            grid->setRowStretch(int(frame.lines.size()), 1);
    } else if (hasCaptions(frame)) {
        // Captions stand in column 0 and their lines in column 1, which takes the spare width; a
        // line without a caption spans both columns.
        auto* grid = new QGridLayout(host);
        setMargins(grid);
        grid->setHorizontalSpacing(m_style.captionSpacing);
        grid->setVerticalSpacing(m_style.lineSpacing);
        grid->setColumnStretch(1, 1);
        int r = 0;
        for (const Line& line : frame.lines) {
            if (line.caption.isEmpty()) {
                if (onlyStretch(line))
                    grid->setRowStretch(r, 1);
                auto* row = new QHBoxLayout;
                fillLine(row, line, host);
                grid->addLayout(row, r++, 0, 1, 2);
                continue;
            }
            auto* label = new QLabel(line.caption, host);
            // The line's caption name comes first; without one, the label is named "Label_" plus
            // the name of the line's first field.
            label->setObjectName(line.captionName);
            for (const Piece& piece : line.pieces)
                if (piece.kind == Piece::Kind::Field && line.captionName.isEmpty()) {
                    label->setObjectName(QStringLiteral("Label_") + piece.name);
                    break;
                }
            if (m_inside.isValid()) {
                QPalette p = label->palette();
                p.setColor(QPalette::WindowText, m_inside);
                label->setPalette(p);
            }
            keep(label);
            // Collected so that build() can give every caption column one width.
            m_captions << label;
            auto* row = new QHBoxLayout;
            fillLine(row, line, host);
            grid->addWidget(label, r, 0);
            grid->addLayout(row, r, 1);
            if (line.fill)
                grid->setRowStretch(r, 1);
            ++r;
        }
        if (fills)
            grid->setRowStretch(r, 1);
    } else if (frame.lines.size() == 1 && !onlyStretch(frame.lines.front())) {
        // One line: its pieces straight in the frame, each as high as the frame lets it.
        auto* row = new QHBoxLayout(host);
        // setMargins applies the frame margins of the style only when its left margin is not
        // negative.
        setMargins(row);
        fillLine(row, frame.lines.front(), host);
    } else {
        auto* lines = new QVBoxLayout(host);
        setMargins(lines);
        // A line marked fill takes the spare height of the frame.
        lines->setSpacing(m_style.lineSpacing);
        for (const Line& line : frame.lines) {
            if (onlyStretch(line)) {
                lines->addStretch(1);
                continue;
            }
            auto* row = new QHBoxLayout;
            fillLine(row, line, host);
            lines->addLayout(row, line.fill ? 1 : 0);
        }
    }
    // The outer colour and style are restored for the frames built after this one.
    m_inside = inside;
    m_style = buildStyle;
    if (frame.hidden)
        host->hide();
    return host;
}

void LayoutBuilder::build(const QList<Frame>& frames, const QList<QWidget*>& pages)
{
    // Only captions from this build share a width.
    m_captions.clear();
    // A frame that a slot names is built when the build reaches the slot.
    QSet<QString> slotNames;
    // Slot names are gathered from every frame first, so a frame can be named by a slot that comes
    // later in the list.
    for (const Frame& frame : frames)
        for (const Line& line : frame.lines)
            for (const Piece& piece : line.pieces)
                if (piece.kind == Piece::Kind::Slot)
                    slotNames << piece.name;
    auto inSlot = [&slotNames](const Frame& f) { return !f.name.isEmpty() && slotNames.contains(f.name); };
    QHash<QWidget*, int> lastColumn; // of each page with frames that flow
    QHash<QWidget*, int> flowing;    // how many frames flow on each page
    for (const Frame& frame : frames) {
        // A page index outside the list throws logic_error with the frame's name.
        if (frame.page < 0 || frame.page >= pages.size())
            throw std::logic_error(("layout: no page for frame " + frame.name).toStdString());
        QWidget* page = pages[frame.page];
        if (inSlot(frame))
            m_makers.insert(frame.name, [this, frame, page] { return buildFrame(frame, page, false); });
        else if (flows(frame)) {
            // For each page, the highest column and the number of flowing frames decide below
            // whether frames stand loose and how many columns the page gets.
            lastColumn[page] = qMax(lastColumn.value(page), frame.column);
            ++flowing[page];
        }
    }

    using Column = QPair<QWidget*, int>;
    QHash<Column, QVBoxLayout*> columns;
    QSet<Column> shared; // columns where a frame takes the room left
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < frames.size(); ++i) {
        const Frame& frame = frames[i];
        if (inSlot(frame))
            continue;
        QWidget* page = pages[frame.page];
        bool last = true;
        // The frame is last when no later frame of its page and column flows there; placed frames,
        // frames of other pages or columns, and slot frames do not count.
        for (int j = i + 1; j < frames.size(); ++j)
            last = last && (frames[j].page != frame.page || !frames[j].place.isNull()
                            || frames[j].column != frame.column || inSlot(frames[j]));
        const bool fills = ((m_style.fillPage && last) || frame.fills) && frame.place.isNull();
        // Without a box, among other frames of its page: the pieces stand in the column as
        // they would on the page.
        const bool loose = frame.title.isEmpty() && frame.name.isEmpty() && flows(frame)
                        && (lastColumn.value(page) > 0 || flowing.value(page) > 1);
        QWidget* built = buildFrame(frame, loose ? new QWidget(page) : page, fills);
        if (loose && built->layout())
            built->layout()->setContentsMargins(0, 0, 0, 0);
        // A frame built straight onto the page (unboxed, unplaced and not loose) already holds the
        // page's layout.
        if (!frame.place.isNull() || built == page)
            continue; // placed, or its pieces stand on the page
        const Column at(page, frame.column);
        if (!columns.contains(at)) {
            // One column gives a vertical layout; several give one vertical layout per column side
            // by side. Example: lastColumn 2 gives 3 columns with factors 0, 0, 1 unless
            // pageColumns gives them.
            const int count = lastColumn.value(page) + 1;
            QBoxLayout* across = count > 1 ? static_cast<QBoxLayout*>(new QHBoxLayout(page))
                                           : new QVBoxLayout(page);
            if (m_style.pageMargins.left() >= 0)
                across->setContentsMargins(m_style.pageMargins);
            if (count == 1) {
                across->setSpacing(m_style.frameSpacing);
                columns.insert(at, static_cast<QVBoxLayout*>(across));
            } else {
                across->setSpacing(m_style.besideSpacing);
                for (int n = 0; n < count; ++n) {
                    auto* column = new QVBoxLayout;
                    column->setSpacing(m_style.frameSpacing);
                    across->addLayout(column, m_style.pageColumns.isEmpty() ? int(n + 1 == count)
                                                                             : m_style.pageColumns.value(n));
                    columns.insert(Column(page, n), column);
                }
            }
        }
        QVBoxLayout* column = columns.value(at);
        if (fills || frame.share > 0)
            shared << at;
        // A frame followed by one marked beside in the same page and column starts a row; the
        // frames marked beside join it with equal stretch.
        const bool nextBeside = i + 1 < frames.size() && frames[i + 1].beside
                             && frames[i + 1].page == frame.page && frames[i + 1].column == frame.column;
        if (frame.beside && row) {
            row->addWidget(built, 1);
        } else if (nextBeside) {
            row = new QHBoxLayout;
            row->setSpacing(m_style.besideSpacing);
            row->addWidget(built, 1);
            column->addLayout(row);
        } else {
            row = nullptr;
            column->addWidget(built, fills ? 1 : frame.share);
        }
    }
    // A column where no frame fills or shares gets a closing stretch, so its frames keep to the
    // top.
    if (!m_style.fillPage)
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            if (!shared.contains(it.key()))
                it.value()->addStretch(1);

    // The captions of the lines share one width, so that the pieces of all frames stand
    // in one column.
    int width = 0;
    // The widest caption sets the minimum of column 0 in every caption grid. Example: captions of
    // 60 and 84 pixels give all of them 84.
    for (QWidget* label : std::as_const(m_captions))
        width = qMax(width, label->fontMetrics().horizontalAdvance(static_cast<QLabel*>(label)->text()));
    for (QWidget* label : std::as_const(m_captions))
        if (auto* grid = qobject_cast<QGridLayout*>(label->parentWidget()->layout()))
            grid->setColumnMinimumWidth(0, width);

    // Followers place their pieces once now; the list is cleared, but each follower stays as its
    // frame's child and places again on each resize.
    for (Follower* follower : std::as_const(m_followers))
        follower->place();
    m_followers.clear();

    // Each field knows the text it stands beside (its line's caption, or the last fixed text
    // before it on its line, else the heading over its line: a line of one text alone, else
    // its frame's title): a warning names the field by it.
    for (const Frame& frame : frames) {
        // A line of one fixed text alone gives a heading for the next line only.
        QString heading;
        for (const Line& line : frame.lines) {
            // Example: a line with only the text "Address" and then a line holding a field name
            // the field "Address"; a fixed text earlier on the field's own line wins over both.
            QString caption = !line.caption.isEmpty() ? line.caption
                              : !heading.isEmpty()    ? heading
                                                      : frame.title.trimmed();
            heading.clear();
            if (line.caption.isEmpty() && line.pieces.size() == 1 && line.pieces.first().kind == Piece::Kind::Text)
                heading = line.pieces.first().text.trimmed();
            for (const Piece& piece : line.pieces) {
                if (piece.kind == Piece::Kind::Text && !piece.text.trimmed().isEmpty())
                    caption = piece.text.trimmed();
                if (piece.kind != Piece::Kind::Field || caption.isEmpty())
                    continue;
                // A caption already set on the widget is kept, so the first line that names a
                // field wins.
                if (const Field* f = findField(m_fields, piece.name))
                    if (QWidget* w = m_made.value(f->objectName()); w && !w->property(ShownCaptionProperty).isValid())
                        w->setProperty(ShownCaptionProperty, caption);
            }
        }
    }

    for (QWidget* page : pages)
        if (page->isWindow() && page->layout() && !page->property("titleRoom").toBool()) {
            page->setProperty("titleRoom", true);
            new TitleRoom(page);
        }
    for (QWidget* page : pages)
        KeepInsideTheScreen(page);
}

void LayoutBuilder::build(const QList<Frame>& frames, QTabWidget* tabs)
{
    QList<QWidget*> pages;
    for (int i = 0; i < tabs->count(); ++i)
        pages << tabs->widget(i);
    build(frames, pages);
}

} // namespace forms
