// Every label of a sheet laid out alike, however the grid came to be, and every printed
// character inside its own label and on the paper; the preview shows what prints.
#include "app/textroutines.h"
#include "app/words.h"
#include "bookrecipients.h"
#include "labelfixture.h"

#include "platform/printer.h"
#include "platform/twips.h"
#include "support/drawnvalues.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>

using namespace labeltest;

namespace {

const double A4Width = 11906 / 20.0; // points
const double A4Height = 16838 / 20.0;

// A label's box on the printed page (points).
struct Rect {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool holds(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

Rect labelRect(const DMLabelForm* w, int slot)
{
    const labels::Box& b = w->model().boxes[slot];
    return {b.left / 20, b.top / 20, (b.left + b.width) / 20, (b.top + b.height) / 20};
}

// The label of the sheet whose box holds the word's top-left corner, -1 for none.
int labelOf(const DMLabelForm* w, const Word& word)
{
    for (int s = 0; s < w->model().count(); ++s)
        if (labelRect(w, s).holds(word.x, word.y))
            return s;
    return -1;
}

// The recipient number (R007 is 7) each label of a page holds, 0 for none.
QList<int> printedNames(const DMLabelForm* w, const QList<Word>& page)
{
    QList<int> out(w->model().count(), 0);
    for (const Word& word : page) {
        if (!(word.text.size() == 4 && word.text.startsWith('R')))
            continue;
        const int s = labelOf(w, word);
        if (s >= 0)
            out[s] = word.text.mid(1).toInt();
    }
    return out;
}

// The same as the preview shows it.
QList<int> shownNames(DMLabelForm* w)
{
    QList<int> out;
    for (int s = 0; s < w->model().count(); ++s) {
        const QString name = child<QLabel>(w, QStringLiteral("NAMElb_%1").arg(s))->text();
        out << (name.startsWith('R') ? name.mid(1, 3).toInt() : 0);
    }
    return out;
}

// An address of that many characters, none of them a space, so that no line ends at a space.
QString address(int length)
{
    const QString text = QStringLiteral(
        "北海道札幌市中央区北一条西二十丁目三番四十五号サンプルガーデンヒルズ東棟一二三四号室見本町内会館裏手");
    QString out;
    while (out.size() < length)
        out += text;
    return out.left(length);
}

QString sortedCharacters(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]"));
    text.remove(blanks);
    std::sort(text.begin(), text.end());
    return text;
}

// The numbers with their counters an address holds (8番地36, ３番４号, 二丁目, 1203号室, １５階).
QStringList numbersWithCounters(const QString& text)
{
    static const QRegularExpression unit(QStringLiteral(
        "[0-9０-９]+(?:番地|号室|丁目|番|号|階)(?:[0-9０-９]+(?:号室|号|階)?)?|[一二三四五六七八九十]+丁目"));
    QStringList out;
    for (auto m = unit.globalMatch(text); m.hasNext();)
        out << m.next().captured();
    return out;
}

// The text made at least that long with further pieces, and cut to it.
QString atLeast(QString text, int length, const std::function<QString()>& more)
{
    while (text.size() < length)
        text += more();
    return text.left(length);
}

// The recipients that fill a label to its foot: an address of 30 to 45 characters with a
// third line (a building) of 30 to 60, a company of 30 characters and, at times, a name with
// its company and title before it.
QList<DmRecipient> crowdedRecipients(quint32 seed, int labels)
{
    drawn::Draw d(seed);
    QList<DmRecipient> list;
    static const QRegularExpression prefecture(QStringLiteral("^(東京都|北海道|大阪府|[^都道府県]{2,3}県)"));
    for (int k = 1; k <= labels; ++k) {
        const QString place = atLeast(d.address(45), 30 + d.below(16), [&] { return d.address(20); });
        const QString pref = prefecture.match(place).captured(1);
        const QString building = atLeast(d.office(60), 30 + d.below(31), [&] { return d.office(20); });
        const QString corp = atLeast(d.company(30), 30, [&] { return d.company(10); });
        const QString post = QStringLiteral("%1-%2").arg(100 + d.below(900)).arg(d.below(10000), 4, 10, QLatin1Char('0'));
        DmRecipient r = recipient(d.chance(30) ? d.longPerson(30) : d.person(), post, pref, place.mid(pref.size()),
                                  building, corp);
        list << r;
    }
    return list;
}

// A full sheet of recipients drawn at random as offices type them: a prefecture, the rest of
// the address up to 45 characters, a building up to 30, a company and a person's name (or,
// with `longNames`, names and companies of 10 to 30 characters).
QList<DmRecipient> drawnRecipients(quint32 seed, int labels, bool longNames)
{
    drawn::Draw d(seed);
    QList<DmRecipient> list;
    for (int k = 1; k <= labels; ++k) {
        const QString place = d.address(45);
        // the customer book keeps the prefecture apart from the rest
        static const QRegularExpression prefecture(QStringLiteral("^(東京都|北海道|大阪府|[^都道府県]{2,3}県)"));
        const QString pref = prefecture.match(place).captured(1);
        const QString post = QStringLiteral("%1-%2").arg(100 + d.below(900)).arg(d.below(10000), 4, 10, QLatin1Char('0'));
        const QString building = d.chance(60) ? d.office(30) : QString();
        if (longNames) {
            const QString corp = d.chance(60) ? d.labelName(10, 30) : QString();
            list << recipient(d.labelName(10, 30), post, pref, place.mid(pref.size()), building, corp);
            continue;
        }
        // a person's family and given names in the two name fields
        const QStringList name = d.person().split(QChar(0x3000));
        DmRecipient r = recipient(name.first(), post, pref, place.mid(pref.size()), building,
                                  d.chance(70) ? d.company(30) : QString());
        r.Name2 = name.size() > 1 ? name.last() : QString();
        list << r;
    }
    return list;
}

// Every other label a recipient with a long name and title, a 45-character address, a
// 60-character building's line and a 30-character company; between them short ones.
QList<DmRecipient> longNamedRecipients(int labels)
{
    QList<DmRecipient> list;
    for (int k = 1; k <= labels; ++k) {
        const QString post = QStringLiteral("100-%1").arg(k, 4, 10, QLatin1Char('0'));
        if (k % 2 == 0) {
            list << recipient(QStringLiteral("R%1").arg(k, 3, 10, QLatin1Char('0')), post, QStringLiteral("東京都"),
                              QStringLiteral("港区芝公園四丁目2番8号"));
            continue;
        }
        list << recipient(QStringLiteral("一級建築士事務所開設者管理建築士代表取締役社長　惣右衛門"), post,
                          QStringLiteral("東京都"),
                          QStringLiteral("千代田区神田駿河台六丁目8番地36サンプルガーデンヒルズ東棟43F6841号室受付内"),
                          QStringLiteral("渋谷クロスタワービルディング東館一級建築士事務所第一設計部株式会社東京本社（受付）"
                                         "設計第二室Ｂ棟内見本町内会館裏手東側"),
                          QStringLiteral("株式会社山本建物開発ホールディングス　関東電設総合不動産本部"));
    }
    return list;
}

// The preview's sheet drawn into a PDF page of the paper's size, as the screen shows it.
void renderPreview(DMLabelForm* w, const QString& file)
{
    QWidget* sheet = child<QWidget>(w, "PicDoc");
    QPdfWriter pdf(file);
    pdf.setPageSize(QPageSize(w->pageSize() / 20, QPageSize::Point));
    pdf.setPageMargins({0, 0, 0, 0});
    pdf.setResolution(1440); // a dot a twip
    QPainter painter(&pdf);
    painter.scale(twips::perPixel, twips::perPixel);
    sheet->render(&painter, {}, {}, QWidget::DrawChildren);
}

// Prints the recipients on the sheet in that layout and checks that every printed word lies
// inside its own label and on the paper, a millimetre clear of the label's right edge and
// foot, no word over another, the name no smaller than any other line but the postcode and
// printed whole with its honorific (never below 7 points on a shipped sheet), the address and
// company lines none below four fifths of another's size, numbers with their counters on one
// line, and that each label holds every character of its recipient; or, where `mayTell`, that
// the user was told before the question which recipients do not print whole.
void printsInsideTheLabels(TestApp& app, const QString& layout, const std::function<QList<DmRecipient>(int)>& make,
                           bool mayTell = false)
{
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    chooseSheet(w, layout);
    const int labels = w->model().count();
    w->takeChosenRecipients(make(labels));
    if (mayTell)
        Prompt::queueAnswer(msg::Ok); // the notice (an answer a box does not offer counts as its default)
    print(w);
    const QList<PromptRecord> asked = Prompt::asked();
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.last().text, QStringLiteral("印刷を行います。　よろしいですか？"));
    QVERIFY2(asked.size() == 1 || (mayTell && asked.size() == 2), qPrintable(asked.first().text));
    const QString told = asked.size() == 2 ? asked.first().text : QString();
    if (const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF"); !keep.isEmpty())
        QFile::copy(pdf, QStringLiteral("%1/%2.pdf").arg(keep, QString::fromUtf8(QTest::currentDataTag())));
    const QList<QList<Word>> pages = pdfWords(pdf);
    QCOMPARE(pages.size(), 1);

    // Every word inside its own label and on the paper.
    QList<QList<Word>> perLabel(labels);
    const double slack = 0.5;
    const double clear = 72 / 25.4 - 0.3; // a millimetre, less what the PDF's boxes may add
    for (const Word& word : pages.first()) {
        const int s = labelOf(w, word);
        QVERIFY2(s >= 0, qPrintable(word.text));
        const Rect label = labelRect(w, s);
        QVERIFY2(word.right <= label.right + slack && word.bottom <= label.bottom + slack,
                 qPrintable(QStringLiteral("「%1」 reaches %2, %3 on label %4, which ends at %5, %6")
                                .arg(word.text).arg(word.right).arg(word.bottom).arg(s)
                                .arg(label.right).arg(label.bottom)));
        QVERIFY2(word.right <= A4Width + slack && word.bottom <= A4Height + slack,
                 qPrintable(QStringLiteral("「%1」 reaches %2, %3 off the paper").arg(word.text).arg(word.right).arg(word.bottom)));
        perLabel[s] << word;
    }
    // Nothing over anything: no two words of a label share ink.
    for (int s = 0; s < labels; ++s)
        for (qsizetype a = 0; a < perLabel.at(s).size(); ++a)
            for (qsizetype b = a + 1; b < perLabel.at(s).size(); ++b) {
                const Word& one = perLabel.at(s).at(a);
                const Word& two = perLabel.at(s).at(b);
                const double across = std::min(one.right, two.right) - std::max(one.x, two.x);
                const double down = std::min(one.bottom, two.bottom) - std::max(one.y, two.y);
                QVERIFY2(across <= 0.5 || down <= 0.3,
                         qPrintable(QStringLiteral("「%1」 over 「%2」 on label %3").arg(one.text, two.text).arg(s)));
            }
    // The name the largest: the honorific ends it, and no other line but the postcode is
    // taller (one font on every line: a word's height is its size).
    for (int s = 0; s < labels; ++s) {
        const DmRecipient& r = w->context().labels.DmChosen.at(s);
        const Word* honorific = nullptr;
        for (const Word& word : perLabel.at(s))
            if (word.text.endsWith(QStringLiteral("様")) && (!honorific || word.y > honorific->y))
                honorific = &word;
        QVERIFY2(honorific, qPrintable(QStringLiteral("label %1 has no 様").arg(s)));
        const double name = honorific->bottom - honorific->y;
        for (const Word& word : perLabel.at(s))
            QVERIFY2(word.text == r.Post || word.bottom - word.y <= name + 0.05,
                     qPrintable(QStringLiteral("「%1」 on label %2 is %3 pt high, the name %4 pt")
                                    .arg(word.text).arg(s).arg(word.bottom - word.y).arg(name)));
    }
    // A millimetre clear of the label's right edge and foot, as of the paper's.
    for (int s = 0; s < labels; ++s)
        for (const Word& word : perLabel.at(s)) {
            const Rect label = labelRect(w, s);
            const double right = std::min(label.right, A4Width);
            const double foot = std::min(label.bottom, A4Height);
            QVERIFY2(word.right <= right - clear && word.bottom <= foot - clear,
                     qPrintable(QStringLiteral("「%1」 ends %2 mm before label %3's right edge and %4 mm above its foot")
                                    .arg(word.text).arg((right - word.right) * 25.4 / 72, 0, 'f', 2)
                                    .arg(s).arg((foot - word.bottom) * 25.4 / 72, 0, 'f', 2)));
        }
    // The name whole with its honorific, and no character of the rest lost without a word:
    // each label holds its recipient's every character, or the user was told whose label
    // does not.
    for (int s = 0; s < labels; ++s) {
        const DmRecipient& r = w->context().labels.DmChosen.at(s);
        QString printed;
        for (const Word& word : perLabel.at(s))
            printed += word.text;
        const QString name = r.Name1 + r.Name2 + QStringLiteral("様");
        QString left = sortedCharacters(printed);
        for (const QChar c : sortedCharacters(name)) {
            const qsizetype at = left.indexOf(c);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("label %1 lacks 「%2」 of 「%3」").arg(s).arg(c).arg(name)));
            left.remove(at, 1);
        }
        const bool whole = sortedCharacters(printed) == sortedCharacters(r.Post + r.Addr1 + r.Addr2 + r.Addr3 + r.Corp + name);
        if (!mayTell)
            QVERIFY2(whole, qPrintable(QStringLiteral("label %1 lacks characters of its recipient").arg(s)));
        else
            QVERIFY2(whole || told.contains(r.Name1 + r.Name2),
                     qPrintable(QStringLiteral("label %1 lacks characters, and 「%2」 was not named: 「%3」")
                                    .arg(s).arg(r.Name1 + r.Name2, told)));
    }
    // As the layout has it: the name whole; on a label printed whole, the address and company
    // lines balanced and each number on one line with its counter.
    for (int s = 0; s < labels; ++s) {
        const DmRecipient& r = w->context().labels.DmChosen.at(s);
        std::array<QString, labels::ItemKinds> texts;
        for (int k = 0; k < labels::ItemKinds; ++k)
            texts[k] = child<QLabel>(w, QStringLiteral("%1_%2").arg(labels::itemControl(k)).arg(s))->text();
        const auto laid = w->model().layoutTexts(s, texts, w->pageSize().width(), w->pageSize().height());
        QStringList nameLines;
        for (const labels::TextLine& line : laid[labels::Name])
            nameLines << line.text;
        static const QRegularExpression blank(QStringLiteral("[ \\x{3000}]"));
        QCOMPARE(nameLines.join(QString()).remove(blank), QString(texts[labels::Name]).remove(blank));
        if (shippedSheets().contains(layout))
            for (const labels::TextLine& line : laid[labels::Name])
                QVERIFY2(line.points >= 7, qPrintable(QStringLiteral("label %1: 「%2」 at %3 pt").arg(s).arg(line.text).arg(line.points)));
        bool whole = true;
        for (int k = 0; k < labels::ItemKinds; ++k) {
            QString drawn;
            for (const labels::TextLine& line : laid[k])
                drawn += line.text;
            whole = whole && drawn.remove(blank) == QString(texts[k]).remove(blank);
        }
        if (!whole)
            continue;
        double largest = 0;
        for (int k : {int(labels::Addr1), int(labels::Addr2), int(labels::Corp)})
            for (const labels::TextLine& line : laid[k])
                largest = std::max(largest, line.points);
        for (int k : {int(labels::Addr1), int(labels::Addr2), int(labels::Corp)})
            for (const labels::TextLine& line : laid[k])
                QVERIFY2(line.points >= labels::OneLineShrink * std::min(largest, w->model().fonts[k].size) - 0.05,
                         qPrintable(QStringLiteral("label %1: 「%2」 at %3 pt, another address or company line at %4 pt")
                                        .arg(s).arg(line.text).arg(line.points).arg(largest)));
        for (int k : {int(labels::Addr1), int(labels::Addr2)})
            for (const QString& unit : numbersWithCounters(texts[k]))
                QVERIFY2(std::any_of(laid[k].cbegin(), laid[k].cend(), [&](const labels::TextLine& line) { return line.text.contains(unit); }),
                         qPrintable(QStringLiteral("label %1: 「%2」 parted in 「%3」").arg(s).arg(unit, texts[k])));
        for (const QString& unit : numbersWithCounters(r.Addr1 + r.Addr2))
            QVERIFY2(texts[labels::Addr1].contains(unit) || texts[labels::Addr2].contains(unit),
                     qPrintable(QStringLiteral("label %1: 「%2」 parted between the address items").arg(s).arg(unit)));
    }
}

} // namespace

