// The produced workbook opens in a real spreadsheet program: LibreOffice converts it to
// PDF, recalculating the printable sheets from the data sheet. 確認申請 prints its three
// general pages and per building its 第四面 and the 第五面 pages its floors use (the pages
// of the buildings the project lacks and the floor sections beyond a building's floors are
// hidden), every other form its own number of pages in its orientation, and the data sheet
// none; the values land on the pages of their form, the removal's only for a project with
// a removal, and a project never filled in prints no 0, no error value and no mark it did
// not choose.
#include "printedbook.h"

#include "platform/prompt.h"

#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using fixture::OutputFixture;
using printed::sheetTitles;
using printed::squeezed;

namespace {

// The produced workbook as printed: its pages' text and the data sheet's values.
struct Printed {
    QStringList pages;
    QStringList layoutPages;     // the same, each line as printed (pdftotext -layout)
    QString recordBookWords;     // 記録's words with their boxes (pdftotext -bbox)
    QList<bool> landscape;       // per page
    QMap<QString, QString> data; // data-sheet cell -> the text it holds
    QMap<QString, int> first;    // sheet -> index of its first page
    QMap<QString, int> count;    // sheet -> its number of pages
    QList<int> floors;           // the floors of buildings 1-3 (above ground and basement)
};

const QString kDataSheetTitle = QStringLiteral("データ入力１（プログラムが書き込みます）");

// The fixture projects: filled with the given buildings, the same saved again by
// LibreOffice, or a project of one building whose sheets were never filled.
enum class Project { Filled, Resaved, NeverFilled };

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
    void recordBookHalvesSideBySide();
    void neverFilledPrintsNoZeroAndNoError();

private:
    const Printed& printed(int buildings, Project project = Project::Filled);
    QString m_pdftotext;
    QString m_pdfinfo;
    QMap<QString, Printed> m_printed;
};

void OutputLibreOfficeTest::initTestCase()
{
    if (printed::office().isEmpty())
        QSKIP("LibreOffice is not installed here (the set-up installs libreoffice-calc-nogui)");
    m_pdftotext = QStandardPaths::findExecutable("pdftotext");
    m_pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    if (m_pdftotext.isEmpty() || m_pdfinfo.isEmpty())
        QSKIP("pdftotext is not installed here (the set-up installs poppler-utils)");
}

// Outputs the fixture project with the given number of buildings (building 2 with two
// storeys) and prints the workbook, once per case. Data-sheet cells that no routine of
// the output writes yet are set here directly, as their routines will write them.
const Printed& OutputLibreOfficeTest::printed(int buildings, Project project)
{
    const bool resaved = project == Project::Resaved;
    const QString key = QStringLiteral("%1/%2").arg(buildings).arg(int(project));
    if (m_printed.contains(key))
        return m_printed[key];
    Printed& out = m_printed[key];

    OutputFixture f(buildings);
    QTemporaryDir work;
    if (resaved) {
        // an office that edits its template saves it from its spreadsheet program
        const QString tmpl = f.app.path("確認申請.xlsx");
        if (!printed::convert(work.filePath("profile"), tmpl, "xlsx", work.filePath("resaved")))
            return out;
        QFile::remove(tmpl);
        QFile::copy(work.filePath("resaved/確認申請.xlsx"), tmpl);
    }
    ProjectRecord& record = f.ctx().project.record;
    // the record book's dates as its boxes take them: digits, two at most
    for (qsizetype i = 0; i < record.KirokuboRecords.size(); ++i) {
        db::Record& item = record.KirokuboRecords[i];
        item.set("F_STR02", QString::number(10 + i % 90));
        item.set("F_STR03", QString::number(1 + i % 12));
        item.set("F_STR04", QString::number(1 + i % 28));
    }
    record.TatemonoBetuRecords[1].set("Kai30", QStringLiteral("2"));
    record.TatemonoBetuRecords[1].set("Kai31", QStringLiteral(""));
    if (buildings == 3) {
        // a removal, and two amounts of the cost table's budget column
        record.KoujiRecord.set("JokyoChk2", 1);
        record.GyoumuRecord.set("Yosan1", QStringLiteral("1,200,000"));
        record.GyoumuRecord.set("Yosan2", QStringLiteral("2200000"));
    }
    if (project == Project::NeverFilled)
        for (const auto& [one, n] : fixture::allRecords(record))
            for (const db::Column& c : one->def()->columns)
                if (c.isText())
                    one->set(c.name, QString());
    for (int b = 0; b < 3; ++b)
        out.floors << floorsOf(record.TatemonoBetuRecords[b]);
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
            if (written.contains(it.key()) || project == Project::NeverFilled)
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

    if (!printed::convert(work.filePath("profile"), book, "pdf", work.path()))
        return out;
    const QString pdf = work.filePath(QFileInfo(book).completeBaseName() + ".pdf");
    auto run = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(-1);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    out.pages = run(m_pdftotext, {pdf, "-"}).split(u'\f');
    out.layoutPages = run(m_pdftotext, {"-layout", pdf, "-"}).split(u'\f');
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+\\s+size:\\s+([0-9.]+) x ([0-9.]+)"),
                                         QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(run(m_pdfinfo, {"-f", "1", "-l", "100000", pdf})); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.landscape << (m.captured(1).toDouble() > m.captured(2).toDouble());
    }

    // Each sheet's first page is found by its title, the sheets printing in tab order.
    int from = 0;
    QString previous;
    for (const auto& [sheet, title] : sheetTitles()) {
        int at = from;
        while (at < out.pages.size() &&
               !(squeezed(out.pages[at]).contains(squeezed(title)) &&
                 (sheet != QStringLiteral("確認申請") || !out.pages[at].contains(QStringLiteral("計画変更")))))
            ++at;
        if (at >= out.pages.size())
            break;
        out.first.insert(sheet, at);
        if (!previous.isEmpty())
            out.count.insert(previous, at - out.first[previous]);
        previous = sheet;
        from = at + 1;
    }
    // the last form runs to the end of the book
    if (!previous.isEmpty())
        out.count.insert(previous, int(out.landscape.size()) - out.first[previous]);
    if (out.first.contains(QStringLiteral("記録"))) {
        const QString page = QString::number(out.first[QStringLiteral("記録")] + 1);
        out.recordBookWords = run(m_pdftotext, {"-bbox", "-f", page, "-l", page, pdf, "-"});
    }
    return out;
}

