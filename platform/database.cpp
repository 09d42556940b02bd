#include "platform/database.h"

#include <QRegularExpression>

#include "platform/appfolder.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// A driver's message can run over several lines; a message box shows its first.
QString firstLine(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype end = trimmed.indexOf(QLatin1Char('\n'));
    return end < 0 ? trimmed : trimmed.left(end).trimmed();
}

// The system's reason why the library could not open file or the journal it writes beside
// it: a folder that cannot be written into, or a file that cannot be read or written; 0
// where neither tells.
int openFailureOf(const QString& file)
{
    if (file.isEmpty())
        return 0;
    const QFileInfo info(file);
    if (::access(QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK) != 0)
        return errno;
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    if (::access(path.constData(), F_OK) == 0 && ::access(path.constData(), R_OK | W_OK) != 0)
        return errno;
    return 0;
}

// A journal beside file that another user's write left and that this user may not write (its
// owner's alone): what the user is told, naming it and its owner; "" where there is none. The
// library can neither play it back nor end it for another user (databasejournal.cpp); its
// owner's next start does.
QString journalOfAnother(const QString& file)
{
    const QString canonical = QFileInfo(file).canonicalFilePath(); // beside the file a link names
    if (canonical.isEmpty())
        return {};
    const QString journal = canonical + QStringLiteral("-journal");
    const QByteArray name = QFile::encodeName(journal);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid == ::geteuid()
        || ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0)
        return {};
    return QStringLiteral("ジャーナルファイル「%1」はユーザー「%2」のもので、書き換えられません。　"
                          "そのユーザーがシステムを起動すると使えるようになります。")
        .arg(QDir::toNativeSeparators(journal),
             SafeFile::userName(st.st_uid));
}

// SQLite's primary result codes, and its own texts for the statements whose failure reaches
// us without a code (a failed COMMIT).
enum { Perm = 3, Busy = 5, Locked = 6, NoMem = 7, ReadOnly = 8, IoErr = 10, Corrupt = 11, Full = 13,
       CantOpen = 14, Schema = 17, TooBig = 18, Constraint = 19, Auth = 23, NotADb = 26 };

// The primary result code of a failure reported with this code (0: none) and text.
int primaryCode(int resultCode, const QString& databaseText)
{
    static const struct {
        const char* text;
        int code;
    } texts[] = {{"database or disk is full", Full},
                 {"attempt to write a readonly database", ReadOnly},
                 {"database is locked", Busy},
                 {"database table is locked", Locked},
                 {"database disk image is malformed", Corrupt},
                 {"file is not a database", NotADb},
                 {"unable to open database file", CantOpen},
                 {"disk I/O error", IoErr}};
    int code = resultCode & 0xff; // an extended code carries the primary one in its low byte
    if (code == 0)
        for (const auto& t : texts)
            if (databaseText.contains(QLatin1String(t.text), Qt::CaseInsensitive))
                code = t.code;
    return code;
}

} // namespace

DbError::DbError(const QString& message, const QString& file, const QString& statement)
    : std::runtime_error((file + ": " + message + (statement.isEmpty() ? QString() : " [" + statement + "]"))
                             .toStdString()),
      m_message(firstLine(message)), m_detail(m_message), m_file(file), m_statement(statement)
{
}

DbError::DbError(const QSqlError& error, const QString& file, const QString& statement)
    : DbError(error.text(), file, statement)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    const QString cause = FailureCause(numeric ? code : 0, firstLine(error.databaseText()));
    // the driver's own words (English) go to the log only
    m_message = !cause.isEmpty() ? cause : QStringLiteral("データベースの処理に失敗しました。");
    const int primary = primaryCode(numeric ? code : 0, firstLine(error.databaseText()));
    m_readOnly = primary == ReadOnly;
    if (m_readOnly && SafeFile::onReadOnlyMount(file)) // no permission to look for
        m_message = SafeFile::reasonText(EROFS);
    if (cause == FailureCause(CantOpen, QString()))
        if (const int failure = openFailureOf(file))
            m_message = SafeFile::reasonText(failure);
    if (primary == CantOpen || primary == IoErr)
        if (const QString journal = journalOfAnother(file); !journal.isEmpty())
            m_message = journal;
}

QString DbError::logText() const
{
    QString text = m_file + QLatin1Char(' ') + m_detail;
    if (!m_statement.isEmpty())
        text += QStringLiteral(" [") + QString(m_statement).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")) + QLatin1Char(']');
    return text;
}

