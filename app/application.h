#pragma once
#include <QApplication>

// The program's application object. A fault that escapes a window's own handling (a
// database error in a window without an error handler) is logged and told instead of
// ending the program with the user's work in it.
class MilteaApplication : public QApplication {
    Q_OBJECT
public:
    MilteaApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Logs and tells a fault that reached the event loop; exposed for tests.
// logged: what goes to the error log (with a failing statement); shown: the short cause the
// message box shows under its first line ("" none).
void ReportEscapedFault(const QString& logged, const QString& shown = {});

// The desktop speaks Japanese: Qt's own dialogs and menus (file dialogs, the text boxes'
// context menus, standard buttons) are translated, number and date formats that the
// windows do not fix follow the Japanese locale, and the screens are drawn in the screen
// font (UseScreenFont). Returns false when Qt's Japanese translations are not installed
// (the dialogs then stay in English).
bool InstallJapaneseDesktop();

// The screens' font, one choice whatever the locale: the proportional Japanese gothic of
// the forms (ＭＳ Ｐゴシック, served by IPAPGothic; the characters of names it lacks, 𠮷, by the
// fallback the set-up's fontconfig file names after it), at the desktop's size. Left to the
// desktop, its "Sans Serif" depends on LANG: a Latin font with the Japanese borrowed from
// another where LANG names no language, and under a Japanese LANG a gothic whose Latin
// letters and digits all take one fixed width.
void UseScreenFont();