class TestLabelFit : public QObject {
    Q_OBJECT
private slots:
    void init() { Prompt::reset(); }
    void cleanup()
    {
        WindowRegistry::closeAll();
        SetPrintTarget(PrintTarget{});
    }

    void textTakesTheRoomItHas_data();
    void textTakesTheRoomItHas();
    void linesBreakBetweenWords_data();
    void linesBreakBetweenWords();
    void wordsPartAtTheirJoins_data();
    void wordsPartAtTheirJoins();
    void companyWordsStayWhole_data();
    void companyWordsStayWhole();
    void everyLabelLaidOutAlike_data();
    void everyLabelLaidOutAlike();
    void longAddressesStayInsideTheirLabels_data();
    void longAddressesStayInsideTheirLabels();
    void drawnRecipientsStayInsideTheirLabels_data();
    void drawnRecipientsStayInsideTheirLabels();
    void crowdedLabelsKeepTheirLinesApart_data();
    void crowdedLabelsKeepTheirLinesApart();
    void previewDrawsWhatPrints_data();
    void previewDrawsWhatPrints();
    void namesStayWhole_data();
    void namesStayWhole();
    void namesPrintWholeOrTheUserIsTold_data();
    void namesPrintWholeOrTheUserIsTold();
    void numbersKeepTheirCounters_data();
    void numbersKeepTheirCounters();
    void previewAndPrintHoldTheSameRecipients_data();
    void previewAndPrintHoldTheSameRecipients();
    void wordsPartOnlyForALargerName_data();
    void wordsPartOnlyForALargerName();
    void bookRecipientsPartWordsOnlyForTheName_data();
    void bookRecipientsPartWordsOnlyForTheName();
    void drawnLabelsLoseNothingForNothing_data();
    void drawnLabelsLoseNothingForNothing();
    void nameLeadsOnEverySheet_data();
    void nameLeadsOnEverySheet();
    void longRecipientKeepsItsWords_data();
    void longRecipientKeepsItsWords();
};

void TestLabelFit::textTakesTheRoomItHas_data()
{
    // Full-width characters of ＭＳ 明朝: one em wide, 200 twips at 10 points, 120 at 6.
    QTest::addColumn<int>("length");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("smallest"); // the size drawn lies between this and "size"
    QTest::addColumn<double>("largest");
    QTest::addColumn<bool>("whole"); // every character drawn
    QTest::newRow("fits at its size") << 10 << 10.0 << 3000.0 << 1000.0 << 1 << 10.0 << 10.0 << true;
    QTest::newRow("smaller to fit, down to four fifths") << 17 << 10.0 << 3000.0 << 1000.0 << 1 << 8.5 << 8.9 << true;
    QTest::newRow("further lines rather than smaller") << 20 << 10.0 << 3000.0 << 1000.0 << 2 << 10.0 << 10.0 << true;
    // (its words kept whole at four fifths of its size or more)
    QTest::newRow("as many lines as keep it large") << 60 << 10.0 << 3000.0 << 1000.0 << 4 << 8.0 << 10.0 << true;
    QTest::newRow("as large as the room lets it") << 60 << 10.0 << 3000.0 << 600.0 << 3 << 6.0 << 7.5 << true;
    QTest::newRow("a size below 6 points stays") << 10 << 5.0 << 3000.0 << 1000.0 << 1 << 5.0 << 5.0 << true;
    QTest::newRow("lines past the bottom are lifted") << 60 << 10.0 << 3000.0 << 400.0 << 3 << 6.0 << 6.0 << true;
    QTest::newRow("what the label cannot hold is left out")
        << 60 << 10.0 << 3000.0 << 270.0 << 2 << 6.0 << 6.0 << false;
    QTest::newRow("no room") << 10 << 10.0 << -5.0 << 1000.0 << 0 << 0.0 << 0.0 << false;
}

void TestLabelFit::textTakesTheRoomItHas()
{
    QFETCH(int, length);
    QFETCH(double, size);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, lines);
    QFETCH(double, smallest);
    QFETCH(double, largest);
    QFETCH(bool, whole);
    const QString text = address(length);
    const labels::TextArea area{100, 200, 100 + width, height};
    const QList<labels::TextLine> out = layoutItemText(text, {size, QStringLiteral("ＭＳ 明朝")}, area);
    QCOMPARE(out.size(), lines);
    QString joined;
    for (const labels::TextLine& line : out) {
        QCOMPARE(line.left, area.left);
        QVERIFY2(line.points >= smallest && line.points <= largest, qPrintable(QString::number(line.points)));
        QVERIFY(line.top >= 0);
        // one em a character: no line wider than the room
        QVERIFY2(line.text.size() * line.points * 20 <= width + 1, qPrintable(line.text));
        joined += line.text;
    }
    if (!out.isEmpty() && out.size() * out.first().points * 20 <= height - area.top)
        QCOMPARE(out.first().top, area.top); // room enough below: not lifted
    for (const labels::TextLine& line : out)
        QVERIFY(line.top + line.points * 20 <= height + 1e-6);
    // nothing lost where the label holds it all; else what it holds is the text's beginning
    if (whole)
        QCOMPARE(joined, text);
    else
        QVERIFY(text.startsWith(joined) && joined.size() < text.size());
}

