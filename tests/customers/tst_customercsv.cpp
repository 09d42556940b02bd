// The customer CSV file: the export to Shift-JIS (bytes, the empty table, overwriting and
// failures), the import window's header mapping, and imports of our own and other files.
#include "customers/customercsv.h"
#include "customers/m_usermasterform.h"
#include "customers/userinportform.h"
#include "platform/cp932.h"
#include "platform/database.h"
#include "platform/errorlog.h"
#include "platform/prompt.h"
#include "platform/safefile.h"
#include "platform/windowregistry.h"
#include "support/activewindow.h"
#include "support/intheway.h"
#include "support/otherwrite.h"
#include "support/testapp.h"
#include "support/vanishingshare.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTest>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

const QStringList fieldColumns = {"Furi1", "Furi2", "Name1", "Name2", "BTHDAY", "Corp1",
                                  "POSITION1", "Post1", "ADR11", "ADR12", "ADR13", "Tel1",
                                  "Fax1", "HDYTEL1", "EMAIL1", "URL1"};

// A table as an older database file may hold it: text columns that keep Null.
void letColumnsHoldNull()
{
    db::Database sale("saledata");
    QString ddl =
        sale.selectOne("SELECT sql FROM sqlite_master WHERE name = 'UserMaster'")->text("sql");
    ddl.replace(" NOT NULL", "");
    sale.exec("DROP TABLE UserMaster");
    sale.exec(ddl);
}

qint64 customerCount()
{
    return db::Database("saledata").selectOne("SELECT COUNT(*) AS N FROM UserMaster")->num("N");
}

QPointer<M_UserMasterForm> openMaster(AppContext& ctx)
{
    return openActive<M_UserMasterForm>(ctx, "the customer master");
}

void trigger(QWidget* w, const char* action)
{
    QAction* a = w->findChild<QAction*>(action);
    if (!a)
        qFatal("no action %s", action);
    a->trigger();
}

// Three customers: sexes 2, 1 and -1, a Null company and a Null birthday, a comma in an
// address and a quote in a name, blanks kept.
void addFixture()
{
    letColumnsHoldNull();
    db::Database sale("saledata");
    sale.exec("INSERT INTO UserMaster (U_No, Furi1, Furi2, Name, Name1, Name2, SEX, BTHDAY, Corp1,"
              " POSITION1, Post1, ADR11, ADR12, ADR13, Tel1, Fax1, HDYTEL1, EMAIL1, URL1) VALUES "
              "(1, 'やまだ', 'たろう', '山田 太郎', '山田', '太郎', 2, '1970/01/02', NULL, '設計部',"
              " '100-0001', '東京都', '千代田区千代田1-1, 2F', '', '03-1111-2222', '03-1111-2223',"
              " '090-1234-5678', 'yamada@example.jp', 'www.example.jp')");
    sale.exec("INSERT INTO UserMaster (U_No, Name1, Name2, SEX, BTHDAY, Corp1, ADR13) VALUES "
              "(1, '鈴\"木', '', 1, NULL, ' 空白 ', '\"引用\",\"二つ\"')");
    sale.exec("INSERT INTO UserMaster (U_No, Name1, SEX) VALUES (1, '<新規>', -1)");
}

const QByteArray crlf("\r\n");

// The office's customers: one stored before the import.
db::Database oneCustomerStored()
{
    db::Database sale("saledata");
    sale.exec("DELETE FROM UserMaster");
    sale.insert("UserMaster", {{"Name1", "既存"}, {"U_No", 1}});
    return sale;
}

// The file at path imported as the user does: the customer master's CSV command, the file
// chosen, the import started from the import window.
QPointer<M_UserMasterForm> importThroughTheWindow(AppContext& ctx, const QString& path)
{
    QPointer<M_UserMasterForm> w = openMaster(ctx);
    Prompt::queueFileName(path);
    WindowRegistry::setModalHook([](QDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>("SaveBtn"), Qt::LeftButton);
    });
    trigger(w, "mnCSVRead");
    return w;
}

QByteArray sjis(const char* utf8)
{
    return cp932::encode(QString::fromUtf8(utf8));
}

} // namespace

class CustomerCsvTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        WindowRegistry::setModalHook({});
        SafeFile::setFaultForTests(SafeFile::Fault::None);
    }
    void exportWritesTheFileByteForByte();
    void emptyTableAndOverwriteQuestion();
    void exportFailuresKeepTheOldFile();
    void leftoversOfKilledExportsAreRemoved();
    void exportWritesThroughALink();
    void exportNameGetsCsvExtension_data();
    void exportNameGetsCsvExtension();
    void headerMapping_data();
    void headerMapping();
    void manualMapping();
    void roundTrip();
    void cancelStoresNothing();
    void files_data();
    void files();
    void aShareThatGoesMidwayTellsTheCause_data();
    void aShareThatGoesMidwayTellsTheCause();
    void failingInsertStoresNothing();
};