QString FailureCause(int resultCode, const QString& databaseText)
{
    const int code = primaryCode(resultCode, databaseText);
    switch (code) {
    case Full:
        return SafeFile::reasonText(ENOSPC);
    case ReadOnly:
    case Perm:
    case Auth:
        return SafeFile::reasonText(EACCES);
    case Busy:
    case Locked:
        return SafeFile::reasonText(EBUSY);
    case Corrupt:
        return QStringLiteral("ファイルが壊れています。");
    case NotADb:
        return QStringLiteral("データベースのファイルではないか、壊れています。");
    case CantOpen:
        return QStringLiteral("ファイルを開けません。");
    case IoErr:
        return SafeFile::reasonText(EIO);
    case NoMem:
        return QStringLiteral("メモリが足りません。");
    case Schema:
        return AnotherVersionText();
    case TooBig:
        return QStringLiteral("データが大きすぎるため、書き込めません。");
    case Constraint:
        return QStringLiteral("データベースが書き込みを受け付けませんでした。");
    default:
        break;
    }
    // The layout a statement names is not there: another version of the program changed it.
    static const char* const missing[] = {"no such column", "no such table", "has no column named"};
    for (const char* text : missing)
        if (databaseText.contains(QLatin1String(text), Qt::CaseInsensitive))
            return AnotherVersionText();
    if (code == 0 && databaseText.isEmpty())
        return {};
    // the database's own words go to the error log only
    return code ? QStringLiteral("データベースの処理に失敗しました（エラー番号 %1）。").arg(code)
                : QStringLiteral("データベースの処理に失敗しました。");
}

QString AnotherVersionText(const QString& table, const QString& column)
{
    const QString text = QStringLiteral("データベースが別のバージョンのプログラムによって変更されています。");
    if (table.isEmpty())
        return text;
    return text + QStringLiteral("（表「%1」に項目「%2」がありません）").arg(table, column);
}

// ---------------------------------------------------------------------------------------

bool Column::isWhole() const
{
    return kind == Kind::AutoId || kind == Kind::Long || kind == Kind::Integer
        || kind == Kind::Boolean;
}

QVariant Column::emptyValue() const
{
    if (keepsNull)
        return QVariant();
    if (defaultValue.isValid())
        return defaultValue;
    if (isText())
        return QStringLiteral("");
    if (isWhole())
        return qint64(0);
    return 0.0;
}

const Column* TableDef::column(const QString& columnName) const
{
    // The name as written first; another case only among names of its length.
    for (const Column& c : columns)
        if (c.name == columnName)
            return &c;
    for (const Column& c : columns)
        if (c.name.size() == columnName.size() && c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const Column& c : columns)
        names << c.name;
    return names;
}

namespace {

QList<TableDef>& registry()
{
    static QList<TableDef> tables;
    return tables;
}

QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace('"', "\"\"");
    return '"' + s + '"';
}

QString sqlType(const Column& c)
{
    switch (c.kind) {
    case Kind::AutoId:
        return "INTEGER PRIMARY KEY AUTOINCREMENT";
    case Kind::Long:
    case Kind::Integer:
    case Kind::Boolean:
        return "INTEGER";
    case Kind::Single:
    case Kind::Double:
    case Kind::Currency:
        return "REAL";
    case Kind::Text:
    case Kind::Date:
        return "TEXT";
    }
    return "TEXT";
}

QString sqlLiteral(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return "NULL";
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    default: {
        QString s = v.toString();
        s.replace('\'', "''");
        return '\'' + s + '\'';
    }
    }
}

QString columnDdl(const Column& c)
{
    QString ddl = quoted(c.name) + ' ' + sqlType(c);
    if (c.kind == Kind::AutoId)
        return ddl;
    if (c.keepsNull)
        return ddl + (c.defaultValue.isValid() ? " DEFAULT " + sqlLiteral(c.defaultValue) : "");
    return ddl + " NOT NULL DEFAULT " + sqlLiteral(c.emptyValue());
}

// Nested transactions join the outer one.
QHash<QString, int>& transactionDepth()
{
    static QHash<QString, int> depth;
    return depth;
}

// An empty text, never a null one: a null QString is bound as SQL NULL.
QString nonNullText(const QVariant& v)
{
    const QString s = v.toString();
    return s.isNull() ? QStringLiteral("") : s;
}

