/*
 * Searches UserMaster for customers whose name, first mail address and first telephone number
 * contain the given parts, lists them, and hands one back to the caller. SearchStart reads every
 * UserMaster row in ID order and filters it in code. Each match goes both to m_matches and to a
 * list line, so line n of the list is m_matches[n]. Transfer copies the current, selected line's
 * match into CustomerSearchResult with found set to 1 and accepts. reject sets found to 0. The
 * search button and the three boxes lead to SearchStart; double click and 転送 lead to Transfer.
 */
#include "customers/usersrchform.h"

#include "customers/customerlist.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "app/pause.h"
#include "forms/enterorder.h"
#include "forms/layouttable.h"
#include "platform/errorlog.h"
#include "app/textroutines.h"
#include "platform/database.h"
#include "platform/prompt.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QEvent>

namespace {

constexpr int searchError = -204;

// "contains" as the search means it: an empty text contains nothing.
bool holds(const QString& text, const QString& part)
{
    // QString::contains gives true for an empty part, but callers pass only non-empty parts. A
    // Null or empty column never matches, so a customer with no mail is left out once a mail part
    // is given.
    return !text.isEmpty() && text.contains(part, Qt::CaseSensitive);
}

// The three boxes with 検索開始 at their right, the customers found under them, 転送 and 閉じる
// at the bottom right.
const QList<forms::Frame>& searchLayout()
{
    using namespace forms;
    static const QList<Frame> frames{
        Frame{{}, {}, 0,
              {{fixed(QStringLiteral("名前：")).named("Label1"), field("NameText")},
               {fixed(QStringLiteral("電子メール：")).named("Label2"), field("MailText")},
               {fixed(QStringLiteral("電話番号：")).named("Label3"), field("TelText")}}}
            .inColumns()
            .withSide({button("SrchBtn", QStringLiteral("検索開始")).pressedByEnter()
                           .tipped(QStringLiteral("名前・電子メール・電話番号で顧客名を検索でいます。"))}),
        Frame{{}, {}, 0,
              {Line{slot("UserListView").shares()}.fills(),
               {stretch(),
                button("SendBtn", QStringLiteral("転送"))
                    .pressedByEnter()
                    .tipped(QStringLiteral("選択された顧客名を転送します。")),
                button("CloseBtn", QStringLiteral("閉じる"))
                    .pressedByEnter()
                    .tipped(QStringLiteral("顧客名検索を閉じます。"))}}}
            .takesRoom(),
    };
    return frames;
}

} // namespace

UserSrchForm::UserSrchForm(AppContext& context, QWidget* parent) : QDialog(parent), m_ctx(context)
{
    setObjectName("UserSrchForm");
    setWindowTitle(QStringLiteral("顧客名検索"));
    setModal(true);

    forms::LayoutBuilder layout(customers::CustomerSearchBoxes(), forms::LayoutStyle::platform());
    layout.provide("UserListView", [this] {
        m_list = new QTreeWidget;
        m_list->setRootIsDecorated(false);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setHeaderLabels({QStringLiteral("姓名"), QStringLiteral("メールアドレス"),
                                 QStringLiteral("電話番号"), QStringLiteral("都道府県")});
        m_list->setMinimumWidth(480);
        // The last column does not take the leftover width; eventFilter sizes all four columns.
        m_list->header()->setStretchLastSection(false);
        // Lets eventFilter resize the columns whenever the list is shown or resized.
        m_list->installEventFilter(this);
        return m_list;
    });
    layout.build(searchLayout(), {this});
    m_name = layout.widgetAs<QLineEdit>("NameText");
    m_mail = layout.widgetAs<QLineEdit>("MailText");
    m_tel = layout.widgetAs<QLineEdit>("TelText");
    auto* search = layout.widgetAs<QPushButton>("SrchBtn");
    m_send = layout.widgetAs<QPushButton>("SendBtn");
    // Disabled until a line of a non-empty list is clicked; Transfer also checks the selection
    // itself.
    m_send->setEnabled(false);
    auto* close = layout.widgetAs<QPushButton>("CloseBtn");

    auto* enter = new EnterOrder(this);
    // Each of the three boxes is registered with EnterOrder, with SearchStart as its action.
    for (QLineEdit* e : {m_name, m_mail, m_tel})
        enter->add({e, nullptr, [this] { SearchStart(); }});
    connect(search, &QPushButton::clicked, this, [this] { SearchStart(); });
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this] { m_send->setEnabled(m_list->topLevelItemCount() > 0); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { Transfer(); });
    connect(m_send, &QPushButton::clicked, this, [this] { Transfer(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
}

void UserSrchForm::reject()
{
    // "閉じる", Esc and the close box all leave without a customer.
    m_ctx.customers.CustomerSearchResult.found = 0;
    QDialog::reject();
}

bool UserSrchForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // Each column takes a quarter of the list's width.
        const int quarter = m_list->width() / 4;
        for (int i = 0; i < 4; ++i)
            m_list->header()->resizeSection(i, quarter);
    }
    // The event is passed on, so the list still handles its own resize and show.
    return QDialog::eventFilter(watched, event);
}