void CustomerCsvTest::exportWritesTheFileByteForByte()
{
    TestApp app;
    addFixture();
    QPointer<M_UserMasterForm> w = openMaster(app.ctx());
    // the proposed name accepted as it is: the file gets the extension the import looks for
    const QString path = app.path("顧客マスター.csv");
    Prompt::queueFileName(app.path("顧客マスター"));
    trigger(w, "mnCSVWrite");
    QVERIFY(!QFileInfo::exists(app.path("顧客マスター")));
    QCOMPARE(Prompt::askedDialogs().last(), QStringLiteral("CSVファイルの選択"));
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("書き込みが終了しました。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("書込み報告"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    const QByteArray expected =
        sjis("\"姓ふりがな\",\"名ふりがな\",\"姓\",\"名\",\"性別\",\"生年月日\",\"会社名\",\"部署\","
             "\"郵便番号\",\"住所1\",\"住所2\",\"住所3\",\"電話番号\",\"FAX番号\",\"携帯電話番号\","
             "\"E_Mail\",\"URL\"") + crlf
        + sjis("\"やまだ\",\"たろう\",\"山田\",\"太郎\",\"男性\",\"1970/01/02\",#NULL#,\"設計部\","
               "\"100-0001\",\"東京都\",\"千代田区千代田1-1, 2F\",\"\",\"03-1111-2222\","
               "\"03-1111-2223\",\"090-1234-5678\",\"yamada@example.jp\",\"www.example.jp\"") + crlf
        + sjis("\"\",\"\",\"鈴\"\"木\",\"\",\"女性\",\"\",\" 空白 \",\"\",\"\",\"\",\"\","
               "\"\"\"引用\"\",\"\"二つ\"\"\",\"\",\"\",\"\",\"\",\"\"") + crlf
        + sjis("\"\",\"\",\"<新規>\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
               "\"\",\"\"") + crlf;
    const QByteArray written = readFile(path);
    QCOMPARE(written, expected);
    QVERIFY(written.contains(QByteArray("\x8E\x52\x93\x63", 4))); // 山田 in Shift-JIS
    w->close();
}

void CustomerCsvTest::emptyTableAndOverwriteQuestion()
{
    TestApp app;
    db::Database("saledata").exec("DELETE FROM UserMaster");
    QPointer<M_UserMasterForm> w = openMaster(app.ctx());
    const QString path = app.path("old.csv");

    // an empty table: no file, the report says so
    Prompt::queueFileName(path);
    trigger(w, "mnCSVWrite");
    QCOMPARE(Prompt::last().text, QStringLiteral("書き込みがデータがありませんでした。"));
    QVERIFY(!QFile::exists(path));

    // over an existing file: the question; Yes with an empty table leaves it as it was
    writeFile(path, "old contents\r\n");
    Prompt::reset();
    Prompt::queueFileName(path);
    Prompt::queueAnswer(msg::Yes);
    trigger(w, "mnCSVWrite");
    QCOMPARE(Prompt::asked().size(), 2);
    const PromptRecord question = Prompt::asked().first();
    QCOMPARE(question.text, QStringLiteral("同じファイルが存在します。　上書きしてもよろしいですか？"));
    QCOMPARE(question.title, QStringLiteral("上書き確認"));
    QCOMPARE(question.style, msg::YesNo | msg::Exclamation);
    QCOMPARE(readFile(path), QByteArray("old contents\r\n"));

    // No leaves the file byte for byte, without a further message
    addFixture();
    Prompt::reset();
    Prompt::queueFileName(path);
    Prompt::queueAnswer(msg::No);
    trigger(w, "mnCSVWrite");
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(readFile(path), QByteArray("old contents\r\n"));

    // a cancelled dialog does nothing
    Prompt::reset();
    trigger(w, "mnCSVWrite");
    QCOMPARE(Prompt::asked().size(), 0);

    // characters Shift-JIS cannot hold: written as "?", the user told how many values
    db::Database("saledata").exec("UPDATE UserMaster SET ADR13 = '髙橋🏠', Fax1 = '☎' WHERE SEX = 2");
    Prompt::reset();
    Prompt::queueFileName(path);
    Prompt::queueAnswer(msg::Yes);
    trigger(w, "mnCSVWrite");
    QCOMPARE(Prompt::asked().size(), 3);
    QCOMPARE(Prompt::asked()[1].text, QStringLiteral("書き込みが終了しました。"));
    QVERIFY2(Prompt::last().text.contains(" 2 "), qPrintable(Prompt::last().text));
    QVERIFY(readFile(path).contains(sjis("\"髙橋?\"")));
    w->close();
}

void CustomerCsvTest::exportFailuresKeepTheOldFile()
{
    TestApp app;
    addFixture();
    QPointer<M_UserMasterForm> w = openMaster(app.ctx());

    // a folder that cannot be written into (it does not exist)
    Prompt::queueFileName(app.path("no such folder/顧客.csv"));
    trigger(w, "mnCSVWrite");
    QVERIFY2(Prompt::last().text.startsWith(QStringLiteral("CSVファイルに書き込めませんでした。\n"
                                                          "保存先のフォルダがありません。\n")),
             qPrintable(Prompt::last().text));
    QVERIFY(Prompt::last().text.contains(QDir::toNativeSeparators(app.path("no such folder/顧客.csv"))));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // over an existing file, the disk full part-way: the old file stays whole
    const QString path = app.path("old.csv");
    writeFile(path, "old contents\r\n");
    SafeFile::setFaultForTests(SafeFile::Fault::Write);
    Prompt::reset();
    Prompt::queueFileName(path);
    Prompt::queueAnswer(msg::Yes);
    trigger(w, "mnCSVWrite");
    QCOMPARE(Prompt::asked().size(), 2);
    // the cause in the user's words; the log keeps the system's
    QVERIFY2(Prompt::last().text.startsWith(QStringLiteral("CSVファイルに書き込めませんでした。\n"
                                                          "ディスクの空き容量が足りません。\n")),
             qPrintable(Prompt::last().text));
    QVERIFY(!Prompt::last().text.contains("No space"));
    QCOMPARE(readFile(path), QByteArray("old contents\r\n"));
    QCOMPARE(QDir(app.folder()).entryList({"old.csv.*"}, QDir::Files), QStringList());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    const QByteArray log = readFile(app.path("e-mail.log"));
    QVERIFY(log.contains("-232"));
    QVERIFY2(log.contains("No space left on device"), log.constData());

    // a pipe, a device, a folder or a read-only file under the chosen name, or a link to one:
    // no question to overwrite it, the cause told and logged, and what stands there stays
    SafeFile::setFaultForTests(SafeFile::Fault::None);
    for (const QString& kind : intheway::kinds() + intheway::linkedKinds() + intheway::readOnlyKinds()) {
        const QString inTheWay = app.path(kind + ".csv");
        QString why;
        if (!intheway::make(kind, inTheWay, &why)) {
            qWarning("%s", qPrintable(why));
            continue;
        }
        Prompt::reset();
        Prompt::queueFileName(inTheWay);
        trigger(w, "mnCSVWrite");
        QCOMPARE(Prompt::asked().size(), 1);
        const bool readOnly = intheway::readOnlyKinds().contains(kind);
        const QString cause = readOnly                ? QStringLiteral("読み取り専用のファイルです。")
                              : kind.endsWith("folder") ? QStringLiteral("同じ名前のフォルダがあります。")
                                                        : QStringLiteral("通常のファイルではありません。");
        QCOMPARE(Prompt::last().text, QStringLiteral("CSVファイルに書き込めませんでした。\n%1\n%2")
                                          .arg(cause, QDir::toNativeSeparators(inTheWay)));
        QCOMPARE(intheway::kindAt(inTheWay), kind.startsWith("link") ? QStringLiteral("link") : readOnly ? QStringLiteral("file") : kind);
        QCOMPARE(intheway::kindBehind(inTheWay), readOnly ? QStringLiteral("file") : kind.startsWith("link") ? kind.mid(10) : kind);
        if (readOnly) {
            QCOMPARE(readFile(inTheWay), intheway::readOnlyContents());
            QCOMPARE(intheway::modeOf(inTheWay), 0444);
        }
        QCOMPARE(QDir(app.folder()).entryList({kind + ".csv.*"}, QDir::Files), QStringList());
        QCOMPARE(QDir(app.path("linked")).entryList({kind + ".csv.*"}, QDir::Files), QStringList());
        QVERIFY2(readFile(app.path("e-mail.log")).contains(inTheWay.toLocal8Bit()), readFile(app.path("e-mail.log")).constData());
    }
    w->close();
}

// The temporary files that exports killed mid-write left beside the chosen file are removed
// by the next export into that folder; the temporary file of a write still going on (in this
// program, or in another copy until it is killed) stays, and so does every file of the
// user's, however its name ends and whether another program holds it open or not.
void CustomerCsvTest::leftoversOfKilledExportsAreRemoved()
{
    TestApp app;
    addFixture();
    const QString folder = app.path("export");
    QVERIFY(QDir().mkpath(folder));
    const QDir dir(folder);
    QString why;
    {
        otherwrite::Writes killed;
        for (const char* name : {"export.csv", "other.csv", "顧客.csv"})
            QVERIFY2(killed.start(dir.filePath(QString::fromUtf8(name)), &why), qPrintable(why));
    }
    QStringList leftovers = dir.entryList(QDir::Files);
    QCOMPARE(leftovers.size(), 3);
    // a link under a leftover's very name is no file of the writer's
    const QString linked = leftovers.takeFirst();
    QVERIFY(QFile::remove(dir.filePath(linked)));

    // the user's files, one of them held open by another program, and names of the writer's
    // pattern that it never gave (a wrong check, the older six letters)
    const QStringList users{QStringLiteral("顧客.csv.miltea-backup"), QStringLiteral("報告書.miltea-2024q1"),
                            QStringLiteral("メモ.miltea-backup"), "export.csv.AbC123", "export.csv.miltea-Ab00x9",
                            "export.csv.miltea-0123456789abcdef0123", QStringLiteral("顧客.txt")};
    for (const QString& name : users)
        writeFile(dir.filePath(name), "the user's");
    QVERIFY(dir.mkdir("old.miltea-Folder"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("顧客.txt")), dir.filePath(linked)));
    otherwrite::Reading reader; // another program reading one of them
    QVERIFY(reader.open(dir.filePath(QStringLiteral("顧客.csv.miltea-backup"))));

    // a write still going on in this program, and one of another copy
    SafeFile going(dir.filePath("going.csv"));
    QVERIFY(going.open());
    QVERIFY(going.write("written meanwhile"));
    otherwrite::Writes held;
    QVERIFY2(held.start(dir.filePath("held.csv"), &why), qPrintable(why));
    const QStringList goingOn = otherwrite::temporariesOf(folder, "going.csv") + otherwrite::temporariesOf(folder, "held.csv");
    QCOMPARE(goingOn.size(), 2);
    const QStringList before = dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);

    QPointer<M_UserMasterForm> w = openMaster(app.ctx());
    Prompt::queueFileName(dir.filePath("export.csv"));
    trigger(w, "mnCSVWrite");
    QCOMPARE(Prompt::last().text, QStringLiteral("書き込みが終了しました。"));

    QStringList expected = before;
    for (const QString& name : leftovers)
        expected.removeOne(name);
    expected << "export.csv";
    expected.sort();
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), expected);
    for (const QString& name : users)
        QCOMPARE(readFile(dir.filePath(name)), QByteArray("the user's"));
    QVERIFY(going.commit());
    QCOMPARE(readFile(dir.filePath("going.csv")), QByteArray("written meanwhile"));

    // the other copy killed: its temporary file goes with the next export
    held.kill();
    Prompt::reset();
    Prompt::queueFileName(dir.filePath("export.csv"));
    Prompt::queueAnswer(msg::Yes);
    trigger(w, "mnCSVWrite");
    QCOMPARE(Prompt::last().text, QStringLiteral("書き込みが終了しました。"));
    QCOMPARE(otherwrite::temporariesOf(folder, "held.csv"), QStringList());
    for (const QString& name : users)
        QVERIFY2(QFileInfo::exists(dir.filePath(name)), qPrintable(name));
    w->close();
}

