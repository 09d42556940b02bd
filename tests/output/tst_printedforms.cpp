// The printed forms of a realistic project of 1, 2 and 3 buildings, and of 1 and 3 buildings
// with the longest values offices type, as a reviewer at an inspection body reads them:
// every sheet prints its pages and the book nothing else, each face of a form on a page of
// its own, no page is empty, no word is printed smaller than 7 pt, every value a sheet
// shows prints whole: no character is cut at its cell's edge or printed over by another,
// no bracket stands alone on a line, no line of a value starts with a closing mark or ends
// with an opening one, no line is cut by a rule nor stands on a table's rule above it, no number,
// lot or date is broken over two lines, no name, numbered word or word after a blank is
// broken where a line holds it, no line holds one character alone, each 印 follows its whole
// name, no row is higher than a file may hold, no page of a sheet that goes on over pages is
// left mostly empty while the next holds records, and every item carries its label and unit;
// the texts of a row the output raised stand at one height, a row is no taller than its
// lines need, a number stands on its unit's line and no value prints larger than the
// template sets it.
// The same checks run on the cases offices reported (record books among them), on parties
// that name no office (the registration on the caption's line, the row at the form's
// height) and on projects drawn at random from seeds (MILTEA_PRINT_SEEDS="1-40" draws more:
// scripts/printedforms-seeds.sh).
#include "printedbook.h"

#include "app/words.h"

#include <QTest>

#include <functional>

#include <cmath>

using printed::Book;

namespace {

// Each printable sheet's pages for a project of the given buildings: 記録 its one page, or
// the pages its rows go on to as the workbook sets them (a long item, a year of many digits).
QMap<QString, int> expectedPages(int buildings, const Book& b)
{
    int application = 3;
    for (int b = 0; b < buildings; ++b) {
        const auto [above, below] = printed::realisticFloors()[b];
        application += 1 + (above + below + 1) / 2; // 第四面, and 第五面 of two floors a page
    }
    return {{"確認申請", application}, {"概要書", 3},   {"工事届", 4},         {"委任状", 1},
            {"計画変更", 1},           {"中間申請", 3}, {"中間申請四面 ", 2},  {"完了申請", 3},
            {"完了申請四面", 2},       {"除去届", 2},   {"防火対象物", 1},     {"監理報告", 2},
            {"台帳", 2},               {"記録", int(qMax(qsizetype(1), b.heads.value(QStringLiteral("記録")).size()))}};
}

// Whether a check found nothing; each finding is warned on a line of its own.
bool noneFound(const QStringList& found)
{
    for (const QString& one : found)
        qWarning("%s", qPrintable(one));
    return found.isEmpty();
}

// The smallest height of a word's box: pdftotext gives a word a box 1.3 times its size (the
// values at 10 pt on a sheet printed at 80 % measure 10.4 pt), so a word at 7 pt measures 9.1.
constexpr double SmallestWordHeight = 7 * 1.3 - 0.05;

// The checks of a printed book, each giving its findings, each finding a line starting with
// the sheet it is on.
QString pageName(const Book& b, const QString& sheet, int page)
{
    return QStringLiteral("%1 page %2").arg(sheet).arg(page - b.first.value(sheet) + 1);
}

// Each face of a form starts on its page and the sheet prints no page more: the sheet's
// pages are its runs of rows between page breaks, and each page shows the first text of
// the form's own that its rows hold.
QStringList facesOffTheirPages(const Book& b)
{
    QStringList found;
    for (const auto& [sheet, title] : printed::sheetTitles()) {
        const QStringList heads = b.heads.value(sheet);
        if (b.count.value(sheet) != heads.size())
            found << QStringLiteral("%1 prints %2 pages, its faces %3").arg(sheet).arg(b.count.value(sheet)).arg(heads.size());
        for (int i = 0; i < heads.size() && i < b.count.value(sheet); ++i)
            if (!heads[i].isEmpty() && !printed::squeezed(b.pages[b.first[sheet] + i].linesText()).contains(heads[i]))
                found << QStringLiteral("%1 page %2 does not show %3").arg(sheet).arg(i + 1).arg(heads[i]);
        // and where a print leaves no empty page out: no page that only rows printing
        // nothing fill
        const QList<int> laid = b.laidOut.value(sheet), planned = b.pageStarts.value(sheet);
        if (laid != planned) {
            QStringList laidRows, plannedRows;
            for (int r : laid)
                laidRows << QString::number(r);
            for (int r : planned)
                plannedRows << QString::number(r);
            found << QStringLiteral("%1 with its empty pages printed: pages from rows %2, its faces from %3")
                         .arg(sheet, laidRows.join(u','), plannedRows.join(u','));
        }
    }
    return found;
}

QStringList wordsBelowSevenPoints(const Book& b)
{
    QStringList small;
    for (const auto& [sheet, title] : printed::sheetTitles())
        for (int page : b.pagesOf(sheet))
            for (const printed::Word& w : b.pages[page].words)
                if (w.box.height() < SmallestWordHeight)
                    small << QStringLiteral("%1: %2 (%3 pt high)").arg(pageName(b, sheet, page), w.text).arg(w.box.height(), 0, 'f', 1);
    return small;
}

// A value running past the print area's last column is cut there (pdftotext still gives
// the whole word).
QStringList wordsPastThePrintArea(const Book& b)
{
    QStringList past;
    for (const auto& [sheet, title] : printed::sheetTitles()) {
        if (b.printEnds.value(sheet) <= 100)
            past << sheet + ": no print area";
        for (int page : b.pagesOf(sheet))
            for (const printed::Word& w : b.pages[page].words)
                if (w.box.right() > b.printEnds[sheet] + 1 || w.box.bottom() > b.pages[page].size.height())
                    past << QStringLiteral("%1: %2 ends at %3 pt, the print area at %4 pt")
                                .arg(pageName(b, sheet, page), w.text)
                                .arg(w.box.right(), 0, 'f', 1)
                                .arg(b.printEnds[sheet], 0, 'f', 1);
    }
    return past;
}

// A text box or a long value printed over another value.
QStringList wordsOverOthers(const Book& b)
{
    QStringList over;
    for (const auto& [sheet, title] : printed::sheetTitles())
        for (int page : b.pagesOf(sheet)) {
            const QList<printed::Word>& words = b.pages[page].words;
            for (int m = 0; m < words.size(); ++m)
                for (int n = m + 1; n < words.size(); ++n) {
                    const QRectF common = words[m].box.intersected(words[n].box);
                    if (common.width() > 2 && common.height() > 0.5 * qMin(words[m].box.height(), words[n].box.height()))
                        over << QStringLiteral("%1: %2 over %3").arg(pageName(b, sheet, page), words[m].text, words[n].text);
                }
        }
    return over;
}

// Every value a sheet takes from the data sheet is found on the sheet's pages, a value that
// wraps over consecutive lines included.
QStringList valuesNotWhole(const Book& b)
{
    QStringList cut;
    for (const auto& [sheet, title] : printed::sheetTitles()) {
        const QStringList lines = b.sheetLines(sheet);
        for (const QString& value : b.shown.value(sheet))
            if (!printed::holdsWrapped(lines, printed::squeezed(value)))
                cut << QStringLiteral("%1: %2 not whole").arg(sheet, value);
    }
    if (b.shown.value(QStringLiteral("確認申請")).size() <= 20)
        cut << "確認申請: the shown values are not read";
    return cut;
}

// A character cut off by its cell's edge is in the PDF's text but not on the paper.
QStringList charactersWithoutInk(const Book& b)
{
    QStringList blank;
    for (const auto& [sheet, title] : printed::sheetTitles())
        for (int page : b.pagesOf(sheet))
            for (const printed::Word& w : b.pages[page].words)
                if (const QString missing = printed::inklessCharacters(b.pages[page], w); !missing.isEmpty())
                    blank << QStringLiteral("%1: %2 of %3 without ink").arg(pageName(b, sheet, page), missing, w.text);
    return blank;
}

// A line that is only a bracket: a word of brackets only with no word beside it (within a
// character's width) and no partner on its line (a closing one with no opening one before it,
// an opening one with no closing one after it), as a bracket that the line breaking took
// from its value prints.
QStringList loneBrackets(const Book& b)
{
    static const QString opening = QStringLiteral("（(「【［[〔『"), closing = QStringLiteral("）)」】］]〕』");
    QStringList lone;
    for (const auto& [sheet, title] : printed::sheetTitles())
        for (int page : b.pagesOf(sheet)) {
            const QList<printed::Word>& words = b.pages[page].words;
            for (const printed::Word& w : words) {
                const QString text = printed::squeezed(w.text);
                if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [&](QChar c) {
                        return opening.contains(c) || closing.contains(c);
                    }))
                    continue;
                QList<printed::Word> line;
                bool beside = false;
                for (const printed::Word& o : words)
                    if (&o != &w && std::abs(o.box.bottom() - w.box.bottom()) < 3) {
                        line << o;
                        beside = beside || (o.box.left() < w.box.right() + w.box.height() &&
                                            o.box.right() > w.box.left() - w.box.height());
                    }
                if (beside)
                    continue;
                std::sort(line.begin(), line.end(), [](const printed::Word& x, const printed::Word& y) { return x.box.left() < y.box.left(); });
                const bool closes = closing.contains(text.back());
                // the brackets left open before the word (or closed after it)
                int open = 0;
                for (const printed::Word& o : line) {
                    if (closes ? o.box.left() >= w.box.left() - 0.5 : o.box.left() <= w.box.left() + 0.5)
                        continue;
                    for (QChar c : o.text)
                        open += (closes ? opening : closing).contains(c) ? 1 : (closes ? closing : opening).contains(c) ? -1 : 0;
                    open = qMax(0, open);
                }
                if (open == 0)
                    lone << QStringLiteral("%1: %2 alone at %3 pt").arg(pageName(b, sheet, page), w.text).arg(w.box.top(), 0, 'f', 1);
            }
        }
    return lone;
}

// The words printed on a word's line: their boxes' feet within 3 pt of its foot.
QList<printed::Word> wordsOnItsLine(const QList<printed::Word>& words, const printed::Word& w)
{
    QList<printed::Word> line;
    for (const printed::Word& o : words)
        if (&o != &w && std::abs(o.box.bottom() - w.box.bottom()) < 3)
            line << o;
    return line;
}

// A number or code with its letters and its 第, 号 or 番, a lot number, a date's figures: what
// a reader takes for one word.
const QString& unitPattern()
{
    static const QString pattern = QStringLiteral(
        "第?(?:[0-9０-９A-Za-zＡ-Ｚａ-ｚ]+(?:[-－.．,，/:：][0-9０-９A-Za-zＡ-Ｚａ-ｚ]+)*(?:番地|番|号|年|月|日)?)+");
    return pattern;
}

