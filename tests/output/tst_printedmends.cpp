// A project whose values offices type but the realistic book does not hold, printed once by
// LibreOffice and read back as a reviewer reads the forms: the inspections' progress in its
// brackets on 中間申請 and 完了申請 with a body's name and a certificate number typed with
// its 第 and 号, the dwelling's tenure marked on 工事届, amounts of ten digits and more on
// 台帳 (a row with nothing added or changed), record-book items of 16 to 23 characters and
// contents of up to 58, a party of the air conditioning on 台帳 whose name takes two lines and
// its address three, and a supervising office whose name takes the whole line on 監理報告.
// Two books more: a record book of eight long items (with 台帳's cost table at its largest,
// twelve-digit amounts, a fourteen-digit total and an amount typed in full-width digits, a fee
// typed so too; the inspections' progress with a stage and a body's name of two lines; a
// certificate number of 18 characters on 監理報告) and one of ninety long items, which go on
// over pages (with an authentication number of 20 figures).
#include "printedbook.h"

#include <QTest>

using printed::Book;
using printed::Word;

namespace {

namespace typed {
const QString Body = QStringLiteral("株式会社東京建築確認検査機構");
const QString Certificate = QStringLiteral("第R08確認建築ＵＨＥＣ０１２３４５号");
const QString Authentication = QStringLiteral("第ＴＫ２０２５－０１２３号");
const QString Office = printed::longest::Office; // 30 characters
const QString Amount = QStringLiteral("1,031,200,000");
const QString Total = QStringLiteral("1,413,430,000");
// the most the cost table prints at 7 pt and more: twelve digits (more print whole, smaller)
const QString Largest = QStringLiteral("999,999,999,999");
// record-book items: (item, its length)
const QList<QPair<int, QString>> Items{
    {0, QStringLiteral("確認申請書提出及び事前協議書提出")},           // 16
    {1, QStringLiteral("建築基準法第四十三条ただし書き許可申請書提出等")}, // 23
    {2, QStringLiteral("消防同意及び保健所協議並びに構造適判")},       // 18
    {45, QStringLiteral("工事監理報告書提出及び工事記録写真の整理")},    // 20
    {46, QStringLiteral("設計変更に伴う計画変更確認申請書の提出")},      // 19
};
// record-book contents as long as an office writes them: (item, content)
const QList<QPair<int, QString>> Contents{
    {3, QStringLiteral("指定確認検査機関ＡＢＣ Building Center と事前協議（構造・設備）")},        // 40
    {4, QStringLiteral("消防署予防課及び保健所生活衛生課との協議並びに構造計算適合性判定機関への申請書提出")}, // 42
    {47, QStringLiteral("３階床配筋検査（鉄筋径・間隔・かぶり厚さ）立会い及び是正指示の確認")},      // 33
    {48, QStringLiteral("Site meeting with ABC Construction Japan about the schedule")},     // 58
};
} // namespace typed

// Record books of long items (a title of 36-37 characters and a content of 59-60), item by
// item distinct: eight of them (four in each half), or all ninety.
QString longTitle(int item)
{
    return QStringLiteral("第%1回設計変更に伴う計画変更確認申請書の作成及び指定確認検査機関への提出").arg(item + 1);
}
QString longContent(int item)
{
    return QStringLiteral("施主・施工者・設計者による第%1回定例打合せ（工程・品質・安全）及び是正指示事項の確認並びに議事録の作成と関係者への送付")
        .arg(item + 1);
}
QList<int> eightItems()
{
    return {0, 1, 2, 3, 45, 46, 47, 48};
}
QList<int> allItems()
{
    QList<int> out;
    for (int item = 0; item < 90; ++item)
        out << item;
    return out;
}
void addLongItems(QList<printed::Value>& v, const QList<int>& items)
{
    for (const int item : items)
        printed::addValues(v, "StrIntTable", item,
                           {{"F_STR01", longTitle(item)}, {"F_STR02", "2026"}, {"F_STR03", "11"}, {"F_STR04", "30"},
                            {"F_STR05", longContent(item)}});
}

// The cost table of 台帳 at its largest: twelve-digit amounts (their column totals of
// thirteen digits, a grand total of fourteen), a change below zero beside a row's total,
// and an amount typed in full-width digits and separators. (typed, printed)
const QList<QPair<QString, QString>>& costAmounts()
{
    static const QList<QPair<QString, QString>> amounts{
        {"999,999,999,999", "999,999,999,999"},
        {"-5,509,247,135", "-5,509,247,135"},
        {"116,415,841,066", "116,415,841,066"},
        {QStringLiteral("１２３，４５６，７８９，０１２"), "123,456,789,012"},
        {"2,999,999,999,998", "2,999,999,999,998"},
        {"12,345,678,901,234", "12,345,678,901,234"},
    };
    return amounts;
}
// The column totals the data sheet adds up from the amounts below (the additions' with the
// amount typed in full-width figures).
const QStringList& costTotals()
{
    static const QStringList totals{"5,999,999,999,994", "117,947,541,877"};
    return totals;
}
// Values as offices reported them printed. The book of eight items holds the progress of the
// inspections with values of two lines in its brackets (a stage, a body's name), a
// certificate number of 18 characters, an authentication number, a fee typed in full-width
// figures and an office's name that takes its line to the end; the book of ninety items an
// authentication number of 20 figures; the first book the air conditioning's party, a name
// of two lines and an address of three.
namespace asReported {
const QString Stage = printed::texts::Stage;
const QString Body = QStringLiteral("株式会社東京建築確認検査機構多摩支店確認検査部");
const QString Certificate = QStringLiteral("ＲＯ８ＴＫ建築確認００１２３４５６"); // 18
const QString Authentication = QStringLiteral("ＴＫ２０２５－００１２３４");
const QString Figures = QStringLiteral("20260012345678901234");
const QString Fee = QStringLiteral("１２，１５０，０００");
const QString FeePrinted = QStringLiteral("12,150,000");
const QString Office = QStringLiteral("佐々木・山本建築設計事務所株式会社横浜支社第一設計部二室K");
const QString AirParty = QStringLiteral("株式会社東洋空調設備工業　東京支店設備部");
// (typed, as it prints in the form's brackets)
const QList<QPair<QString, QString>>& progress()
{
    static const QList<QPair<QString, QString>> values{
        {"Kai3", Stage}, {"Kai4", Stage}, {"Kai5", Body}, {"Kai6", Body},
        {"Kai7", QStringLiteral("ＲＯ８ＴＫ中間検査００１２")}, {"Kai8", QStringLiteral("ＲＯ８ＴＫ中間検査００１３")},
        {"Kai9", QStringLiteral("令和7年11月20日")}, {"Kai10", QStringLiteral("令和8年1月15日")},
        {"Kai13", Stage}, {"Kai14", Stage}, {"Kai15", QStringLiteral("令和8年2月10日")},
        {"Kai16", QStringLiteral("令和8年3月10日")}};
    return values;
}
} // namespace asReported

void addReportedValues(QList<printed::Value>& v)
{
    printed::addValues(v, "KANRYOU", 0,
                       {{"Gou1", asReported::Authentication}, {"Gou2", asReported::Certificate}, {"Kai1", "１"},
                        {"Kai2", "２"}, {"Kai11", "３"}, {"Kai12", "４"}});
    for (const auto& [column, value] : asReported::progress())
        printed::addValues(v, "KANRYOU", 0, {{column, value}});
    printed::addValues(v, "GYOUMU", 0, {{"Kin2", asReported::Fee}});
    printed::addValues(v, "GAIYOU", 0, {{"Name4", asReported::Office}});
}

void addCostAmounts(QList<printed::Value>& v)
{
    const auto& a = costAmounts();
    for (int n = 1; n <= 6; ++n)
        printed::addValues(v, "GYOUMU", 0,
                           {{QStringLiteral("Kou%1").arg(n), "建築工事"}, {QStringLiteral("Yosan%1").arg(n), a[0].first},
                            {QStringLiteral("Keiy%1").arg(n), a[0].first},
                            {QStringLiteral("Ed%1").arg(n), n == 1 ? a[1].first : n == 2 ? a[3].first : ""},
                            {QStringLiteral("Ttl%1").arg(n), n == 1 ? a[2].first : a[4].first}});
    printed::addValues(v, "GYOUMU", 0, {{"Ttl7", a[5].first}});
}

// The realistic project of one building with the values above.
QList<printed::Value> mendValues()
{
    QList<printed::Value> v = printed::realisticValues(1);
    const QString stage = printed::texts::InspectedStage;
    printed::addValues(v, "KANRYOU", 0,
                       {{"Gou1", typed::Authentication}, {"Gou2", typed::Certificate},
                        {"Kai1", "１"}, {"Kai2", "２"}, {"Kai3", stage}, {"Kai4", "３階床配筋工事"},
                        {"Kai5", typed::Body}, {"Kai6", typed::Body},
                        {"Kai7", typed::Certificate}, {"Kai8", typed::Certificate},
                        {"Kai9", "令和7年11月20日"}, {"Kai10", "令和8年1月15日"},
                        {"Kai11", "３"}, {"Kai12", "４"}, {"Kai13", stage}, {"Kai14", "４階床配筋工事"},
                        {"Kai15", "令和8年2月10日"}, {"Kai16", "令和8年3月10日"}});
    printed::addValues(v, "KOUJI", 0, {{"RiyouKan2", 0}, {"RiyouKan4", 1}});
    printed::addValues(v, "GYOUMU", 0,
                       {{"Corp4", asReported::AirParty}, {"Addr4", printed::longest::Address}, {"Tel4", "03-5444-0004"},
                        {"Tan4", "渡辺　四郎"}});
    printed::addValues(v, "GAIYOU", 0, {{"Name4", typed::Office}});
    printed::addValues(v, "GYOUMU", 0,
                       {{"Yosan1", "1,000,000,000"}, {"Keiy1", ""}, {"Ed1", "31,200,000"}, {"Ttl1", typed::Amount},
                        {"Yosan2", "60,000,000"}, {"Keiy2", "322,230,000"}, {"Ed2", ""}, {"Ttl2", "382,230,000"},
                        {"Kou3", "外構工事"}, {"Yosan3", "99,999,999,999"}, {"Keiy3", "99,999,999,999"},
                        {"Ed3", "99,999,999,999"}, {"Ttl3", typed::Largest}, {"Ttl7", typed::Total}});
    for (const auto& [item, title] : typed::Items)
        printed::addValues(v, "StrIntTable", item,
                           {{"F_STR01", title}, {"F_STR02", "2025"}, {"F_STR03", "4"}, {"F_STR04", "15"},
                            {"F_STR05", "指定確認検査機関と事前協議"}});
    for (const auto& [item, content] : typed::Contents)
        printed::addValues(v, "StrIntTable", item,
                           {{"F_STR01", "打合せ"}, {"F_STR02", "2025"}, {"F_STR03", "5"}, {"F_STR04", "20"},
                            {"F_STR05", content}});
    return v;
}

// Outputs a project of one building holding values and prints the workbook (kept beside
// MILTEA_KEEP_PDF's folder as mends.pdf when that is set).
Book printValues(const QList<printed::Value>& values)
{
    const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF");
    return printed::printValues(1, values, keep.isEmpty() ? QString() : keep + QStringLiteral("/mends.pdf"));
}

// The books of long record items, printed once each: "eight" (with the cost table at its
// largest) and "all".
const Book& recordBook(const QString& which)
{
    static QMap<QString, Book> books;
    if (!books.contains(which)) {
        QList<printed::Value> v = printed::realisticValues(1);
        addLongItems(v, which == QLatin1String("eight") ? eightItems() : allItems());
        if (which == QLatin1String("all"))
            printed::addValues(v, "KANRYOU", 0, {{"Gou1", asReported::Figures}});
        if (which == QLatin1String("eight")) {
            addCostAmounts(v);
            addReportedValues(v);
        }
        const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF");
        books.insert(which, printed::printValues(1, v, keep.isEmpty() ? QString() : keep + "/record-" + which + ".pdf"));
    }
    return books[which];
}

// The longest values with every party of 台帳 filled: long names, addresses and persons
// (up to six lines) on every row but 空調, which holds a name of two lines and one-line values,
// so that the page gives its rows' room back; printed once (kept beside MILTEA_KEEP_PDF's
// folder as parties-tight.pdf when that is set).
const Book& tightPartiesBook()
{
    static const Book book = [] {
        QList<printed::Value> v = printed::longestValues(1);
        for (int n = 1; n <= 7; ++n) {
            const bool air = n == 4;
            printed::addValues(
                v, "GYOUMU", 0,
                {{QStringLiteral("Corp%1").arg(n), air ? asReported::AirParty : printed::longest::Office},
                 {QStringLiteral("Addr%1").arg(n), air ? QStringLiteral("東京都港区芝五丁目") : printed::longest::Address},
                 {QStringLiteral("Tel%1").arg(n), QStringLiteral("03-5444-000%1").arg(n)},
                 {QStringLiteral("Tan%1").arg(n),
                  air ? QStringLiteral("渡辺　四郎")
                      : QStringLiteral("東京本社設備部 課長 佐々木 健太郎右衛門 東京本社設備部 課長代理 山本 雅之")}});
        }
        const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF");
        return printed::printValues(1, v, keep.isEmpty() ? QString() : keep + QStringLiteral("/parties-tight.pdf"));
    }();
    return book;
}

// Whether a rule crosses the page below y (points) before any word: a row of pixels dark over
// the middle four fifths of the width the page's words take. (A word's box reaches a little
// below its cell: y is best the middle of the lowest word.)
bool ruleBelow(const printed::Page& p, double y)
{
    double left = p.size.width(), right = 0;
    for (const Word& w : p.words) {
        left = qMin(left, w.box.left());
        right = qMax(right, w.box.right());
    }
    double nextWord = p.size.height();
    for (const Word& w : p.words)
        if (w.box.top() > y + 0.5)
            nextWord = qMin(nextWord, w.box.top());
    const double scale = printed::InkDpi / 72.0, span = right - left;
    const int from = int((left + span * 0.1) * scale), to = int((right - span * 0.1) * scale);
    for (int row = int(y * scale); row < int(nextWord * scale) && row < p.image.height(); ++row) {
        const uchar* line = p.image.constScanLine(row);
        int dark = 0;
        for (int x = from; x <= to; ++x)
            dark += line[x] < 200 ? 1 : 0;
        if (dark >= (to - from + 1) * 0.95)
            return true;
    }
    return false;
}

bool noneFound(const QStringList& found)
{
    for (const QString& one : found)
        qWarning("%s", qPrintable(one));
    return found.isEmpty();
}

// The words of a page on the line of word (their bottoms within 3 pt), left of it.
QList<Word> leftOf(const printed::Page& page, const Word& word)
{
    QList<Word> out;
    for (const Word& w : page.words)
        if (std::abs(w.box.bottom() - word.box.bottom()) < 3 && w.box.right() <= word.box.left() + 1 &&
            w.box != word.box)
            out << w;
    std::sort(out.begin(), out.end(), [](const Word& a, const Word& b) { return a.box.right() < b.box.right(); });
    return out;
}

// The words of a page on the line of word (their bottoms within 3 pt), right of it, from the
// left.
QList<Word> rightOf(const printed::Page& page, const Word& word)
{
    QList<Word> out;
    for (const Word& w : page.words)
        if (std::abs(w.box.bottom() - word.box.bottom()) < 3 && w.box.left() >= word.box.right() - 1 && w.box != word.box)
            out << w;
    std::sort(out.begin(), out.end(), [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
    return out;
}

// The first word of a page whose text holds text, or none.
const Word* wordWith(const printed::Page& page, const QString& text)
{
    for (const Word& w : page.words)
        if (printed::squeezed(w.text).contains(text))
            return &w;
    return nullptr;
}

// Where the first rule under a word stands (points from the page's top): a row of dark dots
// over the word's whole width, looked for from the middle of the word down to `within` points
// below its box's foot (an underline may cross the foot of pdftotext's box, which takes in
// the font's descent); none when there is none.
std::optional<double> ruleUnder(const printed::Page& p, const QRectF& box, double within)
{
    const double scale = printed::InkDpi / 72.0;
    const int from = int(box.left() * scale) + 1, to = int(box.right() * scale) - 1;
    for (int row = int(box.center().y() * scale); row < int((box.bottom() + within) * scale) && row < p.image.height(); ++row) {
        const uchar* line = p.image.constScanLine(row);
        int dark = 0;
        for (int x = from; x <= to; ++x)
            dark += line[x] < 200 ? 1 : 0;
        if (dark >= (to - from + 1) * 0.98)
            return row / scale;
    }
    return std::nullopt;
}

} // namespace

class PrintedMendsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noLoneBracket_data();
    void noLoneBracket();
    void progressInBrackets_data();
    void progressInBrackets();
    void amountsPrintWhole();
    void noUnitWithoutAmount();
    void recordItemsWhole_data();
    void recordItemsWhole();
    void sealApartFromTheOffice();
    void certificateNumberOnce_data();
    void certificateNumberOnce();
    void noWordBelowSevenPoints();
    void recordOnePageWhileSevenPoints_data();
    void recordOnePageWhileSevenPoints();
    void recordOverPages_data();
    void recordOverPages();
    void costAmountsApart();
    void bracketAfterTheValue_data();
    void bracketAfterTheValue();
    void underlineUnderTheValue_data();
    void underlineUnderTheValue();
    void feesHalfWidth();
    void partiesClearOfTheirRules_data();
    void partiesClearOfTheirRules();
    void officeBesideItsCaption_data();
    void officeBesideItsCaption();
    void certificateNumberOnOneLine();
    void oneInspectionPrintsItsEmptyBrackets();
    void zonesOnOneLineOverTheirRules();

private:
    Book m_book;
};

void PrintedMendsTest::initTestCase()
{
    if (printed::office().isEmpty())
        QSKIP("LibreOffice is not installed here (the set-up installs libreoffice-calc-nogui)");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed here (the set-up installs poppler-utils)");
    m_book = printValues(mendValues());
    QVERIFY2(m_book.error.isEmpty(), qPrintable(m_book.error));
}

void PrintedMendsTest::noLoneBracket_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::newRow("中間申請") << "中間申請";
    QTest::newRow("完了申請") << "完了申請";
    QTest::newRow("工事届") << "工事届";
}

