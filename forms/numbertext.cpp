/*
 * Reads and writes numbers held as text. NumberDigits checks a text and strips its thousands
 * separators, and LeadingNumber is the fallback for any text that does not read as a number.
 * RoundHalfAway rounds on the decimal digits of the value written to 15 significant digits.
 * Grouped lays out the result by a pattern's decimals, separators and minimum integer digits.
 * HeldShort clamps whole results to the 16-bit range.
 */
#include "forms/numbertext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace forms {

namespace {

// The bounds HeldShort clamps to, so counts and whole values fit a 16-bit integer.
constexpr int ShortMin = -32768;
constexpr int ShortMax = 32767;

// The text without its thousands separators when it reads as a number, else a null string.
QString NumberDigits(const QString& text)
{
    // Surrounding blanks are ignored; a comma counts only before the point, so "1,234.5" gives
    // "1234.5", while "1.2,3", a second point or a lone "-" gives a null string.
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && t[i] == QLatin1Char('-'))
        ++i;
    bool digit = false;
    bool point = false;
    QString out = i > 0 ? QStringLiteral("-") : QString();
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digit = true;
            out += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            out += c;
        } else if (c == QLatin1Char(',') && !point) {
            // a thousands separator before the point
        } else {
            return QString();
        }
    }
    return digit ? out : QString();
}

// The number a text starts with: sign, digits, the first point and the digits after it.
double LeadingNumber(const QString& text)
{
    QString lead;
    int i = 0;
    if (i < text.size() && text[i] == QLatin1Char('-'))
        lead += text[i++];
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            lead += c;
        else if (c == QLatin1Char('.') && !point) {
            point = true;
            lead += c;
        } else
            break;
    }
    bool ok = false;
    const double v = lead.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// The value as written to 15 significant digits, rounded at the given decimals, halves
// away from zero. Rounding on the decimal digits keeps 1.005 from becoming 1.00.
double RoundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0)
        return 0.0;
    char buf[64];
    // One digit before the point and 14 after make 15 significant digits: 1.005 prints as
    // 1.00500000000000e+00, so mantissa is "100500000000000" and exp10 is 0.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde±XX
    QString mantissa;
    int exp10 = 0;
    {
        const QString s = QString::fromLatin1(buf);
        const int e = int(s.indexOf(QLatin1Char('e')));
        mantissa = s.left(e);
        mantissa.remove(QLatin1Char('.'));
        exp10 = s.mid(e + 1).toInt();
    }
    // digits d0 d1 ... with the point after digit index exp10
    const int keep = exp10 + 1 + decimals; // how many leading digits survive
    // For 1.005 at 2 decimals keep is 3, kept is "100", and digit 3 is '5', so it rounds up to 101
    // and then 1.01. At keep 0, kept is empty and only the first digit decides: 0.6 at 0 decimals
    // gives 1.
    if (keep < 0)
        return 0.0;
    // The value has no digits beyond the kept ones, so it is returned at 15 significant digits
    // with its sign.
    if (keep >= mantissa.size())
        return std::copysign(QString::number(std::fabs(value), 'g', 15).toDouble(), value);
    QString kept = mantissa.left(keep);
    const bool up = mantissa[keep] >= QLatin1Char('5');
    double v = kept.isEmpty() ? 0.0 : kept.toDouble();
    if (up)
        v += 1.0;
    v = v / std::pow(10.0, decimals);
    // back to one exact decimal conversion
    v = QString::number(v, 'f', decimals).toDouble();
    return value < 0 ? -v : v;
}

// For minIntDigits 0, a lone "0" integer part is dropped, so 0.5 becomes ".50". Commas go in every
// three digits from the right: "1234567" becomes "1,234,567".
QString Grouped(double value, int decimals, bool separators = true, int minIntDigits = 1)
{
    const double r = RoundHalfAway(value, decimals);
    QString s = QString::number(std::fabs(r), 'f', decimals);
    QString intPart = decimals > 0 ? s.section(QLatin1Char('.'), 0, 0) : s;
    const QString fraction = decimals > 0 ? s.section(QLatin1Char('.'), 1, 1) : QString();
    if (intPart == QLatin1String("0") && minIntDigits == 0)
        intPart.clear();
    while (intPart.size() < minIntDigits)
        intPart.prepend(QLatin1Char('0'));
    if (separators)
        for (int at = int(intPart.size()) - 3; at > 0; at -= 3)
            intPart.insert(at, QLatin1Char(','));
    QString out = intPart;
    if (decimals > 0)
        out += QLatin1Char('.') + fraction;
    // The sign is taken from the rounded value, so -0.004 at two decimals rounds to -0.0 and
    // prints "0.00" without a minus.
    if (r < 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

int HeldShort(double v)
{
    if (std::isnan(v))
        return 0;
    if (v < ShortMin)
        return ShortMin;
    if (v > ShortMax)
        return ShortMax;
    // The cast truncates toward zero, so callers round before calling.
    return int(v);
}

} // namespace

bool ReadsAsNumber(const QString& text)
{
    return !NumberDigits(text).isNull();
}

double NumberValue(const QString& text)
{
    if (text.isEmpty())
        return 0.0;
    const QString digits = NumberDigits(text);
    if (digits.isNull())
        return LeadingNumber(text);
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok && std::isfinite(v) ? RoundHalfAway(v, 2) : 0.0;
}

QString FormatAmount(double value)
{
    return Grouped(value, 2);
}

QString FormatWholeAmount(double value)
{
    return Grouped(value, 0);
}

QString FormatNumberText(const QString& text, const QString& pattern)
{
    const QString digits = NumberDigits(text);
    if (digits.isNull())
        return text;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return text;
    // "#,###,##0.00" gives 2 decimals, separators on, and a minimum of 1 integer digit; "#0" gives
    // 0 decimals and no separators.
    const int dot = int(pattern.indexOf(QLatin1Char('.')));
    const int decimals = dot < 0 ? 0 : int(pattern.size()) - dot - 1;
    const QString intPattern = dot < 0 ? pattern : pattern.left(dot);
    return Grouped(value, decimals, intPattern.contains(QLatin1Char(',')),
                   int(intPattern.count(QLatin1Char('0'))));
}

QString PlainNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // 15 significant digits, then written out in plain digits whatever the magnitude
    const double v = QString::number(value, 'g', 15).toDouble();
    if (v == 0.0)
        return QStringLiteral("0");
    const int magnitude = int(std::floor(std::log10(std::fabs(v))));
    // 14 - magnitude decimals keep 15 significant digits: 0.3 prints with 15 decimals before its
    // zeros are trimmed, and 1e20 prints with 0 decimals.
    QString s = QString::number(v, 'f', std::clamp(14 - magnitude, 0, 340));
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

int CountValue(const QString& text)
{
    // The leading number takes no commas and must start at the first character, so "地下1" counts 0.
    const double v = LeadingNumber(text.trimmed());
    return HeldShort(std::nearbyint(v)); // the default rounding mode: halves to even
}

int WholeValue(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0;
    const QString digits = NumberDigits(text);
    const double v = digits.isNull() ? LeadingNumber(text.trimmed()) : digits.toDouble();
    return HeldShort(RoundHalfAway(v, 0));
}

} // namespace forms
