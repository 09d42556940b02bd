// The project pane of the main window's first page: the building outline and the applicant
// fields of the loaded project's GAIYOU row, and the number of buildings (SHIKICHI.Tou1).
#include "mainwindow/menuform.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "forms/enterorder.h"
#include "forms/focuscolors.h"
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
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// How the pane uses some of its fields.
enum PaneTag { OutlineFrame = 1, PostcodeBox, AddressBox };

// The eleven fields, in the order they are loaded, compared and saved; Enter walks them in
// this order. Typing marks an edit in a text box; in a combo box only a pick does.
const forms::FieldTable& paneFields()
{
    using namespace forms;
    static const QString renamed = QStringLiteral("他の方が、編集中に名前を変更しています。");
    static const QString changed = QStringLiteral("他の方が、編集中にふりがなを変更しています。");
    static const FieldTable table{
        line("Kouji").imeOn().captioned("【工事名】").tagged(OutlineFrame).onConflict(renamed),
        line("Buken").imeOn().captioned("【建築物の名称】").tagged(OutlineFrame).onConflict(changed),
        line("Furi1").imeOn().captioned("【フリガナ】").tagged(OutlineFrame).onConflict(changed),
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

} // namespace

void MenuForm::buildPane(QWidget* host)
{
    m_frame3 = new QGroupBox(QStringLiteral("《建築物概要》"), host);
    m_frame3->setObjectName("Frame3");
    m_frame2 = new QGroupBox(QStringLiteral("【建築主（申請者氏名）】"), host);
    m_frame2->setObjectName("Frame2");
    auto* grid3 = new QGridLayout(m_frame3);
    // Room for the last wide bracket of a title, which the style measures short.
    const QString titleRoom = QStringLiteral("QGroupBox::title { padding-right: 6px; }");
    m_frame3->setStyleSheet(titleRoom);
    m_frame2->setStyleSheet(titleRoom);
    auto* grid2 = new QGridLayout(m_frame2);
    for (QGridLayout* g : {grid3, grid2}) {
        g->setContentsMargins(4, 2, 4, 2);
        g->setVerticalSpacing(1);
        g->setHorizontalSpacing(4);
    }

    int row3 = 0, row2 = 0;
    for (const forms::Field& def : paneFields()) {
        QWidget* field = forms::RecordBinder::createWidget(def);
        QWidget* label = forms::RecordBinder::createCaption(def);
        if (def.tag == OutlineFrame) {
            grid3->addWidget(label, row3, 0);
            grid3->addWidget(field, row3, 1, 1, 2);
            ++row3;
        } else {
            grid2->addWidget(label, row2, 0);
            grid2->addWidget(field, row2, 1);
            ++row2;
        }
    }
    m_paneBinder = new forms::RecordBinder(db::table(project::ProjectDatabase, "GAIYOU"),
                                           paneFields(), host);
    connect(m_paneBinder, &forms::RecordBinder::edited, this, [this] { paneEdited(); });
    m_firstPaneField = qobject_cast<QLineEdit*>(m_paneBinder->widgets().constFirst());
    m_post6 = qobject_cast<QLineEdit*>(m_paneBinder->widgetTagged(PostcodeBox));
    m_addr6 = qobject_cast<QLineEdit*>(m_paneBinder->widgetTagged(AddressBox));

    m_postBtn = new QPushButton(QStringLiteral("住所"));
    m_postBtn->setObjectName("PostBtn");
    m_addrBtn = new QPushButton(QStringLiteral("〒"));
    m_addrBtn->setObjectName("AddrBtn");
    for (QPushButton* b : {m_postBtn, m_addrBtn})
        b->setFixedWidth(44);
    grid2->addWidget(m_postBtn, 2, 2);
    grid2->addWidget(m_addrBtn, 3, 2);
    // the unit after the capital
    auto* unit = new QLabel(QStringLiteral("百万円"));
    unit->setObjectName(QStringLiteral("Label_%1Unit").arg(m_paneBinder->widgets().constLast()->objectName()));
    grid2->addWidget(unit, 7, 2);

    // Number of buildings of the application: 1 to 3, the upper arrow raises it.
    auto* frame9 = new QGroupBox(QStringLiteral("申請棟数"));
    frame9->setObjectName("Frame9");
    frame9->setStyleSheet(titleRoom);
    auto* h9 = new QHBoxLayout(frame9);
    h9->setContentsMargins(4, 0, 4, 0);
    m_vscroll2 = new forms::StepBar;
    m_vscroll2->setObjectName("VScroll2");
    m_vscroll2->setNumberRange(1, 3);
    m_vscroll2->setFixedHeight(36);
    m_vscroll2->setNumber(1);
    m_tousuLabel = new QLabel(QStringLiteral("1"));
    m_tousuLabel->setObjectName("TousuDispLabel");
    h9->addWidget(m_tousuLabel);
    h9->addWidget(m_vscroll2);
    grid2->addWidget(frame9, 4, 2, 3, 1);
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
    m_paneBinder->fillLookupLists();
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

void MenuForm::SetPanesEnabled(bool enabled)
{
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