void PrintedMendsTest::noLoneBracket()
{
    // a bracket never stands on a line of its own: no printed line is only brackets, no line
    // starts with a closing bracket and none ends with an opening one (a column beside it
    // may print on the same line)
    QFETCH(QString, sheet);
    static const QRegularExpression brackets(QStringLiteral("^[（）()]+$"));
    QStringList lone;
    for (int page : m_book.pagesOf(sheet)) {
        const printed::Page& p = m_book.pages[page];
        const QString where = QStringLiteral("%1 page %2").arg(sheet).arg(page - m_book.first[sheet] + 1);
        for (const QString& line : p.lines())
            if (brackets.match(printed::squeezed(line)).hasMatch())
                lone << QStringLiteral("%1: a line of %2").arg(where, line);
        for (const Word& w : p.words) {
            const QString text = printed::squeezed(w.text);
            if (text.startsWith(u'）') && leftOf(p, w).isEmpty())
                lone << QStringLiteral("%1: a line starting with %2").arg(where, w.text);
            if (text.endsWith(u'（')) {
                bool last = true;
                for (const Word& other : p.words)
                    if (std::abs(other.box.bottom() - w.box.bottom()) < 3 && other.box.left() >= w.box.right() - 1 &&
                        other.box != w.box)
                        last = false;
                if (last)
                    lone << QStringLiteral("%1: a line ending with %2").arg(where, w.text);
            }
        }
    }
    QVERIFY2(noneFound(lone), qPrintable(QStringLiteral("%1 lone brackets").arg(lone.size())));
}

