/*
 * Keeps the record book's ninety item titles in a Shift-JIS text file beside the program, and
 * loads and saves each project's record-book rows in StrIntTable. LoadKirokuboTitles turns the
 * file into the title list, falling back to the built-in titles when there is no file. The titles
 * are used when a load creates missing rows, and SaveKirokuboTitles writes the current rows'
 * F_STR01 back as one line per item. SaveKirokuboRows writes all ninety rows in one transaction.
 * File and encoding failures are raised as TitleFileError.
 */
#include "project/recordbook.h"

#include "platform/appfolder.h"
#include "platform/cp932.h"
#include "platform/safefile.h"
#include "project/projectstore.h"
#include "project/projecttables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>


using project::RecordBookDatabase;
using project::RecordBookItems;
using project::RecordBookTable;

namespace {

// The path as users see it in messages, with the platform's separators.
QString shownPath()
{
    return QDir::toNativeSeparators(KirokuboTitlesPath());
}

// The lines of a text file: CR LF, LF and CR each end a line; the line end of the last
// line opens no further line, and an empty file has none.
QStringList linesOf(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    if (text.isEmpty())
        return {};
    // Example: "a\r\nb\r\n" splits to "a", "b", "" and the trailing empty entry is dropped.
    // "a\n\nb" keeps its middle empty line, and "a\n\n" keeps one empty line.
    QStringList lines = text.split(lineEnd);
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString KirokuboTitlesPath()
{
    return AppPath("kirokubo_tl.ini");
}

QStringList BuiltInKirokuboTitles()
{
    static const QList<QPair<int, const char*>> titles{
        {0, "見積書提出"},    {1, "設計契約"},     {2, "建築主打合"},   {3, "敷地調査"},
        {4, "法令調査"},      {7, "特定行政庁"},   {8, "消防"},         {9, "ガス"},
        {10, "水道"},         {11, "電力"},        {16, "申請先"},      {18, "着手"},
        {19, "案提出"},       {26, "建築主承認"},  {27, "着手"},        {33, "完了"},
        {34, "建築主承認"},   {35, "設計図書管理"}, {37, "許認可申請"},  {39, "確認申請"},
        {40, "確認済証"},     {43, "確認返却"},    {45, "見積書提出"},  {46, "監理契約"},
        {47, "現説"},         {48, "入札（見積）"}, {49, "工事契約"},    {50, "地鎮祭"},
        {51, "着工"},         {74, "監理者検査"},  {75, "完了検査申請"}, {76, "主事検査"},
        {77, "検査済証"},     {78, "消防検査"},    {79, "消防検査済証"}, {80, "他検査"},
        {85, "検査済証"},     {86, "消防検査済証"}, {88, "監理完了"},    {89, "監理報告書"},
    };
    // Items are 0-based, so {89, ...} is the ninetieth and last item; unlisted items stay empty.
    QStringList list(RecordBookItems, QStringLiteral(""));
    for (const auto& [item, title] : titles)
        list[item] = QString::fromUtf8(title);
    return list;
}

void LoadKirokuboTitles(QStringList& titles)
{
    const QString path = KirokuboTitlesPath();
    const QFileInfo info(path);
    // A broken symbolic link counts as a file: the read below fails and reports it rather than
    // silently using the built-in titles.
    if (!info.exists() && !info.isSymLink()) {
        titles = BuiltInKirokuboTitles();
        return;
    }
    QByteArray bytes;
    QString why;
    int error = 0;
    // Every throw comes before `titles` is assigned, so a failed load leaves the caller's list
    // untouched.
    if (!SafeFile::readWhole(path, &bytes, &why, &error))
        throw TitleFileError(QStringLiteral("%1 を読み込めません。\n%2")
                                 .arg(shownPath(), SafeFile::reasonText(error, SafeFile::Access::Read)),
                             why);
    bool valid = true;
    const QStringList lines = linesOf(cp932::decode(bytes, &valid));
    if (!valid)
        throw TitleFileError(QStringLiteral("%1 は Shift-JIS のテキストではありません。").arg(shownPath()));

    // The file overlays the caller's titles, padded or cut to ninety. A file of ten lines replaces
    // items 1 to 10 and keeps items 11 to 90 as passed in. Lines past the ninetieth are ignored.
    QStringList read = titles.mid(0, RecordBookItems);
    while (read.size() < RecordBookItems)
        read << QStringLiteral("");
    for (int k = 0; k < RecordBookItems && k < lines.size(); ++k)
        read[k] = lines[k];
    titles = read;
}

void SaveKirokuboTitles(const QList<db::Record>& items)
{
    QString text;
    // Always ninety lines; a missing or invalid record writes an empty line, so later titles keep
    // their line numbers.
    for (int k = 0; k < RecordBookItems; ++k) {
        QString title = k < items.size() && items[k].isValid() ? items[k].text("F_STR01") : QString();
        // One line per item: a line break stored in a title (the boxes take none) would
        // shift every later title by a line.
        static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\r|\n"));
        title.replace(lineBreaks, QStringLiteral(" "));
        bool mapped = true;
        // Only the check for unmappable characters is used here. The whole text is built before
        // anything is written, so a bad title leaves the file as it was.
        cp932::encode(title, &mapped);
        if (!mapped)
            throw TitleFileError(QStringLiteral("項目 %1 の題名「%2」に Shift-JIS で書けない文字があります。\n"
                                                "%3 は書き換えませんでした。")
                                     .arg(k + 1)
                                     .arg(title, shownPath()));
        // CR LF line ends, which linesOf reads back line for line.
        text += title + QStringLiteral("\r\n");
    }
    // A read-only file is refused by the writer with its cause (読み取り専用のファイルです。).
    QString why;
    int error = 0;
    if (!SafeFile::writeWhole(KirokuboTitlesPath(), cp932::encode(text), &why, &error))
        throw TitleFileError(QStringLiteral("%1 に書き込めません。\n%2").arg(shownPath(), SafeFile::reasonText(error)), why);
}

QList<db::Record> LoadKirokuboRows(qint64 bId, const QStringList& titles, int* created)
{
    const project::ProjectPart& part = project::ProjectPartOf(RecordBookTable);
    project::NewRowValues values;
    values.key = bId;
    values.titles = titles;
    // The part is made by the load, so rows a project lacks are created with the title of their
    // place, and `created` receives how many.
    return LoadPartRows(db::Database(part.database), part, values, nullptr, created);
}

db::SaveOutcome SaveKirokuboRows(qint64 bId, const QList<db::Record>& items,
                                 const QList<db::Record>* loaded, QList<int>* keptItems)
{
    // Thrown inside the transaction when a row is missing: nothing of the book is written.
    struct MissingRows {};
    db::Database book(RecordBookDatabase);
    db::SaveOutcome outcome;
    QStringList missing;
    try {
        book.transaction([&] {
            for (int k = 0; k < RecordBookItems; ++k) {
                const db::Record item = k < items.size() ? items[k] : db::Record();
                // A record without a positive ID has no row to match. It is noted by its 1-based
                // item number, and the loop goes on so the message names every such item.
                if (!item.isValid() || item.num("ID") <= 0) {
                    missing << QString::number(k + 1);
                    continue;
                }
                // The row is matched by its ID and the project's key: a book is never
                // written into another project's rows.
                db::SaveRequest request;
                request.table = RecordBookTable;
                request.keyColumn = QStringLiteral("ID");
                request.key = item.num("ID");
                request.scopeColumn = QStringLiteral("F_INT01");
                request.scopeKey = bId;
                request.values = item;
                request.columns = {"F_STR01", "F_STR02", "F_STR03", "F_STR04", "F_STR05"};
                // With the values as loaded, the writer can tell what changed; without them, the
                // whole row is written.
                if (loaded && k < loaded->size())
                    request.loaded = &loaded->at(k);
                else
                    request.wholeRow = true;
                const db::SaveOutcome one = db::writeRow(book, request);
                // No row with this ID and F_INT01: the row is gone or belongs to another project.
                if (one.status == db::SaveOutcome::NoRow) {
                    missing << QString::number(k + 1);
                } else {
                    outcome.add(one, k);
                    if (!one.kept.isEmpty() && keptItems)
                        keptItems->append(k);
                }
            }
            if (!missing.isEmpty())
                throw MissingRows{};
        });
    } catch (const MissingRows&) {
        if (keptItems)
            keptItems->clear();
        // Partial results gathered before the throw are dropped. Example cause: "StrIntTable:
        // F_INT01 = 12, items 3, 7".
        outcome = {};
        outcome.status = db::SaveOutcome::NoRow;
        outcome.cause = QStringLiteral("%1: F_INT01 = %2, items %3")
                            .arg(RecordBookTable)
                            .arg(bId)
                            .arg(missing.join(QStringLiteral(", ")));
    } catch (const db::DbError& e) {
        if (keptItems)
            keptItems->clear();
        outcome = {};
        // A database error turns into a Failed outcome instead of propagating.
        outcome.status = db::SaveOutcome::Failed;
        outcome.cause = e.message();
    }
    return outcome;
}