// A link under the chosen name stays a link: the file it names is asked about and replaced.
void CustomerCsvTest::exportWritesThroughALink()
{
    TestApp app;
    addFixture();
    QVERIFY(QDir().mkpath(app.path("shared")));
    const QString target = app.path(QStringLiteral("shared/顧客.csv"));
    writeFile(target, "old contents\r\n");
    const QString path = app.path(QStringLiteral("顧客.csv"));
    QVERIFY(QFile::link(target, path));
    QPointer<M_UserMasterForm> w = openMaster(app.ctx());
    Prompt::queueFileName(path);
    Prompt::queueAnswer(msg::Yes);
    trigger(w, "mnCSVWrite");
    QCOMPARE(Prompt::asked().size(), 2);
    QCOMPARE(Prompt::asked().first().title, QStringLiteral("上書き確認"));
    QCOMPARE(Prompt::last().text, QStringLiteral("書き込みが終了しました。"));
    QCOMPARE(intheway::kindAt(path), QStringLiteral("link"));
    QCOMPARE(QFileInfo(path).symLinkTarget(), target);
    QVERIFY(readFile(target).startsWith(sjis("\"姓ふりがな\"")));
    QCOMPARE(QDir(app.path("shared")).entryList(QDir::Files), QStringList{QStringLiteral("顧客.csv")});
    w->close();
}