void TestLabelFit::linesBreakBetweenWords_data()
{
    // ＭＳ 明朝 at 10 points in a room `ems` full-width characters wide and `height` twips
    // high; the lines and the sizes they take.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("ems");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("smallest");
    QTest::addColumn<double>("largest");
    const QString company = QStringLiteral("株式会社サンライズ開発ホールディングス");
    QTest::newRow("smaller down to four fifths on one line") << company.left(17) << 15.0 << 2000.0 << 1 << 8.5 << 8.9;
    QTest::newRow("further lines at its size, balanced") << company << 15.0 << 2000.0 << 2 << 10.0 << 10.0;
    QTest::newRow("no free line: smaller on its one line") << company << 15.0 << 250.0 << 1 << 7.8 << 7.9;
    QTest::newRow("the honorific with the name's end")
        << QStringLiteral("山本建築設計事務所東京本社 様") << 10.0 << 2000.0 << 2 << 10.0 << 10.0;
    QTest::newRow("an honorific of two characters") << QStringLiteral("長谷川美奈子建築設計事務所 御中") << 12.0 << 2000.0 << 2
                                                  << 10.0 << 10.0;
    QTest::newRow("Latin words whole") << QStringLiteral("Sunrise Construction Global Japan株式会社") << 12.0 << 2000.0
                                       << 2 << 8.0 << 10.0;
    QTest::newRow("brackets with their words") << QStringLiteral("（株）東都建設工業（本店）設計第二室") << 9.0 << 2000.0 << 2
                                               << 10.0 << 10.0;
    QTest::newRow("short bracketed words whole") << QStringLiteral("サンライズビル15F内（受付）（受付）東館（受付）") << 10.0
                                                 << 2000.0 << 3 << 8.0 << 10.0;
    QTest::newRow("a word longer than the room at 6 points")
        << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ") << 10.0 << 2000.0 << 2 << 6.0 << 6.0;
}

void TestLabelFit::linesBreakBetweenWords()
{
    QFETCH(QString, text);
    QFETCH(double, ems);
    QFETCH(double, height);
    QFETCH(int, lines);
    QFETCH(double, smallest);
    QFETCH(double, largest);
    const labels::TextArea area{100, 0, 100 + ems * 200 + 1, height};
    const QList<labels::TextLine> out = layoutItemText(text, {10, QStringLiteral("ＭＳ 明朝")}, area);
    QStringList shown;
    for (const labels::TextLine& line : out) {
        shown << line.text;
        QVERIFY2(line.points >= smallest && line.points <= largest, qPrintable(QString::number(line.points)));
        QVERIFY(line.width <= area.right - area.left && line.top + line.height <= height + 1e-6);
    }
    const QString what = shown.join(QStringLiteral(" / "));
    QCOMPARE(out.size(), lines);
    static const QRegularExpression blank(QStringLiteral("[ \\x{3000}]"));
    QCOMPARE(shown.join(QString()).remove(blank), QString(text).remove(blank));
    // Latin words stand whole (but one longer than the room); a word broken keeps three
    // characters at least on either line; no line begins with a closing mark or ends with an
    // opening one.
    const bool tooLong = !text.contains(QLatin1Char(' ')) && text.at(0).unicode() < 0x80;
    static const QRegularExpression word(QStringLiteral("[A-Za-z0-9]+"));
    QStringList words;
    for (auto m = word.globalMatch(text); m.hasNext();)
        words << m.next().captured();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (auto m = word.globalMatch(shown.at(i)); m.hasNext() && !tooLong;)
            QVERIFY2(words.contains(m.next().captured()), qPrintable(what));
        QVERIFY2(shown.at(i).count(QChar(0xFF08)) == shown.at(i).count(QChar(0xFF09)), qPrintable(what));
        if (i == 0)
            continue;
        const QString& before = shown.at(i - 1);
        const QString& after = shown.at(i);
        const bool parted = text.contains(before + after);
        if (parted && !tooLong)
            QVERIFY2(before.section(blank, -1).size() >= 3 && after.section(blank, 0, 0).size() >= 3, qPrintable(what));
        QVERIFY2(!QStringLiteral("）」、。ー").contains(after.at(0)) && !QStringLiteral("（「").contains(before.back()),
                 qPrintable(what));
    }
    QVERIFY2(shown.last().remove(blank).size() >= 3, qPrintable(what));
}

void TestLabelFit::wordsPartAtTheirJoins_data()
{
    // ＭＳ 明朝 at 10 points in a room `ems` full-width characters wide: where no blank
    // serves, a word parts between kanji and kana or at a company's legal form before it
    // parts inside a katakana word.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("ems");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("between kanji and katakana")
        << QStringLiteral("株式会社東和建設工業ホールディングス　東京支店 様") << 15.0
        << QStringList{QStringLiteral("株式会社東和建設工業"), QStringLiteral("ホールディングス　東京支店 様")};
    QTest::newRow("after the legal form")
        << QStringLiteral("東和建設株式会社ホールディングス事業部") << 12.0
        << QStringList{QStringLiteral("東和建設株式会社"), QStringLiteral("ホールディングス事業部")};
    QTest::newRow("between hiragana and kanji")
        << QStringLiteral("さくらみなみ建築設計事務所") << 7.0
        << QStringList{QStringLiteral("さくらみなみ"), QStringLiteral("建築設計事務所")};
}

void TestLabelFit::wordsPartAtTheirJoins()
{
    QFETCH(QString, text);
    QFETCH(double, ems);
    QFETCH(QStringList, lines);
    const labels::TextArea area{100, 0, double(100 + ems * 200 + 1), 2000};
    QStringList shown;
    for (const labels::TextLine& line : layoutItemText(text, {10, QStringLiteral("ＭＳ 明朝")}, area)) {
        shown << line.text;
        QCOMPARE(line.points, 10.0);
    }
    QCOMPARE(shown, lines);
}

void TestLabelFit::everyLabelLaidOutAlike_data()
{
    // The sheet to start from, stored as the layout in use and opened again, then the
    // changes of its grid, one after another, as a user makes them.
    QTest::addColumn<QStringList>("geometry");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("labels");
    const QStringList narrow{"3", "3", "21.2", "22", "5", "5", "0", "0", "60", "42.3"};
    const QStringList low{"2", "6", "21.2", "22", "18.6", "18.6", "0", "0", "86.4", "35"};
    QTest::newRow("12面, labels 35 high, rows typed up to 7") << low << QStringList{"rows 7"} << 14;
    QTest::newRow("12面, labels 35 high, a row more by the spin") << low << QStringList{"rows up"} << 14;
    QTest::newRow("3 x 3 made 3 x 4 by the spin") << narrow << QStringList{"rows up"} << 12;
    QTest::newRow("3 x 3 made 3 x 4 typed") << narrow << QStringList{"rows 4"} << 12;
    QTest::newRow("12面 of narrower labels, a column more by the spin")
        << QStringList{"2", "6", "21.2", "22", "5", "5", "0", "0", "60", "42.3"} << QStringList{"columns up"} << 18;
    QTest::newRow("12面 of narrower labels, 3 columns typed")
        << QStringList{"2", "6", "21.2", "22", "5", "5", "0", "0", "60", "42.3"} << QStringList{"columns 3"} << 18;
    QTest::newRow("shrunk by the spins, grown again typed")
        << narrow << QStringList{"rows down", "columns down", "3 x 4"} << 12;
    QTest::newRow("shrunk and grown by the spins")
        << low
        << QStringList{"rows down", "rows down", "rows down", "rows down", "columns down", "columns up", "rows up",
                       "rows up", "rows up", "rows up", "rows up"}
        << 14;
    QTest::newRow("shrunk typed, grown typed") << low << QStringList{"1 x 2", "2 x 7"} << 14;
}

void TestLabelFit::everyLabelLaidOutAlike()
{
    QFETCH(QStringList, geometry);
    QFETCH(QStringList, changes);
    QFETCH(int, labels);
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    setGeometry(w, geometry);
    auto* bottom = child<UpDown>(w, "LBUpDown_1"); // a step there and back: an edit to store
    bottom->stepUp();
    bottom->stepDown();
    Prompt::queueAnswer(msg::Yes);
    click(w, "SaveBtn");
    w->close();
    QTRY_VERIFY(!w);
    w = openLabels(app.ctx());
    QCOMPARE(geometryTexts(w), geometry);
    Prompt::reset();
    QList<DmRecipient> list;
    for (int k = 1; k <= labels; ++k)
        list << recipient(QStringLiteral("R%1").arg(k, 3, 10, QLatin1Char('0')),
                          QStringLiteral("100%1").arg(k, 4, 10, QLatin1Char('0')), QStringLiteral("A%1x").arg(k),
                          QStringLiteral("B%1").arg(k), QStringLiteral("C%1").arg(k), QStringLiteral("K%1").arg(k));
    w->takeChosenRecipients(list);
    for (const QString& change : changes)
        changeSheet(w, change);
    QCOMPARE(w->model().count(), labels);
    click(w, "TopBtn");

    // The preview: every label's items where the first label's are, in the same font.
    for (int s = 1; s < labels; ++s)
        for (int kind = 0; kind < labels::ItemKinds; ++kind) {
            const QString name = labels::itemControl(kind);
            QLabel* first = child<QLabel>(w, name + QStringLiteral("_0"));
            QLabel* item = child<QLabel>(w, QStringLiteral("%1_%2").arg(name).arg(s));
            QCOMPARE(item->geometry(), first->geometry());
            QCOMPARE(item->font(), first->font());
        }

    // The print: each item at the same offset from its label's corner as on the first label.
    print(w);
    QCOMPARE(Prompt::asked().size(), 1);
    const QList<QList<Word>> pages = pdfWords(pdf);
    QCOMPARE(pages.size(), 1);
    const auto offsets = [&](int s) {
        const int k = s + 1;
        const QString texts[] = {QStringLiteral("100-%1").arg(k, 4, 10, QLatin1Char('0')),
                                 QStringLiteral("A%1xB%1").arg(k), QStringLiteral("C%1").arg(k),
                                 QStringLiteral("K%1").arg(k), QStringLiteral("R%1").arg(k, 3, 10, QLatin1Char('0'))};
        const Rect label = labelRect(w, s);
        QList<QPointF> out;
        for (const QString& text : texts) {
            QPointF at(-1000, -1000);
            for (const Word& word : pages.first())
                if (word.text == text)
                    at = QPointF(word.x - label.left, word.y - label.top);
            out << at;
        }
        return out;
    };
    const QList<QPointF> first = offsets(0);
    for (int s = 1; s < labels; ++s) {
        const QList<QPointF> these = offsets(s);
        for (int kind = 0; kind < labels::ItemKinds; ++kind)
            QVERIFY2(std::abs(these.at(kind).x() - first.at(kind).x()) < 0.3
                         && std::abs(these.at(kind).y() - first.at(kind).y()) < 0.3,
                     qPrintable(QStringLiteral("label %1, %2 at %3, %4 from its corner; on the first label at %5, %6")
                                    .arg(s).arg(labels::itemControl(kind))
                                    .arg(these.at(kind).x()).arg(these.at(kind).y())
                                    .arg(first.at(kind).x()).arg(first.at(kind).y())));
    }
}

