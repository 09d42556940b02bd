#pragma once
#include <optional>
// An office of two projects for the tests of the sheets that edit one row of a project
// table: the sheet opened as the main window opens it, the columns a save writes, and a
// kakunin.db that refuses to be written.
#include "mainwindow/mainwindowfixture.h"
#include "support/activewindow.h"

#include "platform/errorlog.h"
#include "forms/inputfilters.h"
#include "platform/cp932.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "project/projectstore.h"

#include <QPointer>
#include <QProcess>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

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
    return openActive<W>(ctx, "the sheet");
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

inline QLineEdit* box(QWidget* sheet, const QString& name)
{
    return sheet->findChild<QLineEdit*>(name);
}

// Enters a box, presses End and types there.
inline void typeAtEnd(QWidget* sheet, const QString& name, const QString& text)
{
    QLineEdit* e = box(sheet, name);
    e->setFocus();
    QTest::keyClick(e, Qt::Key_End);
    typeText(e, text);
}

// The user chooses a page of the sheet's tabs by clicking its tab.
inline void chooseTab(QWidget* sheet, int index)
{
    QTabBar* bar = sheet->findChild<QTabWidget*>("SSTab1")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// The text a field shows: a line edit's or a combo's.
inline QString textOf(QWidget* sheet, const QString& name)
{
    QWidget* w = sheet->findChild<QWidget*>(name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return QStringLiteral("<no field %1>").arg(name);
}

// How a closing test leaves the sheet: OK or the window's close box.
enum CloseWay { OkButton, CloseBox };

// The closing table of the one-row sheets: OK and the close box, with nothing edited (nothing
// is asked) and after an edit, the question answered yes, no or cancel. Columns: way, edit,
// answer (-1: nothing asked), closes, saved (the edit is in the row afterwards).
inline void addClosingRows()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    for (int way : {int(OkButton), int(CloseBox)}) {
        const char* name = way == OkButton ? "OK" : "close box";
        QTest::addRow("%s, nothing edited", name) << way << false << -1 << true << false;
        QTest::addRow("%s after an edit, yes", name) << way << true << int(msg::Yes) << true << true;
        QTest::addRow("%s after an edit, no", name) << way << true << int(msg::No) << true << false;
        QTest::addRow("%s after an edit, cancel", name) << way << true << int(msg::Cancel) << false << false;
    }
}

// Leaves the sheet that way, with the answer to the closing question queued (-1: none).
inline void closeBy(QWidget* sheet, int way, int answer)
{
    if (answer >= 0)
        Prompt::queueAnswer(answer);
    if (way == OkButton)
        QTest::mouseClick(okButton(sheet), Qt::LeftButton);
    else
        sheet->close();
}

// What is wrong with the last question asked, for the closing question: "" when nothing.
inline QString closingQuestionFault()
{
    if (Prompt::last().text != QStringLiteral("データが編集されています。　保存しますか？"))
        return "text: " + Prompt::last().text;
    if (Prompt::last().title != QStringLiteral("終了確認画面"))
        return "title: " + Prompt::last().title;
    return {};
}

// Counts the filters' beeps while it lives.
struct Beeps {
    int count = 0;
    Beeps() { SetFilterBeepHook([this] { ++count; }); }
    ~Beeps() { SetFilterBeepHook({}); }
};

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
    // What the user is told of the failed write: the cause of a read-only file, or the
    // words of the refusing trigger.
    QString toldCause() const
    {
        return immutable ? QStringLiteral("書き込む権限がありません。")
                         : QStringLiteral("attempt to write a readonly database");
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
