// The project pane of the main window's first page: the building outline and the applicant
// fields of the loaded project's GAIYOU row, and the number of buildings (SHIKICHI.Tou1).
#include "mainwindow/menuform.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "forms/enterorder.h"
#include "forms/focuscolors.h"
#include "forms/layouttable.h"
#include "forms/recordbinder.h"
#include "forms/stepbar.h"
#include "address/postcode.h"
#include "mainwindow/menucommands.h"
#include "mainwindow/photopage.h"
#include "mainwindow/schedulepage.h"
#include "project/projecttables.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// How the pane uses some of its fields.
enum PaneTag { PostcodeBox = 1, AddressBox };

// The eleven fields, in the order they are loaded, compared and saved; Enter walks them in
// this order. Typing marks an edit in a text box; in a combo box only a pick does.
const forms::FieldTable& paneFields()
{
    using namespace forms;
    static const QString renamed = QStringLiteral("他の方が、編集中に名前を変更しています。");
    static const QString changed = QStringLiteral("他の方が、編集中にふりがなを変更しています。");
    static const FieldTable table{
        line("Kouji").imeOn().captioned("【工事名】").onConflict(renamed),
        line("Buken").imeOn().captioned("【建築物の名称】").onConflict(changed),
        line("Furi1").imeOn().captioned("【フリガナ】").onConflict(changed),
        line("Furi2").imeOn().captioned("【イ．フリガナ】").onConflict(changed),
        line("Name7").imeOn().captioned("【ロ．建築主名】").onConflict(changed),
        line("Post6").imeOff().captioned("【ハ．郵便番号】").tagged(PostcodeBox).onConflict(changed),
        line("Addr6").imeOn().captioned("【ニ．住所】").tagged(AddressBox).onConflict(changed),
        line("Tel4").imeOff().captioned("【ホ．電話番号】").onConflict(changed),
        combo("Shu1").imeOn().list("UserType.USER_TYPE").captioned("【建築主の種別】").onConflict(changed),
        combo("Shu2").imeOn().list("JobType.JOB_TYPE").captioned("【業種】").onConflict(changed),
        line("Kin1").imeOff().right().enterStays().captioned("【資本の額又は出資の総額】").onConflict(changed),
    };
    return table;
}

forms::LayoutStyle pageStyle()
{
    forms::LayoutStyle style;
    style.lineHeight = 0;
    style.pageMargins = QMargins(4, 4, 4, 4);
    style.besideSpacing = 6;
    style.frameMargins = QMargins(4, 2, 4, 2);
    style.lineSpacing = 1;
    return style;
}

// The search line and the lists below it stand a little further apart.
forms::LayoutStyle listsStyle()
{
    forms::LayoutStyle style = pageStyle();
    style.lineSpacing = 4;
    return style;
}

// Page 0: the telephone search and the two lists at the left, the project's fields at the
// right, the number of buildings beside the applicant's fields.
const QList<forms::Frame>& pageFrames()
{
    using namespace forms;
    static const QList<Frame> frames{
        Frame{{}, {}, 0,
              {{fixed("電話番号で検索：").named("Label15"), field("TelText", 110),
                button("SrchBtn2", QStringLiteral("実行")).tipped(QStringLiteral("顧客名を電話番号で検索します。")),
                button("SrchBtn", QStringLiteral("条件検索")), stretch()},
               {slot("ListView1"), slot("UserListView")}}}
            .measuredBy(listsStyle())
            .takesRoom(),
        Frame{"Frame3", QStringLiteral("《建築物概要》"), 0,
              {{caption("Kouji"), field("Kouji").spans(2)},
               {caption("Buken"), field("Buken").spans(2)},
               {caption("Furi1"), field("Furi1").spans(2)}}}
            .inColumn(1)
            .inColumns({0}), // the columns share the width as their controls ask
        Frame{"Frame2", QStringLiteral("【建築主（申請者氏名）】"), 0,
              {{caption("Furi2"), field("Furi2")},
               {caption("Name7"), field("Name7")},
               {caption("Post6"), field("Post6"), button("PostBtn", QStringLiteral("住所"), 44)},
               {caption("Addr6"), field("Addr6"), button("AddrBtn", QStringLiteral("〒"), 44)},
               {caption("Tel4"), field("Tel4"), slot("Frame9").spansRows(3)},
               {caption("Shu1"), field("Shu1")},
               {caption("Shu2"), field("Shu2")},
               {caption("Kin1"), field("Kin1"), fixed("百万円").named("Label_Kin1Unit")}}}
            .inColumn(1)
            .inColumns({0})
            .takesRoom(),
        // Number of buildings of the application: 1 to 3, the upper arrow raises it.
        Frame{"Frame9", QStringLiteral("申請棟数"), 0,
              {{fixed("1").named("TousuDispLabel").takesRest(), slot("VScroll2")}}},
    };
    return frames;
}

} // namespace

