#pragma once
// White text on black while a text field has the focus, the usual colours otherwise: one
// mechanism for the main window's pane and the sheet windows.
#include <QObject>

class QWidget;

class FocusColors : public QObject {
    Q_OBJECT
public:
    // Gives the field the focus colours (white on black while focused). The field keeps
    // its own palette otherwise; installing twice does nothing more.
    static void attach(QWidget* field);
    // While held, the field keeps the colours its window gives it (a locked box shows its
    // own colour also with the focus); released, it shows the colours of its focus again.
    static void hold(QWidget* field, bool held);
    static bool isHeld(const QWidget* field);
    // True while the field shows the focused colours (for tests and for code that repaints).
    static bool showsFocused(const QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusColors(QObject* parent = nullptr) : QObject(parent) {}
    static FocusColors* instance();
};
