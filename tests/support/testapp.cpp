#include "support/testapp.h"

#include "platform/appfolder.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWidget>

TestApp::TestApp(bool createDatabases)
{
    db::Database::closeAll();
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    db::Database::closeAll();
    Prompt::reset();
}

QString TestApp::path(const QString& name) const
{
    return QDir(m_dir.path()).filePath(name);
}

void typeText(QWidget* widget, const QString& text)
{
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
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
