#include "app/application.h"

#include "platform/errorlog.h"
#include "platform/database.h"
#include "platform/prompt.h"

#include <exception>

MilteaApplication::MilteaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

void ReportEscapedFault(const QString& logged, const QString& shown)
{
    LogError(errcode::EscapedFault, logged);
    Prompt::message(QApplication::activeWindow(),
                    QStringLiteral("処理中にエラーが発生しました。　処理を中断します。\n%1")
                        .arg(shown.isEmpty() ? logged : shown),
                    msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
}

bool MilteaApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::DbError& e) {
        ReportEscapedFault(e.logText(), e.message());
    } catch (const std::exception& e) {
        ReportEscapedFault(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
