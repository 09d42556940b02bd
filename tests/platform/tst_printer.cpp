// Direct printing in character cells: into a PDF file where no printer is, and the message
// when there is neither.
#include "support/testapp.h"

#include "platform/cp932.h"
#include "platform/printer.h"
#include "platform/prompt.h"
#include "platform/safefile.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Both coordinates default to -1 to mean "not found". wordAt returns this value when nothing
// matches, and callers test x >= 0 before using a position.
struct Word {
    double x = -1, y = -1;
};

// Where pdftotext finds a word (points from the page's top-left corner).
Word wordAt(const QString& pdf, const QString& word)
{
    // The -bbox output is scanned as markup in which each word element carries its box corners in
    // points.
    const QString html = pdfToText(pdf, {"-bbox"});
    // The word is escaped so that its characters match literally. Only the first match is read, so
    // a word printed twice gives its first place.
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>%1</word>")
                                    .arg(QRegularExpression::escape(word)));
    const auto m = re.match(html);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

// The names of the fonts a PDF embeds.
QString pdfFonts(const QString& pdf)
{
    QProcess p;
    p.start("pdffonts", {pdf});
    // The wait has no time limit. If pdffonts cannot run or does not finish, the result is empty,
    // so the font checks fail and print an empty message.
    if (!p.waitForFinished(-1))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class PrinterTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and every data row. It clears the print target and the
    // injected write fault so that neither carries into the next case.
    void cleanup()
    {
        SetPrintTarget(PrintTarget{});
        SafeFile::setFaultForTests(SafeFile::Fault::None);
    }
    void printAtPlacesTextInCells();
    void printTextEndsTheDocument();
    void noPrinter();
    void unwritablePdfKeepsTheEarlierFile_data();
    void unwritablePdfKeepsTheEarlierFile();
};

void PrinterTest::printAtPlacesTextInCells()
{
    TestApp app(false);
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    // A return of 0 means the cell was placed. The size may be given as a double, an int or a
    // QVariant holding text ("12" on the next line).
    QCOMPARE(PrintAt(0, 0, QStringLiteral("〒100-0001"), 10.5, QStringLiteral("ＭＳ 明朝")), 0);
    QCOMPARE(PrintAt(10, 5, QStringLiteral("東京都千代田区"), QVariant("12"), QStringLiteral("ＭＳ 明朝")), 0);
    QCOMPARE(PrintAt(10, 6, QStringLiteral("山田太郎　様"), 14, QStringLiteral("ＭＳ Ｐゴシック")), 0);
    QCOMPARE(PrintNewPage(), 0);
    QCOMPARE(PrintAt(3, 2, QStringLiteral("二枚目"), 10.5, QStringLiteral("ＭＳ 明朝")), 0);
    // Cells are only collected until PrintEndDoc, so at this point the PDF is missing or empty.
    QVERIFY(!QFile::exists(pdf) || QFileInfo(pdf).size() == 0); // the caller ends the document
    QCOMPARE(PrintEndDoc(), 0);
    QCOMPARE(Prompt::asked().size(), 0);

    const QString text = pdfToText(pdf);
    for (const char* t : {"〒100-0001", "東京都千代田区", "山田太郎", "二枚目"})
        QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(text));
    // pdftotext ends each page with a form feed, so two form feeds mean two pages.
    QCOMPARE(text.count('\f'), 2); // two pages
    const QString fonts = pdfFonts(pdf);
    // The requested faces are replaced by installed ones of the same style: 明朝 by IPAMincho and
    // Ｐゴシック by IPAPGothic.
    QVERIFY2(fonts.contains("IPAMincho") && fonts.contains("IPAPGothic"), qPrintable(fonts));
    QVERIFY(text.indexOf(QStringLiteral("山田太郎")) < text.indexOf(QStringLiteral("二枚目")));

    // a cell is 120 x 240 twips: 6 x 12 points
    const Word origin = wordAt(pdf, QStringLiteral("〒100-0001"));
    const Word address = wordAt(pdf, QStringLiteral("東京都千代田区"));
    QVERIFY(origin.x >= 0 && address.x >= 0);
    // 36 points is half an inch, a bound on any page margin.
    QVERIFY2(origin.x < 36 && origin.y < 36, "cell 0,0 is the top-left of the printable area");
    // Worked example: column 10 at 6 points per cell is 60 points right of cell 0, and row 5 at 12
    // points is 60 points down. The vertical bound is looser because the two words are at
    // different sizes (10.5 and 12), so the tops of their boxes sit differently within the cell.
    QVERIFY2(qAbs(address.x - origin.x - 60) < 1.5, qPrintable(QString::number(address.x - origin.x)));
    QVERIFY2(qAbs(address.y - origin.y - 60) < 4, qPrintable(QString::number(address.y - origin.y)));
}

