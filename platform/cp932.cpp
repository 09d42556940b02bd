/*
 * Converts between QString and CP932 bytes through iconv. Encoding goes one code point at a time,
 * after mapping some Unicode forms to the ones the CP932 table holds, so a character the table
 * lacks becomes "?" rather than failing the whole text. Decoding converts in chunks and replaces
 * each byte iconv rejects with U+FFFD before going on. unmappableAt and leadCharCode build on
 * encode, while byteWidth counts bytes from the code unit alone, without iconv.
 */
#include "platform/cp932.h"

#include <iconv.h>

#include <cerrno>

namespace cp932 {

namespace {

// Characters that the Japanese input methods of this platform type, mapped to the code
// points that the CP932 table holds for the same glyph (WAVE DASH and friends).
char32_t windowsForm(char32_t c)
{
    switch (c) {
    case 0x301C: return 0xFF5E; // 〜 -> ～
    case 0x2016: return 0x2225; // ‖ -> ∥
    case 0x2212: return 0xFF0D; // − -> －
    case 0x00A2: return 0xFFE0; // ¢
    case 0x00A3: return 0xFFE1; // £
    case 0x00AC: return 0xFFE2; // ¬
    case 0x2014: return 0x2015; // — -> ―
    default: return c;
    }
}

class Converter {
public:
    // iconv_open returns (iconv_t)-1 on failure; valid() and the destructor test for that value,
    // so a converter that failed to open is never closed or used.
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts one unit; returns false when the input cannot be converted.
    bool convert(const char* in, size_t inLen, QByteArray& out)
    {
        // One CP932 character takes at most two bytes, so 16 bytes always holds a single converted
        // unit.
        char buffer[16];
        char* inPtr = const_cast<char*>(in);
        size_t inLeft = inLen;
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        // Resets the conversion state, so a failure on one character leaves nothing behind for the
        // next.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
            return false;
        out.append(buffer, int(sizeof buffer - outLeft));
        return true;
    }
    iconv_t handle() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

QByteArray encode(const QString& text, bool* ok)
{
    if (ok)
        *ok = true;
    Converter conv("CP932", "UTF-32LE");
    QByteArray out;
    out.reserve(text.size() * 2);
    // toUcs4 joins surrogate pairs, so each unit is a whole code point; ASCII is appended as its
    // own byte without iconv.
    for (char32_t c : text.toUcs4()) {
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        const char32_t mapped = windowsForm(c);
        const char32_t unit = mapped;
        // A converter that failed to open, or a character it cannot convert, yields "?" and clears
        // *ok; the loop still goes on to the end of the text.
        if (!conv.valid() || !conv.convert(reinterpret_cast<const char*>(&unit), 4, out)) {
            out.append('?');
            if (ok)
                *ok = false;
        }
    }
    return out;
}

int unmappableAt(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80)
            continue;
        // A lone surrogate counts as unmappable. A pair is encoded as one character and stepped
        // over together, so for "a😀", with 😀 unmappable, the result is 1.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        bool ok = true;
        if (c.isSurrogate() && !pair)
            ok = false;
        else
            encode(text.mid(i, pair ? 2 : 1), &ok);
        if (!ok)
            return int(i);
        if (pair)
            ++i;
    }
    return -1;
}

QString decode(const QByteArray& bytes, bool* ok)
{
    if (ok)
        *ok = true;
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (ok)
            *ok = false;
        // With no converter, each byte is still read as one Latin-1 character.
        return QString::fromLatin1(bytes);
    }
    QString result;
    const char* p = bytes.constData();
    size_t left = size_t(bytes.size());
    // Each CP932 character yields one UTF-16 unit, so twice the input size is enough; E2BIG is
    // still handled by looping.
    QByteArray out(int(bytes.size()) * 2 + 16, Qt::Uninitialized);
    while (left > 0) {
        char* inPtr = const_cast<char*>(p);
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        const size_t r = iconv(cd, &inPtr, &left, &outPtr, &outLeft);
        // Output converted before a stop is kept, even when this call failed.
        result += QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()),
                                     qsizetype((size_t(out.size()) - outLeft) / 2));
        p = inPtr;
        if (r == size_t(-1)) {
            // The output buffer was full: the next pass starts with it empty again.
            if (errno == E2BIG)
                continue;
            // Invalid or truncated sequence: replace one byte and go on.
            result += QChar(0xFFFD);
            if (ok)
                *ok = false;
            ++p;
            --left;
            // Resets the state after the skipped byte, so conversion starts clean at the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return result;
}

int byteWidth(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return 1;
    // Half-width katakana takes a single byte in CP932.
    if (u >= 0xFF61 && u <= 0xFF9F) // half-width katakana
        return 1;
    return 2;
}

int byteWidth(const QString& text)
{
    int n = 0;
    for (QChar c : text)
        n += byteWidth(c);
    return n;
}

qint16 leadCharCode(const QString& name)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); };
    qsizetype from = 0;
    qsizetype to = name.size();
    while (from < to && blank(name[from]))
        ++from;
    while (to > from && blank(name[to - 1]))
        --to;
    if (from == to)
        return 0;
    // A surrogate pair is encoded whole, as one character.
    const qsizetype length = name[from].isHighSurrogate() && from + 1 < to ? 2 : 1;
    const QByteArray bytes = encode(name.mid(from, length));
    // A single byte is read unsigned, so it stays in 0..255; two bytes become lead byte times 256
    // plus the trail byte, read as signed.
    if (bytes.size() == 1)
        return qint16(quint8(bytes[0]));
    if (bytes.size() >= 2)
        return qint16(quint16(quint8(bytes[0]) << 8 | quint8(bytes[1])));
    return 0;
}

} // namespace cp932