// Whether the closing marks that start a printed word are dragged along by a number, lot or
// date before them that a line of its cell at 7 pt does not hold with them: no size of 7 pt
// or more keeps both whole, and the number comes first. The line is the cell less
// LibreOffice's clearance, 2-4 pt, and the drift of its character widths from the font's,
// about 2 pt.
bool marksDraggedByANumber(const Book& b, const QString& sheet, const QString& word, const QString& closing)
{
    static const QRegularExpression unitAtEnd(unitPattern() + u'$');
    static const QRegularExpression figure(QStringLiteral("[0-9０-９]"));
    static const QFontMetricsF metrics = [] {
        QFont font(QStringLiteral("ＭＳ 明朝"));
        font.setPixelSize(1000);
        return QFontMetricsF(font);
    }();
    const printed::PrintedColumns columns = b.columns.value(sheet);
    for (const printed::ShownCell& cell : b.cells.value(sheet))
        for (qsizetype at = cell.text.indexOf(word); at > 0; at = cell.text.indexOf(word, at + 1)) {
            // (the marks may have begun on the line before)
            qsizetype marks = at;
            while (marks > 0 && closing.contains(cell.text[marks - 1]))
                --marks;
            const QRegularExpressionMatch unit = unitAtEnd.match(cell.text.left(marks));
            if (!unit.hasMatch() || !unit.captured(0).contains(figure))
                continue;
            qsizetype end = at;
            while (end < cell.text.size() && closing.contains(cell.text[end]))
                ++end;
            const double wide = metrics.horizontalAdvance(cell.text.mid(unit.capturedStart(), end - unit.capturedStart())) * 7 / 1000;
            if (wide + 6 > columns.printed(cell.firstColumn, cell.lastColumn))
                return true;
        }
    return false;
}

// A line of a value that starts with a closing mark or ends with an opening one: a word of a
// value that starts with a closing mark with no word just before it (within a character's
// width), or ends with an opening mark with none just after it. Words of brackets only are
// the lone brackets' check's.
QStringList marksAtLineEnds(const Book& b)
{
    static const QString closing = QStringLiteral("、。，．）」』】〕・ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々ゝゞヽヾ");
    static const QString opening = QStringLiteral("（「『【〔");
    static const QString brackets = QStringLiteral("（）()「」【】［］[]〔〕『』");
    QStringList found;
    for (const auto& [sheet, title] : printed::sheetTitles())
        for (int page : b.pagesOf(sheet)) {
            // the values the sheet shows: a word that is part of none is the form's own text
            QStringList values;
            for (const QString& v : b.shown.value(sheet))
                values << printed::squeezed(v);
            const QList<printed::Word>& words = b.pages[page].words;
            for (const printed::Word& w : words) {
                const QString text = printed::squeezed(w.text);
                if (text.isEmpty() || std::all_of(text.cbegin(), text.cend(), [&](QChar c) { return brackets.contains(c); }) ||
                    std::none_of(values.cbegin(), values.cend(), [&](const QString& v) { return v.contains(text); }))
                    continue;
                // (a word that a blank of its value parts from the next is not a line's end)
                const auto followedByBlank = [&](bool before) {
                    return std::any_of(b.shown.value(sheet).cbegin(), b.shown.value(sheet).cend(), [&](const QString& v) {
                        return v.contains(before ? " " + w.text : w.text + " ") || v.contains(before ? "　" + w.text : w.text + "　");
                    });
                };
                // (a value that itself starts with a closing mark or ends with an opening one
                // has no better place for it)
                const auto valueEnd = [&](bool start) {
                    return std::any_of(values.cbegin(), values.cend(),
                                       [&](const QString& v) { return start ? v.startsWith(text) : v.endsWith(text); });
                };
                const bool starts = closing.contains(text.front()) && !followedByBlank(true) && !valueEnd(true) &&
                                   !marksDraggedByANumber(b, sheet, w.text, closing);
                const bool ends = opening.contains(text.back()) && !followedByBlank(false) && !valueEnd(false);
                if (!starts && !ends)
                    continue;
                bool before = false, after = false;
                for (const printed::Word& o : wordsOnItsLine(words, w)) {
                    before = before || (o.box.right() <= w.box.left() + 1 && o.box.right() > w.box.left() - w.box.height());
                    after = after || (o.box.left() >= w.box.right() - 1 && o.box.left() < w.box.right() + w.box.height());
                }
                if ((starts && !before) || (ends && !after))
                    found << QStringLiteral("%1: a line %2 %3").arg(pageName(b, sheet, page), starts && !before ? "starts" : "ends", w.text);
            }
        }
    return found;
}

// The units of a value a reader takes for one word.
QStringList unitsOf(const QString& value)
{
    static const QRegularExpression unit(unitPattern());
    QStringList out;
    for (auto it = unit.globalMatch(value); it.hasNext();) {
        const QString one = printed::squeezed(it.next().captured(0));
        // a number holds a figure; Latin words break at their blanks, and a word of letters
        // longer than a line breaks anyway
        if (one.size() >= 2 && one.size() <= 20 && one.contains(QRegularExpression(QStringLiteral("[0-9０-９]"))))
            out << one;
    }
    return out;
}

// A number, lot or date of a value printed over two lines: not found whole on any line of
// its sheet.
QStringList unitsBroken(const Book& b)
{
    QStringList found;
    for (const auto& [sheet, title] : printed::sheetTitles()) {
        const QStringList lines = b.sheetLines(sheet);
        for (const printed::ShownCell& cell : b.cells.value(sheet))
            // a number field, a date, an address or lot with a number or two (a list of lots
            // breaks where it must)
            if (const QStringList units = unitsOf(cell.text); units.size() <= 2)
            for (const QString& unit : units)
                if (!std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains(unit); }))
                    found << QStringLiteral("%1: %2 of %3 broken").arg(sheet, unit, cell.text);
    }
    return found;
}

// Whether a line of its cell holds a text at 7 pt (ＭＳ 明朝) as the output can break it: the
// cell's printed width less LibreOffice's clearance (3 pt), the widths its lines may take
// about the computed one (2 pt), what a line the output breaks itself keeps clear (a quarter
// of an em) and the drift of LibreOffice's character widths from the font's (about 2 pt). A
// sheet fitted to its paper is not judged.
bool aLineHolds(const Book& b, const QString& sheet, const printed::ShownCell& cell, const QString& text)
{
    static const QFontMetricsF metrics = [] {
        QFont font(QStringLiteral("ＭＳ 明朝"));
        font.setPixelSize(1000);
        return QFontMetricsF(font);
    }();
    const double printedWidth = b.columns.value(sheet).printed(cell.firstColumn, cell.lastColumn);
    return printedWidth > 0 && metrics.horizontalAdvance(text) * 7 / 1000 + 3 + 2 + 7 / 4.0 + 2 <= printedWidth;
}

// What a reader takes for one word and a line should print whole: a person's name (two
// short words parted by a blank), a number between its 第 and its 号, a number with its
// counter or unit (2基, 35階, 3501号室, 三丁目).
QStringList wholeWordsOf(const QString& value)
{
    static const QRegularExpression name(QStringLiteral(
        "(?:^|(?<=[ 　]))([^\\x00-\\x7F\\s　0-9０-９（）「」、。・]{1,4}[ 　][^\\x00-\\x7F\\s　0-9０-９（）「」、。・]{1,4})(?=$|[ 　（「(])"));
    static const QRegularExpression numbered(QStringLiteral(
        "第[^\\s　第号、。，．（）()「」]{1,24}?号"
        "|[0-9０-９]+(?:番地|号室|丁目|階|基|棟|室|台|戸)"
        "|[一二三四五六七八九十]+(?:丁目|番地|階|棟|基)"));
    QStringList out;
    for (const QRegularExpression* pattern : {&name, &numbered})
        for (auto it = pattern->globalMatch(value); it.hasNext();)
            out << it.next().captured(0);
    return out;
}

// The words of a value's last part, after its last blank, that a line breaks before rather
// than inside (each starting at the blank, at a number or after its counter, at an opening
// bracket or after a closing one), with the rest of the value from each.
QList<std::pair<QString, QString>> lastWordsOf(const QString& value)
{
    static const QRegularExpression blank(QStringLiteral("[ 　]"));
    static const QRegularExpression boundary(QStringLiteral(
        "（|）|[0-9０-９Ａ-Ｚａ-ｚA-Za-z]+(番地|号室|号棟|号館|丁目|番|号|年|月|日|階|基|棟|室|台|戸|件|人|名|館|区画|箇所|か所|ヶ所|カ所|本|枚|条|項|円|㎡|％)?"));
    static const QRegularExpression figure(QStringLiteral("[0-9０-９]"));
    static const QString closing = QStringLiteral("）」、。・ー");
    const qsizetype last = value.lastIndexOf(blank);
    if (last < 0 || value.indexOf(u'\n') >= 0)
        return {};
    QList<qsizetype> starts{last + 1};
    const auto add = [&](qsizetype at) {
        if (at > starts.last() && at < value.size() && !closing.contains(value[at]))
            starts << at;
    };
    for (auto it = boundary.globalMatch(value, last + 1); it.hasNext();) {
        // before an opening bracket or a number, after a closing bracket or a number's counter
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == u"（")
            add(m.capturedStart());
        else if (m.captured(0) == u"）")
            add(m.capturedEnd());
        else {
            if (const QChar before = value[m.capturedStart() - 1]; m.captured(0).contains(figure) && before.unicode() >= 0x80 &&
                                                                   !before.isSpace() && before != u'　' && before != u'－')
                add(m.capturedStart());
            if (m.capturedLength(1) > 0)
                add(m.capturedEnd());
        }
    }
    QList<std::pair<QString, QString>> out;
    for (qsizetype k = 0; k < starts.size(); ++k) {
        const QString word = value.mid(starts[k], (k + 1 < starts.size() ? starts[k + 1] : value.size()) - starts[k]);
        if (word.size() >= 2 && std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.unicode() >= 0x80; }))
            out.append({word, value.mid(starts[k])});
    }
    return out;
}

