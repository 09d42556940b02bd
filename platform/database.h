#pragma once
// The one place that owns database access. Each database of the program is one SQLite
// file in the application folder ("kakunin" -> AppFolder/kakunin.db). Callers write plain
// SELECT/INSERT/UPDATE/DELETE with bound parameters; DDL, pragmas and the creation of
// missing tables, columns and shipped rows live here.
//
// Errors are thrown as db::DbError. A window's error handler catches it, logs it with
// LogErrorCode and tells the user; nothing here leaves a statement open after an error.

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

class QSqlError;

namespace db {

// The mark that SQLite keeps in the header of every database file the program makes
// (PRAGMA application_id): "MLTA". A file with another mark, or without marks and without
// the program's tables, is refused rather than taken over.
constexpr qint32 ApplicationId = 0x4D4C5441;

// Which of the program's files a database is: the header's user_version holds the file's own
// number (FileMark), beside the general mark above, and never without it. A file marked as
// another of the program's files, or holding another one's tables, is refused naming both; a
// number none of the program's files carries, or one without the general mark, is another
// program's. 0: a database outside the known ones, which carries the general mark only.
qint32 FileMark(const QString& database);
// The database a file mark names ("" for none of the program's).
QString DatabaseOfMark(qint32 mark);

// The longest path of a database file that the database library opens, in bytes of the
// file system's encoding, links resolved: its limit of 512 less the 8 of "-journal".
constexpr int MaxDatabasePathBytes = 504;

class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& file, const QString& statement = {});
    // A failure the database reported: the user is told its cause in Japanese, the log
    // keeps the driver's text.
    DbError(const QSqlError& error, const QString& file, const QString& statement = {});
    // What a message box shows, one short line: the cause of a failure the database
    // reported ("ディスクの空き容量が足りません。"), or the program's own message.
    QString message() const { return m_message; }
    QString file() const { return m_file; }
    // The statement that failed ("" when none): for the error log only.
    QString statement() const { return m_statement; }
    // The file, the database's own message and the statement, for the error log.
    QString logText() const;
    // A write refused because the database has the file read-only: the file took no writes
    // when it was opened (its permissions, a read-only mount), or was replaced meanwhile.
    bool refusedAsReadOnly() const { return m_readOnly; }

private:
    QString m_message;
    QString m_detail; // the driver's text, for the log
    QString m_file;
    QString m_statement;
    bool m_readOnly = false;
};

// The cause of a failure that SQLite reported with this result code and text, as a user is
// told it, in Japanese: a full disk, a missing permission, a file in use by another program, a
// damaged file by name, a table or column that another version of the program changed; any
// other failure by its number. The database's own words are for the error log only ("" for
// no code and no text).
QString FailureCause(int resultCode, const QString& databaseText);
// A table's layout that another version of the program changed (a column the program saves is
// not there), naming the table and the column where given.
QString AnotherVersionText(const QString& table = {}, const QString& column = {});
// A row the program has just added that it cannot find again (another program's trigger
// removed it, say): the user is told this, the log keeps the table and the row.
inline QString NewRowMissingText()
{
    return QStringLiteral("追加した行が見つかりません。");
}

// ---------------------------------------------------------------------------------------
// Table declarations: every table's columns are declared once; the declaration drives the
// DDL, the empty in-memory record, the loader and the saver.

enum class Kind {
    AutoId,   // INTEGER PRIMARY KEY AUTOINCREMENT: keys are never reused
    Long,     // 32-bit whole number
    Integer,  // 16-bit whole number
    Boolean,  // stored -1 (true) / 0 (false) like the original check and option values
    Single,
    Double,
    Currency,
    Text,
    Date      // stored as text "yyyy/MM/dd hh:mm:ss"
};

struct Column {
    QString name;
    Kind kind = Kind::Text;
    QVariant defaultValue = {}; // invalid: "" for text, 0 for numbers
    bool keepsNull = false;     // column documented to keep Null: no NOT NULL, default Null

    bool isText() const { return kind == Kind::Text || kind == Kind::Date; }
    bool isWhole() const;
    QVariant emptyValue() const; // what the column holds when nothing was stored
};

// A column whose value names a row of another table by one of that table's columns: a
// project's FLD holds the F_ID of its folder in saledata's KentikuNusiFlder.
struct Reference {
    QString column;   // this table's
    QString database; // the table named
    QString table;
    QString key;      // the column of that table the value is looked for in
};

