// The sick-house check workbook: a new one numbered in SHIC and filled from the project as
// last loaded, a saved one shown as it is, the failures told, and the chooser of the main
// window's drop-down driven as a user does.
#include "outputfixture.h"
#include "workbookprobe.h"

#include "platform/errorlog.h"
#include "app/startup.h"
#include "mainwindow/menucommands.h"
#include "mainwindow/menuform.h"
#include "output/sickhouse.h"
#include "platform/cp932.h"
#include "platform/prompt.h"
#include "platform/safefile.h"
#include "platform/windowregistry.h"

#include <QAction>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <sys/stat.h>

using fixture::OutputFixture;
using probe::makeTemplate;

namespace {

// The sheet every cell check reads by name; the noSheet failure row builds a template without it
// to see that case refused.
const QString kInputSheet = QStringLiteral("基本データ入力");
// SickHouse pins this day through SetSickHouseToday, so kTodayText below is the exact text
// expected in E3; the two must change together, as eraDate's 令和 6 row checks the same pair.
const QDate kToday(2024, 5, 7);
const QString kTodayText = QStringLiteral("令和6年05月07日");

// Built from ProgramFolder rather than the test's application folder, so it names the template as
// shipped; each test copies from here and starts from an unchanged template.
QString shippedSickHouseTemplate()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("シックハウス基準.xlsx"));
}

// A loaded project (OutputFixture) with the sick-house template in the application folder
// and a fixed date.
struct SickHouse {
    // Holds the loaded project, its temporary application folder (f.app) and f.opened, the list of
    // paths the workbook opener was given, which tests compare after each call.
    OutputFixture f;
    // withTemplate false leaves the application folder without the template, which only the
    // noTemplate failure row uses; the copy's result is not checked here, but later byte
    // comparisons and workbook opens would fail without it.
    explicit SickHouse(bool withTemplate = true)
    {
        if (withTemplate)
            QFile::copy(shippedSickHouseTemplate(), f.app.path("シックハウス基準.xlsx"));
        // Set here and cleared with an empty QDate in the destructor, so a later test in the same
        // run does not inherit the fixed day.
        SetSickHouseToday(kToday);
    }
    ~SickHouse() { SetSickHouseToday({}); }

    AppContext& ctx() { return f.ctx(); }
    // With no name it gives the SHIC folder itself, otherwise a path inside it:
    // shic("シックハウス基準004.xlsx") gives <app>/SHIC/シックハウス基準004.xlsx.
    QString shic(const QString& name = {}) const
    {
        return name.isEmpty() ? f.app.path("SHIC") : f.app.path("SHIC/" + name);
    }
    // Hidden and system entries are listed too, so lock files and fifos count; entries are sorted
    // by name so two listings compare equal as lists, and a missing SHIC lists as empty.
    QStringList shicEntries() const
    {
        return QDir(shic()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    // The log is read as bytes and decoded from CP932, so its Japanese lines can be searched with
    // QString::contains.
    QString loggedLines() const { return cp932::decode(readFile(ErrorLogPath())); }
};

// Reads the record kept in memory from the last load, not the database; newWorkbook relies on this
// after it rewrites the database row.
QString gaiyouText(AppContext& ctx, const QString& column)
{
    return ctx.project.record.GaiyouRecord.text(column);
}

} // namespace

class SickHouseTest : public QObject {
    Q_OBJECT
private slots:
    void eraDate_data();
    void eraDate();
    void newWorkbook_data();
    void newWorkbook();
    void savedWorkbook_data();
    void savedWorkbook();
    void newWorkbookFailures_data();
    void newWorkbookFailures();
    void chooserFromTheMainWindow();
    void templateShippedWithItsSheet();
    void newWorkbookReadsInASpreadsheetProgram();
};

// Rows sit on both sides of each era change: the new era starts at year 1 on its first day while
// the old one runs to its last, month and day are zero-padded but the era year is not, and a date
// before 明治 keeps the Western year.
void SickHouseTest::eraDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("last day of 平成") << QDate(2019, 4, 30) << QStringLiteral("平成31年04月30日");
    QTest::newRow("first day of 令和") << QDate(2019, 5, 1) << QStringLiteral("令和1年05月01日");
    QTest::newRow("令和 6") << QDate(2024, 5, 7) << QStringLiteral("令和6年05月07日");
    QTest::newRow("令和 12, two-digit month") << QDate(2030, 12, 31) << QStringLiteral("令和12年12月31日");
    QTest::newRow("last day of 昭和") << QDate(1989, 1, 7) << QStringLiteral("昭和64年01月07日");
    QTest::newRow("first day of 平成") << QDate(1989, 1, 8) << QStringLiteral("平成1年01月08日");
    QTest::newRow("first day of 昭和") << QDate(1926, 12, 25) << QStringLiteral("昭和1年12月25日");
    QTest::newRow("last day of 明治") << QDate(1912, 7, 29) << QStringLiteral("明治45年07月29日");
    QTest::newRow("first day of 大正") << QDate(1912, 7, 30) << QStringLiteral("大正1年07月30日");
    QTest::newRow("before the first era") << QDate(1868, 9, 7) << QStringLiteral("1868年09月07日");
}