void CustomerCsvTest::exportNameGetsCsvExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "住所録" << "住所録.csv";
    QTest::newRow("ends in a dot") << "住所録." << "住所録.csv";
    QTest::newRow(".csv kept") << "住所録.csv" << "住所録.csv";
    QTest::newRow("upper case kept") << "住所録.CSV" << "住所録.CSV";
    QTest::newRow("another extension kept") << "住所録.txt" << "住所録.txt";
    QTest::newRow("dot in the folder only") << "folder.d/住所録" << "folder.d/住所録.csv";
}

void CustomerCsvTest::exportNameGetsCsvExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    TestApp app;
    addFixture();
    QDir(app.folder()).mkpath("folder.d");
    QPointer<M_UserMasterForm> w = openMaster(app.ctx());
    Prompt::queueFileName(app.path(typed));
    trigger(w, "mnCSVWrite");
    QCOMPARE(Prompt::last().text, QStringLiteral("書き込みが終了しました。"));
    QVERIFY(QFileInfo::exists(app.path(written)));
    if (typed != written)
        QVERIFY(!QFileInfo::exists(app.path(typed)));
    w->close();
}

void CustomerCsvTest::headerMapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field"); // "" : not assigned
    const QList<std::pair<const char*, const char*>> cases = {
        {"姓ふりがな", "姓ふりがな"}, {"名ふりがな", "名ふりがな"}, {"姓", "姓"}, {"名", "名"},
        {"氏名", ""}, {"生年月日", "生年月日"}, {"誕生日", "生年月日"}, {"会社名", "会社名"},
        {"会社名カナ", ""}, {"部署", "部署"}, {"郵便番号", "郵便番号"}, {"〒", "郵便番号"},
        {"住所1", "住所1(都道府県)"}, {"住所１", "住所1(都道府県)"}, {"都道府県", "住所1(都道府県)"},
        {"住所2", "住所2(市区町村)"}, {"市区町村", "住所2(市区町村)"}, {"住所３", "住所3(番地)"},
        {"電話番号", "電話番号"}, {"携帯電話番号", "電話番号"}, {"携帯電話", "携帯電話番号"},
        {"Hotel", "電話番号"}, {"TeL", ""}, {"ｔｅｌ", "電話番号"}, {"FAX番号", "FAX番号"},
        {"ﾌｧｯｸｽ", "FAX番号"}, {"E_Mail", "E_Mail"}, {"ﾒｰﾙ", "E_Mail"}, {"URL", "URL"},
        {"ホームページ", "URL"}, {"性別", ""}, {"handy", "携帯電話番号"},
    };
    for (const auto& [text, field] : cases)
        QTest::newRow(text) << QString::fromUtf8(text) << QString::fromUtf8(field);
}

