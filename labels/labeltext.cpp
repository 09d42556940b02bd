#include "labels/labeltext.h"

#include "labels/labelmodel.h"
#include "platform/printer.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace labels {

namespace {

// A device of 1440 dots an inch: one dot a twip.
const QImage& twipDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int perMetre = int(std::lround(1440 / 0.0254));
        image.setDotsPerMeterX(perMetre);
        image.setDotsPerMeterY(perMetre);
        return image;
    }();
    return device;
}

QFontMetricsF metrics(const QString& fontName, double points)
{
    QFont font = JapaneseFont(fontName, points);
    font.setHintingPreference(QFont::PreferNoHinting);
    return QFontMetricsF(font, &twipDevice());
}

// Sizes are tried in tenths of a point.
double tenthBelow(double points) { return std::floor(points * 10 + 1e-9) / 10; }

} // namespace

QList<TextLine> layoutItemText(const QString& text, const ItemFont& font, const TextArea& area)
{
    QList<TextLine> out;
    const double size = font.size > 0 ? font.size : DesignFontSize;
    const double width = area.right - area.left;
    if (text.isEmpty() || width <= 0)
        return out;
    // The font's metrics at each size tried, made once.
    QList<std::pair<double, QFontMetricsF>> made;
    const auto at = [&](double points) -> QFontMetricsF {
        for (const auto& [tried, m] : made)
            if (tried == points)
                return m;
        made.append({points, metrics(font.name, points)});
        return made.last().second;
    };
    const auto fits = [&](const QString& t, double points) { return at(points).horizontalAdvance(t) <= width; };
    const auto place = [&](const QStringList& lines, double points) {
        // Lines that would reach below the room are lifted, as far as the label's top; what
        // even then reaches below it is left out.
        const double step = at(points).height();
        double top = area.top;
        if (top + step * double(lines.size()) > area.bottom)
            top = std::max(0.0, std::min(top, area.bottom - step * double(lines.size())));
        for (const QString& line : lines) {
            if (top + step > area.bottom + 1e-6)
                break;
            out.append({line, area.left, top, points, at(points).horizontalAdvance(line), step});
            top += step;
        }
    };

    // One line, as large as fits and at most the item's size.
    if (fits(text, size)) {
        place({text}, size);
        return out;
    }
    const double smallest = std::min(size, MinTextPoints);
    double points = std::max(smallest, tenthBelow(size * width / at(size).horizontalAdvance(text)));
    while (points > smallest && !fits(text, points))
        points = std::max(smallest, tenthBelow(points - 0.1));
    if (fits(text, points)) {
        place({text}, points);
        return out;
    }

    // Further lines at the smallest size, each taking the characters that fit (a surrogate
    // pair stays whole; a line holds one character at least).
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString next = line + text.mid(i, n);
        if (!line.isEmpty() && !fits(next, smallest)) {
            lines << line;
            line = text.mid(i, n);
        } else {
            line = next;
        }
        i += n;
    }
    if (!line.isEmpty())
        lines << line;
    // A character wider than the room is not drawn, nor what follows it.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!fits(lines.at(i), smallest)) {
            lines.resize(i);
            break;
        }
    place(lines, smallest);
    return out;
}

QList<QList<TextLine>> layoutLabelTexts(const QStringList& texts, const QList<ItemFont>& fonts,
                                        const QList<TextArea>& areas)
{
    QList<QList<TextLine>> out(texts.size());
    QList<qsizetype> order;
    for (qsizetype k = 0; k < texts.size(); ++k)
        order << k;
    std::stable_sort(order.begin(), order.end(), [&areas](qsizetype a, qsizetype b) {
        return areas[a].top < areas[b].top || (areas[a].top == areas[b].top && areas[a].left < areas[b].left);
    });
    QList<TextLine> laid; // the lines of the items laid out so far
    const auto covers = [](const TextLine& a, const TextLine& b) {
        const double across = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
        const double down = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
        return across > 0.5 && down > 0.5;
    };
    for (const qsizetype k : order) {
        TextArea area = areas[k];
        QList<TextLine> lines = layoutItemText(texts[k], fonts[k], area);
        // below the lowest line it would stand on, as long as that moves it down; an item
        // that has no room left below keeps the place it had
        for (int moves = 0; moves < texts.size(); ++moves) {
            double below = area.top;
            for (const TextLine& mine : lines)
                for (const TextLine& other : laid)
                    if (covers(mine, other))
                        below = std::max(below, other.top + other.height);
            if (below <= area.top + 1e-6 || below >= area.bottom)
                break;
            TextArea lower = area;
            lower.top = below;
            QList<TextLine> moved = layoutItemText(texts[k], fonts[k], lower);
            if (moved.size() < lines.size())
                break; // what moved down would leave a line out
            area = lower;
            lines = moved;
        }
        out[k] = lines;
        laid << lines;
    }
    return out;
}

} // namespace labels