void TestLabelFit::longAddressesStayInsideTheirLabels_data()
{
    // Every shipped sheet, a full sheet of a 45-character and of a 60-character address.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("length");
    for (const QString& sheet : shippedSheets())
        for (int length : {45, 60})
            QTest::addRow("%s, %d characters", qPrintable(sheet), length) << sheet << length;
}

void TestLabelFit::longAddressesStayInsideTheirLabels()
{
    QFETCH(QString, layout);
    QFETCH(int, length);
    TestApp app;
    const QString whole = address(length);
    printsInsideTheLabels(app, layout, [&](int labels) {
        QList<DmRecipient> list;
        for (int k = 1; k <= labels; ++k) {
            // the address in the two fields the customer book has for it, a building below
            DmRecipient r = recipient(QStringLiteral("R%1").arg(k, 3, 10, QLatin1Char('0')),
                                      QStringLiteral("100%1").arg(k, 4, 10, QLatin1Char('0')), whole.left(length / 3),
                                      whole.mid(length / 3));
            r.Name2 = QStringLiteral("設計事務所");
            list << r;
        }
        return list;
    });
}

// Rows (layout, seed) for seeds 1 to last, each seed on one of the shipped sheets in turn.
static void seedsOverTheSheets(quint32 last)
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= last; ++seed) {
        const QString& sheet = shippedSheets().at(int(seed % shippedSheets().size()));
        QTest::addRow("seed %u, %s", seed, qPrintable(sheet)) << sheet << seed;
    }
}

void TestLabelFit::drawnRecipientsStayInsideTheirLabels_data()
{
    // A full sheet of recipients drawn at random as offices type them: a prefecture, the rest
    // of the address up to 45 characters, a building up to 30, a company up to 30 and a
    // person's name; each seed on one of the shipped sheets; from seed 19 on, names and
    // companies of 10 to 30 characters, which go on over further lines.
    seedsOverTheSheets(27);
}

void TestLabelFit::drawnRecipientsStayInsideTheirLabels()
{
    QFETCH(QString, layout);
    QFETCH(quint32, seed);
    TestApp app;
    printsInsideTheLabels(app, layout, [seed](int labels) { return drawnRecipients(seed, labels, seed > 18); });
}

void TestLabelFit::crowdedLabelsKeepTheirLinesApart_data()
{
    // Every shipped sheet and 3 columns of 52 mm labels typed, full sheets of long addresses
    // with a building's line, 30-character companies and names with titles, three seeds each.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<quint32>("seed");
    for (const QString& sheet : shippedSheets() + QStringList{typedSheet})
        for (quint32 seed = 1; seed <= 3; ++seed)
            QTest::addRow("%s, seed %u", qPrintable(sheet), seed) << sheet << seed;
}

void TestLabelFit::crowdedLabelsKeepTheirLinesApart()
{
    QFETCH(QString, layout);
    QFETCH(quint32, seed);
    TestApp app;
    printsInsideTheLabels(app, layout, [seed](int labels) { return crowdedRecipients(seed * 31, labels); });
}

void TestLabelFit::companyWordsStayWhole_data()
{
    // A company's name on the sheets of 24 and 21 labels: its lines part no word the
    // dictionary reads (app/words.h) where lines of four fifths of its size keep them whole,
    // in the preview and in print (each word inside a word pdftotext reads, which ends at
    // a blank or a line's end). Where given, the sizes the company's lines and the name keep
    // at the least: a run of katakana parts between its words rather than shrink, and keeping
    // words whole never makes the name smaller than the lines that part them would.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QStringList>("recipient"); // name, prefecture, address, building
    QTest::addColumn<double>("companyPoints");
    QTest::addColumn<double>("namePoints");
    const QStringList yamamoto{QStringLiteral("山本 太郎"), QStringLiteral("東京都"), QStringLiteral("港区芝公園四丁目2番8号"), {}};
    for (const QString& sheet : {QStringLiteral("A4 24面（70×33.9mm）"), QStringLiteral("A4 24面（66×33.9mm・四辺余白）"),
                                 QStringLiteral("A4 21面（70×38.1mm）"), QStringLiteral("A4 21面（70×42.4mm・余白なし）")}) {
        QTest::addRow("%s, 博多", qPrintable(sheet))
            << sheet << QStringLiteral("株式会社博多ベイサイドプロパティマネジメント 福岡本社") << yamamoto << 0.0 << 0.0;
        QTest::addRow("%s, 九州", qPrintable(sheet))
            << sheet << QStringLiteral("株式会社九州ケアサービスホールディングス 介護事業本部") << yamamoto << 0.0 << 0.0;
    }
    QTest::addRow("18面, エンジニアリングサービス")
        << QStringLiteral("A4 18面（70×42.3mm）") << QStringLiteral("合同会社エンジニアリングサービスグリーンホームズ")
        << QStringList{QStringLiteral("日本総合建築"), QStringLiteral("東京都"), QStringLiteral("港区芝公園四丁目2番8号"), {}}
        << 10.0 << 12.0;
    QTest::addRow("24面 66 mm, 代表取締役社長")
        << QStringLiteral("A4 24面（66×33.9mm・四辺余白）") << QStringLiteral("株式会社総合東都ﾆｯﾎﾟﾝﾆｯﾎ")
        << QStringList{QStringLiteral("代表取締役社長代表取締役社長髙橋美智子"), QStringLiteral("北海道"),
                       QStringLiteral("札幌市中央区北一条西８番１号 ナイス山下町ビル28F東館東館Ａ棟"),
                       QStringLiteral("渡辺アトリエ設計第二室東京本社設計第二室東京本社設計第二室東")}
        << 0.0 << 12.0;
}

void TestLabelFit::companyWordsStayWhole()
{
    QFETCH(QString, layout);
    QFETCH(QString, company);
    QFETCH(QStringList, recipient);
    QFETCH(double, companyPoints);
    QFETCH(double, namePoints);
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    chooseSheet(w, layout);
    QList<DmRecipient> list;
    for (int k = 1; k <= 3; ++k)
        list << labeltest::recipient(recipient[0], QStringLiteral("100-000%1").arg(k), recipient[1], recipient[2], recipient[3],
                                     company);
    w->takeChosenRecipients(list);
    const QString shown = app.path("preview.pdf");
    renderPreview(w, shown);
    print(w);
    QCOMPARE(Prompt::asked().size(), 1);
    if (const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF"); !keep.isEmpty()) {
        QFile::copy(pdf, QStringLiteral("%1/%2 print.pdf").arg(keep, QString::fromUtf8(QTest::currentDataTag())));
        QFile::copy(shown, QStringLiteral("%1/%2 preview.pdf").arg(keep, QString::fromUtf8(QTest::currentDataTag())));
    }
    for (const QString& file : {shown, pdf}) {
        QStringList drawn;
        for (const Word& word : pdfWords(file).value(0))
            drawn << word.text;
        for (const auto& [from, to] : words::wordsOf(company)) {
            const QString one = company.mid(from, to - from);
            const auto holding = std::count_if(drawn.cbegin(), drawn.cend(), [&](const QString& d) { return d.contains(one); });
            QVERIFY2(holding == list.size(), qPrintable(QStringLiteral("%1: 「%2」 whole %3 times in %4")
                                                            .arg(file == pdf ? "print" : "preview", one)
                                                            .arg(holding)
                                                            .arg(drawn.join(u'/'))));
        }
    }
    // the sizes as the window lays the label out
    std::array<QString, labels::ItemKinds> texts;
    for (int k = 0; k < labels::ItemKinds; ++k)
        texts[k] = child<QLabel>(w, QStringLiteral("%1_%2").arg(labels::itemControl(k)).arg(0))->text();
    const auto laid = w->model().layoutTexts(0, texts, w->pageSize().width(), w->pageSize().height());
    for (const auto& [item, least] : {std::pair{int(labels::Corp), companyPoints}, std::pair{int(labels::Name), namePoints}})
        for (const labels::TextLine& line : laid[item])
            QVERIFY2(line.points >= least - 1e-9,
                     qPrintable(QStringLiteral("「%1」 at %2 pt, not below %3").arg(line.text).arg(line.points).arg(least)));
}

void TestLabelFit::previewDrawsWhatPrints_data()
{
    // Every shipped sheet, a full sheet of drawn recipients with names and companies of 10 to
    // 30 characters, two seeds a sheet; and the crowded labels on the 24面 sheet and 3
    // columns of 52 mm typed.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("recipients"); // drawn, crowded, long names
    for (quint32 seed = 1; seed <= 18; ++seed) {
        const QString& sheet = shippedSheets().at(int(seed % shippedSheets().size()));
        QTest::addRow("seed %u, %s", seed, qPrintable(sheet)) << sheet << seed << "drawn";
    }
    for (const QString& sheet : {QStringLiteral("A4 24面（66×33.9mm・四辺余白）"), typedSheet})
        QTest::addRow("crowded, %s", qPrintable(sheet)) << sheet << quint32(7) << "crowded";
    QTest::addRow("long names, 24面 50 mm typed") << QStringLiteral("A4 24面（70×33.9mm）, 50 mm typed") << quint32(0)
                                                << "long names";
}