QVariant toStored(const Column* c, const QVariant& v)
{
    if (!c)
        return v;
    if (!v.isValid() || v.isNull())
        return c->keepsNull ? QVariant() : c->emptyValue();
    if (c->isText())
        return nonNullText(v);
    if (c->kind == Kind::Boolean) {
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? qint64(-1) : qint64(0);
        return v.toLongLong();
    }
    if (c->isWhole()) {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (ok)
            return n;
        const double d = v.toDouble(&ok);
        return ok ? qint64(qRound64(d)) : qint64(0);
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

// How a stored value reads: Null as "" or 0, a number that does not parse as 0.
QString textOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

qint64 wholeOf(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? qint64(qRound64(d)) : 0;
}

double realOf(const QVariant& v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

} // namespace

void checkLookups(const TableDef& def); // databaseindexes.cpp
void shareJournals();                     // databasejournal.cpp

void declareTable(const TableDef& def)
{
    // Two declarations of one table would leave one of them silently unused.
    if (findTable(def.database, def.name))
        throw std::logic_error(QStringLiteral("table %1 of %2 is declared twice")
                                   .arg(def.name, def.database)
                                   .toStdString());
    checkLookups(def);
    for (const Reference& r : def.references)
        if (!def.column(r.column) || r.table.isEmpty() || r.key.isEmpty())
            throw std::logic_error(QStringLiteral("reference %1 of table %2 names no column of the table or no key")
                                       .arg(r.column, def.name)
                                       .toStdString());
    registry().append(def);
}

TableRegistrar::TableRegistrar(const TableDef& def)
{
    try {
        declareTable(def);
    } catch (const std::exception& e) {
        // Declarations run before the program starts: nothing could catch this later.
        std::fprintf(stderr, "fatal: %s\n", e.what());
        std::fflush(stderr);
        std::abort();
    }
}

const QList<TableDef>& declaredTables()
{
    return registry();
}

const TableDef* findTable(const QString& database, const QString& name)
{
    for (const TableDef& t : registry())
        if (t.database == database && t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const TableDef& table(const QString& database, const QString& name)
{
    if (const TableDef* t = findTable(database, name))
        return *t;
    throw DbError("テーブル " + name + " は定義されていません。", database);
}

QStringList knownDatabases()
{
    return {"kakunin", "masterdata", "optiondata", "anotheroption", "saledata", "maildata",
            "postdb"};
}

namespace {

struct NamedMark {
    const char* database;
    qint32 mark;
};

// A file's number is its for good: a number is never reused for another file.
constexpr NamedMark fileMarks[] = {{"kakunin", 1},       {"masterdata", 2}, {"optiondata", 3},
                                   {"anotheroption", 4}, {"saledata", 5},   {"maildata", 6},
                                   {"postdb", 7}};

} // namespace

qint32 FileMark(const QString& database)
{
    for (const NamedMark& m : fileMarks)
        if (database == QLatin1String(m.database))
            return m.mark;
    return 0;
}

QString DatabaseOfMark(qint32 mark)
{
    for (const NamedMark& m : fileMarks)
        if (m.mark == mark)
            return QString::fromLatin1(m.database);
    return {};
}

// ---------------------------------------------------------------------------------------

bool Row::isNull(const QString& column) const
{
    const int i = m_record.indexOf(column);
    return i < 0 || m_record.isNull(i);
}

QVariant Row::value(const QString& column) const
{
    const int i = m_record.indexOf(column);
    if (i < 0 || m_record.isNull(i))
        return QVariant();
    return m_record.value(i);
}

int Row::indexOf(const QString& column, int hint) const
{
    if (hint >= 0 && hint < m_record.count() && m_record.fieldName(hint) == column)
        return hint;
    return m_record.indexOf(column);
}

QVariant Row::valueAt(int index) const
{
    if (index < 0 || m_record.isNull(index))
        return QVariant();
    return m_record.value(index);
}

QString Row::text(const QString& column) const
{
    return textOf(value(column));
}

qint64 Row::num(const QString& column) const
{
    return wholeOf(value(column));
}

double Row::real(const QString& column) const
{
    return realOf(value(column));
}

QStringList Row::columns() const
{
    QStringList names;
    for (int i = 0; i < m_record.count(); ++i)
        names << m_record.fieldName(i);
    return names;
}

// ---------------------------------------------------------------------------------------

Record::Record(const TableDef& def) : m_def(&def)
{
    clear();
}

Record Record::fromRow(const TableDef& def, const Row& row)
{
    Record r(def);
    for (int i = 0; i < def.columns.size(); ++i) {
        const Column& c = def.columns[i];
        const QVariant v = row.valueAt(row.indexOf(c.name, i)); // invalid when missing or Null
        if (!v.isValid())
            continue; // keeps the empty value ("" / 0, or Null where the column keeps Null)
        r.m_values[i] = toStored(&c, v);
    }
    return r;
}

int Record::indexOf(const QString& column) const
{
    if (!m_def)
        return -1;
    // (a table's columns differ in more than their case: the name as written is looked for
    // first; names of another length are never the same, in any case)
    for (int i = 0; i < m_def->columns.size(); ++i)
        if (m_def->columns[i].name == column)
            return i;
    for (int i = 0; i < m_def->columns.size(); ++i)
        if (const QString& name = m_def->columns[i].name;
            name.size() == column.size() && name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Record::contains(const QString& column) const
{
    return indexOf(column) >= 0;
}

QVariant Record::get(const QString& column) const
{
    const int i = indexOf(column);
    Q_ASSERT_X(i >= 0, "Record::get", qPrintable(column));
    return i >= 0 ? m_values[i] : QVariant();
}

QString Record::text(const QString& column) const
{
    return textOf(get(column));
}

qint64 Record::num(const QString& column) const
{
    return wholeOf(get(column));
}

double Record::real(const QString& column) const
{
    return realOf(get(column));
}

void Record::set(const QString& column, const QVariant& value)
{
    const int i = indexOf(column);
    Q_ASSERT_X(i >= 0, "Record::set", qPrintable(column));
    if (i < 0)
        return;
    const Column& c = m_def->columns[i];
    if (!value.isValid() || value.isNull())
        m_values[i] = c.keepsNull ? QVariant() : c.emptyValue();
    else if (c.isText())
        m_values[i] = nonNullText(value);
    else
        m_values[i] = toStored(&c, value);
}

void Record::clear()
{
    m_values.clear();
    if (!m_def)
        return;
    for (const Column& c : m_def->columns)
        m_values << c.emptyValue();
}

QStringList Record::differingColumns(const Record& other) const
{
    QStringList names;
    if (!m_def)
        return names;
    for (int i = 0; i < m_def->columns.size(); ++i) {
        const Column& c = m_def->columns[i];
        const QVariant a = m_values[i];
        const QVariant b = other.get(c.name);
        const bool aNull = !a.isValid() || a.isNull();
        const bool bNull = !b.isValid() || b.isNull();
        bool same;
        if (aNull || bNull)
            same = aNull == bNull;
        else if (c.isText())
            same = a.toString() == b.toString();
        else
            same = a.toDouble() == b.toDouble();
        if (!same)
            names << c.name;
    }
    return names;
}

QVariantMap Record::toMap(bool withId) const
{
    QVariantMap map;
    if (!m_def)
        return map;
    for (int i = 0; i < m_def->columns.size(); ++i) {
        if (!withId && m_def->columns[i].kind == Kind::AutoId)
            continue;
        map.insert(m_def->columns[i].name, m_values[i]);
    }
    return map;
}

// ---------------------------------------------------------------------------------------

Database::Database(const QString& name) : m_name(name)
{
}

namespace {

// The library opens a file by its full path, links resolved, and only up to its length.
bool pathTooLong(const QString& path)
{
    const QFileInfo file(path);
    QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        folder = file.absolutePath();
    return QFile::encodeName(QDir(folder).filePath(file.fileName())).size() > MaxDatabasePathBytes;
}

// Makes the empty file of a database not there yet as the system makes any new file (0666
// less the umask), shared with the group of a folder the group may write as every file the
// program makes there (SafeFile::shareWithFolderGroup): the library would make it 0644 less
// the umask, narrower than the office's umask 002 asks. An empty file is a new database to
// the library; its journal files take the database's permissions. Nothing there is touched
// (a link that names nothing is left to the library). True when the file was made.
bool createAsAnyNewFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    SafeFile::shareWithFolderGroup(fd, QFileInfo(path).absolutePath());
    ::close(fd);
    return true;
}

// The connections opened while their file took no writes: the library has them read-only.
QSet<QString>& openedReadOnly()
{
    static QSet<QString> connections;
    return connections;
}

// What the library is given to open the database at path: a file that is there is opened
// for reading and writing without being made (a sticky folder refuses a create on another's
// file, as fs.protected_regular has it, and the library would then have it read-only); one
// that is not is made by the library (the file a link that names nothing names).
QString openedName(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    return QStringLiteral("file:")
        + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"))
        + QStringLiteral("?mode=rw");
}

} // namespace

QString Database::path() const
{
    return AppPath(m_name + ".db");
}

QString Database::connectionName() const
{
    return "miltea:" + path();
}

void Database::open() const
{
    const QString conn = connectionName();
    // (Asked before the library opens the file: a file that takes writes by then is opened
    // for them.)
    const auto noteHowOpened = [&](bool refused) {
        // A name in double quotes that the table lacks (a column another version of the
        // program renamed or took away) is an error, never read as a text of that name.
        const QVariant handle = QSqlDatabase::database(conn, false).driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            if (auto* library = *static_cast<sqlite3* const*>(handle.data()))
                sqlite3_db_config(library, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        if (refused)
            openedReadOnly().insert(conn);
        else
            openedReadOnly().remove(conn);
    };
    // A link another user put in a shared folder in the file's place is not followed: the
    // library would write, or make, the file it names.
    const auto refuseForeignLink = [&] {
        if (SafeFile::linkRefusal(path()) == SafeFile::ForeignLink)
            throw DbError(SafeFile::reasonText(SafeFile::ForeignLink), path());
    };
    if (QSqlDatabase::contains(conn)) {
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        if (db.isOpen())
            return;
        refuseForeignLink();
        const bool refused = writeRefusal() != 0;
        db.setDatabaseName(openedName(path()));
        if (!db.open())
            throw DbError(db.lastError(), path());
        noteHowOpened(refused);
        return;
    }
    refuseForeignLink();
    shareJournals();
    const bool made = createAsAnyNewFile(path());
    const bool refused = writeRefusal() != 0;
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", conn);
    db.setDatabaseName(openedName(path()));
    db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_URI");
    if (!db.open()) {
        const QSqlError err = db.lastError();
        if (made && QFileInfo(path()).size() == 0) // the empty file made for it goes again
            QFile::remove(path());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(conn);
        if (pathTooLong(path()))
            throw DbError(QStringLiteral("パスが長すぎます（データベースのファイルのパスは %1 バイトまでです）。")
                              .arg(MaxDatabasePathBytes),
                          path());
        throw DbError(err, path());
    }
    noteHowOpened(refused);
}

namespace {

std::function<QString()>& writeCheck()
{
    static std::function<QString()> check;
    return check;
}

} // namespace

void Database::setWriteCheck(std::function<QString()> check)
{
    writeCheck() = std::move(check);
}

void Database::openForWriting()
{
    const QString conn = connectionName();
    if (writeCheck() && transactionDepth().value(conn) == 0)
        if (const QString refused = writeCheck()(); !refused.isEmpty())
            throw DbError(refused, path());
    open();
    if (!openedReadOnly().contains(conn) || transactionDepth().value(conn) > 0 || writeRefusal() != 0)
        return;
    QSqlDatabase::database(conn, false).close();
    open();
}

void Database::closeIfReadOnly(const DbError& error) const
{
    const QString conn = connectionName();
    if (error.refusedAsReadOnly() && transactionDepth().value(conn) == 0 && QSqlDatabase::contains(conn))
        QSqlDatabase::database(conn, false).close();
}

int Database::writeRefusal() const
{
    QString file = QFileInfo(path()).canonicalFilePath(); // the journal goes beside the file a link names
    if (file.isEmpty())
        return 0; // not there: made by the first write
    if (::faccessat(AT_FDCWD, QFile::encodeName(file).constData(), W_OK, AT_EACCESS) != 0)
        return errno;
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

namespace {

QSqlQuery prepared(const QString& conn, const QString& file, const QString& sql,
                   const QVariantList& params)
{
    QSqlQuery q(QSqlDatabase::database(conn, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError(), file, sql);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    if (!q.exec())
        throw DbError(q.lastError(), file, sql);
    return q;
}

// Reads the table layouts afresh where another connection changed them since this one last
// read them: a statement of the file looks at the layout's version as it starts.
void readLayoutAfresh(const QString& conn, const QString& file)
{
    QSqlQuery q(QSqlDatabase::database(conn, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1")))
        throw DbError(q.lastError(), file, q.lastQuery());
}

// Whether the columns a statement gives follow the table's layout as it stands when it runs
// (SELECT *, t.*; a count(*) does not).
bool columnsFollowTheLayout(const QString& sql)
{
    for (qsizetype at = sql.indexOf(QLatin1Char('*')); at >= 0; at = sql.indexOf(QLatin1Char('*'), at + 1)) {
        qsizetype before = at - 1;
        while (before >= 0 && sql.at(before).isSpace())
            --before;
        if (before < 0 || sql.at(before) != QLatin1Char('('))
            return true;
    }
    return false;
}

// Runs read on a layout that holds still while it runs. A statement that gives a table's
// columns as they stand (SELECT *) is prepared on the layout this connection last read; where
// another copy of the program changed the table since (a column added by a newer version's
// start, the table rebuilt by an older one), the library prepares it again as it first steps,
// with the columns as they are now, after the driver sized its first row by the old ones: a
// write past that row. Such a statement runs where the layout was read afresh and no other
// connection may change it until it ends: inside a transaction, which reads it as it begins,
// else in a read transaction of its own.
template <class Read>
void withSteadyLayout(const QString& conn, const QString& file, const QString& sql, Read read)
{
    if (!columnsFollowTheLayout(sql) || transactionDepth().value(conn) > 0) {
        read();
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(conn, false);
    const auto control = [&](const char* statement) {
        QSqlQuery q(db);
        return q.exec(QLatin1String(statement)) ? QSqlError() : q.lastError();
    };
    if (const QSqlError err = control("BEGIN"); err.isValid())
        throw DbError(err, file);
    try {
        readLayoutAfresh(conn, file);
        read();
    } catch (...) {
        control("ROLLBACK");
        throw;
    }
    control("COMMIT"); // a read: nothing to keep
}

} // namespace

QList<Row> Database::select(const QString& sql, const QVariantList& params) const
{
    open();
    QList<Row> rows;
    withSteadyLayout(connectionName(), path(), sql, [&] { rows = selectNow(sql, params); });
    return rows;
}

QList<Row> Database::selectNow(const QString& sql, const QVariantList& params) const
{
    QSqlQuery q = prepared(connectionName(), path(), sql, params);
    QList<Row> rows;
    // The driver's record is built once; each row shares its fields and takes its values.
    QSqlRecord shape;
    while (q.next()) {
        if (rows.isEmpty())
            shape = q.record();
        QSqlRecord record = shape;
        for (int i = 0; i < record.count(); ++i)
            record.setValue(i, q.value(i));
        rows.append(Row(record));
    }
    if (q.lastError().isValid())
        throw DbError(q.lastError(), path(), sql);
    return rows;
}

std::optional<Row> Database::selectOne(const QString& sql, const QVariantList& params) const
{
    const QList<Row> rows = select(sql, params);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

void Database::eachRow(const QString& sql, const QVariantList& params,
                       const std::function<bool(const QVariantList& values)>& each) const
{
    open();
    withSteadyLayout(connectionName(), path(), sql, [&] {
        QSqlQuery q = prepared(connectionName(), path(), sql, params);
        QVariantList values;
        while (q.next()) {
            if (values.isEmpty())
                values.resize(q.record().count());
            for (int i = 0; i < values.size(); ++i)
                values[i] = q.value(i);
            if (!each(values))
                return;
        }
        if (q.lastError().isValid())
            throw DbError(q.lastError(), path(), sql);
    });
}

int Database::exec(const QString& sql, const QVariantList& params)
{
    openForWriting();
    try {
        return prepared(connectionName(), path(), sql, params).numRowsAffected();
    } catch (const DbError& e) {
        closeIfReadOnly(e);
        throw;
    }
}

qint64 Database::insert(const QString& tableName, const QVariantMap& values)
{
    openForWriting();
    const TableDef* def = findTable(m_name, tableName);
    QStringList cols;
    QStringList marks;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const Column* c = def ? def->column(it.key()) : nullptr;
        if (c && c->kind == Kind::AutoId)
            continue;
        cols << quoted(it.key());
        marks << "?";
        params << toStored(c, it.value());
    }
    const QString sql = cols.isEmpty()
        ? "INSERT INTO " + quoted(tableName) + " DEFAULT VALUES"
        : "INSERT INTO " + quoted(tableName) + " (" + cols.join(',') + ") VALUES ("
            + marks.join(',') + ")";
    try {
        const QVariant id = prepared(connectionName(), path(), sql, params).lastInsertId();
        return id.isValid() ? id.toLongLong() : 0;
    } catch (const DbError& e) {
        closeIfReadOnly(e);
        throw;
    }
}

qint64 Database::insertRecord(const Record& record)
{
    if (!record.isValid())
        throw DbError("空のレコードは追加できません。", path());
    return insert(record.def()->name, record.toMap(false));
}

int Database::update(const QString& tableName, qint64 id, const QVariantMap& values)
{
    if (values.isEmpty())
        return 0;
    const TableDef* def = findTable(m_name, tableName);
    QStringList sets;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const Column* c = def ? def->column(it.key()) : nullptr;
        if (c && c->kind == Kind::AutoId)
            continue;
        sets << quoted(it.key()) + "=?";
        params << toStored(c, it.value());
    }
    params << id;
    return exec("UPDATE " + quoted(tableName) + " SET " + sets.join(',') + " WHERE ID=?", params);
}

QList<Record> Database::records(const QString& tableName, const QString& where,
                                const QVariantList& params) const
{
    const TableDef& def = table(m_name, tableName);
    QString sql = "SELECT * FROM " + quoted(def.name);
    if (!where.isEmpty())
        sql += " WHERE " + where;
    if (def.column("ID"))
        sql += " ORDER BY ID";
    QList<Record> out;
    for (const Row& row : select(sql, params))
        out << Record::fromRow(def, row);
    return out;
}

void Database::transaction(const std::function<void()>& work)
{
    openForWriting();
    const QString conn = connectionName();
    if (transactionDepth().value(conn) > 0) {
        ++transactionDepth()[conn];
        try {
            work();
        } catch (...) {
            --transactionDepth()[conn];
            throw;
        }
        --transactionDepth()[conn];
        return;
    }
    QSqlDatabase db = QSqlDatabase::database(conn, false);
    const auto control = [&](const char* statement) {
        QSqlQuery q(db);
        if (!q.exec(QLatin1String(statement)))
            return q.lastError();
        return QSqlError();
    };
    // The write lock is taken at the start, waiting for another program's write as long as
    // the connection waits for a busy database. (A transaction that reads first and writes
    // later would meet that write only at its first write, and fail there at once: SQLite
    // does not wait for a lock it could deadlock on.)
    if (const QSqlError err = control("BEGIN IMMEDIATE"); err.isValid())
        throw DbError(err, path());
    transactionDepth()[conn] = 1;
    try {
        // The layouts as they are now, held still by the lock until the end (see
        // withSteadyLayout): every statement of the work reads and writes the columns there are.
        readLayoutAfresh(conn, path());
        work();
    } catch (const DbError& e) {
        transactionDepth()[conn] = 0;
        control("ROLLBACK");
        closeIfReadOnly(e);
        throw;
    } catch (...) {
        transactionDepth()[conn] = 0;
        control("ROLLBACK");
        throw;
    }
    transactionDepth()[conn] = 0;
    if (const QSqlError err = control("COMMIT"); err.isValid()) {
        control("ROLLBACK");
        const DbError failed(err, path());
        closeIfReadOnly(failed);
        throw failed;
    }
}

bool Database::tableExists(const QString& tableName) const
{
    return selectOne("SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE",
                     {tableName})
        .has_value();
}

void Database::ensureSchema()
{
    open();
    // A file that is not a database, or another program's, fails here, before anything is
    // written to it.
    claimFile();
    for (const TableDef& def : registry())
        if (def.database == m_name) {
            ensureTable(def);
            ensureIndexes(def);
        }
}

QStringList requiredColumns(const TableDef& def)
{
    QStringList names;
    const auto add = [&](const QString& name, bool evenKeepingNull) {
        const Column* c = def.column(name);
        if (c && (evenKeepingNull || !c->keepsNull) && !names.contains(c->name, Qt::CaseInsensitive))
            names << c->name;
    };
    for (const Column& c : def.columns)
        if (c.kind == Kind::AutoId)
            names << c.name;
    for (const QStringList& lookup : def.lookups)
        for (const QString& name : lookup)
            add(name, false);
    // Even one that keeps Null (a customer's folder slot): added empty, every stored row would
    // leave the folder it names.
    for (const Reference& r : def.references)
        add(r.column, true);
    // The column other rows name this table's rows by: a value made up for it would tie
    // every row to the wrong one, or to none.
    for (const TableDef& other : registry())
        for (const Reference& r : other.references)
            if (r.database == def.database && r.table.compare(def.name, Qt::CaseInsensitive) == 0)
                add(r.key, true);
    return names;
}

namespace {

// The names of a stored table's columns, in lower case.
QStringList storedColumns(const Database& database, const QString& table)
{
    QStringList names;
    for (const Row& r : database.select("PRAGMA table_info(" + quoted(table) + ")"))
        names << r.text(QStringLiteral("name")).toLower();
    return names;
}

// Throws, naming the table and the column, when a stored table of the database lacks one of
// its required columns.
void checkRequiredColumns(const Database& database)
{
    for (const TableDef& def : registry()) {
        if (def.database != database.name() || !database.tableExists(def.name))
            continue;
        const QStringList stored = storedColumns(database, def.name);
        for (const QString& key : requiredColumns(def))
            if (!stored.contains(key.toLower()))
                throw DbError(QStringLiteral("テーブル %1 に必要な列 %2 がありません。").arg(def.name, key),
                              database.path());
    }
}

qint64 storedMark(const Database& database)
{
    const std::optional<Row> mark = database.selectOne(QStringLiteral("PRAGMA application_id"));
    return mark ? mark->num(QStringLiteral("application_id")) : 0;
}

qint64 storedFileMark(const Database& database)
{
    const std::optional<Row> mark = database.selectOne(QStringLiteral("PRAGMA user_version"));
    return mark ? mark->num(QStringLiteral("user_version")) : 0;
}

DbError notTheProgramsFile(const Database& database)
{
    return DbError(QStringLiteral("このプログラムのデータベースではありません。"), database.path());
}

DbError anotherOfTheProgramsFiles(const Database& database, const QString& other)
{
    return DbError(QStringLiteral("このファイルはこのプログラムの %1.db で、%2.db ではありません。")
                       .arg(other, database.name()),
                   database.path());
}

// What a stored table under one of a database's table names is.
enum class StoredTable {
    // The database's: it holds every column the program requires of it and a declared
    // column beside the AutoId one. A declared column it lacks (one a later version declared)
    // is added at start; the columns the office added, however many, are kept.
    Declared,
    // The database's, lacking a column its rows are read by: refused, naming the column.
    LacksRequired,
    // Another program's: none of its columns but an ID is declared.
    Foreign,
};

StoredTable storedTable(const TableDef& def, const QStringList& columns)
{
    bool declaredColumn = false;
    for (const QString& name : columns)
        if (const Column* c = def.column(name); c && c->kind != Kind::AutoId)
            declaredColumn = true;
    if (!declaredColumn)
        return StoredTable::Foreign;
    for (const QString& name : requiredColumns(def))
        if (!columns.contains(name.toLower()))
            return StoredTable::LacksRequired;
    return StoredTable::Declared;
}

// What the tables of a file without its number say it is.
struct TablesHeld {
    // Another of the program's files: the one whose declared tables (those this database does
    // not declare too) the file holds the largest share of, where this database's share of its
    // own is no larger. A table or two under another file's names beside this file's own are
    // the user's. "" for none.
    QString otherFile;
    // This file, for a file without any mark: it holds tables of this database, beside any
    // number of the user's, or no table at all. A table under one of this database's names
    // that is another program's makes the file not this one.
    bool thisFile = false;
};

// Which file the stored tables say a file is. Only the tables under the program's names
// tell; a table, a view or a trigger the office made tells nothing, however many there are.
TablesHeld tablesHeld(const Database& database)
{
    const QString own = database.name();
    QHash<QString, int> declared; // per database: its tables (another's: those this one lacks)
    QHash<QString, int> held;     // and how many of them the file holds
    bool ownTables = false;       // a table of this database's, whole or lacking a required column
    bool foreignColumns = false;  // a table under this database's names that is another program's
    bool others = false;          // a table, a view or a trigger of no database's
    const QList<Row> objects = database.select(QStringLiteral(
        "SELECT type, name FROM sqlite_master WHERE type <> 'index' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    QHash<QString, QString> stored; // lower-case name -> name, of the tables
    for (const Row& object : objects) {
        const QString name = object.text(QStringLiteral("name"));
        if (object.text(QStringLiteral("type")) == QLatin1String("table"))
            stored.insert(name.toLower(), name);
        else
            others = true;
    }
    QSet<QString> known; // the stored tables counted as a database's
    for (const TableDef& def : registry()) {
        const bool ours = def.database == own;
        if (!ours && findTable(own, def.name))
            continue; // a name both declare tells neither
        ++declared[def.database];
        const QString key = def.name.toLower();
        const auto at = stored.constFind(key);
        if (at == stored.cend())
            continue;
        switch (storedTable(def, storedColumns(database, *at))) {
        case StoredTable::Declared:
            ++held[def.database];
            known.insert(key);
            ownTables = ownTables || ours;
            break;
        case StoredTable::LacksRequired:
            if (ours) {
                known.insert(key);
                ownTables = true;
            }
            break;
        case StoredTable::Foreign:
            foreignColumns = foreignColumns || ours;
            break;
        }
    }
    others = others || known.size() < stored.size();

    TablesHeld verdict;
    const auto share = [&](const QString& name) {
        return held.value(name) == 0 ? 0.0 : double(held.value(name)) / declared.value(name);
    };
    QString likeliest;
    for (const QString& name : Database::allNames()) {
        if (name == own || held.value(name) == 0)
            continue;
        if (likeliest.isEmpty() || share(name) > share(likeliest) || (share(name) == share(likeliest) && held.value(name) > held.value(likeliest)))
            likeliest = name;
    }
    if (!likeliest.isEmpty() && share(likeliest) >= share(own))
        verdict.otherFile = likeliest;
    verdict.thisFile = !foreignColumns && (ownTables || !others);
    return verdict;
}

} // namespace

void Database::checkSchema() const
{
    open();
    // The marks first. Another program's mark, or a number none of the program's files
    // carries, is another program's file whatever tables it holds. The program numbers a file
    // only together with its own mark: a number without the mark is another program's too
    // (its own count of its versions), even one of the program's numbers.
    const qint64 id = storedMark(*this);
    const qint64 named = storedFileMark(*this);
    const QString other = DatabaseOfMark(qint32(named));
    if (id != ApplicationId && id != 0)
        throw notTheProgramsFile(*this);
    if (named != 0 && (id == 0 || other.isEmpty()))
        throw notTheProgramsFile(*this);
    if (named != 0 && named != FileMark(m_name))
        throw anotherOfTheProgramsFiles(*this, other);
    // No file's number (made by a version before the files were named, or before they were
    // marked at all): the program's tables it holds tell. A table the program does not know
    // tells nothing: any the office made beside the file's own is kept.
    if (named == 0) {
        const TablesHeld held = tablesHeld(*this);
        if (!held.otherFile.isEmpty())
            throw anotherOfTheProgramsFiles(*this, held.otherFile);
        if (id == 0 && !held.thisFile)
            throw notTheProgramsFile(*this);
    }
    checkRequiredColumns(*this);
}

void Database::claimFile()
{
    checkSchema();
    const qint32 own = FileMark(m_name);
    const bool general = storedMark(*this) == ApplicationId;
    const bool named = own == 0 || storedFileMark(*this) == own;
    if (general && named)
        return;
    try {
        transaction([&] {
            if (!general)
                exec(QStringLiteral("PRAGMA application_id = %1").arg(ApplicationId));
            if (!named)
                exec(QStringLiteral("PRAGMA user_version = %1").arg(own));
        });
    } catch (const DbError&) {
        // A file of the program that cannot be written now is used as it is marked.
    }
}

void Database::ensureTable(const TableDef& def)
{
    if (!tableExists(def.name)) {
        transaction([&] {
            QStringList cols;
            for (const Column& c : def.columns)
                cols << columnDdl(c);
            exec("CREATE TABLE " + quoted(def.name) + " (" + cols.join(", ") + ")");
            if (def.seeded)
                seed(def);
        });
        return;
    }
    const QStringList existing = storedColumns(*this, def.name);
    for (const Column& c : def.columns) {
        if (existing.contains(c.name.toLower()) || c.kind == Kind::AutoId)
            continue;
        exec("ALTER TABLE " + quoted(def.name) + " ADD COLUMN " + columnDdl(c));
    }
}

QList<QStringList> readShippedRows(const QString& database, const QString& tableName,
                                   QStringList* header)
{
    QFile f(":/lookups/" + database + "." + tableName + ".tsv");
    if (!f.open(QIODevice::ReadOnly))
        throw DbError("出荷データがありません: " + tableName, database);
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    QList<QStringList> rows;
    bool first = true;
    for (QString line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (first) {
            if (header)
                *header = line.split('\t');
            first = false;
            continue;
        }
        if (line.isEmpty())
            continue;
        rows << line.split('\t');
    }
    return rows;
}

void Database::seed(const TableDef& def)
{
    QStringList header;
    const QList<QStringList> rows = readShippedRows(m_name, def.name, &header);
    for (const QStringList& fields : rows) {
        QVariantMap values;
        for (int i = 0; i < header.size() && i < fields.size(); ++i) {
            const Column* c = def.column(header[i]);
            if (!c)
                throw DbError("出荷データの列 " + header[i] + " は定義されていません。", path());
            if (c->kind == Kind::AutoId) {
                values.insert(c->name, fields[i].toLongLong());
                continue;
            }
            values.insert(c->name, fields[i]);
        }
        // Tables whose ID is fixed data (prefecture codes) carry it in the file.
        if (values.contains("ID")) {
            QStringList cols;
            QStringList marks;
            QVariantList params;
            for (auto it = values.begin(); it != values.end(); ++it) {
                cols << quoted(it.key());
                marks << "?";
                params << toStored(def.column(it.key()), it.value());
            }
            exec("INSERT INTO " + quoted(def.name) + " (" + cols.join(',') + ") VALUES ("
                     + marks.join(',') + ")",
                 params);
        } else {
            insert(def.name, values);
        }
    }
}

QStringList Database::allNames()
{
    QStringList names = knownDatabases();
    for (const TableDef& def : registry())
        if (!names.contains(def.database))
            names << def.database;
    return names;
}

void Database::ensureAllSchemas(QString* failing)
{
    // Every file is checked before any is written: a refused one leaves the others as they were.
    const QStringList names = allNames();
    for (const bool check : {true, false})
        for (const QString& name : names) {
            Database database(name);
            if (failing)
                *failing = database.path();
            if (check)
                database.checkSchema();
            else
                database.ensureSchema();
        }
}

void Database::closeAll()
{
    for (const QString& conn : QSqlDatabase::connectionNames()) {
        if (!conn.startsWith("miltea:"))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(conn, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
    transactionDepth().clear();
    openedReadOnly().clear();
}

} // namespace db
