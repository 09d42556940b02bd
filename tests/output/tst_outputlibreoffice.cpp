// The produced workbook opens in a real spreadsheet program: LibreOffice converts it to
// PDF, recalculating the printable sheets from the data sheet. 確認申請 prints its three
// general pages and four pages per building (the pages of the buildings the project lacks
// are hidden), 概要書 its three; the values land on the pages of their form.
#include "outputfixture.h"

#include "platform/prompt.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using fixture::OutputFixture;

namespace {

// The produced workbook as printed: its pages' text and the data sheet's values.
struct Printed {
    QStringList pages;
    QMap<QString, QString> data; // data-sheet cell -> the text it holds
    int applicationFirst = -1;   // index of 確認申請's first page
    int applicationPages = 0;
    int outlineFirst = -1;       // 概要書
    int outlinePages = 0;
};

// Text as the probes compare it: pdftotext sets blanks between runs as it measures them.
QString squeezed(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]+"));
    return text.remove(blanks);
}

// The number of floors a building's floor counts give (above ground plus basement).
int floorsOf(const db::Record& building)
{
    return building.text("Kai30").toInt() + building.text("Kai31").toInt();
}

} // namespace

class OutputLibreOfficeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void formsPrintTheirPages_data();
    void formsPrintTheirPages();
    void valuesLandOnTheirPages_data();
    void valuesLandOnTheirPages();

private:
    bool convert(const QTemporaryDir& work, const QString& file, const QString& format,
                 const QString& outDir);
    const Printed& printed(int buildings, bool resaved);
    QString m_office;
    QString m_pdftotext;
    QMap<QString, Printed> m_printed;
};

void OutputLibreOfficeTest::initTestCase()
{
    m_office = QStandardPaths::findExecutable("libreoffice");
    if (m_office.isEmpty())
        m_office = QStandardPaths::findExecutable("soffice");
    if (m_office.isEmpty())
        QSKIP("LibreOffice is not installed here (the set-up installs libreoffice-calc-nogui)");
    m_pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (m_pdftotext.isEmpty())
        QSKIP("pdftotext is not installed here (the set-up installs poppler-utils)");
}

// Converts a file with LibreOffice; a profile of its own, so that tests running side by
// side do not share one.
bool OutputLibreOfficeTest::convert(const QTemporaryDir& work, const QString& file,
                                    const QString& format, const QString& outDir)
{
    QProcess office;
    office.start(m_office, {"-env:UserInstallation=" + QUrl::fromLocalFile(work.filePath("profile")).toString(),
                            "--headless", "--convert-to", format, "--outdir", outDir, file});
    if (!office.waitForFinished(180000))
        return false;
    const QString made = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + '.' + format);
    if (!QFile::exists(made))
        qWarning("%s", office.readAllStandardError().constData());
    return QFile::exists(made);
}

// Outputs the fixture project with the given number of buildings (building 2 with two
// storeys) and prints the workbook, once per case. Data-sheet cells that no routine of
// the output writes yet are set here directly, as their routines will write them.
const Printed& OutputLibreOfficeTest::printed(int buildings, bool resaved)
{
    const QString key = QStringLiteral("%1/%2").arg(buildings).arg(resaved);
    if (m_printed.contains(key))
        return m_printed[key];
    Printed& out = m_printed[key];

    OutputFixture f(buildings);
    QTemporaryDir work;
    if (resaved) {
        // an office that edits its template saves it from its spreadsheet program
        const QString tmpl = f.app.path("確認申請.xlsx");
        if (!convert(work, tmpl, "xlsx", work.filePath("resaved")))
            return out;
        QFile::remove(tmpl);
        QFile::copy(work.filePath("resaved/確認申請.xlsx"), tmpl);
    }
    ProjectRecord& record = f.ctx().project.record;
    record.TatemonoBetuRecords[1].set("Kai30", QStringLiteral("2"));
    record.TatemonoBetuRecords[1].set("Kai31", QStringLiteral(""));
    OutputApplication(f.ctx(), 0);
    if (!Prompt::asked().isEmpty()) {
        qWarning("%s", qPrintable(Prompt::last().text));
        return out;
    }
    const QString book = f.ctx().excel.OutputBookPath;

    {
        QSet<QString> written;
        for (const cellmap::CellWrite& w : cellmap::expand(cellmap::CellMap()))
            written << w.cell;
        QMap<QString, QVariant> direct{
            {"C113", QStringLiteral("■新築  □増築  □改築  □移転  □用途変更  □大規模の修繕  □大規模の模様替")},
            {"C982", QStringLiteral("鉄骨造")},
            {"F128", QStringLiteral("123.45")},
            {"G128", QStringLiteral("987.65")}};
        for (int b = 0; b < 3; ++b) {
            const int floors = floorsOf(record.TatemonoBetuRecords[b]);
            for (int s = 0; s < 6; ++s) {
                const int head = cellmap::floorBlockRow(b, s);
                direct.insert(QStringLiteral("C%1").arg(head + 2),
                              s < floors ? QStringLiteral("%1-%2階").arg(b + 1).arg(s + 1) : QString());
                direct.insert(QStringLiteral("C%1").arg(head + 3), s < floors ? 0.0 : -1.0);
            }
        }
        auto workbook = xlsx::Workbook::open(book);
        xlsx::Sheet& data = workbook->requireSheet(cellmap::DataSheetName);
        for (auto it = direct.cbegin(); it != direct.cend(); ++it) {
            if (written.contains(it.key()))
                continue;
            if (it.value().typeId() == QMetaType::Double)
                data.setNumber(it.key(), it.value().toDouble());
            else
                data.setText(it.key(), it.value().toString());
        }
        workbook->save();
        for (const QString& a1 : data.usedCells())
            out.data.insert(a1, data.cell(a1).text);
    }

    if (!convert(work, book, "pdf", work.path()))
        return out;
    QProcess text;
    text.start(m_pdftotext, {work.filePath(QFileInfo(book).completeBaseName() + ".pdf"), "-"});
    text.waitForFinished(60000);
    out.pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');

    // Each sheet's first page is found by its title; the sheets print in tab order.
    for (int i = 0; i < out.pages.size(); ++i) {
        const QString& page = out.pages[i];
        if (out.applicationFirst < 0 && page.contains(QStringLiteral("確認申請書（建築物）")) &&
            !page.contains(QStringLiteral("計画変更")))
            out.applicationFirst = i;
        if (out.outlineFirst < 0 && page.contains(QStringLiteral("建築計画概要書")))
            out.outlineFirst = i;
    }
    if (out.applicationFirst >= 0 && out.outlineFirst > out.applicationFirst)
        out.applicationPages = out.outlineFirst - out.applicationFirst;
    if (out.outlineFirst >= 0)
        while (out.outlineFirst + out.outlinePages < out.pages.size() &&
               out.pages[out.outlineFirst + out.outlinePages].contains(QStringLiteral("建築計画概要書")))
            ++out.outlinePages;
    return out;
}