void TestLabelFit::previewDrawsWhatPrints()
{
    QFETCH(QString, layout);
    QFETCH(quint32, seed);
    QFETCH(QString, recipients);
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    chooseSheet(w, layout);
    const int labels = w->model().count();
    w->takeChosenRecipients(recipients == QLatin1String("crowded") ? crowdedRecipients(seed, labels)
                            : recipients == QLatin1String("drawn") ? drawnRecipients(seed, labels, true)
                                                                   : longNamedRecipients(labels));
    const QString shown = app.path("preview.pdf");
    renderPreview(w, shown);
    const bool told = recipients == QLatin1String("long names");
    if (told)
        Prompt::queueAnswer(msg::Ok); // whose labels do not print whole
    print(w);
    QVERIFY(Prompt::asked().size() == 1 || (told && Prompt::asked().size() == 2));
    if (const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF"); !keep.isEmpty()) {
        QFile::copy(pdf, QStringLiteral("%1/%2 print.pdf").arg(keep, QString::fromUtf8(QTest::currentDataTag())));
        QFile::copy(shown, QStringLiteral("%1/%2 preview.pdf").arg(keep, QString::fromUtf8(QTest::currentDataTag())));
        child<QWidget>(w, "PicDoc")->grab().save(
            QStringLiteral("%1/%2 preview.png").arg(keep, QString::fromUtf8(QTest::currentDataTag())));
    }
    const QList<Word> preview = pdfWords(shown).value(0);
    QList<Word> printed = pdfWords(pdf).value(0);
    QVERIFY(!printed.isEmpty());
    QCOMPARE(preview.size(), printed.size());

    // Every word of the preview inside its label and on the paper, and printed at its place:
    // the same words on the same lines, their ends within half a millimetre.
    const double close = 72 / 25.4 / 2;
    const double slack = 0.3;
    for (const Word& word : preview) {
        const int s = labelOf(w, word);
        QVERIFY2(s >= 0, qPrintable(word.text));
        const Rect label = labelRect(w, s);
        QVERIFY2(word.right <= std::min(label.right, w->pageSize().width() / 20) + slack
                     && word.bottom <= std::min(label.bottom, w->pageSize().height() / 20) + slack,
                 qPrintable(QStringLiteral("「%1」 of the preview reaches %2, %3 on label %4, which ends at %5, %6")
                                .arg(word.text).arg(word.right).arg(word.bottom).arg(s)
                                .arg(label.right).arg(label.bottom)));
        const auto same = std::find_if(printed.begin(), printed.end(), [&](const Word& p) {
            return p.text == word.text && std::abs(p.x - word.x) <= close && std::abs(p.right - word.right) <= close
                   && std::abs(p.y - word.y) <= close && std::abs(p.bottom - word.bottom) <= close;
        });
        QVERIFY2(same != printed.end(),
                 qPrintable(QStringLiteral("「%1」 of the preview at %2-%3, %4 on label %5 is not printed there")
                                .arg(word.text).arg(word.x).arg(word.right).arg(word.y).arg(s)));
        printed.erase(same);
    }
}

void TestLabelFit::namesStayWhole_data()
{
    // Every shipped sheet and 3 columns of 52 mm typed, names and companies of 10 to 30
    // characters drawn at random: each name whole, and never a point or more smaller than the
    // rule would set it keeping no word of the dictionary whole (neither its own nor the other
    // lines': a word is parted for a name a point larger).
    QTest::addColumn<QString>("layout");
    for (const QString& sheet : shippedSheets() + QStringList{typedSheet})
        QTest::addRow("%s", qPrintable(sheet)) << sheet;
}

void TestLabelFit::namesStayWhole()
{
    QFETCH(QString, layout);
    TestApp app;
    auto w = openLabels(app.ctx());
    chooseSheet(w, layout);
    const int labels = w->model().count();
    static const QRegularExpression blank(QStringLiteral("[ \\x{3000}]"));
    const auto solid = [](const QString& text) { return QString(text).remove(blank); };
    for (quint32 seed = 1; seed <= 12; ++seed) {
        w->takeChosenRecipients(drawnRecipients(seed * 7919, labels, true));
        for (int s = 0; s < labels; ++s) {
            std::array<QString, labels::ItemKinds> texts;
            for (int k = 0; k < labels::ItemKinds; ++k)
                texts[k] = child<QLabel>(w, QStringLiteral("%1_%2").arg(labels::itemControl(k)).arg(s))->text();
            const auto laid = w->model().layoutTexts(s, texts, w->pageSize().width(), w->pageSize().height());
            const auto parting = [&] {
                const labels::LayoutPartingWords noWords;
                return w->model().layoutTexts(s, texts, w->pageSize().width(), w->pageSize().height());
            }();
            if (!laid[labels::Name].isEmpty() && !parting[labels::Name].isEmpty())
                QVERIFY2(laid[labels::Name].first().points > parting[labels::Name].first().points - 1 + 1e-6,
                         qPrintable(QStringLiteral("seed %1, label %2: 「%3」 at %4 pt, %5 pt parting words")
                                        .arg(seed * 7919).arg(s).arg(texts[labels::Name])
                                        .arg(laid[labels::Name].first().points).arg(parting[labels::Name].first().points)));
            for (int k : {int(labels::Corp), int(labels::Name)}) {
                const QList<labels::TextLine>& lines = laid[k];
                QStringList shown;
                for (const labels::TextLine& line : lines)
                    shown << line.text;
                const QString what = QStringLiteral("seed %1, label %2: 「%3」 as 「%4」")
                                         .arg(seed * 7919).arg(s).arg(texts[k], shown.join(QStringLiteral("」「")));
                QCOMPARE(solid(shown.join(QString())), solid(texts[k])); // whole
                // the honorific with the name's end
                if (k == labels::Name)
                    QVERIFY2(solid(shown.last()) != QStringLiteral("様"), qPrintable(what));
                // where a word is broken, three characters of it at least on either line
                qsizetype at = 0;
                for (qsizetype i = 0; i < shown.size(); ++i) {
                    const qsizetype found = texts[k].indexOf(shown.at(i), at);
                    QVERIFY2(found >= 0, qPrintable(what));
                    if (i > 0 && found == at && found > 0 && !texts[k].at(found - 1).isSpace()
                        && texts[k].at(found - 1) != QChar(0x3000)) {
                        const QString before = shown.at(i - 1).section(blank, -1);
                        const QString after = shown.at(i).section(blank, 0, 0);
                        QVERIFY2(before.size() >= 3 && after.size() >= 3, qPrintable(what));
                    }
                    at = found + shown.at(i).size();
                }
            }
        }
    }
}

void TestLabelFit::namesPrintWholeOrTheUserIsTold_data()
{
    // The 24面 sheets with their labels' width typed narrower (the sheet stays 3 x 8), every
    // other label the recipient with the long name and title, long address, building and
    // company: the name prints whole with its honorific, the room coming from the address and
    // company lines, and whose label does not hold the rest is told before the question.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("told"); // the long ones do not print whole
    for (const char* width : {"49", "50", "51"})
        QTest::addRow("24面 70 wide, %s mm typed", width) << QStringLiteral("A4 24面（70×33.9mm）, %1 mm typed").arg(width)
                                                       << true;
    for (const char* width : {"49", "51"})
        QTest::addRow("24面 66 wide, %s mm typed", width)
            << QStringLiteral("A4 24面（66×33.9mm・四辺余白）, %1 mm typed").arg(width) << true;
    QTest::addRow("24面 70 wide as shipped") << QStringLiteral("A4 24面（70×33.9mm）") << false;
}

void TestLabelFit::namesPrintWholeOrTheUserIsTold()
{
    QFETCH(QString, layout);
    QFETCH(bool, told);
    TestApp app;
    printsInsideTheLabels(app, layout, longNamedRecipients, true);
    // The notice names only recipients whose labels do not print whole, in plain words.
    const QList<PromptRecord> asked = Prompt::asked();
    QCOMPARE(asked.size(), told ? 2 : 1);
    if (told) {
        const PromptRecord& notice = asked.first();
        QCOMPARE(notice.title, QStringLiteral("印刷確認"));
        QCOMPARE(notice.buttons, QList<int>{msg::Ok});
        QVERIFY2(notice.text.startsWith(QStringLiteral("選択された24件のうち次の12件は、ラベルに文字が収まらないため、一部が印刷されません。")),
                 qPrintable(notice.text));
        QCOMPARE(notice.text.count(QStringLiteral("・一級建築士事務所開設者管理建築士代表取締役社長　惣右衛門\n")), 10);
        QVERIFY2(notice.text.endsWith(QStringLiteral("ほか2件")), qPrintable(notice.text));
        QVERIFY2(!notice.text.contains(QLatin1Char('R')), qPrintable(notice.text)); // the short ones print whole
    }
}

void TestLabelFit::numbersKeepTheirCounters_data()
{
    // Addresses whose lines, broken anywhere a word may part, would end inside a number with
    // its counter; laid out in ＭＳ 明朝 at 10 points in rooms 8 to 22 characters wide.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("units");
    QTest::newRow("番地 and 号室") << QStringLiteral("千代田区神田駿河台六丁目8番地36サンプルガーデンヒルズ東棟43F6841号室受付内")
                                 << QStringList{"六丁目", "8番地36", "43F6841号室"};
    QTest::newRow("丁目, 番, 号 and 階") << QStringLiteral("札幌市中央区北一条西二十丁目三番四十五号渋谷クロスタワービル１５階")
                                      << QStringList{"二十丁目", "三番", "四十五号", "１５階"};
    QTest::newRow("full-width figures") << QStringLiteral("横浜市中区山下町１２３番地４５ナイス山下町ビル１２０３号室")
                                        << QStringList{"１２３番地４５", "１２０３号室"};
}

void TestLabelFit::numbersKeepTheirCounters()
{
    QFETCH(QString, text);
    QFETCH(QStringList, units);
    for (int ems = 8; ems <= 22; ++ems) {
        const labels::TextArea area{100, 0, double(100 + ems * 200 + 1), 2000};
        QStringList shown;
        for (const labels::TextLine& line : layoutItemText(text, {10, QStringLiteral("ＭＳ 明朝")}, area))
            shown << line.text;
        const QString what = QStringLiteral("%1 wide: %2").arg(ems).arg(shown.join(QStringLiteral(" / ")));
        QCOMPARE(shown.join(QString()), text);
        for (const QString& unit : units)
            QVERIFY2(std::any_of(shown.cbegin(), shown.cend(), [&](const QString& line) { return line.contains(unit); }),
                     qPrintable(what));
    }
    // A number longer than the line breaks where it must rather than leave characters out.
    const labels::TextArea narrow{0, 0, 4 * 120 + 1, 2000};
    QString joined;
    for (const labels::TextLine& line : layoutItemText(QStringLiteral("１２３４５６７８９番地"), {6, QStringLiteral("ＭＳ 明朝")}, narrow))
        joined += line.text;
    QCOMPARE(joined, QStringLiteral("１２３４５６７８９番地"));
}

void TestLabelFit::previewAndPrintHoldTheSameRecipients_data()
{
    // 41 recipients on A4 12面 and on the sheet made larger than the paper: the preview
    // shows on each sheet who prints where, and no one on a label that does not print.
    QTest::addColumn<QString>("change");
    QTest::addRow("the sheet as shipped") << QString();
    QTest::addRow("3 columns by the spin") << "columns up";
    QTest::addRow("8 rows typed") << "rows 8";
    QTest::addRow("3 columns and 8 rows") << "3 x 8";
}

