#include "project/recordbook.h"

#include "platform/appfolder.h"
#include "platform/cp932.h"
#include "platform/recordsave.h"
#include "platform/safefile.h"
#include "project/projectstore.h"
#include "project/projecttables.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using project::RecordBookDatabase;
using project::RecordBookItems;
using project::RecordBookTable;

namespace {

// A text bound for a NOT NULL column: a null string goes in as "".
QString stored(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QStringList emptyTitles()
{
    return QStringList(RecordBookItems, QStringLiteral(""));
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
    QStringList list = emptyTitles();
    for (const auto& [item, title] : titles)
        list[item] = QString::fromUtf8(title);
    return list;
}

QStringList LoadKirokuboTitles()
{
    const QString path = KirokuboTitlesPath();
    if (!QFileInfo::exists(path))
        return BuiltInKirokuboTitles();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("kirokubo_tl.ini: " + f.errorString()).toStdString());
    QStringList lines = cp932::decode(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line opens no further line
    QStringList titles = emptyTitles();
    for (int k = 0; k < RecordBookItems && k < lines.size(); ++k) {
        QString line = lines[k];
        if (line.endsWith('\r'))
            line.chop(1);
        titles[k] = line;
    }
    return titles;
}

void SaveKirokuboTitles(const QList<db::Record>& items)
{
    QString text;
    for (int k = 0; k < RecordBookItems; ++k) {
        if (k < items.size() && items[k].isValid())
            text += items[k].text("F_STR01");
        text += "\r\n";
    }
    QString why;
    if (!SafeFile::writeWhole(KirokuboTitlesPath(), cp932::encode(text), &why))
        throw std::runtime_error(("kirokubo_tl.ini: " + why).toStdString());
}

QList<db::Record> LoadKirokuboRows(qint64 bId, const QStringList& titles, int* created)
{
    const project::ProjectPart& part = project::ProjectPartOf(RecordBookTable);
    project::NewRowValues values;
    values.key = bId;
    values.titles = titles;
    return LoadPartRows(db::Database(part.database), part, values, nullptr, created);
}

int SaveKirokuboRows(qint64 bId, const QList<db::Record>& items)
{
    db::Database book(RecordBookDatabase);
    int written = 0;
    book.transaction([&] {
        for (int k = 0; k < RecordBookItems && k < items.size(); ++k) {
            const db::Record& item = items[k];
            if (!item.isValid() || item.num("ID") <= 0)
                continue;
            // The book is written back whole. The row is matched by its ID and the
            // project's key: a book is never written into another project's rows.
            db::SaveRequest request;
            request.table = RecordBookTable;
            request.keyColumn = QStringLiteral("ID");
            request.key = item.num("ID");
            request.scopeColumn = QStringLiteral("F_INT01");
            request.scopeKey = bId;
            request.values = item;
            request.columns = {"F_STR01", "F_STR02", "F_STR03", "F_STR04", "F_STR05"};
            request.wholeRow = true;
            if (db::writeRow(book, request).ok())
                ++written;
        }
    });
    return written;
}
