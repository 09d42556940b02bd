#include "platform/errorlog.h"

#include "platform/appfolder.h"
#include "platform/cp932.h"

#include <QFile>

QString ErrorLogPath()
{
    return AppPath("e-mail.log");
}

QString ErrorLogLine(const QDateTime& when, int code)
{
    return when.toString("yyyy/MM/dd hh:mm:ss") + QStringLiteral("エラーコード：")
        + QString::number(code);
}

void LogError(int code, const QString& cause)
{
    try {
        QString line = ErrorLogLine(QDateTime::currentDateTime(), code);
        if (!cause.isEmpty())
            line += ' ' + QString(cause).replace('\n', ' ').replace('\r', ' ');
        line += "\r\n";
        QFile f(ErrorLogPath());
        if (!f.open(QIODevice::Append | QIODevice::WriteOnly))
            return;
        f.write(cp932::encode(line));
        f.close();
    } catch (...) {
        // the log never raises into the handler that called it
    }
}

void LogErrorCode(int code)
{
    LogError(code, QString());
}
