/*
 * Keeps the application folder and an optional program folder in function-local statics, cleaned
 * when set; AppPath joins names onto the application folder, and ProgramFolder falls back to the
 * executable's folder while none is set.
 */
#include "platform/appfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& folderRef()
{
    static QString folder;
    return folder;
}

QString& programFolderRef()
{
    static QString folder;
    return folder;
}
} // namespace

QString AppFolder()
{
    return folderRef();
}

void SetAppFolder(const QString& folder)
{
    folderRef() = QDir::cleanPath(folder);
}

QString AppPath(const QString& name)
{
    return QDir(folderRef()).filePath(name);
}

QString ProgramFolder()
{
    if (!programFolderRef().isEmpty())
        return programFolderRef();
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder)
{
    // An empty folder stays empty, so ProgramFolder goes back to the executable's folder.
    programFolderRef() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}
