// Printing the labels into a PDF file: one page per sheet with the recipients the start
// mode gives each sheet, every item where the preview shows it, the name and address
// lines, and the notices when there is nothing to print or nowhere to print it.
#include "labelfixture.h"

#include "platform/cp932.h"
#include "platform/printer.h"
#include "platform/safefile.h"
#include "support/intheway.h"

#include <QAbstractItemView>
#include <QProgressBar>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace labeltest;

namespace {

// The recipients (R001 is 1) a page shows, in label order: by row, then across.
QList<int> recipientsOnPage(const QList<Word>& words)
{
    // Only words of exactly four characters beginning with R count as names, so R012 is kept while
    // a longer word that merely starts with R is not.
    QList<Word> names;
    for (const Word& w : words)
        if (w.text.startsWith('R') && w.text.size() == 4)
            names << w;
    std::sort(names.begin(), names.end(), [](const Word& a, const Word& b) {
        // Two words whose y values differ by at most 5 points share a row and are ordered by x;
        // otherwise the word with the smaller y comes first. For example, y 100 and y 104 fall in
        // one row, while y 100 and y 120 do not.
        return std::abs(a.y - b.y) > 5 ? a.y < b.y : a.x < b.x;
    });
    QList<int> out;
    for (const Word& w : names)
        out << w.text.mid(1).toInt();
    return out;
}

// Both ends are included, so range(1, 3) gives 1, 2, 3; when from is greater than to the list is
// empty.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

void clickLabel(QWidget* w, int slot)
{
    // The click lands 5 pixels inside the bottom-right corner of the DMLabel_<slot> frame rather
    // than at its centre.
    auto* label = child<QFrame>(w, QStringLiteral("DMLabel_%1").arg(slot));
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(label->width() - 5, label->height() - 5));
}

void clickRow(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    // Scrolling first keeps visualItemRect inside the viewport; for a row scrolled out of view the
    // rectangle would lie outside it and the click would miss.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// 顧客選択 through the program's chooser: the folder listed, 全選択, >> and OK.
void chooseWholeFolder(QWidget* w, const QString& folder, int customers)
{
    // The program's own chooser replaces whatever chooser a test set, so the folder list, the
    // candidate list and the buttons are the real ones.
    DMLabelForm::setRecipientChooser(DMLabelForm::programRecipientChooser());
    // The handler is set up before the UserPop click that opens the chooser, because that click
    // returns only once the modal chooser is closed.
    whenShownModal([] { return QApplication::activeModalWidget(); }, [folder, customers](QWidget* chooser) {
        auto* sources = child<QTreeWidget>(chooser, "ListView1");
        auto* candidates = child<QTreeWidget>(chooser, "UserListView");
        // A timeout here only warns, and the steps below still run.
        if (!QTest::qWaitFor([&] { return candidates->topLevelItemCount() > 0; }))
            qWarning("the chooser listed nobody");
        // The folder must match exactly; a missing folder stops the whole run through qFatal
        // rather than failing one test.
        const auto found = sources->findItems(folder, Qt::MatchExactly);
        if (found.isEmpty())
            qFatal("no folder %s", qPrintable(folder));
        clickRow(sources, sources->indexOfTopLevelItem(found.first()));
        // After the folder row is clicked, the candidate list must hold exactly the folder's
        // customer count, for example 41 in anotherLayoutAfterRandomPicksPrintsEveryone.
        if (!QTest::qWaitFor([&] { return candidates->topLevelItemCount() == customers; }))
            qWarning("the folder %s was not listed in full", qPrintable(folder));
        // AllPop, then Command1, then CloseBtn: the selection has to exist before it is moved, and
        // it has to be moved before the chooser closes.
        click(chooser, "AllPop");
        click(chooser, "Command1");
        click(chooser, "CloseBtn");
    });
    click(w, "UserPop");
}

} // namespace

// Each slot is one QtTest case; init and cleanup run around every case, so the cases share no
// prompts or print settings.
class TestLabelPrint : public QObject {
    Q_OBJECT
private slots:
    // Clears the recorded prompts, so each case's Prompt::asked() counts only the prompts that
    // case raised.
    void init() { Prompt::reset(); }
    void cleanup()
    {
        // Puts back every process-wide setting a case may change, namely the progress delay, the
        // open windows, the print target and the file fault. A case that fails part-way therefore
        // leaves none of them behind for the next case.
        DMLabelForm::setProgressDelay(1000);
        WindowRegistry::closeAll();
        SetPrintTarget(PrintTarget{});
        SafeFile::setFaultForTests(SafeFile::Fault::None);
    }

    void sheetsBecomePagesInLabelOrder_data();
    void sheetsBecomePagesInLabelOrder();
    void itemsPrintWhereThePreviewShowsThem();
    void nameAndAddressLines();
    void itemCellsBelowOneStandAtCellOne_data();
    void itemCellsBelowOneStandAtCellOne();
    void nothingToPrint();
    void noPrinter();
    void unwritablePdfKeepsTheEarlierFile();
    void somethingElseUnderThePdfNameIsToldAndLogged_data();
    void somethingElseUnderThePdfNameIsToldAndLogged();
    void anotherLayoutAfterRandomPicksPrintsEveryone();
    void sheetChangesKeepEveryRecipient_data();
    void sheetChangesKeepEveryRecipient();
    void labelsOffThePaperAreToldAndCounted_data();
    void labelsOffThePaperAreToldAndCounted();
    void printIsPreparedAfterTheClick();
    void closingWhilePreparingAbandonsThePrint();
};

