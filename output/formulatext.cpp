// The text a printable cell's formula shows from the data sheet, read as a spreadsheet
// program computes it.

#include "output/wrappedrows.h"

#include "output/cellmap.h"
#include "platform/xlsx.h"

#include <QRegularExpression>

#include <optional>

namespace {

// The formulas of the printable sheets, evaluated as a reader does: texts joined with &,
// cells of the data sheet, IF with comparisons and AND, SUBSTITUTE and CHAR. A formula
// with anything else is not understood.
class FormulaText {
public:
    FormulaText(const QString& formula, const xlsx::Sheet& data) : m_s(formula), m_data(data) {}

    // Reads the whole formula as one expression; trailing blanks are allowed, but anything left
    // over, or any part not understood, gives nullopt. For "1+2" the sum yields the number 3,
    // shown as "3".
    std::optional<QString> value()
    {
        const std::optional<Value> v = expression();
        skipBlanks();
        if (!v || m_at != m_s.size())
            return std::nullopt;
        return v->text();
    }

private:
    // A number where arithmetic, LEN, a number literal or a numeric cell made it, else a text;
    // text() writes a number with QString::number's default, so 3.0 shows as "3".
    struct Value {
        QString string;
        std::optional<double> number;
        QString text() const { return number ? QString::number(*number) : string; }
    };

    void skipBlanks()
    {
        while (m_at < m_s.size() && m_s[m_at].isSpace())
            ++m_at;
    }
    // The blanks before `what` stay consumed even when `what` does not follow.
    bool take(QStringView what)
    {
        skipBlanks();
        if (!QStringView(m_s).mid(m_at).startsWith(what))
            return false;
        m_at += what.size();
        return true;
    }

    // & binds loosest: each side is a sum, so "A"&1+2 gives "A3", and a join yields a text.
    std::optional<Value> expression()
    {
        std::optional<Value> v = sum();
        while (v && take(u"&")) {
            const std::optional<Value> next = sum();
            if (!next)
                return std::nullopt;
            v = Value{v->text() + next->text(), std::nullopt};
        }
        return v;
    }

    // Terms added and subtracted, as numbers.
    std::optional<Value> sum()
    {
        std::optional<Value> v = term();
        // plus is set by the first take; - is tried only when no + follows, so the loop ends at
        // the first term followed by neither.
        for (bool plus = false; v && ((plus = take(u"+")) || take(u"-"));) {
            const std::optional<Value> next = term();
            bool okA = true, okB = true;
            // A text side must read whole as a number; if it does not, or the next term fails, the
            // formula is not understood.
            const double a = v->number ? *v->number : v->string.toDouble(&okA);
            const double b = next && next->number ? *next->number : next ? next->string.toDouble(&okB) : 0;
            if (!next || !okA || !okB)
                return std::nullopt;
            v = Value{QString(), plus ? a + b : a - b};
        }
        return v;
    }

    // A comparison, or AND of conditions, which may nest; a side followed by no comparison
    // operator is not understood.
    std::optional<bool> condition()
    {
        if (take(u"AND(")) {
            bool all = true;
            do {
                const std::optional<bool> one = condition();
                if (!one)
                    return std::nullopt;
                all = all && *one;
            } while (take(u","));
            return take(u")") ? std::optional<bool>(all) : std::nullopt;
        }
        const std::optional<Value> a = expression();
        if (!a)
            return std::nullopt;
        // The two-character operators are tried first, so <= is not read as < followed by a term
        // starting with =.
        for (const QStringView op : {u"<>", u"<=", u">=", u"=", u"<", u">"}) {
            if (!take(op))
                continue;
            const std::optional<Value> b = expression();
            if (!b)
                return std::nullopt;
            int order = 0;
            // With a number on either side, a text side reads as a number and an empty one as 0: a
            // number cell 5 against "" compares 5 with 0. A text that reads as no number sends
            // both sides to a text comparison.
            if (a->number || b->number) {
                bool okA = true, okB = true;
                const double x = a->number ? *a->number : (a->string.isEmpty() ? 0 : a->string.toDouble(&okA));
                const double y = b->number ? *b->number : (b->string.isEmpty() ? 0 : b->string.toDouble(&okB));
                order = okA && okB ? (x < y ? -1 : x > y ? 1 : 0) : QString::compare(a->text(), b->text());
            } else {
                order = QString::compare(a->string, b->string);
            }
            if (op == u"<>")
                return order != 0;
            if (op == u"<=")
                return order <= 0;
            if (op == u">=")
                return order >= 0;
            if (op == u"=")
                return order == 0;
            if (op == u"<")
                return order < 0;
            return order > 0;
        }
        return std::nullopt;
    }

