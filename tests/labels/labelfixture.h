#pragma once
// The label window opened on a temporary application folder, and the small helpers its
// tests share.
#include "labels/dmlabelform.h"
#include "labels/updown.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"
#include "support/activewindow.h"
#include "support/testapp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace labeltest {

inline QPointer<DMLabelForm> openLabels(AppContext& ctx)
{
    return openActive<DMLabelForm>(ctx, "the label window");
}

inline QString text(QWidget* w, const QString& name)
{
    if (auto* e = w->findChild<QLineEdit*>(name))
        return e->text();
    if (auto* l = w->findChild<QLabel*>(name))
        return l->text();
    return child<QComboBox>(w, name)->currentText();
}

inline QLineEdit* box(QWidget* w, const QString& name) { return child<QLineEdit>(w, name); }

inline bool saveEnabled(QWidget* w) { return child<QPushButton>(w, "SaveBtn")->isEnabled(); }

inline void click(QWidget* w, const QString& name)
{
    QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
}

// Types into a box and presses Enter there.
inline void enter(QWidget* w, const QString& name, const QString& value)
{
    QLineEdit* e = box(w, name);
    e->setFocus();
    e->selectAll();
    typeText(e, value);
    QTest::keyClick(e, Qt::Key_Return);
}

// The geometry boxes, columns and rows first.
inline QStringList geometryTexts(QWidget* w)
{
    QStringList out{text(w, "RetuText"), text(w, "GyouText")};
    for (int i = 0; i < 8; ++i)
        out << text(w, QStringLiteral("SpaceText_%1").arg(i));
    return out;
}

inline void setGeometry(QWidget* w, const QStringList& texts)
{
    enter(w, "RetuText", texts.at(0));
    enter(w, "GyouText", texts.at(1));
    for (int i = 0; i < 8; ++i)
        box(w, QStringLiteral("SpaceText_%1").arg(i))->setText(texts.at(i + 2));
    enter(w, "RetuText", texts.at(0)); // applies every box
}

inline db::Row layoutRow(qint64 id)
{
    return *db::Database("anotheroption").selectOne("SELECT * FROM DMlabel WHERE ID = ?", {id});
}

inline db::Row activeRow()
{
    return db::Database("anotheroption").select("SELECT * FROM ACT_DM ORDER BY ID").first();
}

inline DmRecipient recipient(const QString& name, const QString& post, const QString& addr1 = {},
                             const QString& addr2 = {}, const QString& addr3 = {},
                             const QString& corp = {})
{
    DmRecipient r;
    r.Name1 = name;
    r.Post = post;
    r.Addr1 = addr1;
    r.Addr2 = addr2.isEmpty() ? QStringLiteral("1-1") : addr2;
    r.Addr3 = addr3;
    r.Corp = corp;
    return r;
}

// n recipients whose postcodes keep them in the given order.
inline QList<DmRecipient> recipients(int n)
{
    QList<DmRecipient> out;
    for (int i = 1; i <= n; ++i)
        out << recipient(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')),
                         QStringLiteral("100-%1").arg(i, 4, 10, QLatin1Char('0')));
    return out;
}

// --- printing ---

struct Word {
    QString text;
    double x = 0, y = 0;       // top-left corner
    double right = 0, bottom = 0;
};

// The words of each page of a PDF with their places (points from the page's corner).
inline QList<QList<Word>> pdfWords(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(-1);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<QList<Word>> pages;
    const QRegularExpression page(QStringLiteral("<page[^>]*>(.*?)</page>"),
                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto pm = page.globalMatch(html); pm.hasNext();) {
        QList<Word> words;
        const QString body = pm.next().captured(1);
        for (auto wm = word.globalMatch(body); wm.hasNext();) {
            const auto m = wm.next();
            QString text = m.captured(5);
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            words.append({text, m.captured(1).toDouble(), m.captured(2).toDouble(),
                          m.captured(3).toDouble(), m.captured(4).toDouble()});
        }
        pages << words;
    }
    return pages;
}

// Clicks 印刷 and waits until the labels are laid out and the question answered.
inline void clickPrint(QWidget* w)
{
    click(w, "PrnBtn");
    auto* form = qobject_cast<DMLabelForm*>(w);
    if (!QTest::qWaitFor([form] { return !form->preparingPrint(); }, 120000))
        qFatal("the print was not prepared");
}