// mode is the start button: 0 top, 1 from a label (PosBtn), 2 random picks. clicks are the label
// slots clicked after it, and pages lists the recipients each PDF page must show.
void TestLabelPrint::sheetsBecomePagesInLabelOrder_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("recipients");
    QTest::addColumn<QList<QList<int>>>("pages");
    // Slot 3 is the fourth of 3 x 8 = 24 labels, so the first sheet holds 24 - 3 = 21 recipients
    // and the other 9 of the 30 go to a second page.
    QTest::newRow("from label 3") << 1 << QList<int>{3} << 30
                                  << QList<QList<int>>{range(1, 21), range(22, 30)};
    // The three picked slots take recipients 1 to 3 on the first sheet; the remaining 7 start a
    // second page as 4 to 10.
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
    // Emitting activated runs the window's handler for a user choice. setCurrentIndex alone would
    // not emit activated.
    emit child<QComboBox>(w, "DMCombo")->activated(2); // 3 x 8
    w->takeChosenRecipients(labeltest::recipients(recipients));
    // Mode 0 clicks no start button and keeps the start the window opened with.
    if (mode == 1)
        click(w, "PosBtn");
    if (mode == 2)
        click(w, "RndmBtn");
    for (int slot : clicks)
        clickLabel(w, slot);
    print(w);
    QCOMPARE(Prompt::last().text, QStringLiteral("印刷を行います。　よろしいですか？"));
    QCOMPARE(Prompt::last().title, QStringLiteral("印刷確認"));
    // Exactly one prompt is expected, the print question; any notice or warning would raise the
    // count.
    QCOMPARE(Prompt::asked().size(), 1);
    // pdfWords gives one list of positioned words per PDF page, so its size is the page count.
    const QList<QList<Word>> words = pdfWords(pdf);
    QCOMPARE(words.size(), pages.size());
    for (int p = 0; p < pages.size(); ++p)
        QCOMPARE(recipientsOnPage(words.at(p)), pages.at(p));
    // The window is as it was, and the same choice prints the same again.
    QCOMPARE(w->model().currentPage, 1);
    // The file is removed before the second print, so the comparison cannot pass by reading the
    // first run's file.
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
    // Nine recipients are made below, one for each label of this geometry; each field carries its
    // index k, so every printed word names its slot.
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
    // One millimetre in PDF points, about 2.83, is the tolerance for each coordinate.
    const double mm = 72 / 25.4;
    // Slots 0, 1 and 2 cover the first row, and slot 8 is the last of the nine.
    for (int slot : {0, 1, 2, 8}) {
        const int k = slot + 1;
        // The entries follow item-kind order, since texts[kind] is read for every kind up to
        // ItemKinds. The postcode 1000001 is expected to print as 100-0001, and the two address
        // parts as one word.
        const QString texts[] = {QStringLiteral("100-000%1").arg(k), QStringLiteral("A%1xB%1").arg(k),
                                 QStringLiteral("C%1").arg(k), QStringLiteral("K%1").arg(k),
                                 QStringLiteral("R00%1").arg(k)};
        for (int kind = 0; kind < labels::ItemKinds; ++kind) {
            const Word word = find(texts[kind]);
            QVERIFY2(!word.text.isEmpty(), qPrintable(texts[kind]));
            const labels::Box& label = w->model().boxes[slot];
            const labels::Box& item = w->model().items[kind][slot];
            // An item's position is relative to its label, so the two are added. Model values
            // divided by 20 give PDF points, so 1440 gives 72 points, one inch.
            const double x = (label.left + item.left) / 20;
            const double y = (label.top + item.top) / 20;
            QVERIFY2(std::abs(word.x - x) < mm && std::abs(word.y - y) < mm,
                     qPrintable(QStringLiteral("%1 at %2, %3; shown at %4, %5")
                                    .arg(texts[kind]).arg(word.x).arg(word.y).arg(x).arg(y)));
        }
    }
}

// An item cell below 1 stored in a layout (an older file's; a drag stops at cell 1) stands
// at cell 1, inside its label, in the preview and in the print alike; the stored cells stay.
void TestLabelPrint::itemCellsBelowOneStandAtCellOne_data()
{
    QTest::addColumn<int>("cellX"); // of every item
    QTest::addColumn<int>("cellY"); // of the postcode
    QTest::newRow("column 0") << 0 << 2;
    QTest::newRow("column -4, line 0") << -4 << 0;
    QTest::newRow("line -3") << 3 << -3;
}