void PrintedMendsTest::progressInBrackets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("value");
    for (const char* sheet : {"中間申請", "完了申請"})
        for (const QString& value : {printed::texts::InspectedStage, QStringLiteral("３階床配筋工事"),
                                     QStringLiteral("令和7年11月20日"), QStringLiteral("令和8年1月15日")})
            QTest::addRow("%s: %s", sheet, qPrintable(value)) << sheet << value;
}

void PrintedMendsTest::progressInBrackets()
{
    // both columns of the inspections before this one print their values in brackets
    QFETCH(QString, sheet);
    QFETCH(QString, value);
    const QStringList lines = m_book.sheetLines(sheet);
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains("（" + value + "）"); }),
             qPrintable(QStringLiteral("no （%1） on:\n%2").arg(value, lines.join('\n'))));
}

void PrintedMendsTest::amountsPrintWhole()
{
    // every digit of a large amount prints, with ink
    const int page = m_book.first.value(QStringLiteral("台帳")) + 1;
    QVERIFY(m_book.count.value(QStringLiteral("台帳")) == 2);
    const printed::Page& p = m_book.pages[page];
    // the totals of the columns as well: every amount with its unit, at 7 pt or more
    for (const Word& w : p.words)
        if (w.text.endsWith(u'円'))
            QVERIFY2(w.box.height() >= 7 * 1.3 - 0.05, qPrintable(QStringLiteral("%1 is %2 high").arg(w.text).arg(w.box.height())));
    for (const QString& amount : {typed::Amount, typed::Total, typed::Largest}) {
        const auto found = std::find_if(p.words.cbegin(), p.words.cend(), [&](const Word& w) {
            return w.text == amount || w.text == amount + QStringLiteral("円");
        });
        QVERIFY2(found != p.words.cend(), qPrintable(QStringLiteral("no %1 on:\n%2").arg(amount, p.lines().join('\n'))));
        QCOMPARE(printed::inklessCharacters(p, *found), QString());
        // no smaller than 7 pt (pdftotext's box is 1.3 times the size)
        QVERIFY2(found->box.height() >= 7 * 1.3 - 0.05, qPrintable(QString::number(found->box.height())));
    }
}