void SickHouseTest::eraDate()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(JapaneseEraDateText(date), text);
}

void SickHouseTest::newWorkbook_data()
{
    // what SHIC holds before ("-": no SHIC at all) -> the new workbook's name
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("made");
    // "-" marks no SHIC folder at all, so this row also checks that the folder is made before the
    // first number is taken.
    QTest::newRow("no SHIC: made, then 001") << QStringList{"-"} << "シックハウス基準001.xlsx";
    QTest::newRow("SHIC empty") << QStringList{} << "シックハウス基準001.xlsx";
    // Numbering takes the lowest unused number, so the gap at 002 is filled rather than going on
    // to 004.
    QTest::newRow("the lowest free") << QStringList{"シックハウス基準001.xlsx", "シックハウス基準003.xlsx"}
                                     << "シックハウス基準002.xlsx";
    // Takes every three-digit name, so the next one, 1000, has four digits: the padding is a
    // minimum width, not a limit.
    QStringList all;
    for (int n = 1; n <= 999; ++n)
        all << QStringLiteral("シックハウス基準%1.xlsx").arg(n, 3, 10, QLatin1Char('0'));
    QTest::newRow("001 to 999") << all << "シックハウス基準1000.xlsx";
    // a folder of the name takes it; other names do not count
    QTest::newRow("other names")
        << QStringList{"シックハウス基準001.xlsx/", "シックハウス基準2.xlsx", "シックハウス基準0002.xlsx",
                       "シックハウス基準002.xls", "シックハウス基準002.xlsx.bak",
                       ".~lock.シックハウス基準002.xlsx#", "メモ.txt"}
        << "シックハウス基準002.xlsx";
}

