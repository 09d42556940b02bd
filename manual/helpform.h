#pragma once
// The manual viewer "HELP": shows one manual page of the MANUAL folder. The opener stores
// the page with SetHtml, then shows the window (modal or modeless); the page is read when
// the window is first shown.
#include <QDialog>
#include <QString>

class QPushButton;
class QStatusBar;
class QTextBrowser;
class QUrl;
struct AppContext;

class HelpForm : public QDialog {
    Q_OBJECT
public:
    explicit HelpForm(AppContext& context, QWidget* parent = nullptr);

    // The page, relative to the application folder ("\MANUAL\main.html" or "MANUAL/main.html").
    void SetHtml(const QString& page);
    QString page() const { return m_page; }
    // The file the page stands for.
    QString pageFile() const;
    // The largest page the viewer reads (a page is read whole while the window waits); a
    // larger one is not read, and the viewer says so in its place.
    static constexpr qint64 MaxPageBytes = 2 * 1024 * 1024;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Form_Load();
    void followLink(const QUrl& url);

    AppContext& m_ctx;
    QString m_page;
    bool m_loaded = false;
    QTextBrowser* m_doc = nullptr;
    QPushButton* m_nextBtn = nullptr;
    QStatusBar* m_status = nullptr;
};

// Shows a manual page in the viewer, modally.
void ShowManualPage(AppContext& context, const QString& page, QWidget* parent = nullptr);
