#pragma once
// How an item's text is laid out inside its label, the same for the preview and the print:
// a text wider than the room it has is drawn smaller, down to MinTextPoints, and where even
// that is too wide it goes on over further lines below, each as wide as the room. Nothing
// is laid out past the label's right or bottom edge, nor past the paper's: lines that would
// reach below them are lifted, and what reaches below even from the label's top is left out
// (the preview shows the same).
//
// Widths are measured in the item's own font at 1440 dots an inch (a dot a twip), so that
// the layout is the same whatever device then draws it.

#include <QList>
#include <QString>

namespace labels {

struct ItemFont;

constexpr double MinTextPoints = 6;
// The room an item's text has ends this far before the label's (or the paper's) right
// edge, twips (1 mm).
constexpr double TextEdgeGap = 1440 / 25.4;

// The room of one item's text inside its label: from its top-left corner to the right and
// bottom limits, twips from the label's corner.
struct TextArea {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// One line to draw: its text, the top-left corner of its line box (twips from the label's
// corner), its size in points and its box's width and height (twips).
struct TextLine {
    QString text;
    double left = 0, top = 0;
    double points = 0;
    double width = 0, height = 0;
};

// The lines the text of an item in that font takes in that room.
QList<TextLine> layoutItemText(const QString& text, const ItemFont& font, const TextArea& area);

// The lines of every item of one label (texts, fonts and rooms item by item), each laid out
// as layoutItemText does, the items taken from the top down: an item whose lines would
// stand on the lines of one laid out before it (an item that went on over further lines)
// begins below them instead, so that no line is drawn over another.
QList<QList<TextLine>> layoutLabelTexts(const QStringList& texts, const QList<ItemFont>& fonts,
                                        const QList<TextArea>& areas);

} // namespace labels