void CustomerCsvTest::headerMapping()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    TestApp app;
    const QString path = app.path("header.csv");
    writeFile(path, cp932::encode("\"" + text + "\",\"その他\"\r\n\"値\",\"値2\"\r\n"));
    app.ctx().customers.ImportCsvPath = path;
    UserInportForm form(app.ctx(), 1);
    auto* list = form.findChild<QTreeWidget*>("ListView1");
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), text);
    QCOMPARE(list->topLevelItem(0)->text(1), field);
    QCOMPARE(list->topLevelItem(0)->checkState(0), field.isEmpty() ? Qt::Unchecked : Qt::Checked);
    QCOMPARE(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    // the first line is skipped exactly when something matched
    QCOMPARE(form.headerMatched(), !field.isEmpty());
    QVERIFY(form.findChild<QComboBox*>("Combo1")->isHidden());
}

void CustomerCsvTest::manualMapping()
{
    TestApp app;
    db::Database("saledata").exec("DELETE FROM UserMaster");
    const QString path = app.path("plain.csv");
    writeFile(path, "a,b,c\r\nx1,y1,z1\r\n");
    app.ctx().customers.ImportCsvPath = path;
    UserInportForm form(app.ctx(), 7);
    form.show();
    auto* list = form.findChild<QTreeWidget*>("ListView1");
    auto* combo = form.findChild<QComboBox*>("Combo1");
    QVERIFY(!form.headerMatched());
    QCOMPARE(combo->isVisible(), false);
    const auto pick = [&](int row, const QString& field) {
        list->topLevelItem(row)->setCheckState(0, Qt::Checked);
        QVERIFY(combo->isVisible());
        QCOMPARE(list->currentItem(), list->topLevelItem(row));
        const int index = combo->findText(field);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    pick(0, "姓");
    pick(2, "電話番号");
    pick(1, "名");
    QCOMPARE(form.csvColumnMap(), (QList<int>{3, 4, 12}));
    QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("電話番号"));
    // clearing a tick hides the list and forgets the field
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    QVERIFY(!combo->isVisible());
    QCOMPARE(list->topLevelItem(1)->text(1), QString());
    QCOMPARE(form.csvColumnMap(), (QList<int>{3, 0, 12}));
    // a click on an unticked row keeps the list hidden; a ticked one shows it again
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(2)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    QVERIFY(!combo->isVisible());

    QTest::mouseClick(form.findChild<QPushButton*>("SaveBtn"), Qt::LeftButton);
    QCOMPARE(app.ctx().customers.ImportedCount, 2); // nothing matched: the first line is data
    const QList<db::Row> rows =
        db::Database("saledata").select("SELECT Name, Name1, Name2, Tel1, FLD5 FROM UserMaster ORDER BY ID");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].text("Name"), QStringLiteral("a"));
    QCOMPARE(rows[0].text("Tel1"), QStringLiteral("c"));
    QCOMPARE(rows[1].text("Name1"), QStringLiteral("x1"));
    QCOMPARE(rows[1].text("Name2"), QString());
    QCOMPARE(rows[1].num("FLD5"), 7);
}

