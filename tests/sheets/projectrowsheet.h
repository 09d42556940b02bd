#pragma once
#include <optional>
// An office of two projects for the tests of the sheets that edit one row of a project
// table: the sheet opened as the main window opens it, the columns a save writes, and a
// kakunin.db that refuses to be written.
#include "mainwindow/mainwindowfixture.h"

#include "app/errorlog.h"
#include "platform/cp932.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"

#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

namespace rowsheet {

// Two projects, A (山田邸, current) and B (佐藤邸), each with its rows.
struct Office {
    TestApp app;
    qint64 a = 0, b = 0;
    Office()
    {
        a = fixture::addProject(1, QStringLiteral("山田邸"));
        b = fixture::addProject(1, QStringLiteral("佐藤邸"));
        select(a);
    }
    // The main window selects a project.
    void select(qint64 key)
    {
        if (LoadProjectRecord(app.ctx().project, key) != 0)
            qWarning("the project did not load");
    }
    void setRow(const QString& table, qint64 key, const QVariantMap& values)
    {
        db::Database k("kakunin");
        const qint64 id = k.selectOne("SELECT ID FROM " + table + " WHERE B_ID = ?", {key})->num("ID");
        k.update(table, id, values);
    }
    db::Row row(const QString& table, qint64 key) const
    {
        return *db::Database("kakunin").selectOne("SELECT * FROM " + table + " WHERE B_ID = ?", {key});
    }
    QString log() const { return cp932::decode(readFile(ErrorLogPath())); }
};

// Opens the sheet for the current project, as the main window does, and waits until it
// is the active window.
template <class W>
QPointer<W> open(AppContext& ctx)
{
    QPointer<W> sheet = WindowRegistry::show<W>(ctx);
    QApplication::setActiveWindow(sheet);
    if (!QTest::qWaitForWindowActive(sheet))
        qWarning("the sheet did not become active");
    return sheet;
}

template <class W>
bool isClosed(const QPointer<W>& sheet)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return sheet.isNull() || !sheet->isVisible();
}

// What is wrong with the window's frame: the size (fixed), no minimise or maximise box,
// centred on its screen when it opens. "" when nothing.
inline QString frameFault(QWidget* sheet, const QSize& size)
{
    if (sheet->size() != size || sheet->minimumSize() != sheet->maximumSize())
        return "size";
    if (sheet->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        return "minimise or maximise box";
    const QPoint off = sheet->frameGeometry().center() - sheet->screen()->availableGeometry().center();
    if (off.manhattanLength() > 2)
        return "not centred";
    return {};
}

inline QPushButton* applyButton(QWidget* sheet)
{
    return sheet->findChild<QPushButton*>("EditBtn");
}

inline QPushButton* okButton(QWidget* sheet)
{
    return sheet->findChild<QPushButton*>("OKBtn");
}

// Records the columns of a table that an UPDATE names, whatever their values: the
// columns a save writes.
struct WrittenColumns {
    QString table;
    WrittenColumns(const QString& t, const QStringList& columns) : table(t)
    {
        db::Database k("kakunin");
        k.exec("CREATE TABLE IF NOT EXISTS written (ID INTEGER PRIMARY KEY AUTOINCREMENT, col TEXT)");
        for (const QString& c : columns)
            k.exec(QStringLiteral("CREATE TRIGGER written_%2 AFTER UPDATE OF %2 ON %1 "
                                  "BEGIN INSERT INTO written (col) VALUES ('%2'); END")
                       .arg(table, c));
    }
    // The columns written since the last call, sorted.
    QStringList take()
    {
        db::Database k("kakunin");
        QStringList out;
        for (const db::Row& r : k.select("SELECT col FROM written ORDER BY ID"))
            out << r.text("col");
        k.exec("DELETE FROM written");
        out.sort();
        return out;
    }
};

// kakunin.db made read-only for as long as the object lives (immutable, which holds for
// root too); where the file system has no such flag, every update of the table is
// refused instead, with the database's words for a read-only file.
struct ReadOnlyKakunin {
    QString path;
    QString table;
    bool immutable = false;
    ReadOnlyKakunin(const ReadOnlyKakunin&) = delete;
    ReadOnlyKakunin& operator=(const ReadOnlyKakunin&) = delete;
    ReadOnlyKakunin(const TestApp& app, const QString& t) : path(app.path("kakunin.db")), table(t)
    {
        db::Database::closeAll();
        immutable = QProcess::execute("chattr", {"+i", path}) == 0;
        if (!immutable)
            db::Database("kakunin").exec(
                "CREATE TRIGGER readonly BEFORE UPDATE ON " + table
                + " BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END");
    }
    ~ReadOnlyKakunin()
    {
        db::Database::closeAll();
        if (immutable)
            QProcess::execute("chattr", {"-i", path});
        else
            db::Database("kakunin").exec("DROP TRIGGER readonly");
    }
};

// What happens between an edit and 適用 in the save tests of the one-row sheets: another
// project is selected in the main window (the save still goes to the sheet's own project),
// the row is deleted, or kakunin.db turns read-only. The rows of a data table: the event
// and the start of what the user is told ("" for none).
enum Meanwhile { OtherProjectSelected, RowDeleted, ReadOnly };

inline void addMeanwhileRows()
{
    QTest::addColumn<int>("meanwhile");
    QTest::addColumn<QString>("told");
    QTest::newRow("another project selected") << int(OtherProjectSelected) << QString();
    QTest::newRow("the row deleted") << int(RowDeleted) << QStringLiteral("物件が見つかりません。");
    QTest::newRow("kakunin.db read-only") << int(ReadOnly) << QStringLiteral("登録できませんでした。\n");
}

// Brings the event about for project a's row of table; a read-only database stays so while
// readOnly holds it.
inline void bringAbout(Office& o, int meanwhile, const QString& table,
                       std::optional<ReadOnlyKakunin>& readOnly)
{
    switch (meanwhile) {
    case OtherProjectSelected:
        o.select(o.b);
        break;
    case RowDeleted:
        db::Database("kakunin").exec(QStringLiteral("DELETE FROM %1 WHERE B_ID = ?").arg(table), {o.a});
        break;
    case ReadOnly:
        readOnly.emplace(o.app, table);
        break;
    }
}

} // namespace rowsheet