// The words of a value a line should print whole: those the dictionary reads (app/words.h: the
// words of a katakana run, 鉄骨造, 工事, 事業部), a structure named in several structure words
// (鉄骨鉄筋コンクリート造, which 「鉄骨 / 鉄筋コンクリート造」 reads as two), and the Latin words
// beside a hyphen (www.k-and-m-denko.jp: and, denko), which break after it.
QList<std::pair<qsizetype, qsizetype>> wordsToKeep(const QString& text)
{
    QList<std::pair<qsizetype, qsizetype>> out;
    // (a word of figures and letters ends where letters of the other width follow its figures:
    // 「９５４１４３２７」|「www」)
    static const QRegularExpression widthChange(QStringLiteral("(?<=[0-9])(?=[Ａ-Ｚａ-ｚ])|(?<=[０-９])(?=[A-Za-z])"));
    for (const auto& [from, to] : words::wordsOf(text)) {
        qsizetype start = from;
        for (auto it = widthChange.globalMatch(text.left(to), from + 1); it.hasNext();) {
            const qsizetype at = it.next().capturedStart();
            out.append({start, at});
            start = at;
        }
        out.append({start, to});
    }
    static const QRegularExpression structure(QStringLiteral("(?:鉄骨|鉄筋|コンクリート|ブロック|補強|軽量){2,}造?"));
    static const QRegularExpression latin(QStringLiteral("(?<=-)[A-Za-z0-9]{2,}|[A-Za-z0-9]{2,}(?=-[A-Za-z0-9])"));
    for (const QRegularExpression* pattern : {&structure, &latin})
        for (auto it = pattern->globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out.append({m.capturedStart(), m.capturedEnd()});
        }
    return out;
}

// A word a line should print whole (wordsToKeep) printed over two lines of its value where
// the same lines keep it whole: its head ends a printed word and the rest starts the printed
// word under it, the two reading on in the value where the word stands, where the line under
// it holds the head too, at its size or a point smaller (not below 7 pt: the lines after it
// only gain room), or the line above holds the rest at a point smaller (the lines before it
// only gain room, so that it starts where it did or later), no wider than the value's columns
// less the reader's clearances (as aLineHolds counts them) nor, where LibreOffice broke them,
// than the wider of the two lines. Each line of a value is the run of printed words on its baseline that reads on in
// the value, each within a line's height of the one before (a full-width blank between them).
QStringList wordsCutTheSameLinesKeep(const Book& b)
{
    static const QFontMetricsF metrics = [] {
        QFont font(QStringLiteral("ＭＳ 明朝"));
        font.setPixelSize(1000);
        return QFontMetricsF(font);
    }();
    const auto advance = [](const QString& text) { return metrics.horizontalAdvance(text) / 1000; }; // at 1 pt
    QStringList found;
    for (const auto& [sheet, title] : printed::sheetTitles()) {
        const printed::PrintedColumns& columns = b.columns.value(sheet);
        for (const printed::ShownCell& cell : b.cells.value(sheet)) {
            const double room = columns.printed(cell.firstColumn, cell.lastColumn);
            const QString value = printed::squeezed(cell.text);
            if (room <= 0 || value.size() < 3)
                continue;
            const QList<std::pair<qsizetype, qsizetype>> dictionary = wordsToKeep(cell.text);
            if (dictionary.isEmpty())
                continue;
            for (int page : b.pagesOf(sheet)) {
                const QList<printed::Word>& words = b.pages[page].words;
                // the line of the value a printed word stands on: the words beside it on its
                // baseline that read on in the value with it
                const auto lineOf = [&](const printed::Word& w) {
                    QRectF box = w.box;
                    QString text = printed::squeezed(w.text);
                    for (bool grew = true; grew;) {
                        grew = false;
                        for (const printed::Word& o : words) {
                            const QString more = printed::squeezed(o.text);
                            if (&o == &w || more.isEmpty() || std::abs(o.box.bottom() - w.box.bottom()) >= 1)
                                continue;
                            const double gap = w.box.height(); // (a full-width blank and more)
                            if (o.box.right() <= box.left() + 0.5 && o.box.right() >= box.left() - gap && value.contains(more + text)) {
                                text = more + text;
                                box = box.united(o.box);
                                grew = true;
                            } else if (o.box.left() >= box.right() - 0.5 && o.box.left() <= box.right() + gap && value.contains(text + more)) {
                                text += more;
                                box = box.united(o.box);
                                grew = true;
                            }
                        }
                    }
                    return std::pair{text, box};
                };
                // whether a printed word of another value stands right beside the line's left
                // (or right) end, so that the line may be another value's that reads alike
                const auto besideAnother = [&](const printed::Word& w, const QRectF& box, bool left) {
                    return std::any_of(words.cbegin(), words.cend(), [&](const printed::Word& o) {
                        return std::abs(o.box.bottom() - w.box.bottom()) < 1 && !printed::squeezed(o.text).isEmpty() &&
                               (left ? o.box.right() <= box.left() + 0.5 && o.box.right() >= box.left() - w.box.height()
                                     : o.box.left() >= box.right() - 0.5 && o.box.left() <= box.right() + w.box.height());
                    });
                };
                for (const printed::Word& upper : words) {
                    const QString one = printed::squeezed(upper.text);
                    if (one.isEmpty() || !value.contains(one))
                        continue;
                    for (const auto& [from, to] : dictionary) {
                        const QString word = printed::squeezed(cell.text.mid(from, to - from));
                        for (qsizetype k = 1; k < word.size(); ++k) {
                            const QString head = word.left(k), tail = word.mid(k);
                            if (!one.endsWith(head))
                                continue;
                            // the printed word under it that starts with the rest, the two reading on
                            const auto lower = std::find_if(words.cbegin(), words.cend(), [&](const printed::Word& o) {
                                const double down = o.box.bottom() - upper.box.bottom();
                                return down >= 3 && down <= 2.2 * upper.box.height() && o.box.left() < upper.box.right() &&
                                       printed::squeezed(o.text).startsWith(tail) &&
                                       value.contains(one + printed::squeezed(o.text));
                            });
                            if (lower == words.cend())
                                continue;
                            const auto [above, aboveBox] = lineOf(upper);
                            const auto [below, belowBox] = lineOf(*lower);
                            // (the head ends its line, the rest starts the next; the lines this
                            // value's, where they do not start or end it, with no other text
                            // right beside them)
                            if (!above.endsWith(one) || !below.startsWith(printed::squeezed(lower->text)) ||
                                (!value.startsWith(above) && besideAnother(upper, aboveBox, true)) ||
                                (!value.endsWith(below) && besideAnother(*lower, belowBox, false)))
                                continue;
                            // (the word's own place: the two read on in the value where it stands)
                            const qsizetype at = printed::squeezed(cell.text.left(from)).size() + k;
                            if (at < one.size() || value.mid(at - one.size(), one.size() + below.size()) != one + below)
                                continue;
                            // (no wider than the value's own lines, which the reader's room held, where
                            // LibreOffice broke them)
                            const double size = upper.box.width() / advance(printed::squeezed(upper.text));
                            const double usable = cell.ownBreaks ? room - 3 - 2 - size / 4 - 2
                                                                 : qMin(room - 3 - 2 - size / 4 - 2,
                                                                        qMax(aboveBox.width(), belowBox.width()) + 0.5);
                            // (a point of the form's own size smaller, as the sheet prints it)
                            const double smaller = qMax(7.0, size - (columns.scale > 0 ? columns.scale : 1));
                            // (the head goes down with the opening marks before it, the rest up with
                            // the closing marks after it, as no line may end or start with them; not
                            // down where the word starts its line: nothing is left above)
                            static const QString opening = QStringLiteral("（「『【〔［｛〈《(["),
                                                 closing = QStringLiteral("、。，．）」』】〕〉》］｝・ー)]");
                            qsizetype headFrom = at - head.size(), tailTo = at + tail.size();
                            while (headFrom > 0 && opening.contains(value[headFrom - 1]))
                                --headFrom;
                            while (tailTo < value.size() && closing.contains(value[tailTo]))
                                ++tailTo;
                            const QString goesDown = value.mid(headFrom, at - headFrom), goesUp = value.mid(at, tailTo - at);
                            const bool down = above.size() > goesDown.size() &&
                                              (belowBox.width() + advance(goesDown) * size) * smaller / size <= usable;
                            const bool up = smaller < size - 0.05 &&
                                            (aboveBox.width() + advance(goesUp) * size) * smaller / size <= usable;
                            if (down || up)
                                found << QStringLiteral("%1: 「%2」/「%3」 of %4 cuts %5, which the same lines keep whole (%6)")
                                             .arg(pageName(b, sheet, page), above, below, cell.text, word,
                                                  down ? QStringLiteral("the line under it holds it at %1 pt").arg(smaller)
                                                       : QStringLiteral("the line above holds it at %1 pt").arg(smaller));
                        }
                    }
                }
            }
        }
    }
    found.removeDuplicates();
    return found;
}

// A name or a numbered word printed over two lines where a line of its cell at 7 pt holds
// it, and a word after a value's last blank broken where a line at 7 pt holds the rest of
// the value from it.
// (and the words cut that wordsCutTheSameLinesKeep finds)
QStringList wordsBroken(const Book& b)
{
    QStringList found;
    for (const auto& [sheet, title] : printed::sheetTitles()) {
        const QStringList lines = b.sheetLines(sheet);
        const auto whole = [&](const QString& one) {
            const QString squeezed = printed::squeezed(one);
            return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains(squeezed); });
        };
        for (const printed::ShownCell& cell : b.cells.value(sheet)) {
            for (const QString& one : wholeWordsOf(cell.text))
                if (aLineHolds(b, sheet, cell, one) && !whole(one))
                    found << QStringLiteral("%1: %2 of %3 broken").arg(sheet, one, cell.text);
            for (const auto& [word, rest] : lastWordsOf(cell.text))
                if (aLineHolds(b, sheet, cell, rest) && !whole(word))
                    found << QStringLiteral("%1: %2 of %3 broken").arg(sheet, word, cell.text);
        }
    }
    found << wordsCutTheSameLinesKeep(b);
    return found;
}

