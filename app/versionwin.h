#pragma once
// The version box of the main window (modeless).
#include <QWidget>

struct AppContext;

class VersionWin : public QWidget {
    Q_OBJECT
public:
    explicit VersionWin(AppContext& context, QWidget* parent = nullptr);

    static QString versionText() { return QStringLiteral("1.10a"); }

private:
    AppContext& m_ctx;
};
