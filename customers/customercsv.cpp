/*
 * Writes the UserMaster table to a CP932 CSV file and reads customer CSV files back into it.
 * CsvReader picks the encoding once per file, UTF-8 or CP932, then yields records one at a time
 * and joins physical lines that fall inside quotes. MatchCsvHeader turns a header text into a
 * 1-based index into AddressBookFieldColumns. ImportCustomersCsv uses such a column map to insert
 * rows inside one transaction. Read, write and insert failures reach the caller as CsvError.
 */
#include "customers/customercsv.h"

#include "platform/cp932.h"
#include "platform/database.h"
#include "platform/rowinserter.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>

namespace customers {

namespace {

// The export writes this token, unquoted, for a Null column. On reading, an unquoted field equal
// to it becomes empty, while a quoted "#NULL#" stays text.
const QString nullToken = QStringLiteral("#NULL#");

// Columns of the export, after the header's order; SEX and BTHDAY have rules of their own.
const QStringList& exportColumns()
{
    static const QStringList columns = {
        "Furi1", "Furi2", "Name1", "Name2", "SEX",  "BTHDAY", "Corp1",   "POSITION1", "Post1",
        "ADR11", "ADR12", "ADR13", "Tel1",  "Fax1", "HDYTEL1", "EMAIL1", "URL1"};
    return columns;
}

// Doubles each quote and encloses the text, so a"b becomes "a""b".
QString quoted(QString text)
{
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Text columns are always quoted, so no value is read back as the null token. For SEX, any value
// other than 1 or 2, and Null, gives an empty quoted field.
QString exportValue(const db::Row& row, const QString& column)
{
    if (column == QLatin1String("SEX")) {
        const qint64 sex = row.isNull(column) ? 0 : row.num(column);
        return quoted(sex == 1 ? QStringLiteral("女性") : sex == 2 ? QStringLiteral("男性") : QString());
    }
    if (column == QLatin1String("BTHDAY"))
        return quoted(row.text(column)); // a Null birthday is an empty text
    if (row.isNull(column))
        return nullToken;
    return quoted(row.text(column));
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Only space and tab count as blanks; a full-width space stays part of the value.
QString trimmedBlanks(const QString& s)
{
    int from = 0;
    int to = int(s.size());
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.mid(from, to - from);
}

// Reads records of a CSV file line by line in the encoding decided for the whole file.
class CsvReader {
public:
    explicit CsvReader(const QString& path) : m_file(path)
    {
        QString why;
        int error = 0;
        if (!SafeFile::openForReading(m_file, path, &why, &error))
            throw CsvError(QStringLiteral("ファイルを開けません。") + SafeFile::reasonText(error, SafeFile::Access::Read),
                           why);
        m_utf8 = decideUtf8();
    }

    // The next record; false at the end of the file. `blank` tells a line holding nothing.
    bool next(QStringList& fields, bool& blank)
    {
        QString text;
        QString terminator;
        if (!readLine(text, terminator))
            return false;
        fields.clear();
        // A line holding only blanks gives no fields; the callers skip it or take it as no header.
        blank = trimmedBlanks(text).isEmpty();
        if (blank)
            return true;
        // Kept to name the line where an unclosed quote began, since m_line advances while a value
        // continues over lines.
        const int startLine = m_line;
        QString value;
        bool inQuotes = false;
        bool wasQuoted = false;
        bool closed = false;
        const auto endField = [&] {
            QString v = wasQuoted ? value : trimmedBlanks(value);
            if (!wasQuoted && v == nullToken)
                v.clear();
            fields << v;
            value.clear();
            wasQuoted = closed = false;
        };
        for (;;) {
            for (int i = 0; i < text.size(); ++i) {
                const QChar c = text[i];
                if (inQuotes) {
                    if (c == QLatin1Char('"')) {
                        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                            value += c;
                            ++i;
                        } else {
                            inQuotes = false;
                            closed = true;
                        }
                    } else {
                        value += c;
                    }
                } else if (c == QLatin1Char(',')) {
                    endField();
                } else if (c == QLatin1Char('"') && !wasQuoted && trimmedBlanks(value).isEmpty()) {
                    inQuotes = wasQuoted = true;
                    value.clear();
                } else if (closed && isBlank(c)) {
                    // blanks after a closing quote are dropped
                } else if (closed || c == QLatin1Char('"')) {
                    // Text after a closing quote, or a quote inside an unquoted value: the
                    // line's fields cannot be told apart ("やまだ,"たろう" would shift every
                    // later value by one column).
                    throw CsvError(QStringLiteral("%1行目の引用符の位置が正しくありません。").arg(m_line));
                } else {
                    value += c;
                }
            }
            if (!inQuotes)
                break;
            // a line break inside quotes belongs to the value
            value += terminator;
            if (!readLine(text, terminator))
                throw CsvError(QStringLiteral("%1行目で始まる引用符が閉じられていません。").arg(startLine));
        }
        // A line that ends with a comma gives a final empty field.
        endField();
        return true;
    }

    int line() const { return m_line; }

private:
    // A UTF-8 BOM settles the choice. Otherwise the whole file is scanned, and UTF-8 is chosen
    // only when some byte is 0x80 or above and all bytes decode as UTF-8. The file is then
    // rewound, so only the BOM case starts reading past byte 0.
    bool decideUtf8()
    {
        const QByteArray head = m_file.peek(3);
        if (head == QByteArray("\xEF\xBB\xBF", 3)) {
            m_file.read(3);
            return true;
        }
        // The decoder keeps its state across chunks, so a character split between two chunks still
        // decodes.
        QStringDecoder decoder(QStringDecoder::Utf8);
        bool nonAscii = false;
        while (!m_file.atEnd()) {
            errno = 0;
            const QByteArray chunk = m_file.read(1 << 16);
            failedRead(QString()); // a read that stops short is no end of the file
            if (chunk.isEmpty())
                break;
            if (!nonAscii)
                for (const char b : chunk)
                    if (uchar(b) >= 0x80) {
                        nonAscii = true;
                        break;
                    }
            const QString decoded = decoder.decode(chunk); // decodes only when taken
            if (decoder.hasError())
                break;
        }
        const bool valid = !decoder.hasError();
        m_file.seek(0);
        return nonAscii && valid;
    }

    bool readLine(QString& text, QString& terminator)
    {
        if (m_file.atEnd())
            return false;
        errno = 0;
        // readLine keeps the terminator. It is split off below so that a line break inside quotes
        // can be restored exactly as CR LF or LF.
        QByteArray bytes = m_file.readLine();
        // A read that failed part-way gives the bytes before the fault: the line is cut, and
        // the file could not be read (never told as a fault of its text).
        failedRead(QStringLiteral("%1行目を読み込めません。").arg(m_line + 1));
        ++m_line;
        terminator.clear();
        if (bytes.endsWith('\n')) {
            bytes.chop(1);
            terminator = QStringLiteral("\n");
            if (bytes.endsWith('\r')) {
                bytes.chop(1);
                terminator.prepend(QLatin1Char('\r'));
            }
        }
        // Both decoders keep a NUL byte as U+0000, which the control check below refuses.
        bool ok = true;
        if (m_utf8) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = decoder.decode(bytes);
            ok = !decoder.hasError();
        } else {
            text = cp932::decode(bytes, &ok);
        }
        if (!ok)
            throw CsvError(QStringLiteral("%1行目の文字をShift-JISとしてもUTF-8としても読めません。").arg(m_line));
        // a text file holds no control character but the tab
        for (const QChar c : std::as_const(text))
            if (c != QLatin1Char('\t') && c.category() == QChar::Other_Control)
                throw CsvError(QStringLiteral("%1行目に制御文字があります。").arg(m_line));
        return true;
    }

    // Throws when the last read of the file failed: where it failed (may be empty) and the
    // system's cause in the user's words.
    void failedRead(const QString& where)
    {
        if (m_file.error() == QFileDevice::NoError)
            return;
        const int error = errno ? errno : EIO; // the read's own number, where the system left it
        throw CsvError(where + SafeFile::reasonText(error, SafeFile::Access::Read), where + m_file.errorString());
    }

    QFile m_file;
    bool m_utf8 = false;
    int m_line = 0;
};

} // namespace

// The header written by the export, one text per column in the order of exportColumns.
const QStringList& CustomerCsvHeader()
{
    static const QStringList header = {
        "姓ふりがな", "名ふりがな", "姓",       "名",       "性別",    "生年月日",
        "会社名",     "部署",       "郵便番号", "住所1",    "住所2",   "住所3",
        "電話番号",   "FAX番号",    "携帯電話番号", "E_Mail", "URL"};
    return header;
}

// With no rows, it returns before any file is made, and written stays false. Rows are encoded to
// CP932 into a buffer that is written out each time it passes 64 KiB. The file is committed only
// after the last row. unmappable counts the values holding a character that CP932 cannot encode.
ExportOutcome ExportCustomersCsv(const QString& path)
{
    ExportOutcome outcome;
    const QList<db::Row> rows = db::Database("saledata").select(
        "SELECT " + exportColumns().join(", ") + " FROM UserMaster ORDER BY ID");
    if (rows.isEmpty())
        return outcome;
    SafeFile file(path);
    const auto failed = [&] {
        return CsvError(file.reason() + QLatin1Char('\n') + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                        file.errorString());
    };
    if (!file.open())
        throw failed();
    QByteArray buffer;
    const auto flush = [&] {
        if (!file.write(buffer))
            throw failed();
        buffer.clear();
    };
    QStringList header;
    for (const QString& text : CustomerCsvHeader())
        header << quoted(text);
    buffer += cp932::encode(header.join(QLatin1Char(','))) + "\r\n";
    QStringList values;
    for (const db::Row& row : rows) {
        values.clear();
        for (const QString& column : exportColumns())
            values << exportValue(row, column);
        bool ok = true;
        buffer += cp932::encode(values.join(QLatin1Char(',')), &ok) + "\r\n";
        if (!ok)
            for (const QString& v : values)
                if (cp932::unmappableAt(v) >= 0)
                    ++outcome.unmappable;
        if (buffer.size() > (1 << 16))
            flush();
    }
    flush();
    if (!file.commit())
        throw failed();
    outcome.written = true;
    return outcome;
}

// The sixteen fields an import can fill, in the order of AddressBookFieldColumns; unlike the
// export, they have no SEX.
const QStringList& AddressBookFieldNames()
{
    static const QStringList names = {
        "姓ふりがな", "名ふりがな",     "姓",           "名",          "生年月日", "会社名",
        "部署",       "郵便番号",       "住所1(都道府県)", "住所2(市区町村)", "住所3(番地)", "電話番号",
        "FAX番号",    "携帯電話番号",   "E_Mail",       "URL"};
    return names;
}

const QStringList& AddressBookFieldColumns()
{
    static const QStringList columns = {"Furi1", "Furi2", "Name1", "Name2", "BTHDAY", "Corp1",
                                        "POSITION1", "Post1", "ADR11", "ADR12", "ADR13", "Tel1",
                                        "Fax1", "HDYTEL1", "EMAIL1", "URL1"};
    return columns;
}

// Rules are tried in order and the first match wins. The result is 1-based into
// AddressBookFieldColumns, or 0 when nothing matches. 姓 and 名 must match exactly. Example: "郵便番号"
// gives 8 (Post1), and "E_Mail" gives 15 (EMAIL1).
int MatchCsvHeader(const QString& text)
{
    struct Rule {
        QStringList contains;
        QString exactly;
    };
    static const QList<Rule> rules = {
        {{"姓ふりがな"}, {}},
        {{"名ふりがな"}, {}},
        {{}, "姓"},
        {{}, "名"},
        {{"生年月日", "誕生日"}, {}},
        {{}, "会社名"},
        {{"部署"}, {}},
        {{"郵便", "〒"}, {}},
        {{"住所1", "住所１", "都道府県"}, {}},
        {{"住所2", "住所２", "市区町村"}, {}},
        {{"住所3", "住所３", "番地"}, {}},
        {{"Tel", "TEL", "tel", "ＴＥＬ", "ｔｅｌ", "電話番号"}, {}},
        {{"Fax", "FAX", "fax", "ＦＡＸ", "ｆａｘ", "ファックス", "ﾌｧｯｸｽ"}, {}},
        {{"portable", "Portable", "handy", "Handy", "携帯"}, {}},
        {{"E_Mail", "e_mail", "Email", "メール", "ﾒｰﾙ"}, {}},
        {{"url", "Url", "URL", "ホームページ"}, {}},
    };
    for (int i = 0; i < rules.size(); ++i) {
        const Rule& rule = rules[i];
        if (!rule.exactly.isEmpty() && text == rule.exactly)
            return i + 1;
        for (const QString& part : rule.contains)
            if (text.contains(part))
                return i + 1;
    }
    return 0;
}

// Returns an empty list when the file is empty or its first line is blank; open and parse errors
// throw CsvError.
QStringList ReadCsvHeader(const QString& path)
{
    CsvReader reader(path);
    QStringList fields;
    bool blank = false;
    if (!reader.next(fields, blank) || blank)
        return {};
    return fields;
}

// columnMap[i] names the 1-based field for CSV column i; 0 or an out-of-range value skips the
// column. Name is the surname joined with the given name, and FLD5 takes folder when it is not 0.
// The returned count is the number of rows inserted.
int ImportCustomersCsv(const QString& path, const QList<int>& columnMap, bool skipFirst,
                       qint64 folder)
{
    CsvReader reader(path);
    const QStringList& columns = AddressBookFieldColumns();
    db::Database saledata("saledata");
    const db::TableDef& def = db::table(QStringLiteral("saledata"), QStringLiteral("UserMaster"));
    // Every other column takes its default.
    QStringList written = columns;
    written << QStringLiteral("Name");
    if (folder != 0)
        written << QStringLiteral("FLD5");
    int count = 0;
    saledata.transaction([&] {
        db::RowInserter inserter(saledata, def.name, written);
        QStringList fields;
        bool blank = false;
        bool first = true;
        while (reader.next(fields, blank)) {
            // The first record counts as the header even when it is blank, so a blank first line
            // uses up skipFirst.
            const bool header = first && skipFirst;
            first = false;
            if (header || blank)
                continue;
            db::Record row(def);
            bool filled = false;
            for (int i = 0; i < fields.size() && i < columnMap.size(); ++i) {
                const int field = columnMap[i];
                if (field < 1 || field > columns.size() || fields[i].isEmpty())
                    continue;
                const QString& column = columns[field - 1];
                // When two CSV columns map to one field, the first non-empty value is kept.
                if (row.text(column).isEmpty()) {
                    row.set(column, fields[i]); // the first non-empty text fills it
                    filled = true;
                }
            }
            if (!filled)
                continue; // a line that fills no field is no customer
            row.set("Name", row.text("Name1") + row.text("Name2"));
            if (folder != 0)
                row.set("FLD5", folder);
            try {
                inserter.insert(row);
            } catch (const db::DbError& e) {
                // reader.line() is the last physical line read, which for a record over several
                // lines is its last line.
                const QString where = QStringLiteral("%1行目を登録できません: ").arg(reader.line());
                throw CsvError(where + e.message(), where + e.logText());
            }
            ++count;
        }
    });
    return count;
}

} // namespace customers