// A line of a value that holds one character alone (印 and the form's marks aside): a word of
// one character with no word beside it on its line, the last character of a value whose
// line above ends with the characters before it, or the first of one whose line below starts
// with the characters after it.
QStringList charactersAlone(const Book& b)
{
    static const QString marks = QStringLiteral("印（）()「」【】［］〔〕『』、。，．・");
    QStringList found;
    for (const auto& [sheet, title] : printed::sheetTitles()) {
        QStringList values;
        for (const QString& v : b.cellTexts(sheet))
            if (const QString one = printed::squeezed(v); one.size() >= 2)
                values << one;
        for (int page : b.pagesOf(sheet)) {
            const QList<printed::Word>& words = b.pages[page].words;
            for (const printed::Word& w : words) {
                const QString text = printed::squeezed(w.text);
                if (text.size() != 1 || marks.contains(text))
                    continue;
                bool beside = false;
                for (const printed::Word& o : wordsOnItsLine(words, w))
                    beside = beside || (o.box.left() < w.box.right() + w.box.height() && o.box.right() > w.box.left() - w.box.height());
                if (beside)
                    continue;
                // the word of the line just above or below over the same place, from one
                const auto nextLine = [&](const printed::Word& from, bool up) -> const printed::Word* {
                    for (const printed::Word& o : words) {
                        const double down = from.box.bottom() - o.box.bottom();
                        if (&o != &from && (down > 0) == up && std::abs(down) >= 3 && std::abs(down) <= 2.2 * w.box.height() &&
                            o.box.right() >= w.box.left() && o.box.left() <= w.box.right() && !printed::squeezed(o.text).isEmpty())
                            return &o;
                    }
                    return nullptr;
                };
                // the lines beyond it read on until four characters (a short line, as a
                // column of item numbers 8, 9, 10, is not yet a value's): the value ends (or
                // starts) with them and the character, or is them and it whole
                for (const bool up : {true, false}) {
                    QString other;
                    QStringList whole;
                    for (const printed::Word* o = nextLine(w, up); o && other.size() < 4; o = nextLine(*o, up)) {
                        other = up ? printed::squeezed(o->text) + other : other + printed::squeezed(o->text);
                        whole << (up ? other + text : text + other);
                    }
                    if (other.isEmpty())
                        continue;
                    const QString joined = up ? other.right(4) + text : text + other.left(4);
                    if (std::any_of(values.cbegin(), values.cend(), [&](const QString& v) {
                            return (up ? v.endsWith(joined) : v.startsWith(joined)) || whole.contains(v);
                        })) {
                        found << QStringLiteral("%1: %2 alone on a line (%3)").arg(pageName(b, sheet, page), text, joined);
                        break;
                    }
                }
            }
        }
    }
    return found;
}

// A seal printed before the end of its name: each 印 of a sheet's pages has on its line, just
// before it, the end of a name it follows.
QStringList sealsInsideNames(const Book& b)
{
    QStringList found;
    for (const auto& [sheet, title] : printed::sheetTitles()) {
        const QStringList names = b.sealed.value(sheet);
        if (names.isEmpty())
            continue;
        for (int page : b.pagesOf(sheet)) {
            const QList<printed::Word>& words = b.pages[page].words;
            for (const printed::Word& w : words) {
                if (printed::squeezed(w.text) != QStringLiteral("印"))
                    continue;
                QList<printed::Word> line = wordsOnItsLine(words, w);
                std::sort(line.begin(), line.end(), [](const printed::Word& x, const printed::Word& y) { return x.box.left() < y.box.left(); });
                QString before;
                for (const printed::Word& o : line)
                    if (o.box.right() <= w.box.left() + 1)
                        before += o.text;
                before = printed::squeezed(before);
                // (the name's last two characters, or its last one alone on its line)
                if (before.isEmpty() || !std::any_of(names.cbegin(), names.cend(), [&](const QString& n) {
                        return printed::squeezed(n).endsWith(before.size() == 1 ? before : before.right(2));
                    }))
                    found << QStringLiteral("%1: 印 after %2, not after a whole name of %3")
                                 .arg(pageName(b, sheet, page), before.right(12), names.join(u'/'));
            }
        }
    }
    return found;
}

// Each word of every face that has its picture, with the picture (pixels of printed::InkDpi).
template<typename Each>
void eachWordOnItsPicture(const Book& b, Each each)
{
    for (const auto& [sheet, title] : printed::sheetTitles())
        for (int page : b.pagesOf(sheet)) {
            const QImage& image = b.pages[page].image;
            if (image.isNull())
                continue;
            for (const printed::Word& w : b.pages[page].words)
                each(sheet, page, image, w);
        }
}

// A line of a value cut by a rule of the form: a word whose box a drawn horizontal rule
// crosses between its top and foot (its row too short for its lines, the rule drawn through
// the last one). A rule is a row of dark dots running on past the word at both ends.
QStringList wordsCutByRules(const Book& b)
{
    QStringList found;
    const double scale = printed::InkDpi / 72.0;
    eachWordOnItsPicture(b, [&](const QString& sheet, int page, const QImage& image, const printed::Word& w) {
        const int left = int((w.box.left() - 2) * scale), right = int((w.box.right() + 2) * scale);
        const int top = int((w.box.top() + w.box.height() * 0.2) * scale);
        const int foot = int((w.box.bottom() - w.box.height() * 0.3) * scale);
        if (left < 0 || right >= image.width())
            return;
        for (int y = qMax(0, top); y <= foot && y < image.height(); ++y) {
            const uchar* line = image.constScanLine(y);
            bool rule = true;
            for (int x = left; x <= right && rule; ++x)
                rule = line[x] < 160;
            if (rule) {
                found << QStringLiteral("%1: %2 crossed by a rule").arg(pageName(b, sheet, page), w.text);
                break;
            }
        }
    });
    return found;
}

// Text standing on the rule above it in a table: a word in a box (a line drawn down on its
// left through the rule) whose ink starts less than 1.4 pt under a rule drawn across it (a row of dark dots
// running 2 pt past the word at both ends) while no rule lies within 3 pt under its ink, as a
// table row's texts set at its top print; the texts of such a row stand in its middle.
QStringList wordsOnTheRuleAbove(const Book& b)
{
    QStringList found;
    const double scale = printed::InkDpi / 72.0;
    eachWordOnItsPicture(b, [&](const QString& sheet, int page, const QImage& image, const printed::Word& w) {
        const int left = int(w.box.left() * scale) + 1, right = int(w.box.right() * scale) - 1;
        // (a rule runs on 2 pt past the word at both ends, as no stroke of a glyph does)
        const int ruleLeft = int((w.box.left() - 2) * scale), ruleRight = int((w.box.right() + 2) * scale);
        if (ruleLeft < 0 || ruleRight >= image.width() || right <= left)
            return;
        const auto dark = [&](int y, int below, int from, int to) {
            if (y < 0 || y >= image.height())
                return 0;
            const uchar* line = image.constScanLine(y);
            int n = 0;
            for (int x = from; x <= to; ++x)
                n += line[x] < below ? 1 : 0;
            return n;
        };
        const auto rule = [&](int y) { return dark(y, 200, ruleLeft, ruleRight) >= (ruleRight - ruleLeft + 1) * 0.98; };
        // the word's ink: the rows with a dark dot from its box's middle up and down to
        // a rule or the box's edge (a tight row's box reaches into the rows beside it)
        const int middle = int(w.box.center().y() * scale);
        int inkTop = -1, inkFoot = -1;
        for (int y = middle; y >= int(w.box.top() * scale) && !rule(y); --y)
            if (dark(y, 128, left, right) > 0)
                inkTop = y;
        for (int y = middle; y <= int(w.box.bottom() * scale) && !rule(y); ++y)
            if (dark(y, 128, left, right) > 0)
                inkFoot = y;
        if (inkTop < 0 || inkFoot < 0)
            return;
        std::optional<int> above;
        for (int y = inkTop - 1; y >= inkTop - int(8 * scale) && !above; --y)
            if (rule(y))
                above = y;
        if (!above || (inkTop - *above - 1) / scale >= 1.4)
            return;
        bool ruleUnder = false;
        for (int y = inkFoot + 1; y <= inkFoot + int(3 * scale) && !ruleUnder; ++y)
            ruleUnder = rule(y);
        // (in a box: a line drawn down beside the word on its left, from 3 pt over the
        // rule above, as a table's lines run on through its rows, past the word's ink)
        bool boxed = false;
        for (int x = left - 1; x >= qMax(0, left - int(8 * scale)) && !boxed; --x) {
            boxed = true;
            for (int y = qMax(0, *above - int(3 * scale)); y <= inkFoot && boxed; ++y)
                boxed = image.constScanLine(y)[x] < 200;
        }
        if (!ruleUnder && boxed)
            found << QStringLiteral("%1: %2 %3 pt under the rule above it")
                         .arg(pageName(b, sheet, page), w.text)
                         .arg((inkTop - *above - 1) / scale, 0, 'f', 1);
    });
    return found;
}

// A page of a sheet that goes on over pages (its heading rows repeated) left mostly empty
// while its next page holds records: its ink (words and rules) ends above the middle of the
// paper and the next page prints a word of a value the sheet shows (of three characters or
// more: not an item's number); and a page after the sheet's first that prints no record, only
// the form's own texts (its heading rows, the numbers of its empty rows). A form's faces keep
// to their own pages.
QStringList pagesLeftEmpty(const Book& b)
{
    QStringList found;
    for (const QString& sheet : b.flowing) {
        const QList<int> pages = b.pagesOf(sheet);
        QStringList values;
        for (const QString& value : b.cellTexts(sheet))
            values << printed::squeezed(value);
        const QSet<QString> own = b.own.value(sheet);
        for (qsizetype i = 1; i < pages.size(); ++i) {
            const bool record = std::any_of(b.pages[pages[i]].words.cbegin(), b.pages[pages[i]].words.cend(), [&](const printed::Word& w) {
                const QString word = printed::squeezed(w.text);
                return !word.isEmpty() && !own.contains(word) && std::any_of(values.cbegin(), values.cend(), [&](const QString& v) {
                    return !v.isEmpty() && (v.contains(word) || word.contains(v));
                });
            });
            if (!record)
                found << QStringLiteral("%1: prints no record, only the form's own texts").arg(pageName(b, sheet, pages[i]));
        }
        for (qsizetype i = 0; i + 1 < pages.size(); ++i) {
            const printed::Page& page = b.pages[pages[i]];
            double lowest = 0;
            for (const printed::Word& w : page.words)
                lowest = qMax(lowest, w.box.bottom());
            for (int y = page.image.height() - 1; y >= 0 && y / (printed::InkDpi / 72.0) > lowest; --y) {
                const uchar* line = page.image.constScanLine(y);
                if (std::any_of(line, line + page.image.width(), [](uchar dot) { return dot < 200; })) {
                    lowest = y / (printed::InkDpi / 72.0);
                    break;
                }
            }
            if (lowest >= page.size.height() / 2)
                continue;
            for (const printed::Word& w : b.pages[pages[i + 1]].words) {
                const QString word = printed::squeezed(w.text);
                if (word.size() >= 3 && std::any_of(values.cbegin(), values.cend(), [&](const QString& v) { return v.contains(word); })) {
                    found << QStringLiteral("%1: its ink ends at %2 pt of %3, the next page holds %4")
                                 .arg(pageName(b, sheet, pages[i]))
                                 .arg(lowest, 0, 'f', 1)
                                 .arg(page.size.height(), 0, 'f', 1)
                                 .arg(w.text);
                    break;
                }
            }
        }
    }
    return found;
}

// The words a cell prints: on its page, their middles within its rows' height and their
// starts within its columns.
QList<printed::Word> wordsOfCell(const Book& b, const printed::PrintedCell& cell)
{
    QList<printed::Word> out;
    for (const printed::Word& w : b.pages[cell.page].words)
        if (w.box.center().y() >= cell.box.top() && w.box.center().y() <= cell.box.bottom() &&
            w.box.left() >= cell.box.left() - 1 && w.box.left() < cell.box.right() - 1)
            out << w;
    return out;
}