void PrintedMendsTest::noUnitWithoutAmount()
{
    // a 円 of the cost table follows its amount; an empty place prints no unit
    QStringList lone;
    for (int page : m_book.pagesOf(QStringLiteral("台帳"))) {
        const printed::Page& p = m_book.pages[page];
        for (const Word& w : p.words) {
            if (w.text != QStringLiteral("円"))
                continue;
            const QList<Word> before = leftOf(p, w);
            if (before.isEmpty() || !before.last().text.back().isDigit() || w.box.left() - before.last().box.right() > 12)
                lone << QStringLiteral("page %1: a 円 at %2, %3 after %4")
                            .arg(page - m_book.first["台帳"] + 1)
                            .arg(w.box.left())
                            .arg(w.box.top())
                            .arg(before.isEmpty() ? QStringLiteral("nothing") : before.last().text);
        }
    }
    QVERIFY2(noneFound(lone), qPrintable(QStringLiteral("%1 units without an amount").arg(lone.size())));
}

void PrintedMendsTest::recordItemsWhole_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("title");
    for (const auto& [item, title] : typed::Items)
        QTest::addRow("item %d", item + 1) << title << true;
    for (const auto& [item, content] : typed::Contents)
        QTest::addRow("content %d", item + 1) << content << false;
}

void PrintedMendsTest::recordItemsWhole()
{
    // each item and each content prints whole, inked, over no other text and not below
    // 7 pt; an item keeps left of its year (the column's rule)
    QFETCH(QString, value);
    QFETCH(bool, title);
    const QString sheet = QStringLiteral("記録");
    const QStringList lines = m_book.sheetLines(sheet);
    const QString squeezedValue = printed::squeezed(value);
    QStringList wrong;
    if (!printed::holdsWrapped(lines, squeezedValue))
        wrong << value + " not whole";
    // the value's pieces: words it holds whole (the book may go on over pages)
    for (int page : m_book.pagesOf(sheet)) {
        const printed::Page& p = m_book.pages[page];
        for (const Word& w : p.words) {
            const QString piece = printed::squeezed(w.text);
            if (piece.size() < 2 || !squeezedValue.contains(piece))
                continue;
            if (!printed::inklessCharacters(p, w).isEmpty())
                wrong << QStringLiteral("%1: %2 without ink").arg(w.text, printed::inklessCharacters(p, w));
            for (const Word& other : p.words) {
                const QRectF common = w.box.intersected(other.box);
                if (other.box != w.box && common.width() > 1 && common.height() > 0.3 * w.box.height())
                    wrong << QStringLiteral("%1 over %2").arg(w.text, other.text);
            }
            if (w.box.right() > p.size.width())
                wrong << QStringLiteral("%1 runs off the paper").arg(w.text);
            // the year of the same half, the first word right of the item on its line
            const double half = p.size.width() / 2;
            for (const Word& year : p.words)
                if (title && year.text == QStringLiteral("2025") && (year.box.left() > half) == (w.box.left() > half) &&
                    std::abs(year.box.center().y() - w.box.center().y()) < w.box.height() * 3 &&
                    w.box.left() < year.box.left() && w.box.right() > year.box.left() - 2)
                    wrong << QStringLiteral("%1 runs to %2, its year starts at %3").arg(w.text).arg(w.box.right()).arg(year.box.left());
            if (w.box.height() < 7 * 1.3 - 0.05)
                wrong << QStringLiteral("%1 is %2 pt high").arg(w.text).arg(w.box.height());
        }
    }
    QVERIFY2(noneFound(wrong), qPrintable(QStringLiteral("%1 faults of %2").arg(wrong.size()).arg(value)));
}

void PrintedMendsTest::sealApartFromTheOffice()
{
    // the supervising office's name prints whole and 印 right of it, never between its pieces
    const QString sheet = QStringLiteral("監理報告");
    QVERIFY2(printed::holdsWrapped(m_book.sheetLines(sheet), printed::squeezed(typed::Office)),
             qPrintable(m_book.text(sheet, 1)));
    const printed::Page& p = m_book.pages[m_book.first[sheet]];
    QList<Word> name;
    const Word* seal = nullptr;
    for (const Word& w : p.words) {
        if (w.text == QStringLiteral("印"))
            seal = &w;
        else if (w.text.size() > 3 && typed::Office.contains(w.text))
            name << w;
    }
    QVERIFY(seal && !name.isEmpty());
    for (const Word& w : name) {
        QVERIFY2(w.box.right() <= seal->box.left(), qPrintable(QStringLiteral("%1 runs to %2, 印 stands at %3")
                                                                   .arg(w.text).arg(w.box.right()).arg(seal->box.left())));
        // at no less than 7 pt
        QVERIFY2(w.box.height() >= 7 * 1.3 - 0.05, qPrintable(QStringLiteral("%1 is %2 high").arg(w.text).arg(w.box.height())));
    }
}

