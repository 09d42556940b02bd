/*
 * Applies the four style groups held in the context's TemplateStyle to the application template
 * workbook. FormatApplicationTemplate first checks that the template exists and is not in use. It
 * then builds three passes from the shipped cell lists (input data with group 1, titles with group
 * 2, item names with group 3) and reads the groups from FontOption into the context. Finally it
 * opens the workbook and lets ApplyTemplateStyles run each pass's steps in order. The first step
 * that fails ends the run; it is logged and told to the user, and the workbook's save is never
 * reached.
 */
#include "options/templateformat.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "platform/errorlog.h"
#include "app/textroutines.h"
#include "options/colourcode.h"
#include "options/optionset.h"
#include "output/outputapplication.h"
#include "output/templatelists.h"
#include "platform/database.h"
#include "platform/safefile.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace templateformat {

namespace {

// The trailing blank is part of the sheet name as the lists and workbook know it. The input pass
// compares against this exact text to give that sheet an empty step.
const QString kFourSidedIntermediate = QStringLiteral("中間申請四面 "); // one trailing blank
const QString kPlanChange = QStringLiteral("計画変更");
// The object on the 計画変更 sheet that the item-name pass styles with group 3's font, in addition to
// its cells.
const QString kPlanChangeObject = QStringLiteral("Gou1");

// The caption used in messages about a group; any number other than 1 to 3 gets group 4's caption.
QString groupCaption(int group)
{
    switch (group) {
    case 1: return QStringLiteral("入力データの書式設定");
    case 2: return QStringLiteral("タイトル名の書式設定");
    case 3: return QStringLiteral("項目名の書式設定");
    default: return QStringLiteral("正・副名の書式設定");
    }
}

// A set has no fixed order, so the cells are sorted by row and then by column. Each run then
// styles them in the same order, and a failure names the same cell. Example: {"C1","A3","B2"}
// gives C1, B2, A3.
QList<xlsx::CellRef> cellsOf(const QSet<QString>& a1s)
{
    QList<xlsx::CellRef> out;
    out.reserve(a1s.size());
    for (const QString& a1 : a1s)
        out << xlsx::CellRef::fromA1(a1);
    std::sort(out.begin(), out.end(), [](const xlsx::CellRef& a, const xlsx::CellRef& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return out;
}

// A size text as a whole number of points ("10", " 9 "); nothing for "", "9.5", "abc".
std::optional<int> wholeSize(const QString& text)
{
    // At most five digits means toInt cannot overflow; the 16-bit check follows. Example: "99999"
    // matches the pattern but is above 32767, so it gives nothing; " -5 " gives -5.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,5}$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    const int n = t.toInt();
    if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return n;
}

// Positions 0 to 6 follow the LineStyle list, with 6 meaning no line. The index is not checked
// here, so callers must keep it within 0 to 6, as SetCellBottomBorder does.
xlsx::LineStyle lineStyleOf(int lineIndex)
{
    static const xlsx::LineStyle table[] = {xlsx::LineStyle::Continuous, xlsx::LineStyle::Dash,
                                            xlsx::LineStyle::DashDot,    xlsx::LineStyle::DashDotDot,
                                            xlsx::LineStyle::Dot,        xlsx::LineStyle::Double,
                                            xlsx::LineStyle::None};
    return table[lineIndex];
}

} // namespace

// The order here is the order of the pass's steps. Every sheet named must appear in the cell
// lists, or PassesFromLists throws.
QStringList InputDataSheets()
{
    return {QStringLiteral("確認申請"), QStringLiteral("概要書"),     QStringLiteral("工事届"),
            QStringLiteral("委任状"),   kPlanChange,                  QStringLiteral("中間申請"),
            kFourSidedIntermediate,     QStringLiteral("完了申請"),   QStringLiteral("完了申請四面"),
            QStringLiteral("除去届"),   QStringLiteral("防火対象物"), QStringLiteral("監理報告"),
            QStringLiteral("台帳"),     QStringLiteral("記録")};
}

QStringList TitleSheets()
{
    return {QStringLiteral("確認申請"), QStringLiteral("概要書"),   kPlanChange,
            QStringLiteral("完了申請"), QStringLiteral("工事届"),   QStringLiteral("委任状"),
            QStringLiteral("中間申請"), QStringLiteral("除去届"),   QStringLiteral("防火対象物"),
            QStringLiteral("監理報告"), QStringLiteral("台帳"),     QStringLiteral("記録")};
}

QStringList ItemNameSheets()
{
    return {QStringLiteral("確認申請"), QStringLiteral("概要書"),       kPlanChange,
            QStringLiteral("完了申請"), QStringLiteral("完了申請四面"), QStringLiteral("工事届"),
            QStringLiteral("委任状"),   QStringLiteral("中間申請"),     kFourSidedIntermediate,
            QStringLiteral("除去届"),   QStringLiteral("防火対象物"),   QStringLiteral("監理報告"),
            QStringLiteral("台帳"),     QStringLiteral("記録")};
}

QList<Pass> PassesFromLists(const templatelists::CellLists& lists)
{
    using templatelists::List;
    // Records every sheet and list pair that a pass took, for the check at the end against every
    // list the template has.
    QSet<QString> used; // "sheet|list" that a pass takes
    // A sheet missing from the lists throws at once, so a list file without one of the named
    // sheets stops the build before any pass exists.
    const auto listsOf = [&](const QString& sheet, List list) -> const QSet<QString>& {
        if (!lists.bySheet.contains(sheet))
            throw std::runtime_error(
                QStringLiteral("the cell lists have no sheet 「%1」").arg(sheet).toStdString());
        used.insert(sheet + u'|' + QString::number(int(list)));
        return lists.bySheet.constFind(sheet)->cells(list);
    };

    Pass input{QStringLiteral("ApplyInputDataStyles"), 1, {}};
    for (const QString& sheet : InputDataSheets()) {
        if (sheet == kFourSidedIntermediate) {
            // An empty step has no sheet, and ApplyTemplateStyles skips it; the step still keeps
            // its place in the pass's order.
            input.steps << Step{}; // this sheet's input step styles nothing
            continue;
        }
        Step step;
        step.sheet = sheet;
        step.group = 1;
        step.fontCells = cellsOf(listsOf(sheet, List::Input));
        step.edgeCells = cellsOf(listsOf(sheet, List::Border));
        input.steps << step;
    }

    Pass titles{QStringLiteral("ApplyTitleStyles"), 2, {}};
    for (const QString& sheet : TitleSheets()) {
        Step step;
        step.sheet = sheet;
        step.group = 2;
        step.fontCells = cellsOf(listsOf(sheet, List::Title));
        titles.steps << step;
    }

    Pass items{QStringLiteral("ApplyItemNameStyles"), 3, {}};
    for (const QString& sheet : ItemNameSheets()) {
        const QSet<QString>& cells = listsOf(sheet, List::Item);
        const templatelists::SheetLists& sheetLists = *lists.bySheet.constFind(sheet);
        Step step;
        step.sheet = sheet;
        step.group = 3;
        // Example: with itemSize 9.5, item cells {A1, B1} and exceptions {B1}, B1 takes the
        // group's size, while A1 takes qRound(9.5) = 10.
        if (sheetLists.itemSize > 0) {
            // the group's size for the named cells, the sheet's own for the others
            step.fixedSize = qRound(sheetLists.itemSize);
            step.fontCells = cellsOf(cells & sheetLists.itemSizeExceptions);
            step.fixedSizeCells = cellsOf(cells - sheetLists.itemSizeExceptions);
        } else {
            step.fontCells = cellsOf(cells);
        }
        if (sheet == kPlanChange)
            step.object = kPlanChangeObject;
        items.steps << step;
    }

    // A list that no pass takes would be a difference between the template and the passes.
    for (const QString& sheet : lists.sheets)
        for (const List list : {List::Input, List::Border, List::Title, List::Item})
            if (!lists.bySheet.value(sheet).cells(list).isEmpty() && !used.contains(sheet + u'|' + QString::number(int(list))))
                throw std::runtime_error(QStringLiteral("no pass styles the %1 cells of 「%2」")
                                             .arg(int(list))
                                             .arg(sheet)
                                             .toStdString());
    // ApplyTemplateStyles runs the passes in this order, so a cell that appears in several lists
    // ends with the last pass's font.
    return {input, titles, items};
}

QList<Pass> ShippedPasses()
{
    // Any exception from reading the lists or building the passes reaches the caller;
    // FormatApplicationTemplate catches it as a missing system file.
    return PassesFromLists(templatelists::read(templatelists::shippedPath()));
}

// ---------------------------------------------------------------------------------------
// The cell routines

void SetCellFont(xlsx::Sheet& sheet, int column, int row, const QString& fontName, const QString& fontStyle,
                 int fontSize, int colorCode)
{
    // The routine takes column then row, while the sheet takes row first, so the two are swapped
    // here.
    sheet.setFont(row, column, xlsx::CellFont{fontName, fontStyle, double(fontSize), colorCode});
}

void SetCellBottomBorder(xlsx::Sheet& sheet, int column, int row, int lineIndex)
{
    // Example: LineInt -1 or 7 leaves the cell's bottom edge untouched, while 6 sets it to no
    // line.
    if (lineIndex < 0 || lineIndex > 6)
        return; // no line style chosen: the edge stays as it is
    sheet.setBottomBorder(row, column, lineStyleOf(lineIndex));
}

void SetObjectFont(xlsx::Sheet& sheet, const QString& object, const QString& fontName, const QString& fontStyle,
                   int /*fontSize*/, int colorCode)
{
    xlsx::ObjectFont font;
    font.name = fontName;
    // Any style text other than 標準 makes the object's text italic. The group's size is ignored,
    // and the colour code is turned into an object colour by colourcode.
    font.italic = fontStyle != QStringLiteral("標準");
    font.size = 10; // the object's text keeps its size, whatever the group's
    font.color = colourcode::objectColour(colorCode);
    sheet.setObjectFont(object, font);
}

// ---------------------------------------------------------------------------------------
// Loading the style groups

bool LoadTemplateStyles(AppContext& ctx, QString* problem)
{
    // The work is done on a copy, and the context is replaced only at the end. A read error or a
    // bad size therefore leaves the context's styles as they were.
    TemplateStyles styles = ctx.options.TemplateStyle;
    try {
        QStringList header;
        const QList<QStringList> shipped = db::readShippedRows(QStringLiteral("optiondata"),
                                                               QStringLiteral("FontOption"), &header);
        // The value of the column in the first shipped FontOption row. It is empty when there is
        // no shipped row or no such column.
        const auto fallback = [&](const QString& column) {
            const int i = header.indexOf(column);
            return shipped.isEmpty() || i < 0 ? QString() : shipped.first().value(i);
        };
        // Only the first row by ID is used. When there is none, every value falls back to the
        // shipped one.
        const auto row = db::Database(QStringLiteral("optiondata")).selectOne(QStringLiteral("SELECT * FROM FontOption ORDER BY ID"));
        const auto stored = [&](const QString& column) -> QVariant {
            if (!row || !row->has(column) || row->isNull(column))
                return fallback(column);
            return row->value(column);
        };
        // A stored text that does not parse as a whole number falls back to the shipped value's
        // number, which is 0 when that does not parse either.
        const auto number = [&](const QString& column) -> qint64 {
            bool ok = false;
            const qint64 n = stored(column).toString().trimmed().toLongLong(&ok);
            return ok ? n : fallback(column).toLongLong();
        };
        for (int n = 1; n <= 4; ++n) {
            TemplateStyleGroup& g = styles.group(n);
            const QString k = QString::number(n);
            g.FontName = stored("FontName" + k).toString();
            g.FontStyle = stored("FontStyle" + k).toString();
            // Example: a stored LineInt of 40000 becomes 32767, which is outside 0 to 6, so the
            // input cells' edges are left as they are.
            g.LineInt = qint16(std::clamp<qint64>(number("LineInt" + k), -32768, 32767));
            g.FontSize = stored("FontSize" + k).toString();
            g.FontColor = qint32(std::clamp<qint64>(number("FontColor" + k), std::numeric_limits<qint32>::min(),
                                                    std::numeric_limits<qint32>::max()));
        }
        styles.group(1).LineInt = qint16(std::clamp<qint64>(number("LineInt1"), -32768, 32767));
        styles.WakuFlg = qint16(std::clamp<qint64>(number("WakuFlg"), -32768, 32767));
        styles.SeiFukuText1 = stored("SeiFukuText1").toString();
        styles.SeiFukuText2 = stored("SeiFukuText2").toString();
    } catch (const db::DbError& e) {
        LogError(FormatFault, e.logText());
        if (problem)
            *problem = QStringLiteral("書式の設定を読み込めませんでした。\n%1").arg(e.message());
        return false;
    }
    // The sizes the passes use: whole numbers, within what the options window offers.
    for (int n = 1; n <= 3; ++n) {
        TemplateStyleGroup& g = styles.group(n);
        const std::optional<int> size = wholeSize(g.FontSize);
        if (!size) {
            if (problem)
                *problem = QStringLiteral("「%1」の文字サイズ「%2」が正しくありません。\n書式設定を中止しました。")
                               .arg(groupCaption(n), g.FontSize);
            return false;
        }
        // Groups 1 to 3 take bars 2 to 4 (VScroll3 to VScroll5), and the size is pulled to the
        // nearest end of that bar's range.
        const OptionSet::Bar& bar = OptionSet::bars()[size_t(n + 1)];
        g.FontSize = QString::number(std::clamp(*size, bar.low, bar.high));
    }
    ctx.options.TemplateStyle = styles;
    return true;
}

// ---------------------------------------------------------------------------------------
// The passes

Outcome ApplyTemplateStyles(xlsx::Workbook& book, const TemplateStyles& styles, const QList<Pass>& passes)
{
    for (const Pass& pass : passes) {
        for (const Step& step : pass.steps) {
            if (step.sheet.isEmpty())
                continue;
            // Filled in advance with the pass and sheet, so that each failure below only has to
            // add where it happened and why.
            Outcome failed{false, pass.name, step.sheet, {}, {}};
            const TemplateStyleGroup& g = styles.group(step.group);
            const std::optional<int> size = wholeSize(g.FontSize);
            if (!size) {
                failed.cause = QStringLiteral("「%1」の文字サイズ「%2」は整数ではありません").arg(groupCaption(step.group), g.FontSize);
                return failed;
            }
            // Example: a colour code of 70000 is passed to the cell routines as 32767.
            const int colour = std::clamp<qint32>(g.FontColor, -32768, 32767);
            xlsx::Sheet* sheet = book.sheet(step.sheet);
            if (!sheet) {
                failed.cause = QStringLiteral("シート「%1」がありません").arg(step.sheet);
                return failed;
            }
            // Points at the cell being styled, so a thrown error can name it. It is cleared before
            // the object, whose failure is named through place instead.
            const xlsx::CellRef* at = nullptr;
            try {
                for (const xlsx::CellRef& c : step.fontCells) {
                    at = &c;
                    SetCellFont(*sheet, c.column, c.row, g.FontName, g.FontStyle, *size, colour);
                }
                for (const xlsx::CellRef& c : step.fixedSizeCells) {
                    at = &c;
                    SetCellFont(*sheet, c.column, c.row, g.FontName, g.FontStyle, step.fixedSize, colour);
                }
                for (const xlsx::CellRef& c : step.edgeCells) {
                    at = &c;
                    // Edges always take group 1's underline, whatever the step's group; only input
                    // steps carry edge cells.
                    SetCellBottomBorder(*sheet, c.column, c.row, styles.group(1).LineInt);
                }
                at = nullptr;
                if (!step.object.isEmpty()) {
                    failed.place = QStringLiteral("オブジェクト「%1」").arg(step.object);
                    SetObjectFont(*sheet, step.object, g.FontName, g.FontStyle, *size, colour);
                }
            } catch (const xlsx::Error& e) {
                if (at)
                    failed.place = QStringLiteral("セル %1").arg(at->toA1());
                failed.cause = e.cause();
                failed.logCause = e.message();
                return failed;
            }
        }
    }
    // Reached only when every step of every pass ran without a failure.
    return {};
}

// ---------------------------------------------------------------------------------------
// The run

bool FormatApplicationTemplate(AppContext& ctx, QWidget* parent)
{
    // The workbooks of earlier outputs stay open wherever the user has them.
    const QString path = ApplicationTemplatePath();
    // Only a missing template is told as missing (nothing under its name, or a link naming
    // nothing): anything else in its place (a folder, a pipe, a device, links in a circle)
    // fails as the template is read, and is told and logged by its cause.
    if (SafeFile::isMissing(path)) {
        ShowWarning(QStringLiteral("必要とするシステムファイルが存在しません。"), parent);
        return false;
    }
    // Checked before any work, so a workbook that is open elsewhere is never read or written here.
    if (IsFileInUse(path)) {
        ShowWarning(QStringLiteral("%1 が他のプログラムで開かれているため、書式設定ができません。\n"
                                   "閉じてから、もう一度書式設定を行ってください。")
                        .arg(QFileInfo(path).fileName()),
                    parent);
        return false;
    }
    QList<Pass> passes;
    try {
        // The passes are built before the styles are loaded, so a bad or missing list file is told
        // as a missing system file and its cause is logged.
        passes = ShippedPasses();
    } catch (const std::exception& e) {
        LogError(FormatFault, QString::fromUtf8(e.what()));
        ShowWarning(QStringLiteral("必要とするシステムファイルが存在しません。"), parent);
        return false;
    }
    QString problem;
    // On success, the context's TemplateStyle holds the checked sizes that the passes read below.
    if (!LoadTemplateStyles(ctx, &problem)) {
        ShowWarning(problem, parent);
        return false;
    }

    // The cause in the user's words; the log keeps the system's where they differ.
    const auto stop = [&](const QString& where, const QString& cause, const QString& logCause = {}) {
        LogError(FormatFault, where + QLatin1Char(' ') + (logCause.isEmpty() ? cause : logCause));
        ShowWarning(QStringLiteral("書式設定ができませんでした。テンプレートは変更していません。\n%1\n%2").arg(where, cause),
                    parent);
        return false;
    };
    try {
        std::unique_ptr<xlsx::Workbook> book = xlsx::Workbook::open(path);
        const Outcome outcome = ApplyTemplateStyles(*book, ctx.options.TemplateStyle, passes);
        if (!outcome.ok)
            return stop(QStringLiteral("シート「%1」%2").arg(outcome.sheet, outcome.place.isEmpty() ? QString() : QStringLiteral(" ") + outcome.place),
                        outcome.cause, outcome.logCause);
        // Reached only when every step ran; after a failure, the user is told that the template
        // was not changed.
        book->save();
    } catch (const xlsx::Error& e) {
        return stop(QFileInfo(path).fileName(), e.cause(), e.message());
    }
    // Set only after a successful save; every failure above returns before this line.
    ctx.excel.OutputBookPath = path;
    return true;
}

} // namespace templateformat