// How many lines words print in: runs of words whose feet lie within 3 pt of each other.
int linesOf(const QList<printed::Word>& words)
{
    QList<double> feet;
    for (const printed::Word& w : words)
        feet << w.box.bottom();
    std::sort(feet.begin(), feet.end());
    int lines = 0;
    for (qsizetype i = 0; i < feet.size(); ++i)
        if (i == 0 || feet[i] - feet[i - 1] >= 3)
            ++lines;
    return lines;
}

// Each row of a sheet's pages with the words of each of its cells taken that print (a cell
// of several rows belongs to its first).
template<typename Taken, typename Each>
void eachRowOf(const Book& b, Taken taken, Each each)
{
    for (auto it = b.printedCells.cbegin(); it != b.printedCells.cend(); ++it) {
        QMap<std::pair<int, int>, QList<std::pair<const printed::PrintedCell*, QList<printed::Word>>>> rows;
        for (const printed::PrintedCell& cell : it.value())
            if (taken(cell))
                if (const QList<printed::Word> words = wordsOfCell(b, cell); !words.isEmpty())
                    rows[{cell.page, cell.row}].append({&cell, words});
        for (auto row = rows.cbegin(); row != rows.cend(); ++row)
            each(it.key(), row.key().first, row.key().second, row.value());
    }
}

// Each row of a sheet's pages the output raised, with the words of each of its cells that
// print.
template<typename Each>
void eachRaisedRow(const Book& b, Each each)
{
    eachRowOf(b, [](const printed::PrintedCell& cell) { return cell.raised(); }, each);
}

// Texts of one row at different heights: in a row the output raised, or set in the middle of
// any row, texts of one line whose middles lie more than 2 pt apart (a value below its caption's or its unit's line, an empty
// （　　） whose brackets stand apart); a seal (印) follows its name's last line.
QStringList rowTextsApart(const Book& b)
{
    QStringList found;
    // (a value printed below a line it leaves empty stands lower than the texts beside it)
    const auto taken = [](const printed::PrintedCell& cell) { return cell.raised() || cell.middle; };
    eachRowOf(b, taken, [&](const QString& sheet, int page, int row, const auto& cells) {
        QList<std::pair<double, QString>> middles;
        for (const auto& [cell, words] : cells)
            if (linesOf(words) == 1 && !(words.size() == 1 && words.first().text == QStringLiteral("印"))) {
                double top = words.first().box.top(), foot = words.first().box.bottom();
                QString text;
                for (const printed::Word& w : words) {
                    top = qMin(top, w.box.top());
                    foot = qMax(foot, w.box.bottom());
                    text += w.text;
                }
                middles.append({(top + foot) / 2, cell->a1 + ' ' + text});
            }
        std::sort(middles.begin(), middles.end());
        if (middles.size() >= 2 && middles.last().first - middles.first().first > 2)
            found << QStringLiteral("%1 row %2: %3 and %4 %5 pt apart")
                         .arg(pageName(b, sheet, page))
                         .arg(row)
                         .arg(middles.first().second, middles.last().second)
                         .arg(middles.last().first - middles.first().first, 0, 'f', 1);
    });
    return found;
}

// A row taller than its lines need: a row the output raised whose texts print one line each,
// or whose height would hold a line more than its most lines (a line's pitch about 0.8 of a
// word's box, a row's padding and clearance 10 pt at most as the sheet measures them).
QStringList rowsTallerThanTheirLines(const Book& b)
{
    QStringList found;
    eachRaisedRow(b, [&](const QString& sheet, int page, int row, const auto& cells) {
        int lines = 0;
        double box = 0, height = 0, form = 0;
        for (const auto& [cell, words] : cells) {
            lines = qMax(lines, linesOf(words));
            for (const printed::Word& w : words)
                box = qMax(box, w.box.height());
            height = cell->rowHeight;
            form = cell->templateHeight;
        }
        const double scale = b.columns.value(sheet).scale;
        if (lines <= 1 || height > (lines + 1) * box * 0.8 + 10 * scale)
            found << QStringLiteral("%1 row %2: %3 pt (the form's %4) for %5 line(s)")
                         .arg(pageName(b, sheet, page))
                         .arg(row)
                         .arg(height / scale, 0, 'f', 2)
                         .arg(form / scale, 0, 'f', 2)
                         .arg(lines);
    });
    return found;
}

// A number apart from its unit: a unit (㎡, ｍ, ％, 円 …) printed right after a number (the
// nearest to its line of those within 40 pt to its left), whose foot lies more than 1.5 pt
// from the number's.
QStringList numbersApartFromUnits(const Book& b)
{
    static const QStringList units{"㎡", "ｍ", "m", "％", "%", "cm", "mm", "円", "百万円", "棟", "戸", "台", "基"};
    QStringList found;
    for (const auto& [sheet, title] : printed::sheetTitles())
        for (int page : b.pagesOf(sheet)) {
            const QList<printed::Word>& words = b.pages[page].words;
            for (const printed::Word& unit : words) {
                if (!units.contains(unit.text))
                    continue;
                const printed::Word* number = nullptr;
                for (const printed::Word& w : words)
                    if (!w.text.isEmpty() && w.text.back().isDigit() && w.box.right() <= unit.box.left() + 1 &&
                        unit.box.left() - w.box.right() < 40 && std::abs(w.box.center().y() - unit.box.center().y()) < unit.box.height() &&
                        (!number || std::abs(w.box.center().y() - unit.box.center().y()) <
                                        std::abs(number->box.center().y() - unit.box.center().y())))
                        number = &w;
                if (number && std::abs(number->box.bottom() - unit.box.bottom()) > 1.5)
                    found << QStringLiteral("%1: %2 %3 %4 pt off its line")
                                 .arg(pageName(b, sheet, page), number->text, unit.text)
                                 .arg(unit.box.bottom() - number->box.bottom(), 0, 'f', 1);
            }
        }
    return found;
}

// A value printed larger than the template sets it: a word of a cell whose size (its box is
// 1.3 times its size) passes the template's for that cell by more than 0.2 pt.
QStringList wordsAboveTheTemplateSize(const Book& b)
{
    QStringList found;
    for (auto it = b.printedCells.cbegin(); it != b.printedCells.cend(); ++it)
        for (const printed::PrintedCell& cell : it.value())
            for (const printed::Word& w : wordsOfCell(b, cell))
                if (w.box.height() / 1.3 > cell.templateSize + 0.2)
                    found << QStringLiteral("%1 %2: %3 at %4 pt, the form's %5 pt")
                                 .arg(pageName(b, it.key(), cell.page), cell.a1, w.text)
                                 .arg(w.box.height() / 1.3, 0, 'f', 2)
                                 .arg(cell.templateSize, 0, 'f', 2);
    return found;
}

// Every check on a book: the findings, each named by its check.
QStringList everyFinding(const Book& b)
{
    QStringList found;
    const QList<std::pair<QString, std::function<QStringList(const Book&)>>> checks{
        {"facesOffTheirPages", facesOffTheirPages},     {"wordsBelowSevenPoints", wordsBelowSevenPoints},
        {"wordsPastThePrintArea", wordsPastThePrintArea}, {"wordsOverOthers", wordsOverOthers},
        {"valuesNotWhole", valuesNotWhole},             {"charactersWithoutInk", charactersWithoutInk},
        {"loneBrackets", loneBrackets},                 {"marksAtLineEnds", marksAtLineEnds},
        {"unitsBroken", unitsBroken},                   {"sealsInsideNames", sealsInsideNames},
        {"wordsCutByRules", wordsCutByRules},           {"wordsOnTheRuleAbove", wordsOnTheRuleAbove},
        {"wordsBroken", wordsBroken},
        {"charactersAlone", charactersAlone},           {"pagesLeftEmpty", pagesLeftEmpty},
        {"rowTextsApart", rowTextsApart},
        {"rowsTallerThanTheirLines", rowsTallerThanTheirLines}, {"numbersApartFromUnits", numbersApartFromUnits},
        {"wordsAboveTheTemplateSize", wordsAboveTheTemplateSize}};
    for (const auto& [name, check] : checks)
        for (const QString& one : check(b))
            found << name + ": " + one;
    for (const QString& row : b.highRows)
        found << "rowsAboveTheHighest: " + row;
    return found;
}

} // namespace

class PrintedFormsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyBook_data();
    void bookPrintsTheForms_data() { everyBook_data(); }
    void bookPrintsTheForms();
    void facesKeepTheirPages_data() { everyBook_data(); }
    void facesKeepTheirPages();
    void noPageWithoutText_data() { everyBook_data(); }
    void noPageWithoutText();
    void noWordBelowSevenPoints_data() { everyBook_data(); }
    void noWordBelowSevenPoints();
    void noWordPastThePrintArea_data() { everyBook_data(); }
    void noWordPastThePrintArea();
    void noWordOverAnother_data() { everyBook_data(); }
    void noWordOverAnother();
    void shownValuesPrintWhole_data() { everyBook_data(); }
    void shownValuesPrintWhole();
    void noCharacterWithoutInk_data() { everyBook_data(); }
    void noCharacterWithoutInk();
    void noBracketAlone_data() { everyBook_data(); }
    void noBracketAlone();
    void noRowAboveTheHighest_data() { everyBook_data(); }
    void noRowAboveTheHighest();
    void noLineStartsWithAClosingMark_data() { everyBook_data(); }
    void noLineStartsWithAClosingMark();
    void numbersPrintOnOneLine_data() { everyBook_data(); }
    void numbersPrintOnOneLine();
    void sealsFollowWholeNames_data() { everyBook_data(); }
    void sealsFollowWholeNames();
    void noLineCutByARule_data() { everyBook_data(); }
    void noLineCutByARule();
    void noTextOnTheRuleAbove_data() { everyBook_data(); }
    void noTextOnTheRuleAbove();
    void wordsPrintWhole_data() { everyBook_data(); }
    void wordsPrintWhole();
    void noCharacterAlone_data() { everyBook_data(); }
    void noCharacterAlone();
    void noPageLeftMostlyEmpty_data() { everyBook_data(); }
    void noPageLeftMostlyEmpty();
    void rowTextsAtOneHeight_data() { everyBook_data(); }
    void rowTextsAtOneHeight();
    void rowsNoTallerThanTheirLines_data() { everyBook_data(); }
    void rowsNoTallerThanTheirLines();
    void numbersOnTheirUnitsLine_data() { everyBook_data(); }
    void numbersOnTheirUnitsLine();
    void noWordAboveTheTemplateSize_data() { everyBook_data(); }
    void noWordAboveTheTemplateSize();
    void namesPrintTheirOwnCharacters();
    void recordContentsBreakAlikeWhateverTheirCharacters();
    void longValuesPrintWhole_data();
    void longValuesPrintWhole();
    void longestValuesLineUp_data();
    void longestValuesLineUp();
    void itemsCarryTheirLabels_data();
    void itemsCarryTheirLabels();
    void drawnProjectsPrintWell_data();
    void drawnProjectsPrintWell();
    void registrationOnTheOfficesLine_data();
    void registrationOnTheOfficesLine();
    void listsKeepTheirItemsWhole_data();
    void listsKeepTheirItemsWhole();