void PrintedMendsTest::certificateNumberOnce_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("label"); // the item the number prints beside, or none
    QTest::addColumn<QString>("number");
    QTest::newRow("監理報告") << "監理報告" << 1 << QString() << typed::Certificate;
    QTest::newRow("台帳") << "台帳" << 2 << QString() << typed::Certificate;
    // forms whose own cells print 第 and 号 around the number
    const QString certificate = QStringLiteral("確認済証番号】"), authentication = QStringLiteral("認証番号】");
    QTest::newRow("計画変更 確認済証番号") << "計画変更" << 1 << certificate << typed::Certificate;
    QTest::newRow("中間申請 確認済証番号") << "中間申請" << 3 << certificate << typed::Certificate;
    QTest::newRow("完了申請 確認済証番号") << "完了申請" << 3 << certificate << typed::Certificate;
    QTest::newRow("中間申請 認証番号") << "中間申請" << 3 << authentication << typed::Authentication;
    QTest::newRow("完了申請 認証番号") << "完了申請" << 3 << authentication << typed::Authentication;
}

void PrintedMendsTest::certificateNumberOnce()
{
    // a number typed with its 第 and 号 prints them once
    QFETCH(QString, sheet);
    QFETCH(int, page);
    QFETCH(QString, label);
    QFETCH(QString, number);
    if (label.isEmpty()) {
        const QString text = m_book.text(sheet, page);
        QVERIFY2(text.contains(number), qPrintable(text));
        QVERIFY2(!text.contains(number + "号") && !text.contains("第" + number), qPrintable(text));
        return;
    }
    // what prints right of the item, on its line and the lines the number wraps onto
    const printed::Page& p = m_book.pages[m_book.first[sheet] + page - 1];
    QString printedNumber;
    bool inItem = false;
    for (const QString& line : p.lines()) {
        const QString squeezed = printed::squeezed(line);
        if (inItem && (squeezed.startsWith(u'【') || squeezed.startsWith(u'■') || squeezed.startsWith(u'□')))
            break;
        if (const qsizetype at = squeezed.indexOf(label); at >= 0 && !inItem) {
            inItem = true;
            printedNumber = squeezed.mid(at + label.size());
        } else if (inItem) {
            printedNumber += squeezed;
        }
    }
    QVERIFY2(inItem, qPrintable(m_book.text(sheet, page)));
    QVERIFY2(printedNumber.count(u'第') == 1 && printedNumber.count(u'号') == 1, qPrintable(printedNumber));
    QCOMPARE(printedNumber.remove(u'第').remove(u'号'), QString(number).remove(u'第').remove(u'号'));
}

void PrintedMendsTest::noWordBelowSevenPoints()
{
    // a value shrunk to its cell or a page made smaller by its grown rows prints no word
    // below 7 pt (pdftotext's box is 1.3 times the size)
    QStringList small;
    for (const QString& sheet : {"工事届", "中間申請", "完了申請", "監理報告", "台帳", "記録"})
        for (int page : m_book.pagesOf(sheet))
            for (const Word& w : m_book.pages[page].words)
                if (w.box.height() < 7 * 1.3 - 0.05)
                    small << QStringLiteral("%1 page %2: %3 (%4 pt high)")
                                 .arg(sheet)
                                 .arg(page - m_book.first[sheet] + 1)
                                 .arg(w.text)
                                 .arg(w.box.height(), 0, 'f', 1);
    QVERIFY2(noneFound(small), qPrintable(QStringLiteral("%1 words below 7 pt").arg(small.size())));
}

void PrintedMendsTest::recordOnePageWhileSevenPoints_data()
{
    // items of two lines each raise their rows by a line: the book keeps to one page at its
    // own scale, at a smaller one that still prints its numbers (9 pt) at 7 pt, or goes on,
    // the first page filled as far as it goes: the items stay on it, and the last empty rows,
    // which would make a page of their own, are not printed (from the row given; 0: none)
    QTest::addColumn<int>("items");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<int>>("breaks");
    QTest::addColumn<int>("hiddenFrom");
    QTest::newRow("at its scale") << 1 << 0.79 << QList<int>() << 0;
    QTest::newRow("at 78 %") << 4 << 0.78 << QList<int>() << 0;
    QTest::newRow("over two pages") << 5 << 0.79 << QList<int>() << 48;
}

void PrintedMendsTest::recordOnePageWhileSevenPoints()
{
    QFETCH(int, items);
    QFETCH(double, scale);
    QFETCH(QList<int>, breaks);
    QFETCH(int, hiddenFrom);
    QList<printed::Value> v = printed::realisticValues(1);
    for (int item = 0; item < items; ++item)
        printed::addValues(v, "StrIntTable", item, {{"F_STR01", typed::Items[1].second}, {"F_STR05", "打合せ"}});
    fixture::OutputFixture f(1);
    QCOMPARE(printed::outputValues(f, 1, v), QString());
    auto book = xlsx::Workbook::open(f.ctx().excel.OutputBookPath);
    const xlsx::Sheet& sheet = book->requireSheet(QStringLiteral("記録"));
    QCOMPARE(sheet.pageLayout().scale, scale);
    QCOMPARE(sheet.pageBreakRows(), breaks);
    for (int r = 1; r <= 50; ++r)
        QVERIFY2(sheet.isRowHidden(r) == (hiddenFrom > 0 && r >= hiddenFrom), qPrintable(QString::number(r)));
}

void PrintedMendsTest::recordOverPages_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QList<int>>("items");
    QTest::newRow("eight long items") << "eight" << eightItems();
    QTest::newRow("ninety long items") << "all" << allItems();
}

