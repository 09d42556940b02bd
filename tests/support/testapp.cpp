/*
 * Gives each test a fresh application folder and fresh databases, and simulates user input and
 * file handling for the tests. The constructor closes every database before pointing the
 * application folder at the temporary directory, so no connection from an earlier test survives.
 * The destructor closes the windows and databases before m_dir is destroyed, which removes the
 * folder. The input helpers send the same events a user's mouse, keyboard or clipboard would
 * produce.
 */
#include "support/testapp.h"

#include "app/pause.h"

#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QLineEdit>
#include <QWidget>

TestApp::TestApp(bool createDatabases)
{
    db::Database::closeAll();
    // Must follow closeAll, so that databases opened from here on live in the new folder.
    SetAppFolder(m_dir.path());
    Prompt::setTestMode(true);
    Prompt::reset();
    WindowRegistry::setModalHook({});
    m_ctx = std::make_unique<AppContext>();
    if (createDatabases)
        db::Database::ensureAllSchemas();
}

TestApp::~TestApp()
{
    WindowRegistry::closeAll();
    WindowRegistry::setModalHook({});
    // Runs the pending deleteLater calls of the windows just closed before DeleteClosedWindows
    // goes through what is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeleteClosedWindows();
    // The databases close here, before m_dir is destroyed after this body, so the folder is
    // removed with no file still open.
    db::Database::closeAll();
    Prompt::reset();
}

QString TestApp::path(const QString& name) const
{
    return QDir(m_dir.path()).filePath(name);
}

void clickScrollArrow(QScrollBar* bar, bool up, int times)
{
    // The option copies the bar's own state, so the style places the arrow where it draws it for
    // this bar, orientation and inverted appearance included.
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt,
                                                 up ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine, bar);
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
}

const QString MultiLineClip = QString::fromUtf8("一行目\r\n二行目\n三行目\r四\t五\x01六\x1b[31m七\x7f八");

void pasteOver(QWidget* box, const QString& text)
{
    // In an editable combo the keys must reach its edit part.
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        box = combo->lineEdit();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

void typeText(QWidget* widget, const QString& text)
{
    // one event per character: a character outside the basic plane comes as a whole, as
    // the keyboard or the input method hands it over
    for (qsizetype i = 0; i < text.size(); ++i) {
        // For example, a character outside the basic plane is a high and a low surrogate: width 2,
        // so both go in one event and the loop skips the low half.
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, width), Qt::NoModifier);
        i += width - 1;
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool takeReadPermission(const QString& path)
{
    QFile::setPermissions(path, {});
    QFile f(path);
    // The permissions are gone, yet opening still succeeds for root, so the result is false then.
    return !f.open(QIODevice::ReadOnly);
}

QString pdfToText(const QString& pdf, const QStringList& options)
{
    QProcess p;
    // The "-" argument sends the text to standard output. A process that fails to start also gives
    // "".
    p.start("pdftotext", options + QStringList{pdf, "-"});
    if (!p.waitForFinished(-1))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