private:
    const Book& book(int buildings, bool longest = false);
    QMap<QPair<int, bool>, Book> m_books;
};

void PrintedFormsTest::initTestCase()
{
    if (printed::office().isEmpty())
        QSKIP("LibreOffice is not installed here (the set-up installs libreoffice-calc-nogui)");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed here (the set-up installs poppler-utils)");
}

// Each book is printed once, when a check first asks for it; MILTEA_KEEP_PDF names a folder
// to keep the books' PDFs in.
const Book& PrintedFormsTest::book(int buildings, bool longest)
{
    const QPair<int, bool> key{buildings, longest};
    if (!m_books.contains(key)) {
        const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF");
        m_books.insert(key, printed::printBook(buildings,
                                               keep.isEmpty() ? QString()
                                                              : QStringLiteral("%1/book%2%3.pdf")
                                                                    .arg(keep)
                                                                    .arg(buildings)
                                                                    .arg(longest ? "long" : ""),
                                               longest));
    }
    return m_books[key];
}

void PrintedFormsTest::everyBook_data()
{
    QTest::addColumn<int>("buildings");
    QTest::addColumn<bool>("longest");
    QTest::newRow("1 building") << 1 << false;
    QTest::newRow("2 buildings") << 2 << false;
    QTest::newRow("3 buildings") << 3 << false;
    QTest::newRow("1 building, longest values") << 1 << true;
    QTest::newRow("3 buildings, longest values") << 3 << true;
}

#define PRINTED_BOOK                                                                                                   \
    QFETCH(int, buildings);                                                                                            \
    QFETCH(bool, longest);                                                                                             \
    const Book& b = book(buildings, longest);                                                                          \
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error))

void PrintedFormsTest::bookPrintsTheForms()
{
    PRINTED_BOOK;
    // each form starts on a page of its own (its title on it) and prints its pages, the
    // longest values within them
    const QMap<QString, int> expected = expectedPages(buildings, b);
    int total = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const int pages = b.count.value(it.key());
        QVERIFY2(pages == it.value(),
                 qPrintable(QStringLiteral("%1 prints %2 pages, not %3").arg(it.key()).arg(pages).arg(it.value())));
        total += pages;
    }
    // the data sheet does not print with the forms
    QCOMPARE(b.pages.size(), total);
}