void OutputLibreOfficeTest::formsPrintTheirPages_data()
{
    QTest::addColumn<int>("buildings");
    QTest::addColumn<int>("project");
    QTest::newRow("1 building") << 1 << int(Project::Filled);
    QTest::newRow("2 buildings") << 2 << int(Project::Filled);
    QTest::newRow("3 buildings") << 3 << int(Project::Filled);
    QTest::newRow("template saved by LibreOffice") << 2 << int(Project::Resaved);
    QTest::newRow("never filled") << 1 << int(Project::NeverFilled);
}

void OutputLibreOfficeTest::formsPrintTheirPages()
{
    QFETCH(int, buildings);
    QFETCH(int, project);
    const Printed& p = printed(buildings, Project(project));
    QVERIFY2(!p.pages.isEmpty(), "the workbook was output and printed");
    // 確認申請 is the first tab; per building its 第四面 and a 第五面 page for every two of
    // its floors (six at most): no page of empty rules
    QCOMPARE(p.first.value(QStringLiteral("確認申請"), -1), 0);
    int application = 3;
    for (int b = 0; b < buildings; ++b)
        application += 1 + (qMin(p.floors.value(b), 6) + 1) / 2;
    QCOMPARE(p.count.value(QStringLiteral("確認申請")), application);
    for (int i = 0; i < p.count.value(QStringLiteral("確認申請")); ++i)
        QVERIFY2(!p.pages[i].contains(QStringLiteral("建築計画概要書")), qPrintable(QString::number(i + 1)));
    // (sheet, pages, landscape)
    const QList<std::tuple<QString, int, bool>> forms{
        {"概要書", 3, false},   {"工事届", 4, false},       {"委任状", 1, false},   {"計画変更", 1, false},
        {"中間申請", 3, false}, {"中間申請四面 ", 2, false}, {"完了申請", 3, false}, {"完了申請四面", 2, false},
        {"除去届", 2, false},   {"防火対象物", 1, true},    {"監理報告", 2, false}, {"台帳", 2, false},
        {"記録", 1, true}};
    int book = application;
    for (const auto& [sheet, pages, landscape] : forms) {
        QVERIFY2(p.first.contains(sheet), qPrintable(sheet + " printed"));
        QCOMPARE(p.count.value(sheet), pages);
        for (int i = p.first[sheet]; i < p.first[sheet] + pages; ++i)
            QVERIFY2(p.landscape.value(i) == landscape, qPrintable(sheet + " orientation"));
        book += pages;
    }
    // the data sheet stays in the book but prints no page
    QCOMPARE(int(p.landscape.size()), book);
    for (const QString& page : p.pages)
        QVERIFY(!squeezed(page).contains(squeezed(kDataSheetTitle)));
}