struct TableDef {
    QString database; // base name of the file: "kakunin", "masterdata", ...
    QString name;     // table name
    QList<Column> columns;
    // Shipped rows: data/lookups/<database>.<name>.tsv is loaded when the table is created.
    bool seeded = false;
    // The columns rows are looked up by: one index per entry, over its columns in that order
    // (see ensureIndexes). Each column must be one of the table's.
    QList<QStringList> lookups = {};
    // The columns that tie this table's rows to rows of another.
    QList<Reference> references = {};

    const Column* column(const QString& columnName) const;
    QStringList columnNames() const;
};

// The columns of a declared table that a stored table of that name must already hold,
// because rows are read by them and no value made up for the stored rows would be right:
// the AutoId column, every lookup column that keeps no Null (a project part's B_ID), every
// reference column (a project's FLD, a customer's folder slots, which keep Null), and every
// column another table's references look in (a folder's F_ID). A stored table that lacks one
// of them is refused, not completed.
QStringList requiredColumns(const TableDef& def);

// Registers a table declaration. Declarations are made by static TableRegistrar objects
// in the subsystem that owns the table. A table is declared once: a second declaration of
// the same table (same database, name in any case) throws std::logic_error.
void declareTable(const TableDef& def);
const QList<TableDef>& declaredTables();
const TableDef& table(const QString& database, const QString& name); // throws DbError
const TableDef* findTable(const QString& database, const QString& name);
// The name of the index a table declares over the given columns: "IX_<table>_<col>_<col>".
QString lookupIndexName(const QString& table, const QStringList& columns);

// Declares a table at start-up; a table declared twice ends the program at once with a
// message naming the table.
struct TableRegistrar {
    explicit TableRegistrar(const TableDef& def);
};

// The database files of the program, created at start even when no table is declared.
QStringList knownDatabases();

// ---------------------------------------------------------------------------------------
// Query results.

class Row {
public:
    Row() = default;
    explicit Row(const QSqlRecord& record) : m_record(record) {}

    bool has(const QString& column) const { return m_record.indexOf(column) >= 0; }
    bool isNull(const QString& column) const;
    QVariant value(const QString& column) const; // raw value, Null kept (invalid QVariant)
    // The position of a column in the row, -1 where it has none; the column is looked for at
    // hint first (a table's columns stand in their declared order), by its name as written.
    int indexOf(const QString& column, int hint = -1) const;
    QVariant valueAt(int index) const; // as value(), by position (-1: invalid)
    QString text(const QString& column) const;   // Null reads as ""
    qint64 num(const QString& column) const;     // Null or non-numeric reads as 0
    double real(const QString& column) const;    // Null or non-numeric reads as 0
    QStringList columns() const;

private:
    QSqlRecord m_record;
};

// A record in memory with one field per declared column, named after the column.
class Record {
public:
    Record() = default;
    explicit Record(const TableDef& def); // every column at its empty value

    static Record fromRow(const TableDef& def, const Row& row); // Null -> "" / 0 unless keepsNull

    const TableDef* def() const { return m_def; }
    bool isValid() const { return m_def != nullptr; }
    bool contains(const QString& column) const;

    QVariant get(const QString& column) const;  // raw (Null kept for keepsNull columns)
    // By the column's position in the declaration (def()->columns).
    const QVariant& at(int index) const { return m_values.at(index); }
    QString text(const QString& column) const;  // Null -> ""
    qint64 num(const QString& column) const;    // Null / non-numeric -> 0
    double real(const QString& column) const;
    void set(const QString& column, const QVariant& value);

    void clear(); // every column back to its empty value
    // Columns whose values differ from other's (texts compared as text, numbers as numbers).
    QStringList differingColumns(const Record& other) const;
    QVariantMap toMap(bool withId = false) const;

private:
    int indexOf(const QString& column) const;
    const TableDef* m_def = nullptr;
    QVariantList m_values;
};

// ---------------------------------------------------------------------------------------
// A database file of the application folder.

class Database {
public:
    explicit Database(const QString& name); // "kakunin" -> AppFolder/kakunin.db

    QString name() const { return m_name; }
    QString path() const;