// Prepares SHIC, snapshots every entry, changes what the window shows and the database after load,
// makes a new book with an empty path, then checks only the new file was added, nothing else
// changed and exactly four cells were filled.
void SickHouseTest::newWorkbook()
{
    QFETCH(QStringList, present);
    QFETCH(QString, made);
    SickHouse s;
    QMap<QString, QByteArray> before;
    // The "-" row skips all of this, so SHIC does not exist before the call.
    if (present != QStringList{"-"}) {
        QVERIFY(QDir().mkpath(s.shic()));
        for (const QString& name : present) {
            // A trailing slash marks a folder; each file holds its own name as bytes, so any
            // overwrite would show in the byte comparison after the call.
            if (name.endsWith('/'))
                QVERIFY(QDir().mkpath(s.shic(name)));
            else
                writeFile(s.shic(name), name.toUtf8());
        }
        // The snapshot comes from the real listing rather than from present, so its key order
        // matches shicEntries for the list comparison below.
        for (const QString& name : s.shicEntries())
            before.insert(name, readFile(s.shic(name)));
    }
    // Read before the call to prove the template is copied, never edited in place.
    const QByteArray templateBytes = readFile(s.f.app.path("シックハウス基準.xlsx"));
    // what the main window showed at the last load; the project is not read again
    const QString officeAsLoaded = gaiyouText(s.ctx(), "Name1");
    const QString designerAsLoaded = gaiyouText(s.ctx(), "Name2");
    // Both must be non-empty, or the cell checks below could pass on empty cells.
    QVERIFY(!officeAsLoaded.isEmpty() && !designerAsLoaded.isEmpty());
    // Buken is set only in the loaded pane values, so E5 must come from what the window shows, not
    // from the record.
    s.ctx().project.LoadedPaneValues.set("Buken", QStringLiteral("山田ハイツ　Ａ棟"));
    // The database row now holds other office and building values; if the command read the project
    // again, I4 or E5 would show the 保存後の texts and the comparisons fail.
    db::Database("kakunin").update("GAIYOU", s.ctx().project.record.GaiyouRecord.num("ID"),
                                   {{"Name1", "保存後の事務所"}, {"Buken", "保存後の建物"}});

    // An empty path asks for a new workbook; savedWorkbook passes a path to show a saved one.
    OpenSickHouseWorkbook(s.ctx(), QString());

    // Success shows no prompt; when one appeared its text is printed with the failure.
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    const QString path = s.shic(made);
    QCOMPARE(s.f.opened, QStringList{path});
    // The path of the book just made is remembered in ctx().excel.SickHouseBookPath.
    QCOMPARE(s.ctx().excel.SickHouseBookPath, path);
    QStringList after = s.shicEntries();
    // removeOne fails if the expected name was not made; what remains must equal the earlier names
    // in the same order.
    QVERIFY(after.removeOne(made));
    QCOMPARE(after, QStringList(before.keys()));
    for (auto it = before.begin(); it != before.end(); ++it)
        QCOMPARE(readFile(s.shic(it.key())), it.value());
    QCOMPARE(readFile(s.f.app.path("シックハウス基準.xlsx")), templateBytes);

    auto book = xlsx::Workbook::open(path);
    const xlsx::Sheet& sheet = book->requireSheet(kInputSheet);
    // The four cells the command fills, each as text, so the date in E3 is the era text rather
    // than a date value.
    const QMap<QString, QString> filled{{"E3", kTodayText},
                                        {"E5", QStringLiteral("山田ハイツ　Ａ棟")},
                                        {"I4", officeAsLoaded},
                                        {"I5", designerAsLoaded}};
    for (auto it = filled.begin(); it != filled.end(); ++it) {
        QCOMPARE(sheet.cell(it.key()).type, xlsx::CellValue::Text);
        QCOMPARE(sheet.cell(it.key()).text, it.value());
    }
    // nothing else of the template changed
    auto original = xlsx::Workbook::open(s.f.app.path("シックハウス基準.xlsx"));
    QCOMPARE(book->sheetNames(), original->sheetNames());
    const xlsx::Sheet& blank = original->requireSheet(kInputSheet);
    // The template leaves these four cells empty, so the filled sheet's used cells minus them must
    // equal the template's used cells with equal text: no cell added, removed or changed.
    QStringList used = sheet.usedCells();
    for (const QString& a1 : filled.keys())
        QVERIFY(used.removeOne(a1));
    QCOMPARE(used, blank.usedCells());
    for (const QString& a1 : used)
        QCOMPARE(sheet.cell(a1).text, blank.cell(a1).text);
}

// A saved book shown as it is, one with another program's lock file beside it, one deleted, one
// replaced by a fifo, and an opener that reports failure.
void SickHouseTest::savedWorkbook_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("not open elsewhere") << "free";
    QTest::newRow("open in another program") << "locked";
    QTest::newRow("gone since it was chosen") << "gone";
    QTest::newRow("a pipe in its place") << "pipe";
    QTest::newRow("no program shows it") << "noOpener";
}