void OutputLibreOfficeTest::valuesLandOnTheirPages_data()
{
    // (project, sheet, page, printed, not printed): "{C113}" stands for the text of that
    // data-sheet cell; the filled project has three buildings, building 1 with three
    // floors, building 2 with two, and a removal; the project of one building has none.
    // The removal's values are the fixture's texts of KOUJI ("KOUJI・Seko1・1").
    QTest::addColumn<int>("buildings");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");
    QTest::newRow("owner on 第二面") << 3 << "確認申請" << 2 << QStringList{"{D44}"} << QStringList{};
    QTest::newRow("owner on 概要書 第一面") << 3 << "概要書" << 1 << QStringList{"{D44}"} << QStringList{};
    QTest::newRow("工事種別 line on 第三面") << 3 << "確認申請" << 3 << QStringList{"{C113}"} << QStringList{};
    QTest::newRow("延べ面積 is the site's, not the inspected area")
        << 3 << "確認申請" << 3 << QStringList{"{F128}"} << QStringList{"{G128}"};
    QTest::newRow("延べ面積 on 概要書") << 3 << "概要書" << 2 << QStringList{"{F128}"} << QStringList{"{G128}"};
    // building 1 has three floors: 第四面 on page 4, floors 1-2 on page 5 and floor 3 alone
    // on page 6; building 2 two floors (pages 7 and 8), building 3 none (page 9)
    QTest::newRow("floor 3 of building 1")
        << 3 << "確認申請" << 6 << QStringList{"{C819}", "【1.番号】", "（第五面）"} << QStringList{};
    QTest::newRow("building 2's structure on its 第四面")
        << 3 << "確認申請" << 7 << QStringList{"{C982}", "【4.構造】"} << QStringList{};
    QTest::newRow("floor 2 of building 2")
        << 3 << "確認申請" << 8 << QStringList{"{C1115}", "【2.階】"} << QStringList{};
    QTest::newRow("building 3's 第四面 after building 2's floors")
        << 3 << "確認申請" << 9 << QStringList{"【5.耐火建築物】{D1317}"} << QStringList{"階別概要"};

    QTest::newRow("工事届: the contractor and the removal's contractor")
        << 3 << "工事届" << 1 << QStringList{"{D58}", "{D59}", "{D506}", "{D509}"} << QStringList{"{D9}"};
    QTest::newRow("工事届: the owner's kind and the main uses")
        << 3 << "工事届" << 2 << QStringList{"{G416}", "{G420}", "{E424}", "{E430}"} << QStringList{};
    QTest::newRow("工事届: the dwellings' centred counts") << 3 << "工事届" << 3 << QStringList{"{E478}", "{G476}"}
                                                       << QStringList{};
    QTest::newRow("工事届: the removal") << 3 << "工事届" << 4 << QStringList{"{D484}", "{E503}千円", "{G516}"}
                                        << QStringList{};
    QTest::newRow("委任状: the agent and the scope")
        << 3 << "委任状" << 1 << QStringList{"{D26}", "{D24}", "委任の範囲{D520}", "{D44}"} << QStringList{};
    QTest::newRow("計画変更: 第 certificate 号") << 3 << "計画変更" << 1 << QStringList{"第{E344}号", "{D380}"}
                                                << QStringList{};
    QTest::newRow("中間申請: the area and the inspections")
        << 3 << "中間申請" << 3 << QStringList{"{G128}", "{G359}", "{G365}"} << QStringList{};
    QTest::newRow("完了申請: the area and the inspections")
        << 3 << "完了申請" << 3 << QStringList{"{G128}", "{G359}", "（第{G358}回）"} << QStringList{};
    QTest::newRow("除去届: the removal's contractor") << 3 << "除去届" << 1 << QStringList{"{D506}", "{D507}"}
                                                     << QStringList{};
    QTest::newRow("除去届: the removal") << 3 << "除去届" << 2 << QStringList{"{D511}", "{D484}", "{E503}"}
                                        << QStringList{};
    QTest::newRow("台帳: the contracting party") << 3 << "台帳" << 1 << QStringList{"{E557}", "{D565}"}
                                                << QStringList{};

    QTest::newRow("台帳: the grand total and a column total")
        << 3 << "台帳" << 2 << QStringList{"{K601}", "3,400,000"} << QStringList{};
    QTest::newRow("記録: items 1 and 46") << 3 << "記録" << 1 << QStringList{"{C1630}", "{C1675}", "{G1719}"}
                                        << QStringList{};
    // without a removal its places stay blank
    QTest::newRow("no removal: 工事届 第一面") << 1 << "工事届" << 1 << QStringList{"{D58}"} << QStringList{"KOUJI・Seko"};
    QTest::newRow("no removal: 工事届 第四面") << 1 << "工事届" << 4 << QStringList{"【ト.建築物の評価額】"}
                                              << QStringList{"KOUJI・"};
    QTest::newRow("no removal: 除去届") << 1 << "除去届" << 1 << QStringList{"除却工事施工者"}
                                       << QStringList{"KOUJI・"};
    QTest::newRow("no removal: 除去届 第二面") << 1 << "除去届" << 2 << QStringList{"【1.除却場所】"}
                                              << QStringList{"KOUJI・"};
}