void CustomerCsvTest::roundTrip()
{
    TestApp app;
    addFixture();
    db::Database sale("saledata");
    sale.exec("UPDATE UserMaster SET ADR12 = '改行\r\nを含む', HDYTEL1 = '080-0000-0000' WHERE SEX = 1");
    const QList<db::Row> before = sale.select("SELECT * FROM UserMaster ORDER BY ID");
    QPointer<M_UserMasterForm> w = openMaster(app.ctx());
    const QString path = app.path("round.csv");
    Prompt::queueFileName(path);
    trigger(w, "mnCSVWrite");
    sale.exec("DELETE FROM UserMaster");

    Prompt::reset();
    Prompt::queueFileName(path);
    WindowRegistry::setModalHook([&](QDialog* d) {
        const auto closeAnyway = qScopeGuard([d] { if (d->isVisible()) d->reject(); });
        auto* list = d->findChild<QTreeWidget*>("ListView1");
        auto* combo = d->findChild<QComboBox*>("Combo1");
        QCOMPARE(list->topLevelItem(14)->text(0), QStringLiteral("携帯電話番号"));
        QCOMPARE(list->topLevelItem(14)->text(1), QStringLiteral("電話番号"));
        // 携帯電話番号 mapped by hand to its own field
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(14)).center());
        const int index = combo->findText(QStringLiteral("携帯電話番号"));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        QTest::mouseClick(d->findChild<QPushButton*>("SaveBtn"), Qt::LeftButton);
    });
    trigger(w, "mnCSVRead");
    QCOMPARE(Prompt::last().text, QStringLiteral("読込みが終了しました。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("読込み報告"));
    const QList<db::Row> after = sale.select("SELECT * FROM UserMaster ORDER BY ID");
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        for (const QString& column : fieldColumns)
            QCOMPARE(after[i].text(column), before[i].text(column));
        QCOMPARE(after[i].text("Name"), before[i].text("Name1") + before[i].text("Name2"));
        QCOMPARE(after[i].num("FLD5"), 1); // filed in the folder shown
    }
    // the shown folder is listed again with them
    QCOMPARE(w->userListRows().size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w->userListRows()[i].ID, after[i].num("ID"));
    w->close();
}

void CustomerCsvTest::cancelStoresNothing()
{
    TestApp app;
    const qint64 stored = customerCount();
    const QString path = app.path("some.csv");
    writeFile(path, "姓,名\r\n山田,太郎\r\n");
    QPointer<M_UserMasterForm> w = openMaster(app.ctx());
    for (const char* how : {"CanselBtn", "close box"}) {
        Prompt::reset();
        Prompt::queueFileName(path);
        WindowRegistry::setModalHook([how](QDialog* d) {
            if (QPushButton* b = d->findChild<QPushButton*>(how))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                d->close();
        });
        trigger(w, "mnCSVRead");
        QCOMPARE(app.ctx().customers.ImportedCount, -1);
        QCOMPARE(Prompt::asked().size(), 0);
        QCOMPARE(customerCount(), stored);
    }
    w->close();
}