    QList<Row> select(const QString& sql, const QVariantList& params = {}) const;
    std::optional<Row> selectOne(const QString& sql, const QVariantList& params = {}) const;
    // Runs a SELECT and hands each row's values to `each` in the order of the statement's
    // columns (Null as a null QVariant), until `each` returns false: a long list read
    // without a record per row.
    void eachRow(const QString& sql, const QVariantList& params,
                 const std::function<bool(const QVariantList& values)>& each) const;
    // Runs an INSERT/UPDATE/DELETE; returns the number of rows changed. Every write (this,
    // insert, update, a transaction) is made on a connection that takes writes where the file
    // does: the library opens a file that takes no writes read-only, for as long as it stays
    // open, so a connection opened while the file took none is opened again before a write
    // once the file takes writes, and a write refused as read-only (a file made read-only or
    // replaced by a restore meanwhile too) closes its connection before it is told, so the
    // next one opens the file again.
    int exec(const QString& sql, const QVariantList& params = {});

    // INSERT of the given columns (others take their defaults); returns the new ID.
    qint64 insert(const QString& table, const QVariantMap& values);
    qint64 insertRecord(const Record& record); // every column but ID
    // UPDATE ... WHERE ID = id of the given columns; returns rows changed (0: no such row).
    int update(const QString& table, qint64 id, const QVariantMap& values);
    // Reads the rows of a declared table as records (ORDER BY ID unless orderBy given).
    QList<Record> records(const QString& table, const QString& where = {},
                          const QVariantList& params = {}) const;

    // Runs work inside one transaction: everything or nothing is written. Nested calls
    // on the same database join the outer transaction. The transaction holds the write
    // lock from its start: while another program writes the database it waits, as every
    // statement does (5 s), before it fails with the cause.
    void transaction(const std::function<void()>& work);

    // Creates the file, every declared table and column that is missing, and seeds the
    // shipped rows of newly created tables. Never touches stored rows.
    void ensureSchema();
    // Reads the file and writes nothing: throws as ensureSchema does when the file is not one
    // of the program's (its marks first, then, without its number, its tables) or a stored
    // table lacks one of its required columns.
    void checkSchema() const;
    // Why a write into the database would be refused now: the system's error number of the
    // file that takes no writes for this user (EACCES, EROFS for a read-only mount), or of its
    // folder, which takes no journal for a write (EACCES); 0 when writes may go ahead.
    int writeRefusal() const;
    bool tableExists(const QString& table) const;
    // The names of the indexes of a table, its primary key's excepted.
    QStringList indexNames(const QString& table) const;
    // How the database would run a statement, one line per step ("SEARCH ... USING INDEX",
    // "SCAN ..."): lets a test see that a lookup does not read the whole table.
    QStringList queryPlan(const QString& sql, const QVariantList& params = {}) const;

    // Every database of the program: the known ones and those tables are declared in.
    static QStringList allNames();
    // Creates every known database and its declared tables, once every file is checked; where
    // one fails (DbError), `failing` names its file.
    static void ensureAllSchemas(QString* failing = nullptr);
    // Forgets every open connection (the application folder changed, or a test ends).
    static void closeAll();
    // Asked before every write that is not part of a transaction begun already (a statement
    // of its own, a transaction's start): the text the write is refused with, "" where it may
    // go ahead. The start has it tell whether this copy still holds its application folder.
    // None: every write may go ahead.
    static void setWriteCheck(std::function<QString()> check);

private:
    friend class RowInserter;
    QList<Row> selectNow(const QString& sql, const QVariantList& params) const;
    QString connectionName() const;
    void open() const;
    // Opens the connection for a write (see exec).
    void openForWriting();
    // After a failed write outside a transaction: a write refused as read-only closes the
    // connection, so that the next use opens the file again.
    void closeIfReadOnly(const DbError& error) const;
    // Makes sure the file is this one of the program's files: a file with the program's mark
    // and this file's is; an empty one (new), one the program made before it marked its files
    // (no mark, tables of this database's own, beside any of the user's) and one with the
    // general mark only whose tables are not another database's are marked now; what the
    // user added beside the program's tables and columns stays. Anything else throws, untouched.
    void claimFile();
    void ensureTable(const TableDef& def);
    void seed(const TableDef& def);
    void ensureIndexes(const TableDef& def);
    QString m_name;
};

// Reads the shipped rows of a table: first line column names, then tab-separated rows.
QList<QStringList> readShippedRows(const QString& database, const QString& table,
                                   QStringList* header);

} // namespace db
