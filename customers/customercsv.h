#pragma once
// The customer CSV file: every customer exported to a Shift-JIS file, and customers imported
// from any CSV file whose columns the user maps to the sixteen address-book fields.
//
// The export writes a header of 17 texts, then one line per customer in table order; every
// text is quoted with embedded quotes doubled, a stored Null is #NULL# unquoted; each line
// ends with CR LF. The file is written through SafeFile: a failure leaves an existing file
// whole, and is told by its cause and the file.
//
// The import reads line by line (RFC 4180: a quoted value may hold commas, line breaks and
// doubled quotes; unquoted values are trimmed and an unquoted #NULL# is empty). The encoding
// is decided once for the file: UTF-8 when it begins with the byte-order mark, or is valid
// UTF-8 holding non-ASCII text; otherwise CP932.

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace customers {

// A file that cannot be read or written, with the cause (and the line, where there is one)
// as the user is told it, and as the error log keeps it (the system's words, where they
// differ).
class CsvError : public std::runtime_error {
public:
    explicit CsvError(const QString& cause, const QString& logCause = {})
        : std::runtime_error(cause.toStdString()), m_cause(cause), m_logCause(logCause)
    {
    }
    QString cause() const { return m_cause; }
    QString logCause() const { return m_logCause.isEmpty() ? m_cause : m_logCause; }

private:
    QString m_cause;
    QString m_logCause;
};

// The export's header texts.
const QStringList& CustomerCsvHeader();

struct ExportOutcome {
    bool written = false; // false: UserMaster has no row, no file was created or changed
    int unmappable = 0;   // values holding characters Shift-JIS cannot hold (written as "?")
};

// Throws CsvError (the file) or db::DbError (the database).
ExportOutcome ExportCustomersCsv(const QString& path);

// The sixteen address-book fields in order (field k is element k - 1) and their columns.
const QStringList& AddressBookFieldNames();
const QStringList& AddressBookFieldColumns();

// The field (1 to 16) a header text selects, 0 when none: the first field whose rule holds.
int MatchCsvHeader(const QString& text);

// The texts of the file's first line ("" file: none). Throws CsvError.
QStringList ReadCsvHeader(const QString& path);

// Imports every data line (the first line skipped when skipFirst) as one new customer, in
// one transaction; `columnMap` gives the field of each text position (0: not imported).
// Customers are filed in `folder` (FLD5) unless it is 0. Blank lines and lines that fill no
// field are skipped; a line holding a control character (other than the tab) is refused
// like any other that cannot be read. Returns
// the number of customers stored. Throws CsvError or db::DbError: then nothing is stored.
int ImportCustomersCsv(const QString& path, const QList<int>& columnMap, bool skipFirst,
                       qint64 folder);

} // namespace customers