void CustomerCsvTest::files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("stored");    // -1: refused
    QTest::addColumn<QString>("told");  // what the last message holds
    QTest::addColumn<QString>("name1"); // Name1 of the first customer stored
    const QByteArray body = "姓,名,電話番号\r\n山田,\"太郎\",03-1\r\n";
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + body << 1 << "読込みが終了しました。" << "山田";
    QTest::newRow("UTF-8 without") << body << 1 << "読込みが終了しました。" << "山田";
    QTest::newRow("CP932") << sjis("姓,名\r\n髙橋,一郎\r\n") << 1 << "読込みが終了しました。" << "髙橋";
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16") << QByteArray(utf16(QString::fromUtf8(body))) << -1 << "1行目" << "";
    QTest::newRow("bad bytes in line 3")
        << sjis("姓,名\r\n山田,太郎\r\n") + QByteArray("\x81\x31,x\r\n") << -1 << "3行目" << "";
    QTest::newRow("unclosed quote")
        << QByteArray("姓,名\r\n山田,太郎\r\n\"鈴木,花子\r\n佐藤,次郎\r\n") << -1
        << "3行目で始まる引用符" << "";
    // a quote inside an unquoted value, or text after a closing quote: refused with the
    // line's number, nothing stored (the later values would shift by one column)
    const QByteArray head = "姓ふりがな,名ふりがな,姓,名\r\nやまだ,たろう,山田,太郎\r\n";
    QTest::newRow("a value quoted up to its comma")
        << head + "\"やまだ,\"たろう\",山田,太郎\r\n" << -1 << "3行目の引用符の位置が正しくありません。" << "";
    QTest::newRow("a quote inside an unquoted value")
        << head + "すずき,はな\"こ,鈴木,花子\r\n" << -1 << "3行目の引用符の位置が正しくありません。" << "";
    QTest::newRow("text after a closing quote")
        << head + "\"すずき\"x,はなこ,鈴木,花子\r\n" << -1 << "3行目の引用符の位置が正しくありません。" << "";
    QTest::newRow("after a value over two lines")
        << head + "\"改\r\n行\",x\r\nさとう,\"じろう\"\"\"x,佐藤,次郎\r\n" << -1
        << "5行目の引用符の位置が正しくありません。" << "";
    QTest::newRow("short and long lines")
        << QByteArray("姓,名,電話番号\r\n山田\r\n鈴木,花子,03,余分,余分\r\n") << 2
        << "読込みが終了しました。" << "山田";
    QTest::newRow("blank lines skipped")
        << QByteArray("姓,名\r\n\r\n  \r\n山田,太郎\n\r\n") << 1 << "読込みが終了しました。" << "山田";
    QTest::newRow("quotes, commas and line breaks")
        << QByteArray("姓,名\r\n\"山,\"\"田\"\"\" , #NULL# \r\n\"改\r\n行\",\"#NULL#\"\r\n") << 2
        << "読込みが終了しました。" << "山,\"田\"";
    QByteArray controls(4000, '\0');
    for (int i = 0; i < controls.size(); ++i)
        controls[i] = char(1 + (i * 37) % 31);
    QTest::newRow("control bytes") << controls << -1 << "1行目に制御文字があります。" << "";
    QTest::newRow("a control byte in line 3")
        << QByteArray("姓,名\r\n山田,太郎\r\n鈴木,\x07花子\r\n") << -1 << "3行目に制御文字があります。" << "";
    QTest::newRow("a NUL byte in line 3")
        << QByteArray("姓,名\r\n山田,太郎\r\n鈴木,") + '\0' + QByteArray("花子\r\n") << -1 << "3行目に制御文字があります。" << "";
    QTest::newRow("a NUL byte in a Shift-JIS line 3")
        << sjis("姓,名\r\n髙橋,一郎\r\n") + QByteArray("x,") + '\0' + QByteArray("y\r\n") << -1 << "3行目に制御文字があります。" << "";
    QTest::newRow("lines that fill no field")
        << QByteArray("姓,名,電話番号\r\n,,\r\n山田,太郎\r\n\"\", #NULL# ,\"\"\r\n") << 1
        << "読込みが終了しました。" << "山田";
    QTest::newRow("0 bytes") << QByteArray() << 0 << "読込みがデータがありませんでした。" << "";
    QTest::newRow("only a header") << QByteArray("姓,名\r\n") << 0
                                   << "読込みがデータがありませんでした。" << "";
    // files that cannot be read: the cause in the user's words
    QTest::newRow("gone") << QByteArray("-gone") << -1 << "ファイルを開けません。ファイルがありません。" << "";
    QTest::newRow("a folder in its place")
        << QByteArray("-folder") << -1 << "ファイルを開けません。同じ名前のフォルダがあります。" << "";
    QTest::newRow("no permission to read")
        << QByteArray("-unreadable") << -1 << "ファイルを開けません。読み込む権限がありません。" << "";
}

void CustomerCsvTest::files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, stored);
    QFETCH(QString, told);
    QFETCH(QString, name1);
    TestApp app;
    db::Database sale = oneCustomerStored();
    QString path = app.path("input.csv");
    if (bytes == "-gone") {
        path = app.path("gone.csv"); // chosen, then removed before it was read
    } else if (bytes == "-folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        writeFile(path, bytes);
        if (bytes == "-unreadable" && !takeReadPermission(path))
            QSKIP("a file without read permission is read all the same here (as root)");
    }
    QPointer<M_UserMasterForm> w = importThroughTheWindow(app.ctx(), path);
    QVERIFY2(Prompt::last().text.contains(told), qPrintable(Prompt::last().text));
    const QList<db::Row> rows = sale.select("SELECT * FROM UserMaster ORDER BY ID");
    QCOMPARE(rows.size(), 1 + std::max(stored, 0));
    if (stored < 0) {
        QVERIFY(Prompt::last().text.startsWith(QStringLiteral("CSVファイルを読み込めませんでした。\n")));
        QCOMPARE(app.ctx().customers.ImportedCount, -1);
    }
    if (bytes.startsWith('-')) {
        // told in Japanese alone; the error log keeps the system's words
        QCOMPARE(Prompt::last().text, QStringLiteral("CSVファイルを読み込めませんでした。\n") + told);
        const int error = bytes == "-gone" ? ENOENT : bytes == "-folder" ? EISDIR : EACCES;
        const QString log = cp932::decode(readFile(app.path("e-mail.log")));
        QVERIFY2(log.contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(log));
    }
    if (stored > 0)
        QCOMPARE(rows[1].text("Name1"), name1);
    if (QByteArray(QTest::currentDataTag()) == "short and long lines") {
        QCOMPARE(rows[1].text("Tel1"), QString());
        QCOMPARE(rows[2].text("Tel1"), QStringLiteral("03"));
    }
    if (QByteArray(QTest::currentDataTag()) == "quotes, commas and line breaks") {
        QCOMPARE(rows[1].text("Name2"), QString()); // an unquoted #NULL# is empty
        QCOMPARE(rows[2].text("Name1"), QStringLiteral("改\r\n行"));
        QCOMPARE(rows[2].text("Name2"), QStringLiteral("#NULL#")); // quoted: a text
    }
    w->close();
}