void TestLabelFit::previewAndPrintHoldTheSameRecipients()
{
    QFETCH(QString, change);
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    w->takeChosenRecipients(labeltest::recipients(41));
    if (!change.isEmpty())
        changeSheet(w, change);
    const int pages = w->model().pageCount;
    QList<QList<int>> shown;
    for (int p = 1; p <= pages; ++p) {
        QCOMPARE(w->model().currentPage, p);
        shown << shownNames(w);
        // a label off the paper holds nothing and is not shown chosen
        for (int s = 0; s < w->model().count(); ++s) {
            if (w->model().slotOnPaper(s, w->pageSize().width(), w->pageSize().height()))
                continue;
            for (int kind = 0; kind < labels::ItemKinds; ++kind)
                QCOMPARE(child<QLabel>(w, QStringLiteral("%1_%2").arg(labels::itemControl(kind)).arg(s))->text(),
                         QString());
            QVERIFY(child<QFrame>(w, QStringLiteral("DMLabel_%1").arg(s))->palette().color(QPalette::Window)
                    != QColor(255, 255, 192));
        }
        if (p < pages)
            click(w, "NextBtn");
    }
    if (!change.isEmpty())
        Prompt::queueAnswer(msg::Ok); // the labels off the paper, told
    print(w);
    const QList<QList<Word>> printed = pdfWords(pdf);
    QCOMPARE(printed.size(), pages);
    for (int p = 0; p < pages; ++p)
        QCOMPARE(printedNames(w, printed.at(p)), shown.at(p));
}

// The texts of a label as the window shows them, and their lines as it lays them out.
struct ShownLabel {
    std::array<QString, labels::ItemKinds> texts;
    std::array<QList<labels::TextLine>, labels::ItemKinds> lines;
};

ShownLabel shownLabel(DMLabelForm* w, int slot)
{
    ShownLabel out;
    for (int k = 0; k < labels::ItemKinds; ++k)
        out.texts[k] = child<QLabel>(w, QStringLiteral("%1_%2").arg(labels::itemControl(k)).arg(slot))->text();
    out.lines = w->model().layoutTexts(slot, out.texts, w->pageSize().width(), w->pageSize().height());
    return out;
}

// How many times the lines part a word the dictionary reads, and the sizes: the name's and
// the largest of the address's and company's lines.
struct Weighed {
    int cuts = 0;
    double name = 0, largestOther = 0;
    bool whole = true;
};

Weighed weigh(const std::array<QString, labels::ItemKinds>& texts, const std::array<QList<labels::TextLine>, labels::ItemKinds>& lines)
{
    Weighed out;
    out.whole = labels::LabelModel::holdsWholeTexts(texts, lines);
    for (int k = 0; k < labels::ItemKinds; ++k) {
        const QList<bool> inside = words::insideWords(texts[k]);
        qsizetype at = 0;
        for (qsizetype i = 0; i < lines[k].size(); ++i) {
            const qsizetype found = texts[k].indexOf(lines[k][i].text, at);
            if (found < 0)
                break;
            out.cuts += i > 0 && inside[found] ? 1 : 0;
            at = found + lines[k][i].text.size();
            if (k == labels::Name)
                out.name = std::max(out.name, lines[k][i].points);
            else if (k != labels::Post)
                out.largestOther = std::max(out.largestOther, lines[k][i].points);
        }
    }
    return out;
}

QString described(const ShownLabel& label)
{
    QStringList items;
    for (int k = 0; k < labels::ItemKinds; ++k) {
        QStringList lines;
        for (const labels::TextLine& line : label.lines[k])
            lines << QStringLiteral("%1 (%2)").arg(line.text).arg(line.points);
        items << lines.join(QStringLiteral(" / "));
    }
    return items.join(QStringLiteral(" | "));
}

// The one label of a recipient given as name, given name, prefecture, address, building and
// company, on that sheet.
ShownLabel labelFor(const QString& layout, const QStringList& recipient)
{
    TestApp app;
    auto w = openLabels(app.ctx());
    chooseSheet(w, layout);
    DmRecipient r = labeltest::recipient(recipient[0], QStringLiteral("130-9408"), recipient[2], recipient[3], recipient[4],
                                         recipient[5]);
    r.Name2 = recipient[1];
    w->takeChosenRecipients({r});
    return shownLabel(w, 0);
}

// An item's lines, each of them checked to be at that size.
QStringList linesAt(const ShownLabel& label, int item, double points)
{
    QStringList out;
    for (const labels::TextLine& line : label.lines[item]) {
        out << line.text;
        if (std::abs(line.points - points) >= 1e-9)
            out << QStringLiteral("(%1 pt)").arg(line.points);
    }
    return out;
}

void TestLabelFit::wordsPartOnlyForALargerName_data()
{
    // Labels whose words the lines once parted, or that shrank for nothing: on A4 12面 the
    // company's at the same size as
    // the lines that keep them whole; on A4 24面 the address's second part (ﾊﾟｰｸｻｲﾄﾞ…) over two
    // lines at 8.1 pt parting 東館, to make the name 12 pt instead of 11.1. The item's lines and
    // their size, and the name's size; no word parted.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("recipient"); // name, given name, prefecture, address, building, company
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("points");
    QTest::addColumn<double>("namePoints");
    QTest::newRow("company at 10 pt")
        << twelve
        << QStringList{QStringLiteral("長谷川"), QStringLiteral("健太郎"), QStringLiteral("栃木県"),
                       QStringLiteral("宇都宮市東町二丁目14番地3"), QStringLiteral("ｸﾞﾗﾝﾄﾞﾋﾙｽﾞ弐番館305号室"),
                       QStringLiteral("株式会社アーキテクト・パートナーズグリーンホームズ北関東住宅")}
        << int(labels::Corp)
        << QStringList{QStringLiteral("株式会社アーキテクト・"), QStringLiteral("パートナーズグリーンホームズ北関東住宅")} << 10.0
        << 12.0;
    QTest::newRow("building at 10 pt")
        << QStringLiteral("A4 24面（70×33.9mm）")
        << QStringList{QStringLiteral("高橋さくら設計室山本建物山本建物ｻﾝﾗｲｽﾞ山本建"), QString(), QStringLiteral("北海道"),
                       QStringLiteral("千代田区三軒茶屋三丁目33-16 サンライズビル3F（受付）Ａ棟Ａ棟ﾊﾟｰｸｻｲﾄﾞ東館Ａ棟"),
                       QStringLiteral("ABC Architects （本店）設計第二室東"), QString()}
        << int(labels::Addr2)
        << QStringList{QStringLiteral("サンライズビル3F（受付）"), QStringLiteral("Ａ棟Ａ棟ﾊﾟｰｸｻｲﾄﾞ東館Ａ棟ABC"),
                       QStringLiteral("Architects （本店）設計第二室東")}
        << 10.0 << 11.1;
    // On A4 12面 an address over two lines at 8.1 pt, where three at its 10 pt held every word,
    // the name at 12 and every text.
    QTest::newRow("address at its size over three lines")
        << twelve
        << QStringList{QStringLiteral("山本"), QStringLiteral("太郎"), QStringLiteral("神奈川県"),
                       QStringLiteral("相模原市中央区 下九沢字東原御堂筋本町三軒茶屋北二十四条75-32-506"),
                       QStringLiteral("ﾋﾙｽﾞﾀﾜｰ栄TowerA棟 24F1622号浪速設計株式会社気付ｼｬﾄｰ新宿"),
                       QStringLiteral("株式会社デザインマネジメント関西設計")}
        << int(labels::Addr2)
        << QStringList{QStringLiteral("下九沢字東原御堂筋本町三軒茶屋北"), QStringLiteral("二十四条75-32-506ﾋﾙｽﾞﾀﾜｰ栄TowerA棟"),
                       QStringLiteral("24F1622号浪速設計株式会社気付ｼｬﾄｰ新宿")}
        << 10.0 << 12.0;
    // On A4 21面（70×42.4mm・余白なし） the company over two lines at 9.6 pt parting コンサルタンツ
    // made the name 12 pt; over three lines at the same 9.6 pt, every word whole, the name is
    // 11.1 pt: less than a point bought with the parted word (the layout keeping every word at
    // the company's own 10 pt, which leaves the name 10.5 pt, is not the one to weigh it by).
    QTest::newRow("company at its parting size")
        << QStringLiteral("A4 21面（70×42.4mm・余白なし）")
        << QStringList{QStringLiteral("加藤建築設計事務所 工事課長 森隆之介"), QString(), QStringLiteral("群馬県"),
                       QStringLiteral("千代田区名駅3-21-4"), QStringLiteral("北一条西パークサイドプラザＢ棟401号室"),
                       QStringLiteral("有限会社ホールディングスエステートコンサルタンツエンジニアリング北関東企画")}
        << int(labels::Corp)
        << QStringList{QStringLiteral("有限会社ホールディングス"), QStringLiteral("エステートコンサルタンツ"),
                       QStringLiteral("エンジニアリング北関東企画")}
        << 9.6 << 11.1;
    // On A4 21面（70×42.4mm・余白なし） the way of a street address parted 「…東雲二条通り上 /
    // ﾙ烏2-74-82…」: 上ﾙ is one word, on one line with the street.
    for (const QString& name : {QStringLiteral("鈴木建築設計事務所B棟東京本社設計第二室"), QStringLiteral("施設管理課長補佐 五十嵐美智子")})
        QTest::addRow("way of a street, %s", qPrintable(name))
            << QStringLiteral("A4 21面（70×42.4mm・余白なし）")
            << QStringList{name, QString(), QStringLiteral("京都府"),
                           QStringLiteral("京都市上京区上賀茂字西ﾉ前水銀屋町東雲二条通り上ﾙ烏2-74-82"),
                           QStringLiteral("ﾗｲｵﾝｽﾞﾏﾝｼｮﾝ烏丸御池第二701号室ﾊﾟｰｸﾊｲﾂ"), QStringLiteral("中村建築設計事務所B棟ｻ")}
            << int(labels::Addr2)
            << QStringList{QStringLiteral("銀屋町東雲二条通り上ﾙ"), QStringLiteral("烏2-74-82ﾗｲｵﾝｽﾞﾏﾝｼｮﾝ"),
                           QStringLiteral("烏丸御池第二701号室ﾊﾟｰｸﾊｲﾂ")}
            << 10.0 << 12.0;
}

void TestLabelFit::wordsPartOnlyForALargerName()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, recipient);
    QFETCH(int, item);
    QFETCH(QStringList, lines);
    QFETCH(double, points);
    QFETCH(double, namePoints);
    const ShownLabel label = labelFor(layout, recipient);
    const QString what = described(label);
    QVERIFY2(linesAt(label, item, points) == lines, qPrintable(what));
    const Weighed weighed = weigh(label.texts, label.lines);
    QVERIFY2(weighed.cuts == 0 && weighed.whole, qPrintable(what));
    QVERIFY2(std::abs(weighed.name - namePoints) < 1e-9, qPrintable(what));
}

void TestLabelFit::bookRecipientsPartWordsOnlyForTheName_data()
{
    // Every shipped sheet, full sheets of recipients as a customer book holds them at their
    // longest (bookrecipients.h), three seeds each: each label's lines against the layout that
    // keeps every word whole. A label parts more words than that one only where that one does
    // not hold every text, or leaves the name below another line or a point smaller or more:
    // never at the same sizes, never for less. And each label as the rule has it: the name
    // the largest, every text whole where that one's are.
    QTest::addColumn<QString>("layout");
    for (const QString& sheet : shippedSheets())
        QTest::addRow("%s", qPrintable(sheet)) << sheet;
}