void MenuForm::buildPane(QWidget* page)
{
    forms::LayoutBuilder layout({forms::line("TelText").imeOff()}, pageStyle());
    layout.addFields(paneFields());
    layout.provide("ListView1", m_folderList).provide("UserListView", m_projectList);
    layout.provide("VScroll2", [this] {
        m_vscroll2 = new forms::StepBar;
        m_vscroll2->setNumberRange(1, 3);
        m_vscroll2->setFixedHeight(36);
        m_vscroll2->setNumber(1);
        return m_vscroll2;
    });
    layout.build(pageFrames(), {page});
    m_telText = layout.widgetAs<QLineEdit>("TelText");
    m_srchBtn2 = layout.widgetAs<QPushButton>("SrchBtn2");
    m_srchBtn = layout.widgetAs<QPushButton>("SrchBtn");
    m_frame3 = layout.widgetAs<QGroupBox>("Frame3");
    m_frame2 = layout.widgetAs<QGroupBox>("Frame2");
    m_postBtn = layout.widgetAs<QPushButton>("PostBtn");
    m_addrBtn = layout.widgetAs<QPushButton>("AddrBtn");
    m_tousuLabel = layout.widgetAs<QLabel>("TousuDispLabel");

    m_paneBinder = new forms::RecordBinder(db::table(project::ProjectDatabase, "GAIYOU"),
                                           paneFields(), page);
    connect(m_paneBinder, &forms::RecordBinder::edited, this, [this] { paneEdited(); });
    m_firstPaneField = qobject_cast<QLineEdit*>(m_paneBinder->widgets().constFirst());
    m_post6 = qobject_cast<QLineEdit*>(m_paneBinder->widgetTagged(PostcodeBox));
    m_addr6 = qobject_cast<QLineEdit*>(m_paneBinder->widgetTagged(AddressBox));
    m_ctx.project.BuildingCount = 1;
    connect(m_vscroll2, &forms::StepBar::numberChanged, this,
            [this](int value) { VScroll2_Change(value); });

    FocusColors::attach(m_telText);

    // Enter in the postcode box looks the address up before it moves on; Enter in the
    // telephone search box runs the search and still reaches the box.
    m_paneBinder->onEnter(m_post6->objectName(), [this] { PostcodeEnter(); });
    m_paneBinder->enterOrder()->add({m_telText, nullptr, [this] { SrchBtn2_Click(); }, false});
    connect(m_srchBtn2, &QPushButton::clicked, this, [this] { SrchBtn2_Click(); });
    connect(m_srchBtn, &QPushButton::clicked, this, [this] { SrchBtn_Click(); });
    ConnectPostcodeLookups();
}

void MenuForm::LoadPaneLists()
{
    // A list that cannot be read stays empty (the field takes typed text as ever).
    m_paneBinder->fillLookupLists([this](const forms::Field& field, const db::DbError& fault) {
        QString name = field.caption;
        name.remove(QChar(u'【')).remove(QChar(u'】'));
        openingFault(menuerr::PaneLists, QStringLiteral("%1の一覧").arg(name), fault);
    });
}

int MenuForm::buildingCount() const
{
    return m_vscroll2->number();
}