void SickHouseTest::savedWorkbook()
{
    QFETCH(QString, state);
    SickHouse s;
    // The path handed to the call as if picked in the chooser.
    const QString path = s.shic("シックハウス基準004.xlsx");
    QVERIFY(QDir().mkpath(s.shic()));
    QVERIFY(QFile::copy(shippedSickHouseTemplate(), path));
    {
        // a workbook the user filled and saved
        auto book = xlsx::Workbook::open(path);
        // A user's edit to E5, so any refilling by the command would change the bytes compared
        // after the call.
        book->requireSheet(kInputSheet).setText("E5", QStringLiteral("利用者が保存した名称"));
        book->save();
    }
    const QByteArray saved = readFile(path);
    const QString earlier = s.shic("シックハウス基準001.xlsx");
    // Starts at a different path so the test can tell whether the call replaced it.
    s.ctx().excel.SickHouseBookPath = earlier;
    // The lock file sits beside the book under the .~lock.<name># form; the book is still shown,
    // but SickHouseBookPath stays at earlier, as the last check shows.
    if (state == "locked")
        writeFile(s.shic(".~lock.シックハウス基準004.xlsx#"), "lock");
    else if (state == "gone" || state == "pipe")
        QVERIFY(QFile::remove(path));
    // The fifo takes the removed file's name; mkfifo fails if the name still exists, hence the
    // removal first.
    if (state == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (state == "noOpener")
        SetWorkbookOpener([](const QString&, QString* why) {
            *why = QStringLiteral("表計算ソフトが見つかりません");
            return false;
        });
    const QStringList entries = s.shicEntries();

    OpenSickHouseWorkbook(s.ctx(), path);

    // A saved path is never copied or renumbered, whatever the state.
    QCOMPARE(s.shicEntries(), entries); // nothing made
    // Missing and fifo both end in one EXCELエラー prompt naming the path with native separators and
    // the cause on its last line, nothing opened, the earlier path kept and code -801 logged.
    if (state == "gone" || state == "pipe") {
        QCOMPARE(Prompt::asked().size(), 1);
        QVERIFY(Prompt::last().text.contains(QDir::toNativeSeparators(path)));
        QVERIFY(Prompt::last().text.endsWith(state == "pipe" ? QStringLiteral("\n通常のファイルではありません。")
                                                             : QStringLiteral("\nファイルがありません。")));
        QCOMPARE(Prompt::last().title, QStringLiteral("EXCELエラー"));
        QVERIFY(s.f.opened.isEmpty());
        QCOMPARE(s.ctx().excel.SickHouseBookPath, earlier);
        QVERIFY(s.loggedLines().contains(QStringLiteral("エラーコード：-801")));
        return;
    }
    QCOMPARE(readFile(path), saved); // shown as it is
    // The prompt here is a fixed text with only an OK button; the opener's own reason appears only
    // in the log.
    if (state == "noOpener") {
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(Prompt::last().text, QStringLiteral("Excelがインストールされていません。　処理を中断します。"));
        QCOMPARE(Prompt::last().title, QStringLiteral("EXCELエラー"));
        QCOMPARE(Prompt::last().buttons, QList<int>{msg::Ok});
        const QString log = s.loggedLines();
        QVERIFY2(log.contains(QStringLiteral("エラーコード：-801")) && log.contains(QStringLiteral("表計算ソフトが見つかりません")),
                 qPrintable(log));
        return;
    }
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
    QCOMPARE(s.f.opened, QStringList{path});
    // A locked book is shown but not remembered; a free one replaces the remembered path.
    QCOMPARE(s.ctx().excel.SickHouseBookPath, state == "locked" ? earlier : path);
}

void SickHouseTest::newWorkbookFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("no template") << "noTemplate";
    QTest::newRow("template is no workbook") << "junk";
    QTest::newRow("template without the sheet") << "noSheet";
    QTest::newRow("template cannot be read") << "unreadable";
    QTest::newRow("template read fails") << "failingRead";
    QTest::newRow("a pipe in the template's place") << "templatePipe";
    QTest::newRow("a folder in the template's place") << "templateFolder";
    QTest::newRow("links in a circle in the template's place") << "templateCircle";
    QTest::newRow("SHIC is a file") << "shicFile";
    QTest::newRow("SHIC is links in a circle") << "shicCircle";
    QTest::newRow("the disk is full") << "diskFull";
    QTest::newRow("no program shows it") << "noOpener";
}