void TestLabelPrint::itemCellsBelowOneStandAtCellOne()
{
    QFETCH(int, cellX);
    QFETCH(int, cellY);
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    // The out-of-range cells are written straight into layout row 1 before the window opens, so
    // the window loads them as stored; a drag could not produce them.
    db::Database("anotheroption")
        .exec("UPDATE DMlabel SET POSTX = ?, ADR1X = ?, ADR2X = ?, CORPX = ?, UNAMEX = ?, POSTY = ? WHERE ID = 1",
              {cellX, cellX, cellX, cellX, cellX, cellY});
    auto w = openLabels(app.ctx());
    w->takeChosenRecipients({recipient(QStringLiteral("R001"), QStringLiteral("1000001"), QStringLiteral("東京都")),
                             recipient(QStringLiteral("R002"), QStringLiteral("1000002"), QStringLiteral("大阪府"))});
    // Values below 1 count as 1, and cell 1 is offset 0, so the expected offset is (max(cell, 1) -
    // 1) cells.
    const double left = (std::max(cellX, 1) - 1) * labels::CellWidth;
    const double top = (std::max(cellY, 1) - 1) * labels::CellHeight;
    // the preview: the item and its lines inside the label
    for (int slot : {0, 1}) {
        QCOMPARE(w->model().items[labels::Post][slot].left, left);
        QCOMPARE(w->model().items[labels::Post][slot].top, top);
        const auto lines = w->previewLines(slot);
        QCOMPARE(lines[labels::Post].value(0).left, left);
        QCOMPARE(lines[labels::Post].value(0).top, top);
        QCOMPARE(lines[labels::Name].value(0).left, left);
        // The postcode widget must not stand left of its label frame, as a negative column would
        // place it.
        QVERIFY(child<QLabel>(w, QStringLiteral("POST_%1").arg(slot))->x() >= 0);
    }
    print(w);
    const QList<QList<Word>> pages = pdfWords(pdf);
    QCOMPARE(pages.size(), 1);
    const double mm = 72 / 25.4;
    int found = 0;
    for (int slot : {0, 1}) {
        const labels::Box& label = w->model().boxes[slot];
        for (const Word& word : pages.first()) {
            const bool post = word.text == QStringLiteral("100-000%1").arg(slot + 1);
            // The name word is matched by prefix, since the printed word may carry more than the
            // name.
            const bool name = word.text.startsWith(QStringLiteral("R00%1").arg(slot + 1));
            if (!post && !name)
                continue;
            ++found;
            // where the preview shows it: inside its own label
            QVERIFY2(std::abs(word.x - (label.left + left) / 20) < mm,
                     qPrintable(QStringLiteral("%1 at %2").arg(word.text).arg(word.x)));
            // Only the postcode's y is checked: POSTY is the only line changed, and the name keeps
            // its own stored line.
            if (post)
                QVERIFY2(std::abs(word.y - (label.top + top) / 20) < mm,
                         qPrintable(QStringLiteral("%1 at %2").arg(word.text).arg(word.y)));
        }
    }
    // A postcode and a name for each of the two slots gives 4; a word that is missing or printed
    // twice changes the count.
    QCOMPARE(found, 4);
    // the stored cells stay as they are
    QCOMPARE(layoutRow(1).num("POSTX"), cellX);
    QCOMPARE(layoutRow(1).num("POSTY"), cellY);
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
    // Name2 follows the name with no gap, and the honorific comes after a space, giving the
    // expected 山田太郎 様.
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
    // The left edge of the second address line of slot 1, in points; the printed word must start
    // one 10-point em to its right, within 1.5 points.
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
    // The index is set before activated is emitted, so the handler reads the new honorific; the
    // print that follows must use 御中.
    hono->setCurrentIndex(1);
    emit hono->activated(1);
    // Each print is preceded by removing the file, so pdfToText reads only the new run.
    QFile::remove(pdf);
    print(w);
    QVERIFY(pdfToText(pdf).contains(QStringLiteral("山田太郎 御中")));
    // With the honorific text cleared the name still prints, with no honorific after it.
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
    // With no recipients at all the print stops at an OkOnly exclamation notice, and no question
    // is asked.
    QCOMPARE(Prompt::last().text, QStringLiteral("印刷データが選択されていません"));
    QCOMPARE(Prompt::last().title, QStringLiteral("印刷確認"));
    QCOMPARE(Prompt::last().style, msg::OkOnly | msg::Exclamation);
    // No label of the first sheet chosen.
    w->takeChosenRecipients(labeltest::recipients(3));
    // Random mode with no label clicked leaves the first sheet empty, which gives the same notice
    // as no recipients.
    click(w, "RndmBtn");
    print(w);
    QCOMPARE(Prompt::last().text, QStringLiteral("印刷データが選択されていません"));
    // Answered No.
    click(w, "TopBtn");
    Prompt::reset();
    Prompt::queueAnswer(msg::No);
    clickPrint(w);
    QCOMPARE(Prompt::asked().size(), 1);
    QVERIFY(!QFile::exists(pdf));
}