void TestLabelFit::bookRecipientsPartWordsOnlyForTheName()
{
    QFETCH(QString, layout);
    TestApp app;
    auto w = openLabels(app.ctx());
    chooseSheet(w, layout);
    const int labels = w->model().count();
    for (quint32 seed = 1; seed <= 3; ++seed) {
        w->takeChosenRecipients(bookRecipients(seed * 1213, labels));
        for (int s = 0; s < labels; ++s) {
            const ShownLabel label = shownLabel(w, s);
            ShownLabel kept = label;
            {
                const labels::LayoutKeepingWords keeping;
                kept.lines = w->model().layoutTexts(s, kept.texts, w->pageSize().width(), w->pageSize().height());
            }
            const Weighed laid = weigh(label.texts, label.lines);
            const Weighed whole = weigh(kept.texts, kept.lines);
            const QString what = QStringLiteral("seed %1, label %2: %3\nkeeping every word: %4")
                                     .arg(seed * 1213).arg(s).arg(described(label), described(kept));
            QVERIFY2(laid.whole || !whole.whole, qPrintable(what));
            QVERIFY2(laid.name >= laid.largestOther - 1e-9, qPrintable(what));
            if (laid.cuts > whole.cuts && whole.whole)
                QVERIFY2(whole.name < whole.largestOther - 1e-9 || laid.name >= whole.name + 1 - 1e-9, qPrintable(what));
        }
    }
}

void TestLabelFit::drawnLabelsLoseNothingForNothing_data()
{
    // Labels of seeded drawn recipients (bookrecipients.h) with the figures their layout had
    // before: the name's size, the smallest line of the address and of the company (0 for
    // none) and the words the lines parted. A label prints nothing smaller and parts no more
    // words unless it gains for it: a word more kept whole, or the name larger (a word is
    // parted only for a name a point larger); the name never a point smaller, and leading
    // every other line wherever it led them.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("recipients"); // "book", or "place" with people, long names, long names and companies
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("slot");
    QTest::addColumn<double>("name");
    QTest::addColumn<double>("address");
    QTest::addColumn<double>("company");
    QTest::addColumn<int>("cuts");
    const QString twentyFour = QStringLiteral("A4 24面（70×33.9mm）");
    const QString margins = QStringLiteral("A4 24面（66×33.9mm・四辺余白）");
    // An address or a company over further lines took fewer at a smaller size, where lines
    // at its size held every word, the name and every text (「字東原上賀茂字中ﾉ坪13番地29ｼｬﾄｰ
    // 新宿ﾋﾙｽﾞ / ﾀﾜｰ栄浪速設計株式会社気付ﾚｼﾞﾃﾞﾝｽ御堂筋」 at 8.1 pt, not three lines at 10).
    QTest::newRow("address over three lines") << margins << "place" << 15769u << 5 << 12.0 << 10.0 << 10.0 << 0;
    QTest::newRow("company over three lines") << QStringLiteral("A4 18面（70×42.3mm）") << "book" << 16982u << 7 << 11.7 << 9.2
                                              << 10.0 << 0;
    QTest::newRow("company at 9.7") << margins << "book" << 16982u << 11 << 11.4 << 8.5 << 9.7 << 0;
    // The name gave its lead to a company set larger (10.6 pt over 10, where it was 11.9 over
    // 8.7), or tied it (9.0 and 9.0 where it was 9.1 over 8.5, 10 and 10 where it was 10.6
    // over 10).
    QTest::newRow("name over a company at 10") << twentyFour << "book" << 35177u << 10 << 11.9 << 10.0 << 8.7 << 0;
    QTest::newRow("name over a company at 10, 21面") << QStringLiteral("A4 21面（70×38.1mm）") << "book" << 25473u << 4 << 11.6
                                                    << 8.9 << 8.7 << 0;
    QTest::newRow("name tying the lines at 9") << margins << "drawn" << 12130u << 1 << 9.1 << 8.5 << 8.5 << 1;
    QTest::newRow("name tying the lines at 10") << margins << "long" << 19408u << 2 << 10.6 << 10.0 << 8.5 << 1;
    // A place name with ﾉ parted before it (字上 / ﾉ原) where the same lines keep it whole:
    // a word of its own now, never parted so.
    QTest::newRow("place name with ﾉ") << twentyFour << "place" << 6065u << 11 << 12.0 << 10.0 << 10.0 << 1;
    QTest::newRow("place name with ﾉ, 余白") << margins << "place" << 7278u << 18 << 12.0 << 10.0 << 10.0 << 1;
}

void TestLabelFit::drawnLabelsLoseNothingForNothing()
{
    QFETCH(QString, layout);
    QFETCH(QString, recipients);
    QFETCH(quint32, seed);
    QFETCH(int, slot);
    QFETCH(double, name);
    QFETCH(double, address);
    QFETCH(double, company);
    QFETCH(int, cuts);
    TestApp app;
    auto w = openLabels(app.ctx());
    chooseSheet(w, layout);
    const int labels = w->model().count();
    const Naming naming = recipients == QStringLiteral("long")    ? Naming::LongNamesAndCompanies
                          : recipients == QStringLiteral("drawn") ? Naming::LongNames
                                                                  : Naming::People;
    w->takeChosenRecipients(recipients == QStringLiteral("book") ? bookRecipients(seed, labels)
                                                                 : placeRecipients(seed, labels, naming));
    const ShownLabel label = shownLabel(w, slot);
    const Weighed now = weigh(label.texts, label.lines);
    const auto smallest = [&](std::initializer_list<int> items) {
        double out = 0;
        for (const int k : items)
            for (const labels::TextLine& line : label.lines[k])
                out = out > 0 ? std::min(out, line.points) : line.points;
        return out;
    };
    const QString what = described(label);
    QVERIFY2(now.whole, qPrintable(what));
    QVERIFY2(now.cuts <= cuts || now.name >= name + 1 - 1e-9, qPrintable(what));
    QVERIFY2(now.name > name - 1 + 1e-9, qPrintable(what));
    const bool gains = now.cuts < cuts || now.name > name + 1e-9;
    QVERIFY2(gains || smallest({labels::Addr1, labels::Addr2}) >= address - 1e-9, qPrintable(what));
    QVERIFY2(gains || smallest({labels::Corp}) >= company - 1e-9, qPrintable(what));
    QVERIFY2(now.name > now.largestOther + 1e-9, qPrintable(what));
    for (const QList<labels::TextLine>& item : label.lines)
        for (qsizetype i = 1; i < item.size(); ++i)
            QVERIFY2(!(QStringView(u"ﾉノ").contains(item[i].text.front()) && item[i - 1].text.back().script() == QChar::Script_Han),
                     qPrintable(what));
}