    std::optional<Value> term()
    {
        skipBlanks();
        // Inside a quoted text a doubled quote stands for one quote; a text whose closing quote is
        // missing is not understood.
        if (take(u"\"")) {
            QString text;
            while (m_at < m_s.size()) {
                if (m_s[m_at] == u'"') {
                    if (m_at + 1 < m_s.size() && m_s[m_at + 1] == u'"') {
                        text += u'"';
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    return Value{text, std::nullopt};
                }
                text += m_s[m_at++];
            }
            return std::nullopt;
        }
        if (take(u"IF(")) {
            const std::optional<bool> test = condition();
            if (!test || !take(u","))
                return std::nullopt;
            const std::optional<Value> yes = expression();
            if (!yes || !take(u","))
                return std::nullopt;
            const std::optional<Value> no = expression();
            if (!no || !take(u")"))
                return std::nullopt;
            // Both branches were evaluated above, so a branch that is not understood fails the
            // formula even when it is not taken.
            return *test ? yes : no;
        }
        if (take(u"SUBSTITUTE(")) {
            const std::optional<Value> text = expression();
            const std::optional<Value> from = text && take(u",") ? expression() : std::nullopt;
            const std::optional<Value> to = from && take(u",") ? expression() : std::nullopt;
            if (!to || !take(u")"))
                return std::nullopt;
            return Value{QString(text->text()).replace(from->text(), to->text()), std::nullopt};
        }
        if (take(u"LEN(")) {
            const std::optional<Value> text = expression();
            if (!text || !take(u")"))
                return std::nullopt;
            // The count is of UTF-16 units, the units MID below slices by, so a character outside
            // the basic plane counts two.
            return Value{QString(), double(text->text().size())};
        }
        if (take(u"TRIM(")) {
            // blanks at the ends go, a run of blanks inside becomes one
            const std::optional<Value> text = expression();
            if (!text || !take(u")"))
                return std::nullopt;
            static const QRegularExpression blanks(QStringLiteral(" +"));
            return Value{QString(text->text()).replace(blanks, QStringLiteral(" ")).trimmed(), std::nullopt};
        }
        if (take(u"MID(")) {
            const std::optional<Value> text = expression();
            const std::optional<Value> start = text && take(u",") ? expression() : std::nullopt;
            const std::optional<Value> count = start && take(u",") ? expression() : std::nullopt;
            if (!count || !take(u")"))
                return std::nullopt;
            // (IF reads both its branches: a count below 0 in the one not taken gives nothing)
            const int from = start->text().toInt(), n = count->text().toInt();
            // MID counts from 1: MID("abcde",2,3) takes mid(1,3), "bcd". A start or count that
            // toInt cannot read becomes 0, which gives an empty text.
            return Value{from < 1 || n < 0 ? QString() : text->text().mid(from - 1, n), std::nullopt};
        }
        if (take(u"CHAR(")) {
            const std::optional<Value> code = expression();
            if (!code || !take(u")"))
                return std::nullopt;
            // The code is cut to 16 bits; CHAR(10) gives the line feed that FormulaWithLineFeeds
            // joins its lines with.
            return Value{QString(QChar(char16_t(code->text().toInt()))), std::nullopt};
        }
        if (take(u"(")) {
            const std::optional<Value> inner = expression();
            return inner && take(u")") ? inner : std::nullopt;
        }
        // a cell of the data sheet ('データ入力１'!$A$1, the marks optional), or a number
        static const QString sheetPrefix = u'\'' + cellmap::DataSheetName + QStringLiteral("'!");
        const QStringView rest = QStringView(m_s).mid(m_at);
        // (the end of the run of characters from i that `in` takes)
        const auto runFrom = [&](qsizetype i, auto in) {
            while (i < rest.size() && in(rest[i]))
                ++i;
            return i;
        };
        const auto isLetter = [](QChar c) { return c >= u'A' && c <= u'Z'; };
        const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
        const auto skipDollar = [&](qsizetype i) { return i < rest.size() && rest[i] == u'$' ? i + 1 : i; };
        // A reference reads only with the sheet prefix and capital column letters, each $
        // optional: the prefix then $B$12 reads cell B12. A bare B12 falls through to the number
        // reading below and is not understood.
        if (rest.startsWith(sheetPrefix)) {
            const qsizetype letters = skipDollar(sheetPrefix.size());
            const qsizetype lettersEnd = runFrom(letters, isLetter);
            const qsizetype digits = skipDollar(lettersEnd);
            const qsizetype end = runFrom(digits, isDigit);
            // Without both letters and digits the prefix stays unread, and the number reading
            // below fails on its quote.
            if (lettersEnd > letters && end > digits) {
                m_at += end;
                const xlsx::CellValue cell =
                    m_data.cell(rest.mid(letters, lettersEnd - letters).toString() + rest.mid(digits, end - digits).toString());
                // A number cell stays a number for arithmetic and comparison; any other cell gives
                // its text.
                if (cell.type == xlsx::CellValue::Number)
                    return Value{QString(), cell.number};
                return Value{cell.toString(), std::nullopt};
            }
        }
        // A leading - belongs to the literal. A decimal point is taken only with a digit after it,
        // so in "2." only 2 is read and the dot is left over, which fails the formula.
        const qsizetype digits = !rest.isEmpty() && rest[0] == u'-' ? 1 : 0;
        if (qsizetype end = runFrom(digits, isDigit); end > digits) {
            if (end + 1 < rest.size() && rest[end] == u'.' && isDigit(rest[end + 1]))
                end = runFrom(end + 1, isDigit);
            m_at += end;
            return Value{QString(), rest.left(end).toDouble()};
        }
        return std::nullopt;
    }

    // The formula, the data sheet its references read (it must outlive the object), and the
    // reading position in m_s.
    QString m_s;
    const xlsx::Sheet& m_data;
    qsizetype m_at = 0;
};

} // namespace

// Returns nullopt when any part of the formula is not understood, else the text the cell shows.
std::optional<QString> ShownText(const QString& formula, const xlsx::Sheet& data)
{
    return FormulaText(formula, data).value();
}