inline void print(QWidget* w)
{
    Prompt::queueAnswer(msg::Yes);
    clickPrint(w);
}

// Picks a layout from the open list of the layout combo, as a user does; taken: the window
// takes it (else the list closes, whatever the window then shows).
inline void pickLayout(QWidget* w, const QString& name, bool taken = true)
{
    auto* combo = child<QComboBox>(w, "DMCombo");
    const int index = combo->findText(name);
    if (index < 0)
        qFatal("no layout %s", qPrintable(name));
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }))
        qFatal("the layout list did not open");
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    if (!QTest::qWaitFor([combo, index, taken] {
            return (!taken || combo->currentIndex() == index) && !combo->view()->isVisible();
        }))
        qFatal("the layout %s was not picked", qPrintable(name));
}

// Changes the sheet as a user does: a spin step ("columns up", "rows down", "margin up"),
// a count typed with Enter ("rows 4"), both counts typed with Enter in the rows ("3 x 4"),
// or another layout picked from the list by its name.
inline void changeSheet(QWidget* w, const QString& change)
{
    const QStringList words = change.split(' ');
    const QString what = words.value(0);
    const QString how = words.value(1);
    if (words.size() == 2 && (how == QLatin1String("up") || how == QLatin1String("down"))) {
        const char* spin = what == QLatin1String("columns") ? "RetuUpDown"
                           : what == QLatin1String("rows")  ? "GyouUpDown"
                                                            : "LBUpDown_0";
        auto* button = child<UpDown>(w, spin);
        how == QLatin1String("up") ? button->stepUp() : button->stepDown();
    } else if (words.size() == 2 && (what == QLatin1String("columns") || what == QLatin1String("rows"))) {
        enter(w, what == QLatin1String("columns") ? "RetuText" : "GyouText", how);
    } else if (words.size() == 3 && how == QLatin1String("x")) {
        QLineEdit* columns = box(w, "RetuText");
        columns->setFocus();
        columns->selectAll();
        typeText(columns, what);
        enter(w, "GyouText", words.at(2));
    } else {
        pickLayout(w, change);
    }
}

// --- sheets ---

inline const QString twelve = QStringLiteral("A4 12面（86.4×42.3mm）");

inline const QStringList& shippedSheets()
{
    static const QStringList sheets{twelve,
                                    QStringLiteral("A4 18面（70×42.3mm）"),
                                    QStringLiteral("A4 24面（70×33.9mm）"),
                                    QStringLiteral("A4 24面（66×33.9mm・四辺余白）"),
                                    QStringLiteral("A4 21面（70×42.4mm・余白なし）"),
                                    QStringLiteral("A4 21面（70×38.1mm）"),
                                    QStringLiteral("A4 10面（86.4×50.8mm）"),
                                    QStringLiteral("A4 8面（105×74.25mm）"),
                                    QStringLiteral("A4 6面（105×99mm）")};
    return sheets;
}

// A sheet of 3 columns of 52 mm labels, typed where 4 columns were meant (3 is the most).
inline const QString typedSheet = QStringLiteral("typed 4 x 52 mm");
inline const QStringList typedGeometry{"4", "8", "12.9", "12.9", "6", "6", "0", "0", "52", "33.9"};

// Chooses a sheet by its name as shippedSheets() and typedSheet give it, or a shipped sheet
// with its labels' width typed narrower: "A4 24面（70×33.9mm）, 50 mm typed".
inline void chooseSheet(DMLabelForm* w, const QString& layout)
{
    static const QRegularExpression typedWidth(QStringLiteral("^(.*), ([0-9.]+) mm typed$"));
    if (const QRegularExpressionMatch m = typedWidth.match(layout); m.hasMatch()) {
        pickLayout(w, m.captured(1));
        box(w, "SpaceText_6")->setText(m.captured(2));
        enter(w, "RetuText", text(w, "RetuText")); // applies every box
    } else if (layout == typedSheet) {
        setGeometry(w, typedGeometry);
    } else if (layout != twelve) {
        pickLayout(w, layout);
    }
}

} // namespace labeltest