// One fault is set up, then one call with an empty path; afterwards exactly one prompt and nothing
// opened, and except for noOpener the remembered path is unchanged and SHIC holds nothing new.
void SickHouseTest::newWorkbookFailures()
{
    QFETCH(QString, fault);
    // noTemplate is the only row built without the template copy.
    SickHouse s(fault != "noTemplate");
    const QString tmpl = s.f.app.path("シックハウス基準.xlsx");
    const QString first = s.shic("シックハウス基準001.xlsx");
    // Preset to 009 so each row can check whether a failing call changed it.
    s.ctx().excel.SickHouseBookPath = s.shic("シックハウス基準009.xlsx");
    if (fault == "junk") {
        // Starts with the zip signature letters yet is no zip, so the library refuses it with "Not
        // a zip archive", checked in the log.
        writeFile(tmpl, "PK but not really");
    } else if (fault == "noSheet") {
        // The template is replaced by one built with makeTemplate for the row where the input
        // sheet is absent.
        const QString other = makeTemplate(s.f.app.folder(), "[基本データ]\nE3 input\n");
        QVERIFY(QFile::remove(tmpl) && QFile::copy(other, tmpl));
    } else if (fault == "unreadable") {
        if (!takeReadPermission(tmpl))
            QSKIP("a file without read permission is read all the same here (as root)");
    } else if (fault == "failingRead") {
        // the system's memory file fails on its first read as a failing disk does
        QVERIFY(QFile::remove(tmpl) && QFile::link("/proc/self/mem", tmpl));
    } else if (fault == "templatePipe") {
        QVERIFY(QFile::remove(tmpl) && ::mkfifo(QFile::encodeName(tmpl).constData(), 0600) == 0);
    } else if (fault == "templateFolder") {
        QVERIFY(QFile::remove(tmpl) && QDir().mkpath(tmpl + "/inside"));
    } else if (fault == "templateCircle") {
        const QString back = s.f.app.path("back.xlsx");
        // Two links pointing at each other make every open of the template end in a link loop,
        // logged as "Too many levels of symbolic links".
        QVERIFY(QFile::remove(tmpl) && QFile::link(back, tmpl) && QFile::link(tmpl, back));
    } else if (fault == "shicFile") {
        // A plain file named SHIC blocks making the folder; its bytes are checked unchanged at the
        // end.
        writeFile(s.shic(), "a file in the folder's place");
    } else if (fault == "shicCircle") {
        const QString back = s.f.app.path("SHIC2");
        // The same loop of two links, here in SHIC's place; SHIC must still be a link afterwards.
        QVERIFY(QFile::link(back, s.shic()) && QFile::link(s.shic(), back));
    } else if (fault == "diskFull") {
        QVERIFY(QDir().mkpath(s.shic()));
        // Set only after SHIC exists, so the failure comes from flushing the new book, not from
        // making the folder.
        SafeFile::setFaultForTests(SafeFile::Fault::Flush);
    } else if (fault == "noOpener") {
        SetWorkbookOpener([](const QString&, QString* why) {
            *why = QStringLiteral("表計算ソフトが見つかりません");
            return false;
        });
    }

    OpenSickHouseWorkbook(s.ctx(), QString());
    // Reset before any check, since a failing QCOMPARE returns at once and would leave the fault
    // on for later tests.
    SafeFile::setFaultForTests(SafeFile::Fault::None);

    QCOMPARE(Prompt::asked().size(), 1);
    const PromptRecord told = Prompt::last();
    QVERIFY(s.f.opened.isEmpty());
    // A missing template is told as a 警告 with a fixed text and stops before SHIC is made.
    if (fault == "noTemplate") {
        QCOMPARE(told.text, QStringLiteral("必要とするシステムファイルが存在しません。"));
        QCOMPARE(told.title, QStringLiteral("警告"));
        QVERIFY(!QFileInfo::exists(s.shic()));
        QCOMPARE(s.ctx().excel.SickHouseBookPath, s.shic("シックハウス基準009.xlsx"));
        return;
    }
    QCOMPARE(told.title, QStringLiteral("EXCELエラー"));
    QCOMPARE(told.buttons, QList<int>{msg::Ok});
    const QString log = s.loggedLines();
    QVERIFY2(log.contains(QStringLiteral("エラーコード：-801")), qPrintable(log));
    if (fault == "noOpener") {
        // the workbook is complete and stays; only showing it failed
        QCOMPARE(told.text, WorkbookNotShownText(first));
        // The book made stays, and its path becomes the remembered one.
        QCOMPARE(s.shicEntries(), QStringList{"シックハウス基準001.xlsx"});
        QCOMPARE(xlsx::Workbook::open(first)->requireSheet(kInputSheet).cell("E3").text, kTodayText);
        QCOMPARE(s.ctx().excel.SickHouseBookPath, first);
        return;
    }
    // the file or folder is named with the cause; nothing is left behind
    const bool reading = fault == "unreadable" || fault == "failingRead" || fault.startsWith("template");
    // Which path the message must name: SHIC for the two SHIC rows, the template for reading
    // faults, and the new book 001 for junk, noSheet and diskFull.
    const QString named = fault.startsWith("shic") ? s.shic() : reading ? tmpl : first;
    QVERIFY2(told.text.contains(QDir::toNativeSeparators(named)), qPrintable(told.text));
    // At least three lines, so the named path and the cause are not run together.
    QVERIFY2(told.text.count('\n') >= 2, qPrintable(told.text));
    QCOMPARE(s.ctx().excel.SickHouseBookPath, s.shic("シックハウス基準009.xlsx"));
    if (fault == "diskFull")
        QVERIFY2(told.text.endsWith(QStringLiteral("ディスクの空き容量が足りません。")), qPrintable(told.text));
    if (reading) { // the cause in Japanese, the system's words in the log
        // For each reading fault, the Japanese last line of the prompt and the system's error text
        // expected in the log.
        const QHash<QString, QPair<QString, QString>> causes{
            {"unreadable", {QStringLiteral("読み込む権限がありません。"), "Permission denied"}},
            {"failingRead", {QStringLiteral("ディスクを読み書きできません。"), "Input/output error"}},
            {"templatePipe", {QStringLiteral("通常のファイルではありません。"), "No such device"}},
            {"templateFolder", {QStringLiteral("同じ名前のフォルダがあります。"), "Is a directory"}},
            {"templateCircle", {QStringLiteral("リンクが循環しています。"), "Too many levels of symbolic links"}}};
        QVERIFY2(told.text.endsWith('\n' + causes[fault].first), qPrintable(told.text));
        QVERIFY2(log.contains(causes[fault].second), qPrintable(log));
    }
    if (fault == "junk") { // in Japanese, the library's words in the log
        QVERIFY2(told.text.endsWith(QStringLiteral(" はブックではないか、壊れています。")), qPrintable(told.text));
        QVERIFY2(log.contains("Not a zip archive"), qPrintable(log));
    }
    if (fault == "shicFile") {
        QVERIFY2(told.text.endsWith(QStringLiteral("\n同じ名前のファイルがあります。")), qPrintable(told.text));
        QCOMPARE(readFile(s.shic()), QByteArray("a file in the folder's place"));
    } else if (fault == "shicCircle") {
        QVERIFY2(told.text.endsWith(QStringLiteral("\nリンクが循環しています。")), qPrintable(told.text));
        QVERIFY2(log.contains("Too many levels of symbolic links"), qPrintable(log));
        QVERIFY(QFileInfo(s.shic()).isSymLink());
    } else {
        // For every other fault SHIC is left empty, so a partly written book is removed.
        QCOMPARE(s.shicEntries(), QStringList{});
    }
}

