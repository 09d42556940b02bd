#include "platform/appfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& folderRef()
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
    const QString fromEnv = qEnvironmentVariable("MILTEA_BIN_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QCoreApplication::applicationDirPath();
}
