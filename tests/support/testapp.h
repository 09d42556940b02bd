#pragma once
// A temporary application folder with fresh databases and answered prompts, for one test
// function (create it at the start of the function, or in init()).

#include "app/appcontext.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QScrollBar;
class QWidget;

class TestApp {
public:
    explicit TestApp(bool createDatabases = true);
    ~TestApp();

    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const;

    AppContext& ctx() { return *m_ctx; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppContext> m_ctx;
};

// Types text into a widget the way a user does, one key event per character (works for
// Japanese, which QTest::keyClicks does not; a character outside the basic plane is one
// event).
void typeText(QWidget* widget, const QString& text);

// A clipboard text with every kind of line break and control character; a one-line box
// keeps "一行目" of it.
extern const QString MultiLineClip;

// Replaces what a text box (or a combo's edit part) holds with text from the real
// clipboard, as a user does: Ctrl+A, then Ctrl+V. No event runs afterwards: a click that
// follows at once meets the box as the keys left it.
void pasteOver(QWidget* box, const QString& text);

// Clicks an arrow of a scroll bar as a user does, times over: the upper (left) one or the
// other.
void clickScrollArrow(QScrollBar* bar, bool up, int times = 1);

// Writes a whole file (creating folders).
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Takes every permission from the file; false when it can be read all the same (a test
// run as root reads any file): the case of a file without read permission then skips.
bool takeReadPermission(const QString& path);

// The text of a PDF as pdftotext gives it with these options ("" when it does not finish).
QString pdfToText(const QString& pdf, const QStringList& options = {});