void PrintedFormsTest::facesKeepTheirPages()
{
    PRINTED_BOOK;
    const QStringList found = facesOffTheirPages(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 faces off their pages").arg(found.size())));
}

void PrintedFormsTest::noPageWithoutText()
{
    PRINTED_BOOK;
    for (int i = 0; i < b.pages.size(); ++i)
        QVERIFY2(!b.pages[i].words.isEmpty(), qPrintable(QStringLiteral("page %1 is empty").arg(i + 1)));
}

void PrintedFormsTest::noWordBelowSevenPoints()
{
    PRINTED_BOOK;
    const QStringList small = wordsBelowSevenPoints(b);
    QVERIFY2(noneFound(small), qPrintable(QStringLiteral("%1 words below 7 pt").arg(small.size())));
}

void PrintedFormsTest::noWordPastThePrintArea()
{
    PRINTED_BOOK;
    const QStringList past = wordsPastThePrintArea(b);
    QVERIFY2(noneFound(past), qPrintable(QStringLiteral("%1 words past the print area").arg(past.size())));
}

void PrintedFormsTest::noWordOverAnother()
{
    PRINTED_BOOK;
    const QStringList over = wordsOverOthers(b);
    QVERIFY2(noneFound(over), qPrintable(QStringLiteral("%1 words over others").arg(over.size())));
}

void PrintedFormsTest::shownValuesPrintWhole()
{
    PRINTED_BOOK;
    const QStringList cut = valuesNotWhole(b);
    QVERIFY2(noneFound(cut), qPrintable(QStringLiteral("%1 values not whole").arg(cut.size())));
}

void PrintedFormsTest::noCharacterWithoutInk()
{
    PRINTED_BOOK;
    for (int page = 0; page < b.pages.size(); ++page)
        QVERIFY2(!b.pages[page].image.isNull(), "the page is rendered");
    const QStringList blank = charactersWithoutInk(b);
    QVERIFY2(noneFound(blank), qPrintable(QStringLiteral("%1 words with characters printed without ink").arg(blank.size())));
}

void PrintedFormsTest::noBracketAlone()
{
    PRINTED_BOOK;
    const QStringList lone = loneBrackets(b);
    QVERIFY2(noneFound(lone), qPrintable(QStringLiteral("%1 brackets alone on their lines").arg(lone.size())));
}

void PrintedFormsTest::noRowAboveTheHighest()
{
    PRINTED_BOOK;
    QVERIFY2(noneFound(b.highRows), qPrintable(QStringLiteral("%1 rows above 409 pt").arg(b.highRows.size())));
}

void PrintedFormsTest::noLineStartsWithAClosingMark()
{
    PRINTED_BOOK;
    const QStringList found = marksAtLineEnds(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 lines start with a closing mark or end with an opening one").arg(found.size())));
}

void PrintedFormsTest::numbersPrintOnOneLine()
{
    PRINTED_BOOK;
    const QStringList found = unitsBroken(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 numbers broken over lines").arg(found.size())));
}

void PrintedFormsTest::sealsFollowWholeNames()
{
    PRINTED_BOOK;
    QVERIFY2(!b.sealed.value(QStringLiteral("確認申請")).isEmpty(), "確認申請 prints 印 after the applicant");
    const QStringList found = sealsInsideNames(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 seals inside names").arg(found.size())));
}

void PrintedFormsTest::noLineCutByARule()
{
    PRINTED_BOOK;
    const QStringList found = wordsCutByRules(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 lines cut by a rule").arg(found.size())));
}

void PrintedFormsTest::noTextOnTheRuleAbove()
{
    PRINTED_BOOK;
    const QStringList found = wordsOnTheRuleAbove(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 words on the rule above them").arg(found.size())));
}

void PrintedFormsTest::wordsPrintWhole()
{
    PRINTED_BOOK;
    const QStringList found = wordsBroken(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 names, numbers or words broken over lines").arg(found.size())));
}

void PrintedFormsTest::noCharacterAlone()
{
    PRINTED_BOOK;
    const QStringList found = charactersAlone(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 characters alone on a line").arg(found.size())));
}

void PrintedFormsTest::noPageLeftMostlyEmpty()
{
    PRINTED_BOOK;
    const QStringList found = pagesLeftEmpty(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 pages left mostly empty").arg(found.size())));
}

void PrintedFormsTest::rowTextsAtOneHeight()
{
    PRINTED_BOOK;
    const QStringList found = rowTextsApart(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 rows with texts at different heights").arg(found.size())));
}

void PrintedFormsTest::rowsNoTallerThanTheirLines()
{
    PRINTED_BOOK;
    const QStringList found = rowsTallerThanTheirLines(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 rows taller than their lines").arg(found.size())));
}

void PrintedFormsTest::numbersOnTheirUnitsLine()
{
    PRINTED_BOOK;
    const QStringList found = numbersApartFromUnits(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 numbers apart from their units").arg(found.size())));
}

void PrintedFormsTest::noWordAboveTheTemplateSize()
{
    PRINTED_BOOK;
    const QStringList found = wordsAboveTheTemplateSize(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 words above the template's size").arg(found.size())));
}

// Names typed through the input method with characters the IPA fonts lack (𠮷, 𤋮) print as
// themselves: the text read back holds them and the PDF embeds a font that holds each, the
// fallback after the IPA fonts; the IPA fonts' own rarer characters (髙, 﨑, 𡈽, 𣘺) beside them.
void PrintedFormsTest::namesPrintTheirOwnCharacters()
{
    const QList<std::pair<QString, QString>> names{
        {"Name7", "株式会社𠮷野不動産　代表取締役　髙﨑　太郎"}, {"Name2", "𣘺本　𤋮"}, {"Name3", "𡈽屋　美奈子"}};
    QList<printed::Value> values = printed::realisticValues(1);
    for (const auto& [column, name] : names)
        printed::addValues(values, "GAIYOU", 0, {{column, name}});
    const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF");
    const Book b = printed::printValues(1, values, keep.isEmpty() ? QString() : keep + QStringLiteral("/names.pdf"));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    QString text;
    for (const printed::Page& page : b.pages)
        text += printed::squeezed(page.linesText());
    for (const auto& [column, name] : names)
        QVERIFY2(printed::holdsWhole(text, printed::squeezed(name)), qPrintable(name + " is not printed"));
    for (const char32_t c : QStringLiteral("𠮷𤋮").toUcs4()) {
        QProcess fc;
        fc.start(QStringLiteral("fc-list"), {QStringLiteral(":charset=%1").arg(uint(c), 0, 16), QStringLiteral("postscriptname")});
        QVERIFY(fc.waitForFinished(-1));
        QStringList holding = QString::fromUtf8(fc.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (QString& font : holding)
            font = font.section(u'=', 1).trimmed();
        QVERIFY2(std::any_of(b.fonts.cbegin(), b.fonts.cend(), [&](const QString& f) { return holding.contains(f); }),
                 qPrintable(QStringLiteral("%1 printed in none of the fonts that hold it (%2): the PDF embeds %3")
                                .arg(QString::fromUcs4(&c, 1), holding.join(u','), b.fonts.join(u','))));
    }
    const QStringList found = everyFinding(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 findings").arg(found.size())));
}

void PrintedFormsTest::drawnProjectsPrintWell_data()
{
    // (seed, buildings, values): the cases offices reported (seed 0) and the record books
    // they printed, the seeds that found faults, and a few more; MILTEA_PRINT_SEEDS ("1-40",
    // "7,12") draws the seeds named instead, each for 1, 2 and 3 buildings in turn
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("buildings");
    QTest::addColumn<QList<printed::Value>>("values");
    const QString asked = qEnvironmentVariable("MILTEA_PRINT_SEEDS");
    if (asked.isEmpty()) {
        QTest::newRow("reported cases, 2 buildings") << 0u << 2 << printed::reportedValues(2);
        QTest::newRow("values kept whole at their size, 2 buildings") << 0u << 2 << printed::keptAtTheirSizeValues(2);
        QTest::newRow("long records at the top of 記録") << 0u << 1 << printed::recordsAtTheTopValues(1);
        QTest::newRow("long records at the top and the foot of 記録") << 0u << 1 << printed::recordsAtTheTopAndTheFootValues(1);
        QTest::newRow("30 records and a number of 20 digits in 記録") << 0u << 1 << printed::thirtyRecordsValues(1);
        for (const auto& [seed, buildings] :
             {std::pair{9u, 1}, std::pair{7u, 2}, std::pair{3u, 3}, std::pair{96u, 1}, std::pair{117u, 1}, std::pair{171u, 1},
              std::pair{8u, 3}, std::pair{33u, 1}, std::pair{25u, 2}})
            QTest::addRow("seed %u, %d buildings", seed, buildings) << seed << buildings << printed::drawn::values(seed, buildings);
        return;
    }
    for (const QString& part : asked.split(u',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(u'-');
        const quint32 from = ends.first().toUInt(), to = ends.last().toUInt();
        for (quint32 seed = from; seed <= to; ++seed)
            QTest::addRow("seed %u, %d buildings", seed, int(seed % 3) + 1)
                << seed << int(seed % 3) + 1 << printed::drawn::values(seed, int(seed % 3) + 1);
    }
}

void PrintedFormsTest::drawnProjectsPrintWell()
{
    // each book is printed, checked and let go
    QFETCH(quint32, seed);
    QFETCH(int, buildings);
    QFETCH(QList<printed::Value>, values);
    const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF");
    // (a fixed case named by its row)
    const QString name = seed > 0 ? QStringLiteral("seed%1-%2").arg(seed).arg(buildings)
                                  : QString::fromUtf8(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    const Book b = printed::printValues(buildings, values, keep.isEmpty() ? QString() : QStringLiteral("%1/%2.pdf").arg(keep, name));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    for (int i = 0; i < b.pages.size(); ++i)
        QVERIFY2(!b.pages[i].words.isEmpty(), qPrintable(QStringLiteral("page %1 is empty").arg(i + 1)));
    const QMap<QString, int> expected = expectedPages(buildings, b);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(b.count.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1 prints %2 pages, not %3").arg(it.key()).arg(b.count.value(it.key())).arg(it.value())));
    const QStringList found = everyFinding(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 findings").arg(found.size())));
}

void PrintedFormsTest::recordContentsBreakAlikeWhateverTheirCharacters()
{
    // 記録's contents holding characters outside the basic plane (a surrogate pair each) print
    // in the lines of the same contents in characters of the basic plane (吉 in their places),
    // their words whole: once 「…打合せ（共同 / 住宅、…」, 「建 / 築主」 and 「保育 / 所」
    const QString content = QStringLiteral("不動産の髙﨑様と打合せ（共同住宅、保育所（定員30名））、議事録を作成し建築主へ送付");
    const QStringList contents{QStringLiteral("𠮷野𤋮") + content, QStringLiteral("𠮷野") + content,
                               QStringLiteral("𠮷𡈽𣘺𤋮𠀋𠂉𠂢𠂤𠆢𠈓𠌫𠍱") + content};
    const auto plain = [](const QString& text) {
        QString out;
        for (const char32_t c : text.toUcs4())
            out += c > 0xFFFF ? QStringLiteral("吉") : QString::fromUcs4(&c, 1);
        return out;
    };
    // (each content an item of its own without a title or a date, its plain one after them all)
    QList<printed::Value> values = printed::realisticValues(1);
    for (int item = 0; item < 2 * contents.size(); ++item)
        printed::addValues(values, "StrIntTable", item,
                           {{"F_STR01", ""}, {"F_STR02", ""}, {"F_STR03", ""}, {"F_STR04", ""},
                            {"F_STR05", item < contents.size() ? contents[item] : plain(contents[item - contents.size()])}});
    const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF");
    const Book b = printed::printValues(1, values, keep.isEmpty() ? QString() : keep + QStringLiteral("/record-planes.pdf"));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    // (the lines of the first half's contents: the words from the first content's left to
    // the second half's heading)
    QVERIFY(b.count.value(QStringLiteral("記録")) >= 1);
    const printed::Page& page = b.pages[b.first[QStringLiteral("記録")]];
    double from = -1, to = page.size.width();
    for (const printed::Word& w : page.words) {
        if (w.text.startsWith(contents[0].left(2))) // (𠮷, a word of its font)
            from = w.box.left();
        if (w.text == QStringLiteral("監理業務"))
            to = w.box.left();
    }
    QVERIFY2(from >= 0, "the first content is printed");
    printed::Page half;
    for (const printed::Word& w : page.words)
        if (w.box.left() >= from - 1 && w.box.left() < to)
            half.words << w;
    QStringList lines;
    for (const QString& line : half.lines())
        lines << printed::squeezed(line);
    // the printed lines of a content: the run of lines that reads it whole
    const auto linesOf = [&](const QString& text) {
        for (qsizetype first = 0; first < lines.size(); ++first) {
            QString read;
            for (qsizetype l = first; l < lines.size() && text.startsWith(read + lines[l]) && !lines[l].isEmpty(); ++l) {
                read += lines[l];
                if (read == text)
                    return lines.mid(first, l - first + 1);
            }
        }
        return QStringList{};
    };
    for (const QString& text : contents) {
        const QStringList printedLines = linesOf(text), plainLines = linesOf(plain(text));
        QVERIFY2(!printedLines.isEmpty() && plainLines.size() >= 2,
                 qPrintable(text + QStringLiteral(" not printed whole:\n") + lines.join(u'\n')));
        QStringList asPlain;
        for (const QString& line : printedLines)
            asPlain << plain(line);
        QVERIFY2(asPlain == plainLines, qPrintable(printedLines.join(u'/') + QStringLiteral(" against ") + plainLines.join(u'/')));
        for (const QString& word : {QStringLiteral("建築主"), QStringLiteral("保育所"), QStringLiteral("打合せ")})
            QVERIFY2(std::any_of(printedLines.cbegin(), printedLines.cend(), [&](const QString& l) { return l.contains(word); }),
                     qPrintable(word + QStringLiteral(" parted: ") + printedLines.join(u'/')));
    }
    QCOMPARE(linesOf(contents[0]), (QStringList{QStringLiteral("𠮷野𤋮不動産の髙﨑様と打合せ"),
                                                QStringLiteral("（共同住宅、保育所（定員30名））、"),
                                                QStringLiteral("議事録を作成し建築主へ送付")}));
    const QStringList found = everyFinding(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 findings").arg(found.size())));
}

void PrintedFormsTest::longValuesPrintWhole_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("value");
    using namespace printed::texts;
    QTest::newRow("確認申請 第三面: 特定工程") << "確認申請" << 3 << Stage;
    QTest::newRow("概要書 第二面: 特定工程") << "概要書" << 2 << Stage;
    QTest::newRow("確認申請 第二面: the owner's furigana") << "確認申請" << 2 << OwnerFurigana;
    QTest::newRow("台帳: the owner's furigana") << "台帳" << 1 << OwnerFurigana;
    QTest::newRow("台帳: the budget") << "台帳" << 2 << Budget;
    QTest::newRow("台帳: the grand total") << "台帳" << 2 << GrandTotal;
    QTest::newRow("台帳: the owner's address") << "台帳" << 1 << OwnerAddress;
    QTest::newRow("防火対象物: the main uses") << "防火対象物" << 1 << MainUses;
    QTest::newRow("防火対象物: the notifier") << "防火対象物" << 1 << Owner;
    QTest::newRow("中間申請: an inspected stage in its brackets") << "中間申請" << 3 << "（" + InspectedStage + "）";
    QTest::newRow("完了申請: an inspected stage in its brackets") << "完了申請" << 3 << "（" + InspectedStage + "）";
    QTest::newRow("中間申請: the certificate number") << "中間申請" << 3 << Certificate + "号";
    QTest::newRow("計画変更: the certificate number") << "計画変更" << 1 << "第" + Certificate + "号";
}

void PrintedFormsTest::longValuesPrintWhole()
{
    QFETCH(QString, sheet);
    QFETCH(int, page);
    QFETCH(QString, value);
    for (int buildings : {1, 2, 3}) {
        const Book& b = book(buildings);
        QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
        const QString text = b.text(sheet, page);
        QVERIFY2(printed::holdsWhole(text, printed::squeezed(value)),
                 qPrintable(QStringLiteral("%1 buildings: %2 not whole on the page:\n%3").arg(buildings).arg(value, text)));
    }
}

void PrintedFormsTest::longestValuesLineUp_data()
{
    // (buildings, sheet, page, lines): printed lines of the book of the longest values, each
    // as a whole line of the page
    QTest::addColumn<int>("buildings");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("台帳: every kind of work, broken between two kinds")
        << 1 << "台帳" << 1 << QStringList{"工事種別■新築■増築■改築■移転■用途変更", "■大規模の修繕■大規模の模様替"};
    QTest::newRow("概要書 第二面: no back road, no unit")
        << 1 << "概要書" << 2 << QStringList{"【イ.幅員】8.00ｍ側面道路6.00ｍ", "【ロ.敷地と接している部分の長さ】24.50ｍ"};
    for (int buildings : {1, 3}) {
        QTest::addRow("確認申請 第二面 of %d: the registration under the office's name", buildings)
            << buildings << "確認申請" << 2
            << QStringList{"【ハ.建築士事務所名】" + printed::longest::Office, "【ニ.郵便番号】160-0023"};
    }
}

void PrintedFormsTest::longestValuesLineUp()
{
    QFETCH(int, buildings);
    QFETCH(QString, sheet);
    QFETCH(int, page);
    QFETCH(QStringList, lines);
    const Book& b = book(buildings, true);
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    QVERIFY2(page <= b.count.value(sheet), "the page is printed");
    QStringList printedLines;
    for (const QString& line : b.pages[b.first[sheet] + page - 1].lines())
        printedLines << printed::squeezed(line);
    for (const QString& line : lines)
        QVERIFY2(printedLines.contains(printed::squeezed(line)),
                 qPrintable(QStringLiteral("no line %1:\n%2").arg(line, printedLines.join('\n'))));
}

void PrintedFormsTest::itemsCarryTheirLabels_data()
{
    // (buildings, sheet, page, printed lines): each line's texts, left to right, on one line
    // of the page; "{D984}" stands for the text of that data-sheet cell. Building 1 has
    // three floors (確認申請 pages 4-6), building 2 two (pages 7-8), building 3 five.
    QTest::addColumn<int>("buildings");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("確認申請 第一面: the form's number") << 1 << "確認申請" << 1
                                                    << QStringList{"第二号様式（第一条の三関係）（Ａ４）"};
    for (const auto& [building, page, cell] : {std::tuple{1, 4, "D206"}, std::tuple{2, 7, "D984"}, std::tuple{3, 9, "D1317"}})
        QTest::addRow("確認申請 第四面 of building %d: fire resistance", building)
            << 3 << "確認申請" << page << QStringList{QStringLiteral("【5.耐火建築物】{%1}").arg(cell)};
    QTest::newRow("委任状: the building and its site under 記")
        << 1 << "委任状" << 1
        << QStringList{"建築物の名称（仮称）神田錦町レジデンス", "建築場所東京都千代田区神田錦町三丁目１５番１、１５番２"};
    QTest::newRow("概要書 第二面: the side and back roads")
        << 1 << "概要書" << 2
        << QStringList{"【イ.幅員】8.00ｍ側面道路6.00ｍ", "【ロ.敷地と接している部分の長さ】24.50ｍ背面道路幅員4.00ｍ"};
    QTest::newRow("工事届 第四面: the tenure of the dwellings removed")
        << 3 << "工事届" << 4 << QStringList{"住宅の利用関係持家"};
    QTest::newRow("監理報告: the area's unit") << 1 << "監理報告" << 1 << QStringList{"5.延べ面積6,543.21㎡"};
    QTest::newRow("台帳: the cost table's four columns")
        << 1 << "台帳" << 2
        << QStringList{"予算契約追加・変更計", "建築工事320,000,000円320,000,000円12,000,000円332,000,000円"};
    QTest::newRow("台帳: fees, floors, height and buildings with their units")
        << 1 << "台帳" << 1
        << QStringList{"契約報酬額12,500,000円", "受領報酬額6,250,000円", "階数（地上）4階", "階数（地下）1階",
                       "最高の高さ29.80ｍ", "建築物の数1棟"};
}

void PrintedFormsTest::itemsCarryTheirLabels()
{
    QFETCH(int, buildings);
    QFETCH(QString, sheet);
    QFETCH(int, page);
    QFETCH(QStringList, lines);
    const Book& b = book(buildings);
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    QVERIFY2(page <= b.count.value(sheet), "the page is printed");
    // the page's printed lines: words whose middles lie at one height, left to right
    QList<QList<printed::Word>> rows;
    for (const printed::Word& w : b.pages[b.first[sheet] + page - 1].words) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const QList<printed::Word>& r) {
            return std::abs(r.first().box.center().y() - w.box.center().y()) < 2;
        });
        if (row == rows.end())
            rows.append({w});
        else
            row->append(w);
    }
    QStringList printedLines;
    for (QList<printed::Word>& r : rows) {
        std::sort(r.begin(), r.end(), [](const printed::Word& a, const printed::Word& c) { return a.box.left() < c.box.left(); });
        QString line;
        for (const printed::Word& w : r)
            line += w.text;
        printedLines << printed::squeezed(line);
    }
    static const QRegularExpression ref(QStringLiteral("\\{([A-Z]+[0-9]+)\\}"));
    for (QString line : lines) {
        for (QRegularExpressionMatch m = ref.match(line); m.hasMatch(); m = ref.match(line)) {
            QVERIFY2(!b.data.value(m.captured(1)).isEmpty(), qPrintable(m.captured(1) + " holds a value"));
            line.replace(m.capturedStart(), m.capturedLength(), b.data.value(m.captured(1)));
        }
        line = printed::squeezed(line);
        QVERIFY2(std::any_of(printedLines.cbegin(), printedLines.cend(), [&](const QString& l) { return l.contains(line); }),
                 qPrintable(QStringLiteral("no line with %1:\n%2").arg(line, printedLines.join('\n'))));
    }
}

void PrintedFormsTest::registrationOnTheOfficesLine_data()
{
    // (sheet, face, the cell of the office over its registration, its caption, the
    // registration's data cell): the designer, the agent, the supervisor and the contractor
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("registration");
    const QString office = QStringLiteral("【ハ.建築士事務所名】"), branch = QStringLiteral("【ロ.営業所名】");
    const QList<std::tuple<const char*, QString, QString>> parties{
        {"設計者", office, "D3"}, {"代理者", office, "D27"}, {"工事監理者", office, "D19"}, {"工事施工者", branch, "D60"}};
    for (const auto& [sheet, page, column, rows] :
         {std::tuple{"確認申請", 2, "C", QList<int>{64, 57, 77, 83}}, std::tuple{"概要書", 1, "C", QList<int>{20, 13, 33, 39}},
          std::tuple{"中間申請", 2, "B", QList<int>{64, 57, 77, 83}}, std::tuple{"完了申請", 2, "C", QList<int>{64, 57, 77, 83}}})
        for (qsizetype i = 0; i < parties.size(); ++i) {
            const auto& [party, caption, registration] = parties[i];
            QTest::addRow("%s: %s", sheet, party) << QString::fromUtf8(sheet) << page
                                                  << QString::fromLatin1(column) + QString::number(rows[i]) << caption << registration;
        }
}

void PrintedFormsTest::registrationOnTheOfficesLine()
{
    // a party with no office named (a contractor with no branch): its registration prints
    // on the line of the office's caption, the row at the form's height, no line printed
    // for the empty name; the book prints well otherwise
    QFETCH(QString, sheet);
    QFETCH(int, page);
    QFETCH(QString, cell);
    QFETCH(QString, caption);
    QFETCH(QString, registration);
    static const Book b = [] {
        const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF");
        return printed::printValues(1, printed::officelessValues(1),
                                    keep.isEmpty() ? QString() : keep + QStringLiteral("/officeless.pdf"));
    }();
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    QVERIFY2(page <= b.count.value(sheet), "the page is printed");
    const QString value = printed::squeezed(b.data.value(registration));
    QVERIFY2(!value.isEmpty(), qPrintable(registration));
    const QStringList lines = b.pages[b.first[sheet] + page - 1].lines();
    QStringList withValue;
    for (const QString& line : lines)
        if (printed::squeezed(line).contains(value))
            withValue << printed::squeezed(line);
    QVERIFY2(!withValue.isEmpty(), qPrintable(QStringLiteral("%1 not on one line:\n%2").arg(value, lines.join(u'\n'))));
    for (const QString& line : withValue)
        QVERIFY2(line.contains(printed::squeezed(caption)), qPrintable(QStringLiteral("%1 printed on %2").arg(value, line)));
    const QList<printed::PrintedCell> cells = b.printedCells.value(sheet);
    const auto printedCell = std::find_if(cells.cbegin(), cells.cend(), [&](const printed::PrintedCell& c) { return c.a1 == cell; });
    QVERIFY2(printedCell != cells.cend(), qPrintable(cell + " prints nothing"));
    QVERIFY2(std::abs(printedCell->rowHeight - printedCell->templateHeight) < 0.01,
             qPrintable(QStringLiteral("%1's row prints %2 pt high, the form's %3 pt")
                            .arg(cell).arg(printedCell->rowHeight).arg(printedCell->templateHeight)));
    static const QStringList found = everyFinding(b);
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 findings").arg(found.size())));
}

void PrintedFormsTest::listsKeepTheirItemsWhole_data()
{
    // (book, sheet, page, texts each printed on one line): lists whose items hold brackets,
    // which a larger size once broke inside them (「…（定員 / 30名）、駐輪場」, 「…協議（(5) / 項ロ・…」),
    // and 構造 一部 of 50 characters, which the smallest size once cut in four lines
    // (「鉄骨造、鉄骨鉄筋コンクリー / ト造…」), and a structure list a full page once cut in a line
    // fewer (「…造、補強 / コンクリートブロック造…」), the same with 一部 and uses in brackets on a page
    // whose empty rows at its end once counted (「…企業主導型保育所 / （定員30名）、駐輪場」), and
    // 記録's own breaks once parting a capacity from its number (「…（定員 / 30名の…」); each book
    // prints well otherwise
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("確認申請 第三面: main uses") << "brackets" << "確認申請" << 3 << QStringList{"企業主導型保育所（定員30名）、"};
    QTest::newRow("概要書 第二面: main uses") << "brackets" << "概要書" << 2 << QStringList{"企業主導型保育所（定員30名）、"};
    QTest::newRow("記録: a record of items in brackets") << "brackets" << "記録" << 1 << QStringList{"（(5)項ロ・(3)項ロ）"};
    QTest::newRow("確認申請 第三面: a structure list on a full page")
        << "full page" << "確認申請" << 3 << QStringList{"補強コンクリートブロック造", "エントランスキャノピー・"};
    QTest::newRow("記録: a capacity with its number") << "brackets" << "記録" << 1 << QStringList{"（定員30名の"};
    for (const auto& [sheet, page] : {std::pair{"確認申請", 3}, std::pair{"概要書", 2}})
        QTest::addRow("%s: a structure list with 一部 and main uses on a full page", sheet)
            << "full page lists" << QString::fromUtf8(sheet) << page
            << QStringList{"補強コンクリートブロック造、", "エントランスキャノピー・", "企業主導型保育所（定員30名）、"};
    for (const auto& [sheet, page] : {std::pair{"確認申請", 3}, std::pair{"概要書", 2}})
        QTest::addRow("%s: a long structure list", sheet)
            << "structure" << QString::fromUtf8(sheet) << page
            << QStringList{"鉄骨鉄筋コンクリート造", "及び木造（屋外避難階段・", "エントランスキャノピー・", "駐輪場上屋部分）"};
}

void PrintedFormsTest::listsKeepTheirItemsWhole()
{
    QFETCH(QString, book);
    QFETCH(QString, sheet);
    QFETCH(int, page);
    QFETCH(QStringList, texts);
    // (each book printed once, and its findings found once)
    static QMap<QString, std::pair<Book, QStringList>> printedBooks;
    if (!printedBooks.contains(book)) {
        const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF");
        const QList<printed::Value> values = book == u"brackets"    ? printed::bracketedListValues(1)
                                             : book == u"full page" ? printed::fullPageStructureValues()
                                             : book == u"full page lists" ? printed::fullPageListsValues()
                                                                    : printed::longStructureValues(1);
        Book b = printed::printValues(1, values, keep.isEmpty() ? QString() : QStringLiteral("%1/%2.pdf").arg(keep, book));
        const QStringList found = b.error.isEmpty() ? everyFinding(b) : QStringList();
        printedBooks.insert(book, {std::move(b), found});
    }
    const auto& [b, found] = printedBooks[book];
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    QVERIFY2(page <= b.count.value(sheet), "the page is printed");
    QStringList lines;
    for (const QString& line : b.pages[b.first[sheet] + page - 1].lines())
        lines << printed::squeezed(line);
    for (const QString& text : texts)
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains(text); }),
                 qPrintable(QStringLiteral("no line with %1:\n%2").arg(text, lines.join(u'\n'))));
    QVERIFY2(noneFound(found), qPrintable(QStringLiteral("%1 findings").arg(found.size())));
}

QTEST_MAIN(PrintedFormsTest)
#include "tst_printedforms.moc"
