#include "app/application.h"

#include "platform/errorlog.h"
#include "platform/database.h"
#include "platform/prompt.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

MilteaApplication::MilteaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool InstallJapaneseDesktop()
{
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    static QTranslator* qtbase = nullptr;
    if (qtbase)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    qtbase = translator;
    return true;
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
