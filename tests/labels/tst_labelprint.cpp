// Printing the labels into a PDF file: one page per sheet with the recipients the start
// mode gives each sheet, every item where the preview shows it, the name and address
// lines, and the notices when there is nothing to print or nowhere to print it.
#include "labelfixture.h"

#include "platform/printer.h"
#include "platform/safefile.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace labeltest;

namespace {

struct Word {
    QString text;
    double x = 0, y = 0;
};

// The words of each page of a PDF with their places (points from the page's corner).
QList<QList<Word>> pdfWords(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<QList<Word>> pages;
    const QRegularExpression page(QStringLiteral("<page[^>]*>(.*?)</page>"),
                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto pm = page.globalMatch(html); pm.hasNext();) {
        QList<Word> words;
        const QString body = pm.next().captured(1);
        for (auto wm = word.globalMatch(body); wm.hasNext();) {
            const auto m = wm.next();
            words.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
        }
        pages << words;
    }
    return pages;
}

// The recipients (R001 is 1) a page shows, in label order: by row, then across.
QList<int> recipientsOnPage(const QList<Word>& words)
{
    QList<Word> names;
    for (const Word& w : words)
        if (w.text.startsWith('R') && w.text.size() == 4)
            names << w;
    std::sort(names.begin(), names.end(), [](const Word& a, const Word& b) {
        return std::abs(a.y - b.y) > 5 ? a.y < b.y : a.x < b.x;
    });
    QList<int> out;
    for (const Word& w : names)
        out << w.text.mid(1).toInt();
    return out;
}

QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

void clickLabel(QWidget* w, int slot)
{
    auto* label = child<QFrame>(w, QStringLiteral("DMLabel_%1").arg(slot));
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(label->width() - 5, label->height() - 5));
}

void print(QWidget* w)
{
    Prompt::queueAnswer(msg::Yes);
    click(w, "PrnBtn");
}

} // namespace

class TestLabelPrint : public QObject {
    Q_OBJECT
private slots:
    void init() { Prompt::reset(); }
    void cleanup()
    {
        WindowRegistry::closeAll();
        SetPrintTarget(PrintTarget{});
        SafeFile::setFaultForTests(SafeFile::Fault::None);
    }

    void sheetsBecomePagesInLabelOrder_data();
    void sheetsBecomePagesInLabelOrder();
    void itemsPrintWhereThePreviewShowsThem();
    void nameAndAddressLines();
    void nothingToPrint();
    void noPrinter();
    void unwritablePdfKeepsTheEarlierFile();
};

void TestLabelPrint::sheetsBecomePagesInLabelOrder_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("recipients");
    QTest::addColumn<QList<QList<int>>>("pages");
    QTest::newRow("from label 3") << 1 << QList<int>{3} << 30
                                  << QList<QList<int>>{range(1, 21), range(22, 30)};
    QTest::newRow("three picked") << 2 << QList<int>{0, 5, 9} << 10
                                  << QList<QList<int>>{range(1, 3), range(4, 10)};
    QTest::newRow("fewer than the labels") << 0 << QList<int>{} << 5 << QList<QList<int>>{range(1, 5)};
}