// Drives the main window's output entry mnShikku as a user does; each trigger opens the modal
// chooser, which the hook answers according to step.
void SickHouseTest::chooserFromTheMainWindow()
{
    SickHouse s;
    MenuForm form(s.ctx());
    form.show();
    const QString first = s.shic("シックハウス基準001.xlsx");
    QString step;
    // Runs while the chooser is modal; every step must end the dialog, which the last check
    // verifies, or the trigger would not return.
    WindowRegistry::setModalHook([&](QDialog* d) {
        QCOMPARE(d->objectName(), QStringLiteral("ShicfrmSplash"));
        auto* command1 = d->findChild<QPushButton*>("Command1");
        if (step == "new") {
            QTest::mouseClick(d->findChild<QRadioButton*>("Option1_0"), Qt::LeftButton);
            QTest::mouseClick(command1, Qt::LeftButton);
        } else if (step == "saved") {
            QTest::mouseClick(d->findChild<QRadioButton*>("Option1_1"), Qt::LeftButton);
            // Queued before Command1 is clicked, since the click asks for a file and takes the
            // queued name.
            Prompt::queueFileName(first);
            QTest::mouseClick(command1, Qt::LeftButton);
        } else if (step == "closebox") {
            QTest::mouseClick(d->findChild<QRadioButton*>("Option1_0"), Qt::LeftButton);
            d->close();
        } else if (step == "escape") {
            QTest::mouseClick(d->findChild<QRadioButton*>("Option1_0"), Qt::LeftButton);
            QTest::keyClick(d, Qt::Key_Escape);
        }
        QVERIFY(!d->isVisible());
    });
    // step is set before trigger because the hook reads it while trigger is still running.
    auto choose = [&](const QString& how) {
        step = how;
        form.commands()->outputEntry("mnShikku")->trigger();
    };

    choose("new");
    QCOMPARE(s.f.opened, QStringList{first});
    QCOMPARE(s.shicEntries(), QStringList{"シックハウス基準001.xlsx"});
    QCOMPARE(xlsx::Workbook::open(first)->requireSheet(kInputSheet).cell("E3").text, kTodayText);
    const QByteArray made = readFile(first);

    // the saved one is shown unchanged; nothing new is made
    choose("saved");
    // Choosing the saved book shows the same path again, so opened now lists it twice.
    QCOMPARE(s.f.opened, (QStringList{first, first}));
    QCOMPARE(readFile(first), made);
    // Exactly one file dialog was asked, by this title.
    QCOMPARE(Prompt::askedDialogs(), QStringList{"シックハウスファイルの選択"});

    // closing the chooser makes and opens nothing, whatever was answered before
    for (const QString& how : {"closebox", "escape"}) {
        choose(how);
        // After a close, SickHouseFilePath reports "NG".
        QCOMPARE(form.commands()->SickHouseFilePath(), QStringLiteral("NG"));
        QCOMPARE(s.f.opened.size(), 2);
        QCOMPARE(s.shicEntries(), QStringList{"シックハウス基準001.xlsx"});
    }
    QVERIFY2(Prompt::asked().isEmpty(), qPrintable(Prompt::last().text));
}