void TestLabelPrint::noPrinter()
{
    TestApp app;
    // An empty path as the PDF target stands for no printer here.
    SetPrintTarget({false, QString()});
    auto w = openLabels(app.ctx());
    emit child<QComboBox>(w, "DMCombo")->activated(2);
    // 60 recipients over the 24 labels of 3 x 8 give 24 + 24 + 12, three sheets.
    w->takeChosenRecipients(labeltest::recipients(60)); // three sheets
    print(w);
    // Two prompts are expected: the print question, then the missing-printer warning.
    QCOMPARE(Prompt::asked().size(), 2);
    QCOMPARE(Prompt::last().text, QStringLiteral("プリンタが接続されていません。"));
    QCOMPARE(Prompt::last().title, QStringLiteral("印刷警告"));
    // A failed print leaves the page count as it was and the preview on page 1.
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
    // pdfToText ends each page with a form feed, so three form feeds mean three pages.
    QVERIFY(pdfToText(pdf).count('\f') == 3);

    // a full disk: told with its cause, once; the earlier file stays as it was
    SafeFile::setFaultForTests(SafeFile::Fault::Write);
    Prompt::reset();
    print(w);
    SafeFile::setFaultForTests(SafeFile::Fault::None);
    // 60 of 60 means that none of the run's labels were printed.
    const QString notPrinted = QStringLiteral("印刷が途中で止まったため、選択された60件のうち60件は印刷されていません。");
    // Three prompts: the question, the write failure with its cause, and the count of labels not
    // printed.
    QCOMPARE(Prompt::asked().size(), 3);
    QCOMPARE(Prompt::asked().at(1).text, QStringLiteral("PDFファイル「%1」に書き込めませんでした。\nディスクの空き容量が足りません。")
                                             .arg(QDir::toNativeSeparators(pdf)));
    QCOMPARE(Prompt::asked().at(1).title, QStringLiteral("印刷警告"));
    // nothing of the run was written, and the user learns so
    QCOMPARE(Prompt::last().text, notPrinted);
    QCOMPARE(readFile(pdf), earlier);
    // Hidden files are listed too, so a leftover file beside labels.pdf whose name starts with
    // labels.pdf fails this check.
    QCOMPARE(QDir(app.folder()).entryList({"labels.pdf*"}, QDir::Files | QDir::Hidden), QStringList{"labels.pdf"});

    // a folder that does not exist: its cause, not a missing printer
    const QString lost = app.path("no such folder/labels.pdf");
    SetPrintTarget({false, lost});
    Prompt::reset();
    print(w);
    // A missing folder gives the same three prompts, with a different cause in the second.
    QCOMPARE(Prompt::asked().size(), 3);
    QCOMPARE(Prompt::asked().at(1).text, QStringLiteral("PDFファイル「%1」に書き込めませんでした。\n保存先のフォルダがありません。")
                                             .arg(QDir::toNativeSeparators(lost)));
    QCOMPARE(Prompt::last().text, notPrinted);
    // The print must not create the missing folder.
    QVERIFY(!QFileInfo::exists(app.path("no such folder")));
}

void TestLabelPrint::somethingElseUnderThePdfNameIsToldAndLogged_data()
{
    // kind names what intheway::make places under the PDF's path. An empty cause marks the one
    // kind that prints without error.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("a pipe") << "pipe" << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("a device") << "device" << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("a folder") << "folder" << QStringLiteral("同じ名前のフォルダがあります。");
    QTest::newRow("a link to a pipe") << "link to a pipe" << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("a link to a device") << "link to a device" << QStringLiteral("通常のファイルではありません。");
    QTest::newRow("a link to a file") << "link to a file" << QString();
    QTest::newRow("a read-only file") << "read-only file" << QStringLiteral("読み取り専用のファイルです。");
    QTest::newRow("a link to a read-only file") << "link to a read-only file" << QStringLiteral("読み取り専用のファイルです。");
}

// A pipe, a device, a folder or a read-only file under the PDF's name, or a link to one: the
// cause told, the error log keeps it with the path, and what stands there stays. A link to a file stays a
// link, and the file it names gets the pages.
void TestLabelPrint::somethingElseUnderThePdfNameIsToldAndLogged()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    QString why;
    // A link to a file is built here: a target in shared/ with earlier content, and a symbolic
    // link at the PDF path that points to it.
    if (kind == "link to a file") {
        QVERIFY(QDir().mkpath(app.path("shared")));
        writeFile(app.path("shared/labels.pdf"), "an earlier file");
        QVERIFY(QFile::link(app.path("shared/labels.pdf"), pdf));
    } else if (!intheway::make(kind, pdf, &why)) {
        QSKIP(qPrintable(why));
    }
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    w->takeChosenRecipients(labeltest::recipients(3));
    print(w);
    // The success path: one prompt, the link still a link, and its target replaced by a one-page
    // PDF with no other file beside it in shared/.
    if (cause.isEmpty()) {
        QCOMPARE(Prompt::asked().size(), 1);
        QCOMPARE(intheway::kindAt(pdf), QStringLiteral("link"));
        QCOMPARE(pdfToText(app.path("shared/labels.pdf")).count('\f'), 1);
        QCOMPARE(QDir(app.path("shared")).entryList(QDir::Files), QStringList{"labels.pdf"});
        return;
    }
    QCOMPARE(Prompt::asked().size(), 3);
    QCOMPARE(Prompt::asked().at(1).text, QStringLiteral("PDFファイル「%1」に書き込めませんでした。\n%2")
                                             .arg(QDir::toNativeSeparators(pdf), cause));
    const bool readOnly = intheway::readOnlyKinds().contains(kind);
    // A link kind must still be a link and a read-only kind still a file; any other kind keeps its
    // own kind.
    QCOMPARE(intheway::kindAt(pdf), kind.startsWith("link") ? QStringLiteral("link") : readOnly ? QStringLiteral("file") : kind);
    // kindBehind follows a link. "link to a " is 10 characters, so "link to a pipe".mid(10) gives
    // "pipe"; both read-only kinds lead to a plain file.
    QCOMPARE(intheway::kindBehind(pdf), readOnly ? QStringLiteral("file") : kind.startsWith("link") ? kind.mid(10) : kind);
    if (readOnly) { // kept as it was, nothing left beside it
        QCOMPARE(readFile(pdf), intheway::readOnlyContents());
        // 0444 is octal: readable by everyone, writable by no one.
        QCOMPARE(intheway::modeOf(pdf), 0444);
        QCOMPARE(QDir(app.folder()).entryList({"labels.pdf*"}, QDir::Files | QDir::Hidden), QStringList{"labels.pdf"});
    }
    // The log is stored in CP932, so it is decoded before the error code and the path are searched
    // for.
    const QString log = cp932::decode(readFile(app.path("e-mail.log")));
    QVERIFY2(log.contains(QStringLiteral("エラーコード：-304")) && log.contains(pdf), qPrintable(log));
}

