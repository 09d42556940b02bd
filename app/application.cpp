#include "app/application.h"

#include "app/common.h"
#include "platform/errorlog.h"
#include "platform/database.h"
#include "platform/printer.h"
#include "platform/prompt.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

MilteaApplication::MilteaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

namespace {

// The texts of Qt's own dialogs that its Japanese catalogue lacks (the file dialog's kinds
// of entry), and the oblique style of the font dialog, which the catalogue names 斜体 as it
// names the italic one.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        struct Text {
            const char* context;
            const char* source;
            const char* japanese;
        };
        static const Text texts[] = {
            {"QAbstractFileIconProvider", "Folder", "フォルダ"},
            {"QAbstractFileIconProvider", "Drive", "ドライブ"},
            {"QAbstractFileIconProvider", "File", "ファイル"},
            {"QAbstractFileIconProvider", "%1 File", "%1 ファイル"},
            {"QFontDatabase", "Oblique", "オブリーク"},
        };
        for (const Text& t : texts)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf8(t.japanese);
        return {};
    }

    bool isEmpty() const override { return false; }
};

} // namespace

void UseScreenFont()
{
    // a font made now starts from the desktop's, its size included
    QApplication::setFont(JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 0));
}

bool InstallJapaneseDesktop()
{
    UseScreenFont();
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
    // asked before Qt's own catalogue, answering only the texts above
    QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    qtbase = translator;
    return true;
}

void ReportEscapedFault(const QString& logged, const QString& shown)
{
    LogError(errcode::EscapedFault, logged);
    Prompt::message(QApplication::activeWindow(),
                    QStringLiteral("処理中にエラーが発生しました。　処理を中断します。")
                        + (shown.isEmpty() ? QString() : QLatin1Char('\n') + shown),
                    msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
}

bool MilteaApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::DbError& e) {
        ReportEscapedFault(e.logText(), e.message());
    } catch (const std::exception& e) {
        ReportEscapedFault(QString::fromLocal8Bit(e.what()), FaultCauseText(e));
    }
    return false;
}