void PrintedMendsTest::recordOverPages()
{
    // the record book never prints below 7 pt: where its items do not fit a page it goes on
    // to further pages, each under its title and column headings, each ending with the
    // table's rule; an item prints whole on one page and no page is without items
    QFETCH(QString, book);
    QFETCH(QList<int>, items);
    const Book& b = recordBook(book);
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    const QString sheet = QStringLiteral("記録");
    QStringList wrong;
    for (int page : b.pagesOf(sheet)) {
        const printed::Page& p = b.pages[page];
        const QString where = QStringLiteral("page %1").arg(page - b.first[sheet] + 1);
        int headings = 0;
        bool title = false;
        double lowest = 0;
        for (const Word& w : p.words) {
            if (w.box.height() < 7 * 1.3 - 0.05)
                wrong << QStringLiteral("%1: %2 is %3 pt high").arg(where, w.text).arg(w.box.height() / 1.3, 0, 'f', 1);
            headings += w.text == QStringLiteral("内容") ? 1 : 0;
            title = title || printed::squeezed(w.text) == QStringLiteral("業務記録簿");
            lowest = qMax(lowest, w.box.center().y());
        }
        if (headings != 2 || !title)
            wrong << QStringLiteral("%1: %2 column headings, %3title").arg(where).arg(headings).arg(title ? "" : "no ");
        if (!ruleBelow(p, lowest))
            wrong << QStringLiteral("%1: no rule under its last item").arg(where);
        const QStringList lines = [&] {
            QStringList out;
            for (const QString& line : p.lines())
                out << printed::squeezed(line);
            return out;
        }();
        // no page of headings alone: each shows the rows of items (their numbers)
        if (std::none_of(p.words.cbegin(), p.words.cend(), [](const Word& w) {
                bool number = false;
                const int n = w.text.toInt(&number);
                return number && n >= 1 && n <= 90;
            }))
            wrong << where + ": no item";
    }
    // each item whole on a page of its own
    for (const int item : items)
        for (const QString& value : {longTitle(item), printed::squeezed(longContent(item))}) {
            bool found = false;
            for (int page : b.pagesOf(sheet)) {
                QStringList lines;
                for (const QString& line : b.pages[page].lines())
                    lines << printed::squeezed(line);
                found = found || printed::holdsWrapped(lines, value);
            }
            if (!found)
                wrong << value + " not whole on one page";
        }
    QVERIFY2(noneFound(wrong), qPrintable(QStringLiteral("%1 faults over %2 pages").arg(wrong.size()).arg(b.count.value(sheet))));
}

void PrintedMendsTest::costAmountsApart()
{
    // the largest amounts of the cost table print whole, with their 円, at 7 pt or more; an
    // amount typed in full-width digits prints as the others do; amounts side by side
    // stand apart
    const Book& b = recordBook(QStringLiteral("eight"));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    const printed::Page& p = b.pages[b.first.value(QStringLiteral("台帳")) + 1];
    QStringList wrong;
    QStringList expected = costTotals();
    for (const auto& [typed, shown] : costAmounts())
        expected << shown;
    for (const QString& amount : expected) {
        const auto found = std::find_if(p.words.cbegin(), p.words.cend(),
                                        [&](const Word& w) { return w.text == amount + QStringLiteral("円"); });
        if (found == p.words.cend())
            wrong << QStringLiteral("no %1円").arg(amount);
        else if (!printed::inklessCharacters(p, *found).isEmpty())
            wrong << QStringLiteral("%1 without ink").arg(printed::inklessCharacters(p, *found));
    }
    QList<Word> amounts;
    for (const Word& w : p.words)
        if (w.text.endsWith(u'円') && w.text.size() > 1) {
            amounts << w;
            if (w.box.height() < 7 * 1.3 - 0.05)
                wrong << QStringLiteral("%1 is %2 pt high").arg(w.text).arg(w.box.height() / 1.3, 0, 'f', 1);
        }
    // apart: at least a digit's width at 7 pt between two amounts of a line
    for (const Word& w : amounts)
        for (const Word& next : amounts)
            if (&w != &next && std::abs(w.box.bottom() - next.box.bottom()) < 3 && next.box.left() >= w.box.left() &&
                next.box.left() - w.box.right() < 3.5)
                wrong << QStringLiteral("%1 %2: %3 pt apart").arg(w.text, next.text).arg(next.box.left() - w.box.right(), 0, 'f', 1);
    QVERIFY2(noneFound(wrong), qPrintable(p.lines().join('\n')));
}

void PrintedMendsTest::bracketAfterTheValue_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("brackets"); // the values in brackets of the face
    QTest::newRow("中間申請") << "中間申請" << 12;
    QTest::newRow("完了申請") << "完了申請" << 8;
}

void PrintedMendsTest::bracketAfterTheValue()
{
    // 第三面 【9.検査経過】: each value in the form's brackets reads （…）, the closing bracket
    // right after the value's last character on the line the value ends (values of two lines
    // on both sides), never beside a line the value goes on from
    QFETCH(QString, sheet);
    QFETCH(int, brackets);
    const Book& b = recordBook(QStringLiteral("eight"));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    const printed::Page& p = b.pages[b.first.value(sheet) + 2];
    const Word* caption = wordWith(p, QStringLiteral("検査経過】"));
    QVERIFY2(caption, qPrintable(p.lines().join('\n')));
    double bottom = p.size.height();
    for (const QString& next : {QStringLiteral("【中間検査備考欄】"), QStringLiteral("確認以降の軽微な変更の概要】")})
        if (const Word* w = wordWith(p, next))
            bottom = w->box.top();
    QStringList ends; // the values' last two characters
    for (const auto& [column, value] : asReported::progress())
        ends << printed::squeezed(value).right(2);
    const auto endsAValue = [&](const QString& text) {
        return std::any_of(ends.cbegin(), ends.cend(), [&](const QString& end) { return text.endsWith(end); });
    };
    QStringList wrong;
    int closed = 0;
    for (const Word& w : p.words) {
        if (w.box.top() < caption->box.top() || w.box.top() >= bottom)
            continue;
        const QString text = printed::squeezed(w.text);
        QString body = text;
        if (body.endsWith(u'）'))
            body.chop(1);
        if (endsAValue(body) && !text.endsWith(u'）')) {
            const QList<Word> after = rightOf(p, w);
            if (after.isEmpty() || !printed::squeezed(after.first().text).startsWith(u'）'))
                wrong << QStringLiteral("%1 ends its value with no bracket after it").arg(w.text);
        }
        if (!text.contains(u'）') || text.endsWith(QStringLiteral("回）")))
            continue;
        ++closed;
        QString before = text.left(text.indexOf(u'）'));
        if (before.isEmpty()) {
            const QList<Word> left = leftOf(p, w);
            before = left.isEmpty() ? QString() : printed::squeezed(left.last().text);
        }
        if (!endsAValue(before))
            wrong << QStringLiteral("a bracket after %1, not after a value's end").arg(before.right(12));
    }
    QCOMPARE(closed, brackets);
    QVERIFY2(noneFound(wrong), qPrintable(p.lines().join('\n')));
}