void OutputLibreOfficeTest::valuesLandOnTheirPages()
{
    QFETCH(int, buildings);
    QFETCH(QString, sheet);
    QFETCH(int, page);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    const Printed& p = printed(buildings);
    const int first = p.first.value(sheet, -1);
    QVERIFY2(first >= 0 && page <= p.count.value(sheet), "the sheet was printed");
    // the text in reading order, and line by line as printed (a text box's text comes last
    // in reading order)
    const QString text = squeezed(p.pages[first + page - 1]);
    const QString lines = squeezed(p.layoutPages.value(first + page - 1));
    static const QRegularExpression ref(QStringLiteral("\\{([A-Z]+[0-9]+)\\}"));
    auto expected = [&](QString probe) {
        for (QRegularExpressionMatch m = ref.match(probe); m.hasMatch(); m = ref.match(probe)) {
            const QString value = p.data.value(m.captured(1));
            if (value.trimmed().isEmpty())
                return QString(); // a probe of an empty cell proves nothing
            probe.replace(m.capturedStart(), m.capturedLength(), value);
        }
        return squeezed(probe);
    };
    for (const QString& probe : shown) {
        QVERIFY2(!expected(probe).isEmpty(), qPrintable(probe + " holds a value"));
        QVERIFY2(text.contains(expected(probe)) || lines.contains(expected(probe)),
                 qPrintable(probe + " not on the page:\n" + text));
    }
    for (const QString& probe : notShown) {
        QVERIFY2(!expected(probe).isEmpty(), qPrintable(probe + " holds a value"));
        QVERIFY2(!text.contains(expected(probe)) && !lines.contains(expected(probe)),
                 qPrintable(probe + " on the page:\n" + text));
    }
}

void OutputLibreOfficeTest::recordBookHalvesSideBySide()
{
    // items 1 and 46 at one height, 46 to the right; likewise 45 and 90
    const Printed& p = printed(3);
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QMap<QString, QPointF> at; // a word -> where it starts
    for (auto it = word.globalMatch(p.recordBookWords); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        at.insert(m.captured(3), QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    for (const auto& [left, right] : {std::pair{"C1630", "C1675"}, std::pair{"C1674", "C1719"}}) {
        const QString a = p.data.value(left), b = p.data.value(right);
        QVERIFY2(!a.isEmpty() && !a.contains(u' ') && at.contains(a) && at.contains(b), qPrintable(a + ' ' + b));
        QVERIFY2(qAbs(at[a].y() - at[b].y()) < 1 && at[b].x() > at[a].x() + 100, qPrintable(QStringLiteral("%1 and %2").arg(left, right)));
    }
}

void OutputLibreOfficeTest::neverFilledPrintsNoZeroAndNoError()
{
    const Printed& p = printed(1, Project::NeverFilled);
    const int forms = int(p.landscape.size());
    QVERIFY(forms > 0);
    for (int i = 0; i < forms; ++i)
        for (const char* error : {"#VALUE!", "#REF!", "#N/A", "#NAME?", "#DIV/0!", "Err:"})
            QVERIFY2(!p.pages[i].contains(QLatin1String(error)), qPrintable(QStringLiteral("page %1: %2").arg(i + 1).arg(error)));
    // nothing is chosen: a form marks nothing, but for the scope of the power of attorney,
    // which reads as the completion inspection when none is chosen
    for (int i = 0; i < forms; ++i) {
        const QString page = squeezed(p.pages[i]).remove(QStringLiteral("■完了検査"));
        QVERIFY2(!page.contains(QChar(0x25A0)), qPrintable(QStringLiteral("page %1:\n").arg(i + 1) + p.pages[i]));
    }
    // the totals of 台帳 and the number of 工事届's dwellings are empty, not 0
    for (const auto& [sheet, page] : {std::pair{"台帳", 2}, std::pair{"工事届", 3}, std::pair{"計画変更", 1}}) {
        const QString text = p.pages.value(p.first.value(sheet, -1000) + page - 1);
        QVERIFY2(!text.isEmpty() && !text.contains(u'0'), qPrintable(QString::fromUtf8(sheet) + ":\n" + text));
    }
}

QTEST_MAIN(OutputLibreOfficeTest)
#include "tst_outputlibreoffice.moc"