void TestLabelFit::nameLeadsOnEverySheet_data()
{
    // Labels whose name stood below its size level with the company or the address, lost size
    // and its lead to an address kept whole over a further line, or parted a word of its own
    // for less than a point: the name's lines and size now, the least the address's and the
    // company's lines may be (as they printed before: nothing smaller for the name), and how
    // far the name leads every other line at least. Every word of the name whole.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("recipient"); // name, given name, prefecture, address, building, company
    QTest::addColumn<QStringList>("nameLines");
    QTest::addColumn<double>("namePoints");
    QTest::addColumn<double>("address");
    QTest::addColumn<double>("company");
    QTest::addColumn<double>("lead");
    // On A4 12面, 18面 and 21面 a name of one line a little too wide for its size stood level
    // with the company or the address at 10 pt, where it fits over two lines at its size.
    QTest::newRow("12面, one line at 10")
        << twelve
        << QStringList{QStringLiteral("代表取締役社長施設管理課長補佐　山﨑太郎"), QString(), QStringLiteral("栃木県"),
                       QStringLiteral("宇都宮市東町二丁目14番地3"), QStringLiteral("ｸﾞﾗﾝﾄﾞﾋﾙｽﾞ弐番館305号室"),
                       QStringLiteral("株式会社アーキテクト・パートナーズグリーンホームズ北関東住宅")}
        << QStringList{QStringLiteral("代表取締役社長施設管理課長補佐"), QStringLiteral("山﨑太郎 様")} << 12.0 << 10.0 << 10.0
        << 1.0;
    QTest::newRow("18面, one line at 10")
        << QStringLiteral("A4 18面（70×42.3mm）")
        << QStringList{QStringLiteral("高橋太郎一級建築士事務所ｻﾝﾗｲｽﾞﾆ"), QString(), QStringLiteral("栃木県"),
                       QStringLiteral("世田谷区新横浜31-7"), QStringLiteral("ｽﾃｰｼｮﾝﾚｼﾞﾃﾞﾝｽＡ棟26階"),
                       QStringLiteral("株式会社ハウジング・サービスマネジメントホームズ北海道建設")}
        << QStringList{QStringLiteral("高橋太郎一級建築士事務所"), QStringLiteral("ｻﾝﾗｲｽﾞﾆ 様")} << 12.0 << 10.0 << 10.0 << 1.0;
    QTest::newRow("21面, one line at 10")
        << QStringLiteral("A4 21面（70×38.1mm）")
        << QStringList{QStringLiteral("開発設計 高橋　修開発サンライズ"), QString(), QStringLiteral("神奈川県"),
                       QStringLiteral("高崎市新横浜二丁目32-24"), QStringLiteral("ｸﾞﾗﾝﾄﾞﾚｲｸｻｲﾄﾞﾊｲﾂ弐番館1243号室"),
                       QStringLiteral("有限会社ｱｰｷﾃｸﾄ・ｺﾝｻﾙﾀﾝﾄ・ﾃｸﾉﾛｼﾞｰ関西不動産")}
        << QStringList{QStringLiteral("開発設計 高橋"), QStringLiteral("修開発サンライズ 様")} << 12.0 << 10.0 << 8.7 << 1.0;
    QTest::newRow("21面 余白なし, one line at 10")
        << QStringLiteral("A4 21面（70×42.4mm・余白なし）")
        << QStringList{QStringLiteral("ｻﾝﾗｲｽﾞ建設工業株式会社不動産ﾆ山"), QString(), QStringLiteral("大阪府"),
                       QStringLiteral("宇都宮市三軒茶屋天神橋36番地8"), QStringLiteral("レイクサイドアーバンハイツ弐番館2階"),
                       QStringLiteral("株式会社デザインプランニングパートナーズ北関東設計")}
        << QStringList{QStringLiteral("ｻﾝﾗｲｽﾞ建設工業"), QStringLiteral("株式会社不動産ﾆ山 様")} << 12.0 << 8.1 << 10.0 << 1.0;
    // On 52 mm labels the address's lines at 7.4 pt parting グランドメゾン make the name 9.8 pt;
    // kept whole over a line more at 8.5 pt they leave it 9.1: a word is parted only for a name
    // a full point larger, so the address keeps its words (the name still ahead).
    QTest::newRow("name beside a grown address")
        << typedSheet
        << QStringList{QStringLiteral("佐藤誠建築設計事務所総合ホール"), QString(), QStringLiteral("東京都"),
                       QStringLiteral("相模原市中央区本町字西ﾉ前三軒茶屋字西ノ前上賀茂字北ノ町二十七丁目9-16"),
                       QStringLiteral("グランドメゾン山本建物株式会社内パークハイツ"), QString()}
        << QStringList{QStringLiteral("佐藤誠建築設計事務所総合"), QStringLiteral("ホール 様")} << 9.1 << 8.5 << 0.0 << 0.6;
    // A name parted inside a word for 0.6 pt more (株式会社山本建物山本建物サンライ / ズ…): whole,
    // over a line more.
    QTest::newRow("name whole for less than a point")
        << QStringLiteral("A4 24面（70×33.9mm）")
        << QStringList{QStringLiteral("株式会社山本建物山本建物サンライズ東都関東電開発開発総合建設"), QString(),
                       QStringLiteral("京都府"), QStringLiteral("世田谷区三軒茶屋三軒茶屋字大ノ木上賀茂13番地4"),
                       QStringLiteral("TowerA棟 21F666号浪速設計株式会社気付ｼｬﾄｰ新宿"), QString()}
        << QStringList{QStringLiteral("株式会社山本建物山本建物"), QStringLiteral("サンライズ"),
                       QStringLiteral("東都関東電開発開発総合建設 様")}
        << 10.1 << 10.0 << 0.0 << 0.1;
    // A long name took a further line at 12 pt (from 10.9) where the address went from three
    // lines at 10 pt to two at 8.3: the name gained less than the address lost. The address
    // keeps its three lines (at 9.5 beside the company's and the first address line's 10, for
    // the name's lead), the name over three lines at 11.4.
    const QStringList longRecipient{QStringLiteral("鈴木建築設計事務所Ｂ棟東京本社設計第二室株不動産関東電設不"), QString(),
                                    QStringLiteral("京都府"), QStringLiteral("大阪市中央区三軒茶屋字大ノ木御堂筋本町字西ﾉ前84-17-511"),
                                    QStringLiteral("ﾋﾙｽﾞﾀﾜｰ栄 5F613号浪速設計株式会社気付グランドメゾン"),
                                    QStringLiteral("中村建築設計事務所Ｂ棟ｻ")};
    const QStringList longNameLines{QStringLiteral("鈴木建築設計事務所Ｂ棟"), QStringLiteral("東京本社設計第二室株"),
                                    QStringLiteral("不動産関東電設不 様")};
    QTest::newRow("18面, a long name beside a long address")
        << QStringLiteral("A4 18面（70×42.3mm）") << longRecipient << longNameLines << 11.4 << 9.5 << 10.0 << 1.0;
    QTest::newRow("21面 余白なし, a long name beside a long address")
        << QStringLiteral("A4 21面（70×42.4mm・余白なし）") << longRecipient << longNameLines << 11.4 << 9.5 << 10.0 << 1.0;
    // On A4 21面 a name at 10 pt stood level with an address over two lines at 10, where a
    // point lower took the address onto one line at 7.9: the address keeps its two lines at 9.
    QTest::newRow("21面, a name level with an address over two lines")
        << QStringLiteral("A4 21面（70×38.1mm）")
        << QStringList{QStringLiteral("佐藤修建築設計事務所山本建物不動産開発不動産ホールディングス"), QString(),
                       QStringLiteral("神奈川県"), QStringLiteral("相模原市中央区上賀茂77-3-757"),
                       QStringLiteral("ｼｬﾄｰ新宿 7F1985号山本建物株式会社内"), QString()}
        << QStringList{QStringLiteral("佐藤修建築設計事務所山本建物不動産"), QStringLiteral("開発不動産ホールディングス 様")}
        << 10.0 << 9.0 << 0.0 << 1.0;
    // A name over two lines a point ahead of the company or the address, where one line
    // gained it less than they lost (24面 四辺余白: 9.1 pt on one line beside an address at 9;
    // 24面: 10.9 beside a company at 10; 21面: 10.6 beside a company at 10): the two lines,
    // the company or the address as they were.
    QTest::newRow("24面 四辺余白, a name a point ahead over two lines")
        << QStringLiteral("A4 24面（66×33.9mm・四辺余白）")
        << QStringList{QStringLiteral("代表取締役　建設工業工務店 山本　"), QString(), QStringLiteral("東京都"),
                       QStringLiteral("名古屋市中区栄字中ﾉ坪上賀茂字中ﾉ坪22番地6"), QStringLiteral("パークハイツ浪速設計株式会社気付"),
                       QStringLiteral("有限会社鈴木花子一級建築士事務所東日本支社総務部設計本部設計本部一級建築士事務所")}
        << QStringList{QStringLiteral("代表取締役"), QStringLiteral("建設工業工務店 山本　 様")} << 9.5 << 8.5 << 8.1 << 1.0;
    QTest::newRow("24面, a name a point ahead over two lines")
        << QStringLiteral("A4 24面（70×33.9mm）")
        << QStringList{QStringLiteral("施設管理課長補佐　佐藤さくら"), QString(), QStringLiteral("愛知県"),
                       QStringLiteral("札幌市北区三軒茶屋字北ノ町36番地7"), QStringLiteral("ｼｬﾄｰ新宿 24F828号"),
                       QStringLiteral("有限会社関東電設工務店中村一郎ｻﾝﾗｲｽ一級建築士事務所設計本部")}
        << QStringList{QStringLiteral("施設管理課長補佐"), QStringLiteral("佐藤さくら 様")} << 11.1 << 10.0 << 9.5 << 1.0;
    QTest::newRow("21面, a name a point ahead over two lines")
        << QStringLiteral("A4 21面（70×38.1mm）")
        << QStringList{QStringLiteral("株式会社東都東都ｻﾝﾗ開発不動産"), QString(), QStringLiteral("神奈川県"),
                       QStringLiteral("京都市左京区上賀茂30-36-571"), QStringLiteral("TowerA棟698号室山本建物株式会社内"),
                       QStringLiteral("佐藤建築設計事務所Ｂ棟Ｂ棟東不動産一級建築士事務所関西営業所ｸﾞﾘｰﾝﾎｰﾑｽﾞ")}
        << QStringList{QStringLiteral("株式会社東都東都"), QStringLiteral("ｻﾝﾗ開発不動産 様")} << 11.3 << 8.1 << 9.0 << 1.0;
}

void TestLabelFit::nameLeadsOnEverySheet()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, recipient);
    QFETCH(QStringList, nameLines);
    QFETCH(double, namePoints);
    QFETCH(double, address);
    QFETCH(double, company);
    QFETCH(double, lead);
    const ShownLabel label = labelFor(layout, recipient);
    const QString what = described(label);
    QVERIFY2(linesAt(label, labels::Name, namePoints) == nameLines, qPrintable(what));
    const Weighed weighed = weigh(label.texts, label.lines);
    QVERIFY2(weighed.whole, qPrintable(what));
    QVERIFY2(weighed.name >= weighed.largestOther + lead - 1e-9, qPrintable(what));
    for (const int k : {labels::Addr1, labels::Addr2, labels::Corp})
        for (const labels::TextLine& line : label.lines[k])
            QVERIFY2(line.points >= (k == labels::Corp ? company : address) - 1e-9, qPrintable(what));
}

void TestLabelFit::longRecipientKeepsItsWords_data()
{
    // A recipient of a long address, a long building's line and a long company, typed as the
    // customer book holds it (the label prints katakana and figures half-width, as the program
    // converts them): the lines at 8.1 pt parting ｻﾝﾗｲｽﾞ (「…58-843-4ｻ / ﾝﾗｲｽﾞ…」) made the name
    // 12 pt over two lines instead of 10.3, less than the address lost. Printed, the building's
    // words whole and the address at its 10 pt; the name no smaller than 10.3 pt.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("company");
    const QString company = QStringLiteral("有限会社グリーンホームズ設計本部関西営業所一級建築士事務所");
    for (const QString& sheet : {QStringLiteral("A4 18面（70×42.3mm）"), QStringLiteral("A4 21面（70×42.4mm・余白なし）")})
        for (const QString& more : {QStringLiteral("東日本支社第二設計室"), QStringLiteral("設計第二室東京本社関東"),
                                    QStringLiteral("ホールディングス東京本社"), QString()})
            QTest::addRow("%s, %s", qPrintable(sheet), qPrintable(more.isEmpty() ? QStringLiteral("29 characters") : more))
                << sheet << company + more;
}

void TestLabelFit::longRecipientKeepsItsWords()
{
    QFETCH(QString, layout);
    QFETCH(QString, company);
    TestApp app;
    const QString pdf = app.path("labels.pdf");
    SetPrintTarget({false, pdf});
    auto w = openLabels(app.ctx());
    chooseSheet(w, layout);
    const DmRecipient r = labeltest::recipient(
        ToNarrow(QStringLiteral("施設管理課長補佐　五十嵐美智子")), QStringLiteral("100-6952"),
        ToNarrow(QStringLiteral("大阪府日高郡みなべ町")),
        ToNarrow(QStringLiteral("大字下九沢字東原御堂筋本町烏丸通四条下ル水銀屋町５８－８４３－４")),
        ToNarrow(QStringLiteral("サンライズレジデンス港南メゾン・ド・別館5階７５０３ﾙｰﾑ総務部御中転送プラウド新宿ライオンズマンション中之島ヒルズ")),
        ToNarrow(company));
    w->takeChosenRecipients({r});
    const ShownLabel label = shownLabel(w, 0);
    const QString what = described(label);
    const Weighed weighed = weigh(label.texts, label.lines);
    QVERIFY2(weighed.whole && weighed.cuts == 0, qPrintable(what));
    QVERIFY2(weighed.name >= 10.3 - 1e-9 && weighed.name > weighed.largestOther + 1e-9, qPrintable(what));
    for (const labels::TextLine& line : label.lines[labels::Addr2])
        QVERIFY2(line.points >= 10 - 1e-9, qPrintable(what));
    print(w);
    QCOMPARE(Prompt::asked().size(), 1);
    if (const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF"); !keep.isEmpty())
        QFile::copy(pdf, QStringLiteral("%1/%2.pdf").arg(keep, QString::fromUtf8(QTest::currentDataTag())));
    QStringList drawn;
    for (const Word& word : pdfWords(pdf).value(0))
        drawn << word.text;
    for (const QString& one : {QStringLiteral("ｻﾝﾗｲｽﾞﾚｼﾞﾃﾞﾝｽ"), QStringLiteral("58-843-4")})
        QVERIFY2(std::any_of(drawn.cbegin(), drawn.cend(), [&](const QString& d) { return d.contains(one); }),
                 qPrintable(QStringLiteral("「%1」 not printed whole: %2").arg(one, drawn.join(u'/'))));
}

QTEST_MAIN(TestLabelFit)
#include "tst_labelfit.moc"