void PrintedMendsTest::underlineUnderTheValue_data()
{
    // 第三面's values that the form underlines, below their captions: the rule stands right
    // under the value's last line, as wide as the value's lines
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    for (const char* sheet : {"中間申請", "完了申請"}) {
        QTest::addRow("%s 認証番号", sheet) << "eight" << sheet << "認証番号】" << asReported::Authentication;
        QTest::addRow("%s 認証番号 of 20 figures", sheet) << "all" << sheet << "認証番号】" << asReported::Figures;
        QTest::addRow("%s 地名地番", sheet) << "eight" << sheet << "地名地番】" << QStringLiteral("東京都千代田区神田錦町三丁目１５番１、１５番２");
        QTest::addRow("%s 検査経過", sheet) << "eight" << sheet << "検査経過】" << asReported::Stage;
    }
}

void PrintedMendsTest::underlineUnderTheValue()
{
    QFETCH(QString, book);
    QFETCH(QString, sheet);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    const Book& b = recordBook(book);
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    const printed::Page& p = b.pages[b.first.value(sheet) + 2];
    const Word* captionWord = wordWith(p, caption);
    QVERIFY2(captionWord, qPrintable(p.lines().join('\n')));
    const QString whole = printed::squeezed(value);
    const auto piece = [&](const Word& w) { // the word's text without the form's brackets
        QString text = printed::squeezed(w.text);
        if (text.startsWith(u'（'))
            text.remove(0, 1);
        if (text.endsWith(u'）'))
            text.chop(1);
        return text;
    };
    QStringList wrong;
    int found = 0;
    for (const Word& last : p.words) {
        if (last.box.top() < captionWord->box.top() - 3 || !piece(last).endsWith(whole.right(3)))
            continue;
        ++found;
        // the value's lines above its last one, in its column
        QRectF span = last.box;
        for (const Word& w : p.words)
            if (w.box.bottom() < last.box.bottom() - 3 && last.box.bottom() - w.box.bottom() < 25 &&
                std::abs(w.box.left() - last.box.left()) < 3 && piece(w).size() >= 2 && whole.contains(piece(w)))
                span = span.united(QRectF(w.box.left(), last.box.top(), w.box.width(), last.box.height()));
        if (!ruleUnder(p, span, 4))
            wrong << QStringLiteral("%1 (%2 to %3 pt, foot at %4) has no rule under it")
                         .arg(last.text)
                         .arg(span.left(), 0, 'f', 1)
                         .arg(span.right(), 0, 'f', 1)
                         .arg(last.box.bottom(), 0, 'f', 1);
    }
    QVERIFY2(found > 0, qPrintable(p.lines().join('\n')));
    QVERIFY2(noneFound(wrong), qPrintable(QStringLiteral("%1 of %2 without their rule").arg(wrong.size()).arg(found)));
}

void PrintedMendsTest::feesHalfWidth()
{
    // 台帳 prints a fee typed in full-width figures half-width, as every other amount
    const Book& b = recordBook(QStringLiteral("eight"));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    const printed::Page& p = b.pages[b.first.value(QStringLiteral("台帳"))];
    const QString text = printed::squeezed(p.text());
    QVERIFY2(text.contains(asReported::FeePrinted) && text.contains(QStringLiteral("12,500,000")), qPrintable(p.lines().join('\n')));
    QVERIFY2(!text.contains(asReported::Fee), qPrintable(p.lines().join('\n')));
}

void PrintedMendsTest::partiesClearOfTheirRules_data()
{
    QTest::addColumn<QString>("book");
    QTest::newRow("a name of two lines, an address of three") << "mends";
    QTest::newRow("a page so tight its rows are given back") << "tight";
}

void PrintedMendsTest::partiesClearOfTheirRules()
{
    // 台帳 工事関係者: the last line of each party's values, and each row's caption, stands
    // clear of the rule under its row: on the 空調 row of the book above a name of two lines
    // and an address of three (the captions of the rows of one line stood on their rules); on
    // a page whose other parties take up to six lines each, so that the rows give their room
    // back down to what their lines need, a name of two lines alone on it
    QFETCH(QString, book);
    const Book& b = book == QLatin1String("mends") ? m_book : tightPartiesBook();
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    const printed::Page& p = b.pages[b.first.value(QStringLiteral("台帳")) + 1];
    const Word* caption = wordWith(p, QStringLiteral("工事関係者"));
    QVERIFY(caption);
    QVERIFY2(printed::holdsWrapped(p.lines(), printed::squeezed(asReported::AirParty)), qPrintable(p.lines().join('\n')));
    QStringList wrong;
    for (const Word& w : p.words) {
        // the row captions and the values beside them, below the column headings
        if (w.box.top() < caption->box.bottom())
            continue;
        const std::optional<double> rule = ruleUnder(p, w.box, 12);
        if (rule && *rule - w.box.bottom() < 1.5)
            wrong << QStringLiteral("%1: its foot at %2 pt, the rule at %3 pt")
                         .arg(w.text)
                         .arg(w.box.bottom(), 0, 'f', 1)
                         .arg(*rule, 0, 'f', 1);
    }
    QVERIFY2(noneFound(wrong), qPrintable(QStringLiteral("%1 words on their rules").arg(wrong.size())));
}

void PrintedMendsTest::officeBesideItsCaption_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("office");
    QTest::newRow("18 characters") << "all" << QStringLiteral("佐々木建築設計事務所株式会社横浜支社");
    QTest::newRow("to its line's end") << "eight" << asReported::Office;
    QTest::newRow("30 characters") << "mends" << typed::Office;
}

void PrintedMendsTest::officeBesideItsCaption()
{
    // 監理報告: the office's name stands beside its caption, whole on that line at 7 pt or
    // more, however long (the longest with its 印: sealApartFromTheOffice)
    QFETCH(QString, book);
    QFETCH(QString, office);
    const Book& b = book == QLatin1String("mends") ? m_book : recordBook(book);
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    const printed::Page& p = b.pages[b.first.value(QStringLiteral("監理報告"))];
    const Word* caption = wordWith(p, QStringLiteral("建築士事務所名"));
    QVERIFY2(caption, qPrintable(p.lines().join('\n')));
    QString beside;
    for (const Word& w : rightOf(p, *caption)) {
        beside += printed::squeezed(w.text);
        QVERIFY2(w.box.height() >= 7 * 1.3 - 0.05, qPrintable(QStringLiteral("%1 is %2 high").arg(w.text).arg(w.box.height())));
    }
    QVERIFY2(beside.contains(printed::squeezed(office)),
             qPrintable(QStringLiteral("beside its caption: %1\n%2").arg(beside, p.lines().join('\n'))));
}