void UserSrchForm::SearchStart()
{
    const QString name = m_name->text();
    const QString mail = m_mail->text();
    const QString tel = m_tel->text();
    // With no criterion nothing is searched, and the previous matches stay listed.
    if (name.isEmpty() && mail.isEmpty() && tel.isEmpty())
        return;
    // Both are cleared together so that list lines and m_matches stay index-aligned.
    m_list->clear();
    m_matches.clear();
    // Telephone numbers are compared by their digits only. A part "03-12" becomes "0312", and a
    // stored "(03)1234-5678" becomes "0312345678", which contains it. A part without digits gives
    // an empty telDigits, which every stored number with a digit contains.
    const QString telDigits = DigitsOnly(tel);
    try {
        db::Database saledata("saledata");
        // With no UserMaster table, the function returns with the list and matches emptied and no
        // line made current.
        if (!saledata.tableExists("UserMaster"))
            return;
        // Only the columns the search compares and lists, read row by row.
        enum { Id, Name, Email1, Tel1, Adr11, Adr21, FirstSlot };
        const QStringList folderSlots = customers::FolderSlotColumns();
        saledata.eachRow(
            "SELECT ID, Name, EMAIL1, Tel1, ADR11, ADR21, " + folderSlots.join(", ") + " FROM UserMaster ORDER BY ID", {},
            [&](const QVariantList& v) {
                const auto text = [&](int i) { return v[i].isNull() ? QString() : v[i].toString(); };
                if (!name.isEmpty() && !holds(text(Name), name))
                    return true;
                if (!mail.isEmpty() && !holds(text(Email1), mail))
                    return true;
                if (!tel.isEmpty()) {
                    const QString digits = DigitsOnly(text(Tel1));
                    if (digits.isEmpty() || !digits.contains(telDigits))
                        return true;
                }
                CustomerSearchResultType match;
                match.ID = v[Id].toLongLong();
                match.folder = -1;
                // The first slot that is neither Null nor -1 gives the folder: slots Null, -1, 7
                // give 7. With no such slot, folder stays -1.
                for (int i = FirstSlot; i < FirstSlot + folderSlots.size(); ++i) {
                    if (!v[i].isNull() && v[i].toLongLong() != -1) {
                        match.folder = v[i].toLongLong();
                        break;
                    }
                }
                match.Name = text(Name);
                match.EMAIL1 = text(Email1);
                m_matches << match;
                // The prefecture column shows ADR11, or ADR21 when ADR11 is empty.
                const QString pref = !text(Adr11).isEmpty() ? text(Adr11) : text(Adr21);
                new QTreeWidgetItem(m_list, {match.Name, match.EMAIL1, text(Tel1), pref});
                return true;
            });
    } catch (const db::DbError& e) {
        LogError(searchError, e.logText());
        Prompt::message(this, QStringLiteral("顧客を検索できませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
    }
    DropWaitingInput(this); // the matches listed anew
    // Makes the first match current; Transfer still requires the line to be selected.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void UserSrchForm::Transfer()
{
    QTreeWidgetItem* item = m_list->currentItem();
    // Nothing is handed back unless a current line exists and is selected.
    if (m_list->topLevelItemCount() == 0 || !item || !item->isSelected())
        return;
    const int row = m_list->indexOfTopLevelItem(item);
    // Guards the lookup in m_matches, which was filled line by line with the list.
    if (row < 0 || row >= m_matches.size())
        return;
    CustomerSearchResultType& result = m_ctx.customers.CustomerSearchResult;
    // The whole match is copied first; found is set afterwards, so the copy cannot override it.
    result = m_matches[row];
    result.found = 1;
    accept();
}