void MenuForm::fillPaneFromRecord()
{
    const bool wasLoading = IsLoading;
    IsLoading = true;
    ProjectState& p = m_ctx.project;
    const db::Record& g = p.record.GaiyouRecord;
    if (g.isValid() && g.num("ID") != 0) {
        m_paneBinder->fill(g);
        p.LoadedPaneValues = m_paneBinder->loaded();
        SetCustomerFieldsEnabled(true);
    }
    const db::Record& s = p.record.ShikichiRecord;
    if (s.isValid() && s.num("ID") != 0) {
        const int count = qBound(1, p.BuildingCount, 3);
        if (m_vscroll2->number() != count)
            m_vscroll2->setNumber(count);
        else
            VScroll2_Change(count);
    }
    IsLoading = wasLoading;
}

void MenuForm::paneEdited()
{
    if (IsLoading)
        return;
    PaneChanged = true;
    EnableSaveButton();
}

void MenuForm::EnableSaveButton()
{
    if (PaneChanged && m_projectList->topLevelItemCount() > 0 && m_loadedKey != 0)
        if (QAction* save = saveAction())
            save->setEnabled(true);
}

void MenuForm::VScroll2_Change(int value)
{
    m_tousuLabel->setText(QString::number(value));
    m_ctx.project.BuildingCount = value;
    if (IsLoading || m_loadedKey == 0)
        return;
    PaneChanged = true;
    if (QAction* save = saveAction())
        save->setEnabled(true);
}

void MenuForm::ClearPanes()
{
    const bool wasLoading = IsLoading;
    IsLoading = true;
    m_paneBinder->fill(db::Record(m_paneBinder->tableDef()));
    m_ctx.project.LoadedPaneValues = m_paneBinder->loaded();
    IsLoading = wasLoading;
    PaneChanged = false;
    if (QAction* del = deleteAction())
        del->setEnabled(false);
    if (QAction* save = saveAction())
        save->setEnabled(false);
}

void MenuForm::SetCustomerFieldsEnabled(bool enabled)
{
    m_telText->setEnabled(enabled);
    for (QWidget* w : m_paneBinder->widgets())
        w->setEnabled(enabled);
    for (QWidget* w : {static_cast<QWidget*>(m_postBtn), static_cast<QWidget*>(m_addrBtn),
                       static_cast<QWidget*>(m_srchBtn2), static_cast<QWidget*>(m_srchBtn)})
        w->setEnabled(enabled);
}

void MenuForm::shutPanes()
{
    SetPanesEnabled(false);
    m_panesShut = true;
}

void MenuForm::SetPanesEnabled(bool enabled)
{
    m_panesShut = false;
    m_telText->setEnabled(enabled);
    m_frame3->setEnabled(enabled);
    m_frame2->setEnabled(enabled);
    m_srchBtn->setEnabled(enabled);
    // the schedule frames and the photo page's list and buttons
    for (const char* name : {"Frame10", "Frame5", "Frame6", "Frame7"})
        if (QWidget* w = m_schedulePage->findChild<QWidget*>(name))
            w->setEnabled(enabled);
    m_photoPage->setPhotoControlsEnabled(enabled);
}

// ---------------------------------------------------------------------------------------
// Postcode lookups of the applicant's address.

void MenuForm::ConnectPostcodeLookups()
{
    connect(m_postBtn, &QPushButton::clicked, this, [this] { PostBtn_Click(); });
    connect(m_addrBtn, &QPushButton::clicked, this, [this] { AddrBtn_Click(); });
}

void MenuForm::lookupAddressFromPostcode(int mode)
{
    BusyPointer busy;
    QString pref, rest;
    // the fields change only when a row was taken
    if (LookupAddressByPostcode(m_ctx, mode, m_post6, pref, rest) == postcode::LookupTaken)
        m_addr6->setText(pref + rest);
}

void MenuForm::PostcodeEnter()
{
    lookupAddressFromPostcode(postcode::EnterKey); // the Enter order then moves to the address
}

void MenuForm::PostBtn_Click()
{
    if (!m_post6->text().isEmpty())
        lookupAddressFromPostcode(postcode::Button);
}

void MenuForm::AddrBtn_Click()
{
    if (m_addr6->text().isEmpty())
        return;
    BusyPointer busy;
    postcode::FindOptions options;
    options.leavePickIndexAtZero = true;
    FindPostcodeByAddress(m_ctx, postcode::Button, {m_post6, m_addr6, nullptr}, options);
}