void PrintedMendsTest::certificateNumberOnOneLine()
{
    // 監理報告 6.確認済証番号: a number of 18 characters prints with its 第 and 号 on one line,
    // at 7 pt or more, clear of the date's caption beside it
    const Book& b = recordBook(QStringLiteral("eight"));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    const printed::Page& p = b.pages[b.first.value(QStringLiteral("監理報告"))];
    const Word* number = wordWith(p, asReported::Certificate.left(8));
    const Word* dateCaption = wordWith(p, QStringLiteral("交付年月日"));
    QVERIFY2(number && dateCaption, qPrintable(p.lines().join('\n')));
    QList<Word> line = leftOf(p, *number);
    line << *number << rightOf(p, *number);
    QString text;
    double right = 0;
    for (const Word& w : line)
        if (w.box.right() <= dateCaption->box.left() + 1 || w.box.left() < dateCaption->box.left()) {
            text += printed::squeezed(w.text);
            right = qMax(right, w.box.right());
            QVERIFY2(w.box.height() >= 7 * 1.3 - 0.05, qPrintable(QStringLiteral("%1 is %2 high").arg(w.text).arg(w.box.height())));
        }
    QVERIFY2(text.contains(QStringLiteral("第") + asReported::Certificate + QStringLiteral("号")), qPrintable(p.lines().join('\n')));
    QVERIFY2(right <= dateCaption->box.left() - 3.5,
             qPrintable(QStringLiteral("the number runs to %1 pt, 交付年月日 starts at %2 pt").arg(right).arg(dateCaption->box.left())));
}

void PrintedMendsTest::oneInspectionPrintsItsEmptyBrackets()
{
    // one inspection, of a stage of two lines: the empty second column of the inspection
    // record prints （　　） on one line, the row's texts at one height; 中間申請's rule over
    // 9イ runs over the first column's value too
    QList<printed::Value> v = printed::realisticValues(1);
    const QString stage = QStringLiteral("２階の床及びこれを支持するはりに鉄筋を配置する工事の工程");
    printed::addValues(v, "KANRYOU", 0,
                       {{"Kai2", ""}, {"Kai3", stage}, {"Kai4", ""}, {"Kai6", ""}, {"Kai8", ""}, {"Kai10", ""}});
    const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF");
    const Book b = printed::printValues(1, v, keep.isEmpty() ? QString() : keep + QStringLiteral("/one-inspection.pdf"));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    for (const QString sheet : {QStringLiteral("中間申請"), QStringLiteral("完了申請")}) {
        const printed::Page& page = b.pages[b.first[sheet] + 2];
        int pairs = 0;
        for (const Word& open : page.words) {
            if (open.text != QStringLiteral("（") || open.box.left() < page.size.width() / 2)
                continue;
            // the closing bracket of its line: the nearest alone to its right
            const Word* close = nullptr;
            for (const Word& w : page.words)
                if (w.text == QStringLiteral("）") && w.box.left() > open.box.right() &&
                    std::abs(w.box.center().y() - open.box.center().y()) < 12 &&
                    (!close || std::abs(w.box.center().y() - open.box.center().y()) < std::abs(close->box.center().y() - open.box.center().y())))
                    close = &w;
            QVERIFY2(close, qPrintable(QStringLiteral("%1: no ） beside the （ at %2").arg(sheet).arg(open.box.top())));
            QVERIFY2(std::abs(close->box.bottom() - open.box.bottom()) < 1,
                     qPrintable(QStringLiteral("%1: （ at %2, ） at %3").arg(sheet).arg(open.box.bottom()).arg(close->box.bottom())));
            ++pairs;
        }
        QVERIFY2(pairs >= 3, qPrintable(QStringLiteral("%1: %2 empty brackets").arg(sheet).arg(pairs)));
    }
    // 中間申請 9イ: a rule over the first column's value, from its start
    const printed::Page& interim = b.pages[b.first[QStringLiteral("中間申請")] + 2];
    const Word* value = wordWith(interim, stage.left(6));
    QVERIFY2(value, "中間申請 prints 9イ");
    const double scale = printed::InkDpi / 72.0;
    const int from = int(value->box.left() * scale) - 2, to = int(value->box.right() * scale);
    bool ruled = false;
    for (int row = int(value->box.top() * scale); row > int((value->box.top() - 12) * scale) && row >= 0 && !ruled; --row) {
        const uchar* line = interim.image.constScanLine(row);
        int dark = 0;
        for (int x = from; x <= to; ++x)
            dark += line[x] < 200 ? 1 : 0;
        ruled = dark >= (to - from + 1) * 0.98;
    }
    QVERIFY2(ruled, qPrintable(value->text + QStringLiteral(" has no rule above it")));
}

void PrintedMendsTest::zonesOnOneLineOverTheirRules()
{
    // 【ロ.用途地域等】 of three zones, two of twelve characters: on 第三面 and 概要書 第二面 each
    // zone on one line, the three at one height, each over its own underline
    QList<printed::Value> v = printed::realisticValues(1);
    const QStringList zones{QStringLiteral("近隣商業地域"), QStringLiteral("第一種中高層住居専用地域"), QStringLiteral("第二種中高層住居専用地域")};
    printed::addValues(v, "SHIKICHI", 0, {{"Size13", zones[0]}, {"Size14", zones[1]}, {"Size15", zones[2]}});
    const QString keep = qEnvironmentVariable("MILTEA_KEEP_PDF");
    const Book b = printed::printValues(1, v, keep.isEmpty() ? QString() : keep + QStringLiteral("/zones.pdf"));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    for (const auto& [sheet, face] : {std::pair{QStringLiteral("確認申請"), 3}, std::pair{QStringLiteral("概要書"), 2}}) {
        const printed::Page& page = b.pages[b.first[sheet] + face - 1];
        QList<const Word*> words;
        for (const QString& zone : zones) {
            const Word* w = nullptr;
            for (const Word& one : page.words)
                if (one.text == zone)
                    w = &one;
            QVERIFY2(w, qPrintable(QStringLiteral("%1: %2 not on one line\n%3").arg(sheet, zone, page.lines().join('\n'))));
            QVERIFY2(ruleUnder(page, w->box, 4), qPrintable(QStringLiteral("%1: %2 runs past its underline").arg(sheet, zone)));
            words << w;
        }
        for (const Word* w : words)
            QVERIFY2(std::abs(w->box.bottom() - words.first()->box.bottom()) < 1,
                     qPrintable(QStringLiteral("%1: %2 at %3, %4 at %5").arg(sheet, w->text).arg(w->box.bottom()).arg(words.first()->text).arg(words.first()->box.bottom())));
    }
}

QTEST_MAIN(PrintedMendsTest)
#include "tst_printedmends.moc"
