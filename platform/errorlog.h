#pragma once
#include <QDateTime>
#include <QString>

// Appends "yyyy/mm/dd hh:mm:ss" + "エラーコード：" + code + CRLF to e-mail.log in the
// application folder, in Shift-JIS. Never throws, never waits and shows nothing; a log that
// cannot be written is skipped, and so is what every writer refuses (SafeFile::refusedTarget):
// anything but a plain file in the log's place (a folder, a pipe, a device), a read-only
// file (for the administrator too), links in a circle, a link another user put in a shared
// folder; it is left as it is. A line is written whole or not at all: one that does not fit
// on a full disk leaves the log as it was.
void LogErrorCode(int code);
// The same line with the cause appended after a blank, for faults whose cause matters to
// whoever reads the log (database and file errors).
void LogError(int code, const QString& cause);

// The log line for a moment (without the line end); exposed for tests.
QString ErrorLogLine(const QDateTime& when, int code);
QString ErrorLogPath();
// Tests: false: the room a line needs is not taken before it is written, as on a file system
// that cannot take it first (many network and FUSE ones), so that a full disk meets the write.
void SetErrorLogRoomReservedForTests(bool reserved);
// Why nothing can be written to the log (SafeFile::unwritable): EISDIR when a folder stands
// in its place, ENODEV for a pipe, a device or a socket, SafeFile::ReadOnlyFile, ELOOP for
// links in a circle, SafeFile::ForeignLink for another user's link, or why its folder takes no new file; 0 when it can be written (the start
// tells the user once).
int ErrorLogRefused();

// Codes of faults outside the documented windows.
namespace errcode {
constexpr int DatabaseOpen = -300;   // a database file could not be opened or prepared
constexpr int ShippedFiles = -301;   // shipped files could not be put into the folder
constexpr int EscapedFault = -302;   // a fault no window handled reached the event loop
constexpr int InstanceLock = -303;   // the lock that marks the running copy could not be taken
constexpr int PrintFile = -304;      // a print into a PDF file could not be written
constexpr int KeptCopy = -305;       // a copy kept by a write in place that never ended
} // namespace errcode