void TestLabelPrint::sheetsBecomePagesInLabelOrder()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, clicks);
    QFETCH(int, recipients);
    QFETCH(QList<QList<int>>, pages);
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    emit child<QComboBox>(w, "DMCombo")->activated(2); // 3 x 8
    w->takeChosenRecipients(labeltest::recipients(recipients));
    if (mode == 1)
        click(w, "PosBtn");
    if (mode == 2)
        click(w, "RndmBtn");
    for (int slot : clicks)
        clickLabel(w, slot);
    print(w);
    QCOMPARE(Prompt::last().text, QStringLiteral("印刷を行います。　よろしいですか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("印刷確認"));
    QCOMPARE(Prompt::asked().size(), 1);
    const QList<QList<Word>> words = pdfWords(pdf);
    QCOMPARE(words.size(), pages.size());
    for (int p = 0; p < pages.size(); ++p)
        QCOMPARE(recipientsOnPage(words.at(p)), pages.at(p));
    // The window is as it was, and the same choice prints the same again.
    QCOMPARE(w->model().currentPage, 1);
    const QString first = pdfToText(pdf);
    QFile::remove(pdf);
    print(w);
    QCOMPARE(pdfToText(pdf), first);
}

void TestLabelPrint::itemsPrintWhereThePreviewShowsThem()
{
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    setGeometry(w, {"3", "3", "10", "0", "5", "0", "2", "3", "60", "30"});
    QList<DmRecipient> list;
    for (int k = 1; k <= 9; ++k) {
        DmRecipient r = recipient(QStringLiteral("R00%1").arg(k), QStringLiteral("100000%1").arg(k),
                                  QStringLiteral("A%1x").arg(k), QStringLiteral("B%1").arg(k),
                                  QStringLiteral("C%1").arg(k), QStringLiteral("K%1").arg(k));
        list << r;
    }
    w->takeChosenRecipients(list);
    print(w);
    const QList<QList<Word>> pages = pdfWords(pdf);
    QCOMPARE(pages.size(), 1);
    const auto find = [&](const QString& text) {
        for (const Word& word : pages.first())
            if (word.text == text)
                return word;
        return Word{};
    };
    const double mm = 72 / 25.4;
    for (int slot : {0, 1, 2, 8}) {
        const int k = slot + 1;
        const QString texts[] = {QStringLiteral("100-000%1").arg(k), QStringLiteral("A%1xB%1").arg(k),
                                 QStringLiteral("C%1").arg(k), QStringLiteral("K%1").arg(k),
                                 QStringLiteral("R00%1").arg(k)};
        for (int kind = 0; kind < labels::ItemKinds; ++kind) {
            const Word word = find(texts[kind]);
            QVERIFY2(!word.text.isEmpty(), qPrintable(texts[kind]));
            const labels::Box& label = w->model().boxes[slot];
            const labels::Box& item = w->model().items[kind][slot];
            const double x = (label.left + item.left) / 20;
            const double y = (label.top + item.top) / 20;
            QVERIFY2(std::abs(word.x - x) < mm && std::abs(word.y - y) < mm,
                     qPrintable(QStringLiteral("%1 at %2, %3; shown at %4, %5")
                                    .arg(texts[kind]).arg(word.x).arg(word.y).arg(x).arg(y)));
        }
    }
}

void TestLabelPrint::nameAndAddressLines()
{
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    DmRecipient person = recipient(QStringLiteral("山田"), "1000001", QStringLiteral("東京都千代田区千代田一丁目一番一号"),
                                   QStringLiteral("　サンプルビルディング十階"), QStringLiteral("受付"),
                                   QStringLiteral("株式会社見本"));
    person.Name2 = QStringLiteral("太郎");
    const DmRecipient office = recipient(QStringLiteral("設計室"), "", QStringLiteral("大阪市北区 梅田"));
    w->takeChosenRecipients({person, office});
    print(w);
    QString text = pdfToText(pdf);
    QVERIFY2(text.contains(QStringLiteral("山田太郎 様")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("設計室 様")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("-0000")));
    // The full-width space ends line 1 and begins line 2 (one em before the text at
    // 10 points); no character is lost.
    QVERIFY2(text.contains(QStringLiteral("東京都千代田区千代田一丁目一番一号\nサンプルビルディング十階受付")),
             qPrintable(text));
    const double line2 = (w->model().boxes[1].left + w->model().items[labels::Addr2][1].left) / 20;
    bool found = false;
    const QList<QList<Word>> printed = pdfWords(pdf);
    for (const Word& word : printed.first()) {
        if (word.text == QStringLiteral("サンプルビルディング十階受付")) {
            found = true;
            QVERIFY2(std::abs(word.x - (line2 + 10)) < 1.5, qPrintable(QString::number(word.x - line2)));
        }
    }
    QVERIFY(found);
    QVERIFY(text.contains(QStringLiteral("大阪市北区 梅田1-1")));

    auto* hono = child<QComboBox>(w, "HonoCombo");
    hono->setCurrentIndex(1);
    emit hono->activated(1);
    QFile::remove(pdf);
    print(w);
    QVERIFY(pdfToText(pdf).contains(QStringLiteral("山田太郎 御中")));
    hono->lineEdit()->clear();
    QFile::remove(pdf);
    print(w);
    text = pdfToText(pdf);
    QVERIFY(text.contains(QStringLiteral("山田太郎")));
    QVERIFY(!text.contains(QStringLiteral("御中")));
}

void TestLabelPrint::nothingToPrint()
{
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    // No recipient.
    print(w);
    QCOMPARE(Prompt::last().text, QStringLiteral("印刷データが選択されていません"));
    QCOMPARE(Prompt::last().title, QStringLiteral("印刷確認"));
    QCOMPARE(Prompt::last().style, msg::OkOnly | msg::Exclamation);
    // No label of the first sheet chosen.
    w->takeChosenRecipients(labeltest::recipients(3));
    click(w, "RndmBtn");
    print(w);
    QCOMPARE(Prompt::last().text, QStringLiteral("印刷データが選択されていません"));
    // Answered No.
    click(w, "TopBtn");
    Prompt::reset();
    Prompt::queueAnswer(msg::No);
    click(w, "PrnBtn");
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(!QFile::exists(pdf));
}

void TestLabelPrint::noPrinter()
{
    TestApp app;
    SetPrintTarget({false, QString()});
    auto w = openLabels(app.ctx());
    emit child<QComboBox>(w, "DMCombo")->activated(2);
    w->takeChosenRecipients(labeltest::recipients(60)); // three sheets
    print(w);
    QCOMPARE(Prompt::asked().size(), 2);
    QCOMPARE(Prompt::last().text, QStringLiteral("プリンタが接続されていません。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("印刷警告"));
    QCOMPARE(w->model().pageCount, 3);
    QCOMPARE(text(w, "PageText"), QStringLiteral("1"));

}

void TestLabelPrint::unwritablePdfKeepsTheEarlierFile()
{
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    emit child<QComboBox>(w, "DMCombo")->activated(2);
    w->takeChosenRecipients(labeltest::recipients(60)); // three sheets
    print(w);
    QCOMPARE(Prompt::asked().size(), 1);
    const QByteArray earlier = readFile(pdf);
    QVERIFY(pdfToText(pdf).count('\f') == 3);

    // a full disk: told with its cause, once; the earlier file stays as it was
    SafeFile::setFaultForTests(SafeFile::Fault::Write);
    Prompt::reset();
    print(w);
    SafeFile::setFaultForTests(SafeFile::Fault::None);
    QCOMPARE(Prompt::asked().size(), 2);
    QCOMPARE(Prompt::last().text, QStringLiteral("PDFファイル「%1」に書き込めませんでした。\nディスクの空き容量が足りません。")
                                      .arg(QDir::toNativeSeparators(pdf)));
    QCOMPARE(Prompt::last().title, QStringLiteral("印刷警告"));
    QCOMPARE(readFile(pdf), earlier);
    QCOMPARE(QDir(app.folder()).entryList({"labels.pdf*"}, QDir::Files | QDir::Hidden), QStringList{"labels.pdf"});

    // a folder that does not exist: its cause, not a missing printer
    const QString lost = app.path("no such folder/labels.pdf");
    SetPrintTarget({false, lost});
    Prompt::reset();
    print(w);
    QCOMPARE(Prompt::asked().size(), 2);
    QCOMPARE(Prompt::last().text, QStringLiteral("PDFファイル「%1」に書き込めませんでした。\n保存先のフォルダがありません。")
                                      .arg(QDir::toNativeSeparators(lost)));
    QVERIFY(!QFileInfo::exists(app.path("no such folder")));
}

QTEST_MAIN(TestLabelPrint)
#include "tst_labelprint.moc"