void SickHouseTest::templateShippedWithItsSheet()
{
    // the program's folder carries the built template; an application folder without one
    // gets a copy, and one the office changed is kept
    TestApp fresh;
    InstallShippedFiles(ProgramFolder(), fresh.folder());
    QCOMPARE(readFile(fresh.path("シックハウス基準.xlsx")), readFile(shippedSickHouseTemplate()));
    auto book = xlsx::Workbook::open(shippedSickHouseTemplate());
    const xlsx::Sheet& sheet = book->requireSheet(kInputSheet);
    // All four filled cells are empty and formula-free in the shipped template, so only the
    // program fills them.
    for (const char* a1 : {"E3", "E5", "I4", "I5"})
        QVERIFY2(sheet.cell(a1).isEmpty() && sheet.cell(a1).formula.isEmpty(), a1);
    QCOMPARE(sheet.cell("D3").text, QStringLiteral("作成日"));

    TestApp kept;
    writeFile(kept.path("シックハウス基準.xlsx"), "the office's own template");
    InstallShippedFiles(ProgramFolder(), kept.folder());
    QCOMPARE(readFile(kept.path("シックハウス基準.xlsx")), QByteArray("the office's own template"));
}

void SickHouseTest::newWorkbookReadsInASpreadsheetProgram()
{
    // LibreOffice prints the new workbook's sheet with the values the program filled in, and
    // the check of a room typed in: V = A × h, Vr = n × A × h and N2·S2 + N3·S3 against A
    QString office = QStandardPaths::findExecutable("libreoffice");
    // Falls back to the soffice name when no libreoffice executable is found.
    if (office.isEmpty())
        office = QStandardPaths::findExecutable("soffice");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (office.isEmpty() || pdftotext.isEmpty())
        QSKIP("LibreOffice or pdftotext is not installed here (the set-up installs both)");
    SickHouse s;
    OpenSickHouseWorkbook(s.ctx(), QString());
    const QString book = s.shic("シックハウス基準001.xlsx");
    QVERIFY(QFile::exists(book));
    {
        auto typed = xlsx::Workbook::open(book);
        // Row 6 on 居室別チェック is the first room row, printed with number 1.
        xlsx::Sheet& rooms = typed->requireSheet(QStringLiteral("居室別チェック"));
        rooms.setText("B6", QStringLiteral("居間"));
        rooms.setText("C6", QStringLiteral("住宅等の居室"));
        rooms.setNumber("D6", 20);
        rooms.setNumber("E6", 2.4);
        rooms.setText("K6", QStringLiteral("0.5 以上 0.7 未満"));
        rooms.setNumber("L6", 5);
        rooms.setNumber("M6", 10);
        // its fan, summed into its designed ventilation
        xlsx::Sheet& fans = typed->requireSheet(QStringLiteral("換気設備"));
        fans.setText("B5", QStringLiteral("天井扇"));
        fans.setText("C5", QStringLiteral("居間"));
        fans.setNumber("D5", 15);
        fans.setNumber("E5", 2);
        typed->save();
    }

    QTemporaryDir work;
    QProcess convert;
    // A fresh profile under the temporary folder keeps the conversion from using or changing any
    // user profile; headless runs with no window.
    convert.start(office, {"-env:UserInstallation=" + QUrl::fromLocalFile(work.filePath("profile")).toString(),
                           "--headless", "--convert-to", "pdf", "--outdir", work.path(), book});
    QVERIFY(convert.waitForFinished(-1));
    // The converter names the PDF after the book, with .pdf in place of .xlsx.
    const QString pdf = work.filePath("シックハウス基準001.pdf");
    QVERIFY2(QFile::exists(pdf), convert.readAllStandardError().constData());
    QProcess text;
    text.start(pdftotext, {pdf, "-"});
    QVERIFY(text.waitForFinished(-1));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& expected : {QStringLiteral("シックハウス対策チェックシート"), kTodayText,
                                    s.ctx().project.LoadedPaneValues.text("Buken"), gaiyouText(s.ctx(), "Name1"),
                                    gaiyouText(s.ctx(), "Name2")})
        QVERIFY2(printed.contains(expected), qPrintable(expected + " not in:\n" + printed));

    // the room's row as printed: its figures, the ventilation check passed (2 × 15 ≧ 24) and
    // the finish check passed (14 + 5 = 19 ≦ 20); the next row, left empty, shows its number
    // alone
    QProcess layout;
    // -layout keeps each table row on one line, so a row can be split into its printed cells.
    layout.start(pdftotext, {"-layout", pdf, "-"});
    QVERIFY(layout.waitForFinished(-1));
    QStringList room, empty;
    for (const QString& line : QString::fromUtf8(layout.readAllStandardOutput()).split(u'\n')) {
        // Splits on ASCII whitespace and the ideographic space U+3000; the room row is found by 居間
        // as its second word, the empty row as the first line whose first word is "2".
        const QStringList words = line.split(QRegularExpression(QStringLiteral("[\\s\\x{3000}]+")), Qt::SkipEmptyParts);
        if (words.value(1) == QStringLiteral("居間"))
            room = words;
        else if (words.value(0) == QStringLiteral("2") && empty.isEmpty())
            empty = words;
    }
    // 48 is V = 20 × 2.4 and 24 is Vr = 0.5 × 48, next to the designed 30.
    QCOMPARE(room, (QStringList{"1", "居間", "住宅等の居室", "20", "2.4", "48", "0.5", "24", "30", "適", "0.5", "以上", "0.7",
                                "未満", "5", "10", "2.8", "0.5", "19", "適"}));
    // The empty row prints only its number, so its formulas show nothing for blank inputs.
    QCOMPARE(empty, QStringList{"2"});
}

QTEST_MAIN(SickHouseTest)
#include "tst_sickhouse.moc"
