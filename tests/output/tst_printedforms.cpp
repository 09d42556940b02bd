// The printed forms of a realistic project of 1, 2 and 3 buildings, as a reviewer at an
// inspection body reads them: every sheet prints its pages and the book nothing else, no
// page is empty, no word is printed smaller than 7 pt, and long values print whole: no
// value is cut at its cell's edge or printed over by another.
#include "printedbook.h"

#include <QTest>

#include <cmath>

using printed::Book;

namespace {

// Each printable sheet's pages for a project of the given buildings.
QMap<QString, int> expectedPages(int buildings)
{
    int application = 3;
    for (int b = 0; b < buildings; ++b) {
        const auto [above, below] = printed::realisticFloors()[b];
        application += 1 + (above + below + 1) / 2; // 第四面, and 第五面 of two floors a page
    }
    return {{"確認申請", application}, {"概要書", 3},   {"工事届", 4},         {"委任状", 1},
            {"計画変更", 1},           {"中間申請", 3}, {"中間申請四面 ", 2},  {"完了申請", 3},
            {"完了申請四面", 2},       {"除去届", 2},   {"防火対象物", 1},     {"監理報告", 2},
            {"台帳", 2},               {"記録", 1}};
}

// The smallest height of a word's box: pdftotext gives a word a box 1.3 times its size (the
// values at 10 pt on a sheet printed at 80 % measure 10.4 pt), so a word at 7 pt measures 9.1.
constexpr double SmallestWordHeight = 7 * 1.3 - 0.05;

} // namespace

class PrintedFormsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bookPrintsTheForms_data();
    void bookPrintsTheForms();
    void noPageWithoutText_data() { bookPrintsTheForms_data(); }
    void noPageWithoutText();
    void noWordBelowSevenPoints_data() { bookPrintsTheForms_data(); }
    void noWordBelowSevenPoints();
    void longValuesPrintWhole_data();
    void longValuesPrintWhole();

private:
    const Book& book(int buildings);
    QMap<int, Book> m_books;
};

void PrintedFormsTest::initTestCase()
{
    if (printed::office().isEmpty())
        QSKIP("LibreOffice is not installed here (the set-up installs libreoffice-calc-nogui)");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed here (the set-up installs poppler-utils)");
}

const Book& PrintedFormsTest::book(int buildings)
{
    if (!m_books.contains(buildings))
        m_books.insert(buildings, printed::printBook(buildings, qEnvironmentVariable("MILTEA_KEEP_PDF").isEmpty()
                                                                     ? QString()
                                                                     : QStringLiteral("%1/book%2.pdf")
                                                                           .arg(qEnvironmentVariable("MILTEA_KEEP_PDF"))
                                                                           .arg(buildings)));
    return m_books[buildings];
}

void PrintedFormsTest::bookPrintsTheForms_data()
{
    QTest::addColumn<int>("buildings");
    QTest::newRow("1 building") << 1;
    QTest::newRow("2 buildings") << 2;
    QTest::newRow("3 buildings") << 3;
}

void PrintedFormsTest::bookPrintsTheForms()
{
    QFETCH(int, buildings);
    const Book& b = book(buildings);
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    const QMap<QString, int> expected = expectedPages(buildings);
    int total = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(b.count.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1 prints %2 pages, not %3").arg(it.key()).arg(b.count.value(it.key())).arg(it.value())));
        total += it.value();
    }
    // the data sheet does not print with the forms
    QCOMPARE(b.pages.size(), total);
}

void PrintedFormsTest::noPageWithoutText()
{
    QFETCH(int, buildings);
    const Book& b = book(buildings);
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    for (int i = 0; i < b.pages.size(); ++i)
        QVERIFY2(!b.pages[i].words.isEmpty(), qPrintable(QStringLiteral("page %1 is empty").arg(i + 1)));
}

void PrintedFormsTest::noWordBelowSevenPoints()
{
    QFETCH(int, buildings);
    const Book& b = book(buildings);
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    QStringList small;
    for (const auto& [sheet, title] : printed::sheetTitles())
        for (int page : b.pagesOf(sheet))
            for (const printed::Word& w : b.pages[page].words)
                if (w.box.height() < SmallestWordHeight)
                    small << QStringLiteral("%1 page %2: %3 (%4 pt high)")
                                 .arg(sheet)
                                 .arg(page - b.first[sheet] + 1)
                                 .arg(w.text)
                                 .arg(w.box.height(), 0, 'f', 1);
    for (const QString& one : small)
        qWarning("%s", qPrintable(one));
    QVERIFY2(small.isEmpty(), qPrintable(QStringLiteral("%1 words below 7 pt").arg(small.size())));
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
    QTest::newRow("中間申請: the certificate number") << "中間申請" << 1 << Certificate + "号";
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
        QVERIFY2(text.contains(printed::squeezed(value)),
                 qPrintable(QStringLiteral("%1 buildings: %2 not whole on the page:\n%3").arg(buildings).arg(value, text)));
    }
}

QTEST_MAIN(PrintedFormsTest)
#include "tst_printedforms.moc"
