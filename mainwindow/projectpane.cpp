// The project pane of the main window's first page: the building outline and the applicant
// fields of the loaded project's GAIYOU row, and the number of buildings (SHIKICHI.Tou1).
#include "mainwindow/menuform.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "forms/enterorder.h"
#include "forms/focuscolors.h"
#include "address/postcode.h"
#include "mainwindow/menucommands.h"
#include "mainwindow/photopage.h"
#include "mainwindow/schedulepage.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

// The eleven fields, in the order they are loaded, compared and saved.
struct PaneFieldDef {
    const char* name;   // control and GAIYOU column
    const char* label;
    bool combo;         // combo box with a list (accepts typed text too)
    bool imeOn;         // input method on (Japanese typing)
    bool outline;       // in the building outline frame (else the applicant frame)
};

const PaneFieldDef paneFieldDefs[] = {
    {"Kouji", "【工事名】", false, true, true},
    {"Buken", "【建築物の名称】", false, true, true},
    {"Furi1", "【フリガナ】", false, true, true},
    {"Furi2", "【イ．フリガナ】", false, true, false},
    {"Name7", "【ロ．建築主名】", false, true, false},
    {"Post6", "【ハ．郵便番号】", false, false, false},
    {"Addr6", "【ニ．住所】", false, true, false},
    {"Tel4", "【ホ．電話番号】", false, false, false},
    {"Shu1", "【建築主の種別】", true, true, false},
    {"Shu2", "【業種】", true, true, false},
    {"Kin1", "【資本の額又は出資の総額】", false, false, false},
};
constexpr int paneFieldCount = int(sizeof(paneFieldDefs) / sizeof(paneFieldDefs[0]));

QString PaneValues::* const paneSlots[paneFieldCount] = {
    &PaneValues::Kouji, &PaneValues::Buken, &PaneValues::Furi1, &PaneValues::Furi2,
    &PaneValues::Name7, &PaneValues::Post6, &PaneValues::Addr6, &PaneValues::Tel4,
    &PaneValues::Shu1,  &PaneValues::Shu2,  &PaneValues::Kin1,
};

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
    for (const PaneFieldDef& def : paneFieldDefs) {
        QWidget* field = nullptr;
        if (def.combo) {
            auto* combo = new QComboBox;
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            connect(combo, &QComboBox::activated, this, [this] { paneEdited(); });
            field = combo;
        } else {
            auto* edit = new QLineEdit;
            connect(edit, &QLineEdit::textChanged, this, [this] { paneEdited(); });
            FocusColors::attach(edit);
            field = edit;
        }
        field->setObjectName(def.name);
        if (!def.imeOn)
            field->setAttribute(Qt::WA_InputMethodEnabled, false);
        m_paneFields.append(field);
        auto* label = new QLabel(QString::fromUtf8(def.label));
        label->setObjectName(QStringLiteral("Label_%1").arg(def.name));
        if (def.outline) {
            grid3->addWidget(label, row3, 0);
            grid3->addWidget(field, row3, 1, 1, 2);
            ++row3;
        } else {
            grid2->addWidget(label, row2, 0);
            grid2->addWidget(field, row2, 1);
            ++row2;
        }
    }
    m_kouji = findChild<QLineEdit*>("Kouji");
    m_post6 = findChild<QLineEdit*>("Post6");
    m_addr6 = findChild<QLineEdit*>("Addr6");
    auto* kin1 = findChild<QLineEdit*>("Kin1");
    kin1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_postBtn = new QPushButton(QStringLiteral("住所"));
    m_postBtn->setObjectName("PostBtn");
    m_addrBtn = new QPushButton(QStringLiteral("〒"));
    m_addrBtn->setObjectName("AddrBtn");
    for (QPushButton* b : {m_postBtn, m_addrBtn})
        b->setFixedWidth(44);
    grid2->addWidget(m_postBtn, 2, 2);
    grid2->addWidget(m_addrBtn, 3, 2);
    auto* unit = new QLabel(QStringLiteral("百万円"));
    unit->setObjectName("Label_Kin1Unit");
    grid2->addWidget(unit, 7, 2);

    // Number of buildings of the application: 1 to 3, the upper arrow raises it.
    auto* frame9 = new QGroupBox(QStringLiteral("申請棟数"));
    frame9->setObjectName("Frame9");
    frame9->setStyleSheet(titleRoom);
    auto* h9 = new QHBoxLayout(frame9);
    h9->setContentsMargins(4, 0, 4, 0);
    m_vscroll2 = new QScrollBar(Qt::Vertical);
    m_vscroll2->setObjectName("VScroll2");
    m_vscroll2->setRange(1, 3);
    m_vscroll2->setInvertedAppearance(true);
    m_vscroll2->setInvertedControls(true);
    m_vscroll2->setFixedHeight(36);
    m_vscroll2->setValue(1);
    m_tousuLabel = new QLabel(QStringLiteral("1"));
    m_tousuLabel->setObjectName("TousuDispLabel");
    h9->addWidget(m_tousuLabel);
    h9->addWidget(m_vscroll2);
    grid2->addWidget(frame9, 4, 2, 3, 1);
    m_ctx.project.BuildingCount = 1;
    connect(m_vscroll2, &QScrollBar::valueChanged, this,
            [this](int value) { VScroll2_Change(value); });

    FocusColors::attach(m_telText);

    // Enter moves through the fields in this order.
    m_enterOrder = new EnterOrder(this);
    auto field = [this](const char* name) { return findChild<QWidget*>(name); };
    m_enterOrder->addTable({
        {field("Kouji"), field("Buken")},
        {field("Buken"), field("Furi1")},
        {field("Furi1"), field("Furi2")},
        {field("Furi2"), field("Name7")},
        {field("Name7"), field("Post6")},
        {field("Post6"), field("Addr6"), [this] { Post6Enter(); }},
        {field("Addr6"), field("Tel4")},
        {field("Tel4"), field("Shu1")},
        {field("Shu1"), field("Shu2")},
        {field("Shu2"), field("Kin1")},
        {field("Kin1"), nullptr},
        {m_telText, nullptr, [this] { SrchBtn2_Click(); }, false},
    });
    connect(m_srchBtn2, &QPushButton::clicked, this, [this] { SrchBtn2_Click(); });
    connect(m_srchBtn, &QPushButton::clicked, this, [this] { SrchBtn_Click(); });
    ConnectPostcodeLookups();
}