void CustomerCsvTest::aShareThatGoesMidwayTellsTheCause_data()
{
    QTest::addColumn<int>("error");   // the share's answer; 0: the share goes
    QTest::addColumn<int>("fromHit"); // the read past the cut that fails first (1: the first)
    QTest::addColumn<QString>("told"); // what follows 「CSVファイルを読み込めませんでした。」
    const QString gone = QStringLiteral("共有フォルダとの接続が切れました。");
    QTest::newRow("the share goes at the first look") << 0 << 1 << gone;
    QTest::newRow("the share answers ENOTCONN (107)") << int(ENOTCONN) << 1 << gone;
    QTest::newRow("the share answers ECONNRESET") << int(ECONNRESET) << 1 << gone;
    QTest::newRow("the share answers ESTALE") << int(ESTALE) << 1
                                              << QStringLiteral("共有フォルダのファイルが削除されたか、置き換えられました。");
    QTest::newRow("the share's computer is not reached") << int(EHOSTUNREACH) << 1
                                                         << QStringLiteral("共有フォルダのあるコンピューターに接続できません。");
    // the first looks pass; the import's read of the lines fails in the middle of a line
    QTest::newRow("the share goes while the lines are read") << 0 << 3 << QStringLiteral("行目を読み込めません。") + gone;
    QTest::newRow("a disk error while the lines are read")
        << int(EIO) << 3 << QStringLiteral("行目を読み込めません。ディスクを読み書きできません。");
}

// A CSV file on a share that goes away while it is read (its computer or the network
// drops): nothing is stored, and the user is told that the file could not be read and why,
// in the words of the cause (never a bare error number, never a fault of the text).
void CustomerCsvTest::aShareThatGoesMidwayTellsTheCause()
{
    QFETCH(int, error);
    QFETCH(int, fromHit);
    QFETCH(QString, told);
    TestApp app;
    db::Database sale = oneCustomerStored();
    QByteArray bytes = sjis("姓,名,電話番号\r\n");
    for (int i = 0; bytes.size() < 60000; ++i)
        bytes += sjis("山田,太郎") + QByteArray::number(i) + sjis(",03-1234-5678\r\n");
    // the cut falls between the two bytes of a character
    qint64 cut = bytes.size() / 2;
    while (!(uchar(bytes[cut - 1]) >= 0x81 && uchar(bytes[cut - 1]) <= 0x9F))
        ++cut;
    const QString share = app.path(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(share));
    VanishingShare mounted;
    mounted.failReadsPast(cut, error, fromHit);
    QString why;
    if (!mounted.mount(share, QStringLiteral("顧客.csv"), bytes, &why))
        QSKIP(qPrintable(why));

    QPointer<M_UserMasterForm> w = importThroughTheWindow(app.ctx(), share + QStringLiteral("/顧客.csv"));
    const QString text = Prompt::last().text;
    QVERIFY2(text.startsWith(QStringLiteral("CSVファイルを読み込めませんでした。\n")), qPrintable(text));
    QVERIFY2(text.endsWith(told), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("エラー番号")) && !text.contains(QStringLiteral("Shift-JIS")), qPrintable(text));
    QCOMPARE(sale.select("SELECT * FROM UserMaster").size(), 1);
    QCOMPARE(app.ctx().customers.ImportedCount, -1);
    w->close();
}

void CustomerCsvTest::failingInsertStoresNothing()
{
    TestApp app;
    db::Database sale("saledata");
    const qint64 stored = customerCount();
    QByteArray bytes = "姓,名\r\n";
    for (int i = 1; i <= 10000; ++i)
        bytes += "顧客" + QByteArray::number(i) + ",名\r\n";
    const QString path = app.path("many.csv");
    writeFile(path, bytes);
    sale.exec("CREATE TRIGGER refuse BEFORE INSERT ON UserMaster WHEN NEW.Name1 = '顧客5000' "
              "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    QPointer<M_UserMasterForm> w = importThroughTheWindow(app.ctx(), path);
    QCOMPARE(Prompt::asked().size(), 1);
    // the line and the cause in Japanese; the database's own words in the log only
    QCOMPARE(Prompt::last().text, QStringLiteral("CSVファイルを読み込めませんでした。\n"
                                                 "5001行目を登録できません: データベースが書き込みを受け付けませんでした。"));
    QVERIFY(readFile(ErrorLogPath()).contains("refused by the test"));
    QCOMPARE(customerCount(), stored);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    w->close();
}

QTEST_MAIN(CustomerCsvTest)
#include "tst_customercsv.moc"