void OutputLibreOfficeTest::formsPrintTheirPages_data()
{
    QTest::addColumn<int>("buildings");
    QTest::addColumn<bool>("resaved");
    QTest::newRow("1 building") << 1 << false;
    QTest::newRow("2 buildings") << 2 << false;
    QTest::newRow("3 buildings") << 3 << false;
    QTest::newRow("template saved by LibreOffice") << 2 << true;
}

void OutputLibreOfficeTest::formsPrintTheirPages()
{
    QFETCH(int, buildings);
    QFETCH(bool, resaved);
    const Printed& p = printed(buildings, resaved);
    QVERIFY2(!p.pages.isEmpty(), "the workbook was output and printed");
    // 確認申請 is the first tab and 概要書 the second
    QCOMPARE(p.applicationFirst, 0);
    // blank 第五面 pages of floors beyond a building's count are printed too
    QCOMPARE(p.applicationPages, 3 + 4 * buildings);
    QCOMPARE(p.outlinePages, 3);
    for (int i = 0; i < p.applicationPages; ++i)
        QVERIFY2(!p.pages[i].contains(QStringLiteral("建築計画概要書")), qPrintable(QString::number(i + 1)));
}

void OutputLibreOfficeTest::valuesLandOnTheirPages_data()
{
    // (sheet, page, printed, not printed): "=C113" stands for the text of that data-sheet
    // cell; three buildings, building 1 with three floors, building 2 with two
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");
    QTest::newRow("owner on 第二面") << "確認申請" << 2 << QStringList{"=D44"} << QStringList{};
    QTest::newRow("owner on 概要書 第一面") << "概要書" << 1 << QStringList{"=D44"} << QStringList{};
    QTest::newRow("工事種別 line on 第三面") << "確認申請" << 3 << QStringList{"=C113"} << QStringList{};
    QTest::newRow("延べ面積 is the site's, not the inspected area")
        << "確認申請" << 3 << QStringList{"=F128"} << QStringList{"=G128"};
    QTest::newRow("延べ面積 on 概要書") << "概要書" << 2 << QStringList{"=F128"} << QStringList{"=G128"};
    QTest::newRow("building 2's structure on its 第四面")
        << "確認申請" << 8 << QStringList{"=C982", "【4.構造】"} << QStringList{};
    QTest::newRow("floor 3 of building 1")
        << "確認申請" << 6 << QStringList{"=C819", "【1.番号】", "（第五面）"} << QStringList{};
    QTest::newRow("floor 2 of building 2")
        << "確認申請" << 9 << QStringList{"=C1115", "【2.階】"} << QStringList{};
    // floors 3 and 4 of a building with two storeys: a blank page, no label, no 0
    QTest::newRow("no floor 3 in building 2")
        << "確認申請" << 10 << QStringList{} << QStringList{"【", "階別概要", "0"};
}

void OutputLibreOfficeTest::valuesLandOnTheirPages()
{
    QFETCH(QString, sheet);
    QFETCH(int, page);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    const Printed& p = printed(3, false);
    const int first = sheet == QStringLiteral("確認申請") ? p.applicationFirst : p.outlineFirst;
    QVERIFY2(first >= 0 && first + page - 1 < p.pages.size(), "the sheet was printed");
    const QString text = squeezed(p.pages[first + page - 1]);
    auto expected = [&](const QString& probe) {
        return squeezed(probe.startsWith('=') ? p.data.value(probe.mid(1)) : probe);
    };
    for (const QString& probe : shown) {
        QVERIFY2(!expected(probe).isEmpty(), qPrintable(probe + " holds a value"));
        QVERIFY2(text.contains(expected(probe)), qPrintable(probe + " not on the page:\n" + text));
    }
    for (const QString& probe : notShown)
        QVERIFY2(!text.contains(expected(probe)), qPrintable(probe + " on the page:\n" + text));
}

QTEST_MAIN(OutputLibreOfficeTest)
#include "tst_outputlibreoffice.moc"