void TestLabelPrint::anotherLayoutAfterRandomPicksPrintsEveryone()
{
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    db::Database saledata("saledata");
    // The folder table is emptied first, so the chooser lists only folder 3 and its 41 customers.
    saledata.exec("DELETE FROM UserFolder");
    saledata.insert("UserFolder", {{"F_ID", 3}, {"Folder", QStringLiteral("顧客")}});
    // arg(i, 3, 10, '0') pads the number to three digits, so i = 7 gives the name R007 and the
    // postcode 1000007.
    for (int i = 1; i <= 41; ++i)
        saledata.insert("UserMaster", {{"Name", QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'))},
                                       {"U_No", 3},
                                       {"Post1", QStringLiteral("100%1").arg(i, 4, 10, QLatin1Char('0'))},
                                       {"ADR11", QStringLiteral("東京都")},
                                       {"ADR12", QStringLiteral("千代田区%1").arg(i)}});
    auto w = openLabels(app.ctx());
    pickLayout(w, QStringLiteral("A4 24面（70×33.9mm）"));
    chooseWholeFolder(w, QStringLiteral("顧客"), 41);
    QCOMPARE(text(w, "ChoiceNum"), QStringLiteral("41"));
    click(w, "RndmBtn");
    // Eight picked slots on 24 labels give 8 + 24 + 9 = 41 recipients over three sheets, which
    // matches /3.
    for (int slot : {0, 1, 3, 4, 6, 7, 9, 10})
        clickLabel(w, slot);
    QCOMPARE(text(w, "PageText"), QStringLiteral("1"));
    QCOMPARE(text(w, "PageLabel"), QStringLiteral("/3"));

    // Another layout starts from the top of its own sheet: 18 labels, three sheets.
    pickLayout(w, QStringLiteral("A4 18面（70×42.3mm）"));
    QCOMPARE(w->model().count(), 18);
    QCOMPARE(w->model().printStartMode, 0);
    // The highlighted start button is painted with this yellow; only TopBtn must carry it after
    // the change.
    const QColor yellow(255, 255, 192);
    QCOMPARE(child<QPushButton>(w, "TopBtn")->palette().color(QPalette::Button), yellow);
    QVERIFY(child<QPushButton>(w, "RndmBtn")->palette().color(QPalette::Button) != yellow);
    QCOMPARE(text(w, "PageText"), QStringLiteral("1"));
    QCOMPARE(text(w, "PageLabel"), QStringLiteral("/3"));
    for (int s = 0; s < 18; ++s)
        QCOMPARE(child<QLabel>(w, QStringLiteral("NAMElb_%1").arg(s))->text(),
                 QStringLiteral("R%1 様").arg(s + 1, 3, 10, QLatin1Char('0')));

    print(w);
    QCOMPARE(Prompt::asked().size(), 1);
    const QList<QList<Word>> words = pdfWords(pdf);
    QCOMPARE(words.size(), 3);
    QList<int> printed;
    for (const QList<Word>& page : words)
        printed += recipientsOnPage(page);
    // A top start fills the first page with recipients 1 to 18, and the pages together list
    // everyone once, in order.
    QCOMPARE(recipientsOnPage(words.at(0)), range(1, 18));
    QCOMPARE(printed, range(1, 41));
}

namespace {
// These strings must match the entries of the layout list, since pickLayout and changeSheet pick
// by them.
const QString eighteen = QStringLiteral("A4 18面（70×42.3mm）");
const QString twentyFour = QStringLiteral("A4 24面（70×33.9mm）");
const QString otherTwentyFour = QStringLiteral("A4 24面（66×33.9mm・四辺余白）");
} // namespace

void TestLabelPrint::sheetChangesKeepEveryRecipient_data()
{
    // A start chosen on one sheet, then the sheet changed: from the layout list, a spin
    // step of the counts, a count typed, or a margin stepped (the same labels).
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<bool>("onSheet2");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<int>("pages");
    // The eight random picks skip every third slot of the first sheet's 24 labels.
    const QList<int> issuePicks{0, 1, 3, 4, 6, 7, 9, 10};
    QTest::newRow("top, fewer labels from the list")
        << twentyFour << 0 << QList<int>{} << false << eighteen << 18 << 0 << 3;
    QTest::newRow("top, more labels from the list")
        << twelve << 0 << QList<int>{} << false << twentyFour << 24 << 0 << 2;
    QTest::newRow("top on sheet 2, fewer labels from the list")
        << twentyFour << 0 << QList<int>{} << true << twelve << 12 << 0 << 4;
    QTest::newRow("random, fewer labels from the list")
        << twentyFour << 2 << issuePicks << false << eighteen << 18 << 0 << 3;
    QTest::newRow("random, more labels from the list")
        << twelve << 2 << QList<int>{0, 11} << false << twentyFour << 24 << 0 << 2;
    QTest::newRow("random, as many labels from the list")
        << twentyFour << 2 << issuePicks << false << otherTwentyFour << 24 << 0 << 2;
    QTest::newRow("from label 20, fewer labels from the list")
        << twentyFour << 1 << QList<int>{20} << false << eighteen << 18 << 0 << 3;
    QTest::newRow("top, a row fewer by the spin")
        << twelve << 0 << QList<int>{} << false << "rows down" << 10 << 0 << 5;
    QTest::newRow("random, a column more by the spin")
        << twelve << 2 << QList<int>{1, 2} << false << "columns up" << 18 << 0 << 3;
    QTest::newRow("random, fewer rows typed")
        << twentyFour << 2 << QList<int>{5, 23} << false << "rows 4" << 12 << 0 << 4;
    QTest::newRow("random, as many labels typed in other columns and rows")
        << twelve << 2 << QList<int>{1, 2} << false << "3 x 4" << 12 << 0 << 4;
    QTest::newRow("random, a margin stepped keeps the picks")
        << twentyFour << 2 << issuePicks << false << "margin up" << 24 << 2 << 3;
}

void TestLabelPrint::sheetChangesKeepEveryRecipient()
{
    QFETCH(QString, layout);
    QFETCH(int, mode);
    QFETCH(QList<int>, clicks);
    QFETCH(bool, onSheet2);
    QFETCH(QString, change);
    QFETCH(int, labels);
    QFETCH(int, modeAfter);
    QFETCH(int, pages);
    const int n = 41;
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    // twelve is the layout the window opens with, as labelsOffThePaperAreToldAndCounted checks, so
    // it needs no pick.
    if (layout != twelve)
        pickLayout(w, layout);
    // Three columns of 12面's labels do not lie on A4: a sheet of narrower labels, so that
    // every label of three columns prints.
    if (change == QLatin1String("columns up") || change == QLatin1String("3 x 4"))
        enter(w, "SpaceText_6", "60");
    w->takeChosenRecipients(labeltest::recipients(n));
    // The index into this array is the start mode, and printStartMode uses the same numbering, as
    // the colour check below relies on.
    const char* startButtons[] = {"TopBtn", "PosBtn", "RndmBtn"};
    click(w, startButtons[mode]);
    for (int slot : clicks)
        clickLabel(w, slot);
    // The preview moves to sheet 2 before the change; afterwards PageText must be back at 1.
    if (onSheet2)
        click(w, "NextBtn");

    changeSheet(w, change);

    QCOMPARE(w->model().count(), labels);
    QCOMPARE(w->model().printStartMode, modeAfter);
    const QColor yellow(255, 255, 192);
    for (int b = 0; b < 3; ++b) {
        auto* button = child<QPushButton>(w, startButtons[b]);
        // Exactly the button of modeAfter is yellow, and all three stay enabled.
        QCOMPARE(button->palette().color(QPalette::Button) == yellow, b == modeAfter);
        QVERIFY(button->isEnabled());
    }
    QCOMPARE(text(w, "PageText"), QStringLiteral("1"));
    QCOMPARE(text(w, "PageLabel"), QStringLiteral("/%1").arg(pages));

    // The preview, sheet by sheet, shows everyone once and in order; a shown label is yellow.
    QList<QList<int>> sheets;
    // Each preview sheet is read slot by slot: a filled label shows a name beginning with R and
    // has a yellow frame, and an empty label has neither.
    for (int sheet = 1; sheet <= pages; ++sheet) {
        QList<int> shown;
        for (int s = 0; s < labels; ++s) {
            const QString name = child<QLabel>(w, QStringLiteral("NAMElb_%1").arg(s))->text();
            const bool filled = name.startsWith('R');
            if (filled)
                shown << name.mid(1, 3).toInt();
            QCOMPARE(child<QFrame>(w, QStringLiteral("DMLabel_%1").arg(s))->palette().color(QPalette::Window) == yellow,
                     filled);
        }
        QVERIFY(!shown.isEmpty());
        sheets << shown;
        // NextBtn is enabled only before the last sheet, which also checks that the preview's
        // sheet count equals pages.
        QCOMPARE(child<QPushButton>(w, "NextBtn")->isEnabled(), sheet < pages);
        if (sheet < pages)
            click(w, "NextBtn");
    }
    QList<int> previewed;
    for (const QList<int>& sheet : sheets)
        previewed += sheet;
    QCOMPARE(previewed, range(1, n));
    if (modeAfter == 0)
        QCOMPARE(sheets.first(), range(1, labels));

    // The print is the preview: the same sheets with the same recipients.
    print(w);
    QCOMPARE(Prompt::asked().size(), 1);
    const QList<QList<Word>> words = pdfWords(pdf);
    QCOMPARE(words.size(), pages);
    for (int p = 0; p < pages; ++p)
        QCOMPARE(recipientsOnPage(words.at(p)), sheets.at(p));
}

void TestLabelPrint::labelsOffThePaperAreToldAndCounted_data()
{
    // A4 12面 (two columns of 86.4 mm, six rows of 42.3 mm on A4) made one column or a row
    // or two larger than the paper holds; and a sheet whose last row runs 3 mm past the
    // paper's edge, which still prints what the paper holds.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columnsOnPaper");
    QTest::addColumn<int>("rowsOnPaper");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("printed");
    QTest::addColumn<int>("pages");
    // The notice names the columns and rows that lie off the paper; the test requires its exact
    // text for each change.
    const QString column3 = QStringLiteral("3列目のラベルは用紙に収まらないため、印刷されません。");
    // 3 x 6 gives 18 per sheet: 18 + 18 + 5. Column 3 is dropped, so 12 + 12 print, plus slots 0,
    // 1, 3 and 4 of the last sheet, which totals 28.
    QTest::newRow("3 columns by the spin") << "columns up" << 3 << 6 << 2 << 6 << column3 << 28 << 3;
    QTest::newRow("3 columns typed") << "columns 3" << 3 << 6 << 2 << 6 << column3 << 28 << 3;
    // 2 x 7 gives 14 per sheet: 14 + 14 + 13. Slots 12 and 13 lie off the paper, so 12 + 12 + 12 =
    // 36 print.
    QTest::newRow("7 rows by the spin") << "rows up" << 2 << 7 << 2 << 6
                                        << QStringLiteral("7行目のラベルは用紙に収まらないため、印刷されません。")
                                        << 36 << 3;
    QTest::newRow("8 rows typed") << "rows 8" << 2 << 8 << 2 << 6
                                  << QStringLiteral("7行目、8行目のラベルは用紙に収まらないため、印刷されません。")
                                  << 33 << 3;
    // 3 x 8 gives 24 per sheet: 24 + 17. Each sheet prints at most its first two columns of six
    // rows, 12 labels, and the 17 slots of sheet 2 also hold 12, so 24 print.
    QTest::newRow("3 columns and 8 rows") << "3 x 8" << 3 << 8 << 2 << 6
                                          << QStringLiteral("3列目、7行目、8行目のラベルは用紙に収まらないため、印刷されません。")
                                          << 24 << 2;
    QTest::newRow("last row 3 mm past the edge") << QString() << 2 << 6 << 2 << 6 << QString() << 41 << 4;
}

void TestLabelPrint::labelsOffThePaperAreToldAndCounted()
{
    QFETCH(QString, change);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, columnsOnPaper);
    QFETCH(int, rowsOnPaper);
    QFETCH(QString, notice);
    QFETCH(int, printed);
    QFETCH(int, pages);
    const int n = 41;
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    // The case assumes the window opens on twelve, the sheet each change starts from.
    QCOMPARE(text(w, "DMCombo"), twelve);
    w->takeChosenRecipients(labeltest::recipients(n));
    click(w, "TopBtn");
    if (change.isEmpty()) // 24 mm down, six rows of 46 mm: the last row ends at 300 mm of the paper's 297
        setGeometry(w, {"2", "6", "24", "22", "18.6", "18.6", "0", "0", "86.4", "46"});
    else
        changeSheet(w, change);
    QCOMPARE(w->model().columns, columns);
    QCOMPARE(w->model().rows, rows);
    const int perSheet = columns * rows;
    QCOMPARE(text(w, "PageLabel"), QStringLiteral("/%1").arg(pages));

    // Told before printing, then asked as always; No prints nothing.
    if (!notice.isEmpty())
        Prompt::queueAnswer(msg::Ok);
    // The first run answers the notice with Ok, if there is one, and the question with No.
    Prompt::queueAnswer(msg::No);
    clickPrint(w);
    QVERIFY(!QFile::exists(pdf));
    Prompt::reset();
    if (!notice.isEmpty())
        Prompt::queueAnswer(msg::Ok);
    // The second run queues only the notice's Ok; the question is left to print().
    print(w);
    QList<PromptRecord> asked = Prompt::asked();
    if (!notice.isEmpty()) {
        QVERIFY(asked.size() >= 2);
        QCOMPARE(asked.at(0).text, notice);
        QCOMPARE(asked.at(0).title, QStringLiteral("印刷確認"));
        QCOMPARE(asked.at(0).style, msg::OkOnly | msg::Exclamation);
        asked.removeFirst();
    }
    QCOMPARE(asked.at(0).text, QStringLiteral("印刷を行います。　よろしいですか？"));

    // Every label on the paper prints its recipient, the preview's; a label off the paper
    // prints nothing at all, not even the part of it that would reach the paper.
    QList<QList<int>> expected;
    for (int p = 0; p < pages; ++p) {
        QList<int> page;
        for (int s = 0; s < perSheet && p * perSheet + s < n; ++s)
            if (s % columns < columnsOnPaper && s / columns < rowsOnPaper)
                page << p * perSheet + s + 1;
        expected << page;
    }
    const QList<QList<Word>> words = pdfWords(pdf);
    QCOMPARE(words.size(), pages);
    int total = 0;
    for (int p = 0; p < pages; ++p) {
        QCOMPARE(recipientsOnPage(words.at(p)), expected.at(p));
        total += int(expected.at(p).size());
        // Any postcode on a page must belong to an expected recipient, so an off-paper label
        // prints no postcode either. This relies on postcodes printing as 100- and the recipient
        // number, so 100-0012 gives 12.
        for (const Word& word : words.at(p))
            QVERIFY2(!word.text.startsWith(QStringLiteral("100-")) || expected.at(p).contains(word.text.mid(4).toInt()),
                     qPrintable(word.text));
    }
    QCOMPARE(total, printed);
    // Any shortfall is reported after printing with both counts; for three columns that is 41 and
    // 41 - 28 = 13.
    if (printed < n) {
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(1).text, QStringLiteral("用紙に収まらないラベルがあるため、選択された%1件のうち%2件は印刷されていません。")
                                       .arg(n)
                                       .arg(n - printed));
        QCOMPARE(asked.at(1).title, QStringLiteral("印刷警告"));
        QCOMPARE(asked.at(1).style, msg::OkOnly | msg::Exclamation);
    } else {
        QCOMPARE(asked.size(), 1);
        // what the paper holds of the last row is printed: its names lie above the edge
        QVERIFY(pdfToText(pdf).contains(QStringLiteral("R012")));
    }
    // The window is as it was.
    QCOMPARE(text(w, "PageText"), QStringLiteral("1"));
    QCOMPARE(w->model().count(), perSheet);
}


