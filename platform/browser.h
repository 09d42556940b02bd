#pragma once
// Opening a file or a web address with the desktop's own programs (the web browser for
// pages, the spreadsheet program for workbooks). Nothing is started through a shell or a
// command line made from text: the address goes to the desktop as one URL.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

// Opens a local file; a file that does not exist is passed over without a word. When the
// desktop cannot open it, tells the user. True when the desktop took it.
bool OpenFileInBrowser(const QString& path, QWidget* parent = nullptr);
// Opens a local file like OpenFileInBrowser, and also hears the desktop opener's own end:
// when it finds no program for the file (a desktop without a web browser), the user is told
// as above and then `refused` runs. The opener's end comes later, on this thread; nothing
// is told or run once `parent` is gone, and a program the opener started is never stopped.
// False when the file does not exist (nothing is said) or the hand-over failed at once.
bool OpenFileInBrowserHeard(const QString& path, QWidget* parent, std::function<void()> refused);
// Opens a web address (http, https or mailto). An address of any other kind, or one the
// desktop cannot open, is refused with the same message. True when the desktop took it.
bool OpenUrlInBrowser(const QString& url, QWidget* parent = nullptr);

// Opens a web page typed by the user: http and https only; an address typed without a
// scheme ("www.example.jp") opens as http. Anything else is refused with the message of
// OpenUrlInBrowser. True when the desktop took it.
bool OpenWebPageInBrowser(const QString& typed, QWidget* parent = nullptr);

// Opens a workbook with a spreadsheet program: the desktop's handler for the file first,
// then a spreadsheet program found on the PATH (LibreOffice's "soffice --calc", "localc"),
// started on its own with the file as one argument. False, with a cause naming what was
// tried, when none could be started. Tells the user nothing: the caller knows what the file is.
bool OpenInSpreadsheet(const QString& path, QString* cause = nullptr);
// Opens a workbook like OpenInSpreadsheet, and also hears how what it starts ends: where the
// desktop's opener or a spreadsheet program started on its own ends in failure (the opener
// finds no program for the file, a spreadsheet program stops with an error as one without
// a window does, however long it ran first), the lock it left beside the workbook is
// removed and the next is tried; when none has shown the workbook, `notShown` runs later
// on this thread with the cause. Only an end without failure counts as shown; one that is
// still running is waited for; nothing started is ever stopped. False, with the cause and without `notShown`, when nothing could
// be started at once.
bool OpenInSpreadsheetHeard(const QString& path, std::function<void(const QString& cause)> notShown,
                            QString* cause = nullptr);

// Starting a program on its own (no shell); QProcess::startDetached unless replaced (tests).
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetProgramStarter(ProgramStarter starter); // an empty function restores the real one

// The desktop hand-over; QDesktopServices::openUrl unless replaced (tests).
using DesktopOpener = std::function<bool(const QUrl&)>;
void SetDesktopOpener(DesktopOpener opener); // an empty function restores the desktop's