int MenuForm::buildingCount() const
{
    return m_vscroll2->value();
}

QString MenuForm::paneText(int i) const
{
    QWidget* w = m_paneFields.value(i);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    return {};
}

void MenuForm::setPaneText(int i, const QString& text)
{
    QWidget* w = m_paneFields.value(i);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int index = combo->findText(text, Qt::MatchExactly);
        combo->setCurrentIndex(index);
        combo->setEditText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    }
}

void MenuForm::fillPaneFromRecord()
{
    const bool wasLoading = IsLoading;
    IsLoading = true;
    ProjectState& p = m_ctx.project;
    const db::Record& g = p.record.GaiyouRecord;
    if (g.isValid() && g.num("ID") != 0) {
        for (int i = 0; i < paneFieldCount; ++i)
            setPaneText(i, g.text(QString::fromLatin1(paneFieldDefs[i].name)));
        for (int i = 0; i < paneFieldCount; ++i)
            p.LoadedPaneValues.*paneSlots[i] = paneText(i);
        SetCustomerFieldsEnabled(true);
    }
    const db::Record& s = p.record.ShikichiRecord;
    if (s.isValid() && s.num("ID") != 0) {
        const int count = qBound(1, p.BuildingCount, 3);
        if (m_vscroll2->value() != count)
            m_vscroll2->setValue(count);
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
    for (int i = 0; i < paneFieldCount; ++i)
        setPaneText(i, QString());
    for (QWidget* w : m_paneFields)
        if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setCurrentIndex(-1);
    m_ctx.project.LoadedPaneValues = PaneValues();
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
    for (QWidget* w : m_paneFields)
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

void MenuForm::Post6Enter()
{
    lookupAddressFromPostcode(postcode::EnterKey); // the Enter order then moves to Addr6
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