void PrinterTest::printTextEndsTheDocument()
{
    TestApp app(false);
    const QString card = app.path("card.pdf");
    SetPrintTarget({false, card});
    // Both \r\n and \n break lines here, and PrintText ends the document itself, with no
    // PrintEndDoc call.
    PrintText(QStringLiteral("顧客カード\r\n氏名：鈴木一郎\n住所：大阪府大阪市北区"), CustomerCardPointSize);
    QCOMPARE(Prompt::asked().size(), 0);
    const QString text = pdfToText(card);
    QVERIFY2(text.contains(QStringLiteral("顧客カード")), qPrintable(text));
    const int name = text.indexOf(QStringLiteral("氏名：鈴木一郎"));
    const int address = text.indexOf(QStringLiteral("住所：大阪府大阪市北区"));
    // Requiring name > 0 holds because the title line comes before the name.
    QVERIFY(name > 0 && address > name);
    // ＭＳ 明朝 is not installed here: the Mincho face of the same family prints instead
    const QString fonts = pdfFonts(card);
    QVERIFY2(fonts.contains("IPAMincho"), qPrintable(fonts));

    // nothing stays pending: the next text is a document of its own
    const QString mail = app.path("mail.pdf");
    SetPrintTarget({false, mail});
    PrintText(QStringLiteral("件名：打合せの件"), MailPointSize);
    QVERIFY(pdfToText(mail).contains(QStringLiteral("件名：打合せの件")));
    // The second text goes only to the new target, and card.pdf keeps just its own content.
    QVERIFY(!pdfToText(card).contains(QStringLiteral("件名")));
}

void PrinterTest::noPrinter()
{
    TestApp app(false);
    // An empty PDF path with no printer leaves nowhere to print.
    SetPrintTarget({false, QString()});
    // The warning is shown again on every call, not just once.
    for (int call = 1; call <= 2; ++call) {
        QCOMPARE(PrintAt(0, 0, QStringLiteral("宛名"), 12, QStringLiteral("ＭＳ 明朝")), -1);
        QCOMPARE(Prompt::asked().size(), call);
        const PromptRecord rec = Prompt::last();
        QCOMPARE(rec.text, QStringLiteral("プリンタが接続されていません。"));
        QCOMPARE(rec.title, QStringLiteral("印刷警告"));
        QCOMPARE(rec.style, int(msg::OkOnly));
    }
    PrintText(QStringLiteral("本文"), MailPointSize);
    QCOMPARE(Prompt::asked().size(), 3);
    // No document was begun, so ending it succeeds and asks nothing.
    QCOMPARE(PrintEndDoc(), 0); // nothing was started
    QCOMPARE(Prompt::asked().size(), 3);
}

void PrinterTest::unwritablePdfKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("target"); // relative to the application folder
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<QString>("cause");
    QTest::newRow("full disk") << "card.pdf" << true << QStringLiteral("ディスクの空き容量が足りません。");
    QTest::newRow("missing folder") << "no/such/folder/card.pdf" << false
                                    << QStringLiteral("保存先のフォルダがありません。");
    QTest::newRow("a folder") << "card.pdf" << false << QStringLiteral("同じ名前のフォルダがあります。");
}

void PrinterTest::unwritablePdfKeepsTheEarlierFile()
{
    QFETCH(QString, target);
    QFETCH(bool, fullDisk);
    QFETCH(QString, cause);
    TestApp app(false);
    const QString pdf = app.path(target);
    // The "a folder" row is detected by its tag, and a directory is created at the PDF's path.
    const bool folder = QString(QTest::currentDataTag()) == QLatin1String("a folder");
    if (folder)
        QVERIFY(QDir().mkpath(pdf));
    SetPrintTarget({false, pdf});
    // an earlier card
    if (!folder && !target.contains('/')) {
        PrintText(QStringLiteral("前の顧客"), CustomerCardPointSize);
        QCOMPARE(Prompt::asked().size(), 0);
    }
    // This read is the baseline that every failing write below must leave byte for byte.
    const QByteArray earlier = readFile(pdf);
    const QString told = QStringLiteral("PDFファイル「%1」に書き込めませんでした。\n%2")
                             .arg(QDir::toNativeSeparators(pdf), cause);

    // Only the full-disk row injects a fault; the other rows fail because of the path itself.
    SafeFile::setFaultForTests(fullDisk ? SafeFile::Fault::Write : SafeFile::Fault::None);
    PrintText(QStringLiteral("次の顧客"), CustomerCardPointSize);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, told);
    QCOMPARE(Prompt::last().title, QStringLiteral("印刷警告"));
    QCOMPARE(readFile(pdf), earlier);
    if (!earlier.isEmpty())
        QVERIFY(pdfToText(pdf).contains(QStringLiteral("前の顧客")));

    // cells ended by PrintEndDoc: the same, once
    QCOMPARE(PrintAt(0, 0, QStringLiteral("宛名"), 12, QStringLiteral("ＭＳ 明朝")), 0);
    // PrintAt still returns 0 because nothing is written until the end, so the failure shows first
    // here, as -1.
    QCOMPARE(PrintEndDoc(), -1);
    SafeFile::setFaultForTests(SafeFile::Fault::None);
    QCOMPARE(Prompt::asked().size(), 2);
    QCOMPARE(Prompt::last().text, told);
    QCOMPARE(readFile(pdf), earlier);
    // nothing is left beside it; the error log keeps the cause with the path
    QCOMPARE(QDir(QFileInfo(pdf).absolutePath()).entryList({QFileInfo(pdf).fileName() + "*"}, QDir::Files | QDir::Hidden).size(),
             earlier.isEmpty() ? 0 : 1);
    // The log is read as CP932. Each of the two failed writes must leave the code -304 in it along
    // with the path.
    const QString log = cp932::decode(readFile(app.path("e-mail.log")));
    QVERIFY2(log.count(QStringLiteral("エラーコード：-304")) == 2 && log.contains(pdf), qPrintable(log));
}

QTEST_MAIN(PrinterTest)
#include "tst_printer.moc"