void TestLabelPrint::printIsPreparedAfterTheClick()
{
    // 印刷 for 200 recipients: the labels are laid out after the click, from the event loop,
    // under the busy pointer and with the progress shown; a second 印刷, an honorific typed
    // and a name dragged in the preview meanwhile are refused; the question comes once, when
    // every label is laid out, and the print is of what the window showed at the click.
    TestApp app;
    auto w = openLabels(app.ctx());
    // 200 recipients over 24 labels need 9 pages: 8 full pages hold 192, and the ninth holds 193
    // to 200.
    emit child<QComboBox>(w, "DMCombo")->activated(2); // 3 x 8
    w->takeChosenRecipients(recipients(200));
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    // A delay of 0 shows the progress bar from the start, so its values can be recorded.
    DMLabelForm::setProgressDelay(0);
    auto* bar = child<QProgressBar>(w, "PrintProgress");
    QList<int> shown; // the progress while the bar showed
    // Values are kept only while the bar is visible, so any update made after it hides is ignored.
    connect(bar, &QProgressBar::valueChanged, bar, [&shown, bar](int value) {
        if (bar->isVisible())
            shown << value;
    });

    // The answer is queued before the click because the question comes later, from the event loop,
    // once the labels are laid out.
    Prompt::queueAnswer(msg::Yes);
    click(w, "PrnBtn");
    QVERIFY(w->preparingPrint());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The click has returned, the print is still being prepared, and no question has been asked
    // yet.
    QVERIFY(Prompt::asked().isEmpty());
    // This second click must be refused; the single question counted later shows it started no
    // second print.
    click(w, "PrnBtn");
    QLineEdit* honorific = child<QComboBox>(w, "HonoCombo")->lineEdit();
    QTest::keyClick(honorific, Qt::Key_Backspace);
    typeText(honorific, QStringLiteral("殿"));
    const labels::Box name = w->model().items[labels::Name][0];
    QWidget* nameItem = child<QLabel>(w, "NAMElb_0");
    QTest::mousePress(nameItem, Qt::LeftButton, {}, QPoint(2, 2));
    // The move is sent as a QMouseEvent with the left button held, so the name widget receives a
    // drag between the press and the release.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), nameItem->mapToGlobal(QPointF(40, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(nameItem, &move);
    QTest::mouseRelease(nameItem, Qt::LeftButton, {}, QPoint(40, 30));
    QVERIFY(QTest::qWaitFor([&w] { return !w->preparingPrint(); }));
    // The refused drag leaves the name box where it was, and with no edit recorded, saving stays
    // off.
    QCOMPARE(w->model().items[labels::Name][0].left, name.left);
    QCOMPARE(w->model().items[labels::Name][0].top, name.top);
    QVERIFY(!saveEnabled(w));

    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(Prompt::last().text, QStringLiteral("印刷を行います。　よろしいですか？"));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!bar->isVisible());
    QVERIFY(!shown.isEmpty());
    // The recorded progress never falls and stays below 200 while the bar is visible.
    QVERIFY(std::is_sorted(shown.begin(), shown.end()) && shown.last() < 200);
    QCOMPARE(honorific->text(), QStringLiteral("様"));
    const QList<QList<Word>> pages = pdfWords(pdf);
    QCOMPARE(pages.size(), 9);
    QCOMPARE(recipientsOnPage(pages.first()), range(1, 24));
    QCOMPARE(recipientsOnPage(pages.last()), range(193, 200));
    // The honorific typed during preparation did not reach the print.
    for (const Word& word : pages.first())
        QVERIFY(word.text != QStringLiteral("殿"));
}

void TestLabelPrint::closingWhilePreparingAbandonsThePrint()
{
    TestApp app;
    auto w = openLabels(app.ctx());
    w->takeChosenRecipients(recipients(200));
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    Prompt::queueAnswer(msg::Yes);
    click(w, "PrnBtn");
    QVERIFY(w->preparingPrint());
    w->close();
    // w may be null once the window is gone, so either a gone window or a window that is no longer
    // preparing passes.
    QVERIFY(!w || !w->preparingPrint());
    QVERIFY(!QApplication::overrideCursor());
    // the steps posted before this call have run by the time it does
    bool after = false;
    QTimer::singleShot(0, [&after] { after = true; });
    QVERIFY(QTest::qWaitFor([&after] { return after; }));
    // Once the queued steps have run, there has been no question and no file was written.
    QVERIFY(Prompt::asked().isEmpty());
    QVERIFY(!QFile::exists(pdf));
}

// QTEST_MAIN builds the application and runs every private slot; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestLabelPrint)
#include "tst_labelprint.moc"
