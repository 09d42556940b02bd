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
    // True while the field shows the focused colours (for tests and for code that repaints).
    static bool showsFocused(const QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusColors(QObject* parent = nullptr) : QObject(parent) {}
    static FocusColors* instance();
};
