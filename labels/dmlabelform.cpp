#include "labels/dmlabelform.h"

#include "labels/recipientchooser.h"

#include "app/appcontext.h"
#include "app/common.h"
#include "app/pause.h"
#include "platform/errorlog.h"
#include "app/textroutines.h"
#include "forms/inputfilters.h"
#include "forms/layouttable.h"
#include "forms/recordbinder.h"
#include "labels/updown.h"
#include "platform/database.h"
#include "platform/printer.h"
#include "platform/prompt.h"
#include "platform/recordsave.h"
#include "platform/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace forms;
using namespace labels;

namespace {

const QString store = QStringLiteral("anotheroption");
// A layout the user picks, names or saves is no longer stored.
const QString layoutGoneText = QStringLiteral("このラベルの設定は、他の方が削除しています。");
const QColor white(255, 255, 255);
const QColor chosenYellow(255, 255, 192); // &HC0FFFF
const QColor offPaperGrey(192, 192, 192);  // a label that does not lie on the paper

// A label of the preview: its frame, and the texts of its items as they print (the item
// widgets above it only hold the texts and take the mouse).
class SlotFrame : public QFrame {
public:
    using QFrame::QFrame;
    std::function<void(QPainter&)> drawTexts;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        if (drawTexts) {
            QPainter painter(this);
            drawTexts(painter);
        }
    }
};

// An item of a label: its text, drawn by its label (a text may take more room than the
// item's own box: further lines below it, up to the label's edge).
class ItemLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {}
};

DMLabelForm::RecipientChooser& chooserHook()
{
    static DMLabelForm::RecipientChooser chooser = DMLabelForm::programRecipientChooser();
    return chooser;
}

int px(double twipsValue) { return int(nearest(twipsValue / twips::perPixel)); }

// A print's labels are laid out so many at a step (a step of long texts on a busy machine
// takes some 50 ms), its progress shown once it has taken this long.
constexpr int PrintStepLabels = 25;
int& progressDelay()
{
    static int ms = 1000;
    return ms;
}

// The window's first size, and the width of the settings on its left (twips).
constexpr int WindowWidthTwips = 14505;
constexpr int WindowHeightTwips = 10350;
constexpr int SettingsWidthTwips = 2760;

// The settings on the left: the sheet (Frame1), the layouts, recipients and printing
// (Frame3) and the chosen recipients' grid; the status bar along the bottom; the preview
// beside them is placed as the window's size allows.
QList<forms::Frame> labelLayout()
{
    using namespace forms;
    const auto caption = [](const char* name, const QString& text, int left, int top, int width) {
        return fixed(text).named(QString::fromLatin1(name)).at(left, top, width, 255);
    };
    QList<Line> sheet{
        {caption("Label7", QStringLiteral("列"), 240, 240, 300), field("RetuText").at(240, 480, 375, 270),
         slot("RetuUpDown").at(600, 480, 255, 255), caption("Label9", QStringLiteral("×"), 870, 525, 200), // clear of the arrows
         caption("Label8", QStringLiteral("行"), 1080, 240, 300), field("GyouText").at(1080, 480, 375, 270),
         slot("GyouUpDown").at(1440, 480, 255, 255)},
    };
    const char* labelNames[] = {"Label1", "Label2", "Label3", "Label4", "Label10", "Label11", "Label5", "Label6"};
    const QString captions[] = {QStringLiteral("上余白"), QStringLiteral("下余白"), QStringLiteral("左余白"),
                                QStringLiteral("右余白"), QStringLiteral("縦間隔"), QStringLiteral("横間隔"),
                                QStringLiteral("ﾗﾍﾞﾙ幅"), QStringLiteral("ﾗﾍﾞﾙ高")};
    for (int i = 0; i < 8; ++i)
        sheet += Line{caption(labelNames[i], captions[i], 240, 870 + 280 * i, 615),
                      field(QStringLiteral("SpaceText_%1").arg(i)).at(840, 840 + 280 * i, 615, 270),
                      slot(QStringLiteral("LBUpDown_%1").arg(i)).at(1440, 840 + 280 * i, 255, 255)};

    // The settings column is wider than the design's by `wider`, so that the layout names
    // and the buttons' captions show whole, and its lines stand a little closer, so that the
    // window fits a small screen.
    const int wider = SettingsWidthTwips - 2055;
    const int full = 1815 + wider;
    const QList<Line> data{
        {caption("Label12", QStringLiteral("登録DM名"), 120, 270, 1000), field("IDText").at(1320 + wider, 240, 615, 270)},
        {field("DMnameText").at(120, 540, full, 270)},
        {field("DMCombo").at(120, 870, full, 300)},
        {slot("SaveBtn").at(120, 1230, full - 1440, 330),
         button("Command1", QStringLiteral("新規")).tipped(QStringLiteral("ラベル名を新規追加します。"))
             .at(full - 1320, 1230, 720, 330),
         button("DelBtn", QStringLiteral("削除")).tipped(QStringLiteral("現在表示されているラベル名を削除します。"))
             .at(full - 600, 1230, 720, 330)},
        {button("TopBtn", QStringLiteral("TOP位置")).tipped(QStringLiteral("先頭ラベルから印刷します。"))
             .at(120, 1620, full / 3, 330),
         button("PosBtn", QStringLiteral("指定位置")).tipped(QStringLiteral("指定した場所から印刷します。"))
             .at(120 + full / 3, 1620, full / 3, 330),
         button("RndmBtn", QStringLiteral("ランダム")).tipped(QStringLiteral("ランダムに選択した場所から印刷します。"))
             .at(120 + 2 * (full / 3), 1620, full - 2 * (full / 3), 330)},
        {caption("Label14", QStringLiteral("選択数："), 120, 2010, 900),
         caption("ChoiceNum", QStringLiteral("0"), 1080, 2010, 855 + wider)},
        {caption("Label13", QStringLiteral("表示ページ："), 120, 2340, 960), field("PageText").at(1080, 2310, 420, 270),
         caption("PageLabel", QStringLiteral("/"), 1530, 2340, 405 + wider)},
        {button("BackBtn", QStringLiteral("<<")).tipped(QStringLiteral("前頁を表示します。"))
             .at(120, 2640, full / 2 - 5, 330),
         button("NextBtn", QStringLiteral(">>")).tipped(QStringLiteral("次ページを表示します。"))
             .at(120 + full / 2, 2640, full - full / 2, 330)},
        {caption("Label15", QStringLiteral("敬称"), 120, 3060, 540), field("HonoCombo").at(720, 3030, 1215 + wider, 300)},
        {button("UserPop", QStringLiteral("顧客選択")).tipped(QStringLiteral("印刷する顧客名を選択します。"))
             .at(120, 3420, full, 375)},
        {button("PrnBtn", QStringLiteral("印  刷")).tipped(QStringLiteral("選択された顧客データを印刷します。"))
             .at(120, 3840, full, 375)},
        {slot("HelpBtn").at(120, 4260, 420, 375), slot("CloseBtn").at(840 + wider, 4260, 1095, 375)},
    };
    return {
        Frame{"Frame1", QStringLiteral("ラベル位置"), 0, sheet}.at(0, 0, SettingsWidthTwips, 3255),
        Frame{"Frame3", QStringLiteral("データ選択"), 0, data}.at(0, 3300, SettingsWidthTwips, 4740),
        {{}, {}, 0, {{slot("MSFlexGrid1").at(0, 8100, SettingsWidthTwips, 1920), slot("StatusBar1").docksBottom()}}},
    };
}

void setBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QString trimHalfWidthSpaces(const QString& s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s[from] == u' ')
        ++from;
    while (to > from && s[to - 1] == u' ')
        --to;
    return s.mid(from, to - from);
}

// A value of a layout column as a load shows it: a Null as the design layout's.
QVariant asLoaded(const QString& column, const QVariant& stored)
{
    db::Record r(db::table(store, "DMlabel"));
    r.set(column, stored);
    return r.get(column);
}

// A stored layout row, a column without a value read as the design layout's.
std::optional<db::Record> readLayoutRow(const db::Database& db, qint64 id)
{
    const db::TableDef& def = db::table(store, "DMlabel");
    const std::optional<db::Row> row = db.selectOne("SELECT * FROM DMlabel WHERE ID = ?", {id});
    if (!row)
        return std::nullopt;
    db::Record r(def);
    for (const db::Column& c : def.columns) {
        if (!row->has(c.name))
            continue;
        if (row->isNull(c.name))
            r.set(c.name, c.defaultValue.isValid() ? c.defaultValue : c.emptyValue());
        else
            r.set(c.name, row->value(c.name));
    }
    return r;
}

} // namespace

struct DMLabelForm::PrintRun {
    QSizeF paper;
    LabelModel model; // the sheet as it stood at 印刷
    QList<DmRecipient> recipients;
    QList<PrintedLabel> labels;
    qsizetype next = 0; // the next label to lay out
    QElapsedTimer clock;
    std::optional<BusyPointer> busy;
    bool stepPosted = false;
    bool held = false; // while the window asks whether it may close
};

// ---------------------------------------------------------------------------------------
// Fields

FieldTable DMLabelForm::layoutFields()
{
    // Typing in a box is no edit: the sheet follows on Enter, and only spin steps, drags,
    // fonts and the renaming mark the layout changed. The combo's text (the row's Name) is
    // the window's own: it is also the list of layouts and is not filled by a load.
    FieldTable t;
    t << line("SIDE").named("RetuText").imeOff().marks(on::None).enterStays();
    t << line("LENG").named("GyouText").imeOff().marks(on::None).enterStays();
    for (int i = 0; i < 8; ++i)
        t << line(geometryColumn(i)).named(QStringLiteral("SpaceText_%1").arg(i)).imeOff()
                 .marks(on::None).enterStays();
    return t;
}

FieldTable DMLabelForm::activeFields()
{
    FieldTable t;
    t << line("DM_ID").named("IDText").marks(on::None).enterPasses();
    t << line("DM_NAME").named("DMnameText").marks(on::None).enterPasses();
    return t;
}

// ---------------------------------------------------------------------------------------
// The window

DMLabelForm::DMLabelForm(AppContext& context, QWidget* parent) : FieldWindow(context, parent)
{
    setObjectName("DMLabelForm");
    setWindowTitle(QStringLiteral("DMラベル印刷"));
    setCloseQuestion({QStringLiteral("データが編集されています。　保存しますか？"),
                      QStringLiteral("保存確認"), msg::YesNo | msg::Exclamation});
    buildControls();
    m_layout = bindFields(db::table(store, "DMlabel"), layoutFields());
    m_active = bindFields(db::table(store, "ACT_DM"), activeFields());
    wireHandlers();
    setApplyAction([this] { SaveBtn_Click(); });
    setHelpPage(QStringLiteral("\\MANUAL\\dm_label.html"));
    setHelpModal(true);
    resize(px(WindowWidthTwips), px(WindowHeightTwips));
    Form_Load();
}

DMLabelForm::~DMLabelForm() = default;

void DMLabelForm::setRecipientChooser(RecipientChooser chooser) { chooserHook() = std::move(chooser); }

DMLabelForm::RecipientChooser DMLabelForm::programRecipientChooser()
{
    // 顧客選択 opens the recipient chooser with the program's lists and takes them back.
    return [](DMLabelForm& form) {
        LabelState& lists = form.context().labels;
        dmchooser::ChooseDmRecipients(form.context(), &form, lists,
                                      [&lists](const dmchooser::Lists& chosen) { lists = chosen; });
    };
}

QList<DmRecipient>& DMLabelForm::chosen() { return context().labels.DmChosen; }
const QList<DmRecipient>& DMLabelForm::chosen() const { return context().labels.DmChosen; }

void DMLabelForm::buildControls()
{
    // The controls of the window's own are made when the build reaches them, so that the
    // Tab order follows the layout.
    forms::LayoutBuilder layout(layoutFields());
    layout.addFields(activeFields());
    // the window's own boxes, bound to no table
    layout.addFields({combo("DMCombo"), line("PageText"), combo("HonoCombo")});
    const auto spinButton = [this](UpDown*& button, const QString& name) {
        return [this, &button, name] {
            button = new UpDown(this);
            button->setObjectName(name);
            return button;
        };
    };
    layout.provide("RetuUpDown", spinButton(RetuUpDown, "RetuUpDown"));
    layout.provide("GyouUpDown", spinButton(GyouUpDown, "GyouUpDown"));
    for (int i = 0; i < 8; ++i)
        layout.provide(QStringLiteral("LBUpDown_%1").arg(i), spinButton(LBUpDown[i], QStringLiteral("LBUpDown_%1").arg(i)));
    layout.provide("SaveBtn", [this] {
        SaveBtn = applyButton("SaveBtn", QStringLiteral("設定保存"));
        SaveBtn->setToolTip(QStringLiteral("現在編集した情報を上書き保存します。"));
        return SaveBtn;
    });
    layout.provide("HelpBtn", [this] { return helpButton("HelpBtn"); });
    layout.provide("CloseBtn", [this] {
        CloseBtn = okButton("CloseBtn", QStringLiteral("閉じる"));
        CloseBtn->setToolTip(QStringLiteral("DMラベル印刷を終了します。"));
        return CloseBtn;
    });
    layout.provide("MSFlexGrid1", [this] {
        MSFlexGrid1 = new QTableWidget(this);
        MSFlexGrid1->horizontalHeader()->hide();
        MSFlexGrid1->verticalHeader()->hide();
        MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        MSFlexGrid1->setSelectionMode(QAbstractItemView::NoSelection);
        MSFlexGrid1->setColumnCount(8);
        MSFlexGrid1->setRowCount(2);
        return MSFlexGrid1;
    });
    layout.provide("StatusBar1", [this] {
        StatusBar1 = new QStatusBar;
        StatusBar1->setSizeGripEnabled(false);
        return StatusBar1;
    });
    layout.build(labelLayout(), {this});
    // the progress of a print being prepared, shown once it takes a while
    PrintProgress = new QProgressBar;
    PrintProgress->setObjectName("PrintProgress");
    StatusBar1->addPermanentWidget(PrintProgress);
    PrintProgress->hide();

    Frame1 = layout.widgetAs<QGroupBox>("Frame1");
    Frame3 = layout.widgetAs<QGroupBox>("Frame3");
    RetuText = layout.widgetAs<QLineEdit>("RetuText");
    GyouText = layout.widgetAs<QLineEdit>("GyouText");
    for (int i = 0; i < 8; ++i)
        SpaceText[i] = layout.widgetAs<QLineEdit>(QStringLiteral("SpaceText_%1").arg(i));
    DMCombo = layout.widgetAs<QComboBox>("DMCombo");
    DMCombo->setFont(JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    PageText = layout.widgetAs<QLineEdit>("PageText");
    PageText->setReadOnly(true);
    HonoCombo = layout.widgetAs<QComboBox>("HonoCombo");
    HonoCombo->addItems({QStringLiteral("様"), QStringLiteral("御中")});
    HonoCombo->setEditText(QStringLiteral("様"));
    HonoCombo->setToolTip(QStringLiteral("付加する敬称を選択または入力してください。"));
    IDText = layout.widgetAs<QLineEdit>("IDText");
    IDText->setEnabled(false);
    DMnameText = layout.widgetAs<QLineEdit>("DMnameText");
    Command1 = layout.widgetAs<QPushButton>("Command1");
    DelBtn = layout.widgetAs<QPushButton>("DelBtn");
    TopBtn = layout.widgetAs<QPushButton>("TopBtn");
    PosBtn = layout.widgetAs<QPushButton>("PosBtn");
    RndmBtn = layout.widgetAs<QPushButton>("RndmBtn");
    for (QPushButton* b : {TopBtn, PosBtn, RndmBtn}) {
        b->setAutoFillBackground(true);
        QFont small = b->font();
        small.setPointSizeF(7.5);
        b->setFont(small);
    }
    ChoiceNum = layout.widgetAs<QLabel>("ChoiceNum");
    PageLabel = layout.widgetAs<QLabel>("PageLabel");
    BackBtn = layout.widgetAs<QPushButton>("BackBtn");
    NextBtn = layout.widgetAs<QPushButton>("NextBtn");
    UserPop = layout.widgetAs<QPushButton>("UserPop");
    PrnBtn = layout.widgetAs<QPushButton>("PrnBtn");

    // The preview: the sheet at full size inside a viewport.
    PicPreview = new QWidget(this);
    PicPreview->setObjectName("PicPreview");
    setBackground(PicPreview, QColor(128, 128, 128));
    PicDoc = new QWidget(PicPreview);
    PicDoc->setObjectName("PicDoc");
    setBackground(PicDoc, white);
    PicDoc->resize(px(A4WidthTwips), px(A4HeightTwips));
    for (int s = 0; s < SlotCount; ++s) {
        auto* slot = new SlotFrame(PicDoc);
        slot->drawTexts = [this, s](QPainter& painter) { drawSlotTexts(painter, s); };
        slot->setObjectName(QStringLiteral("DMLabel_%1").arg(s));
        slot->setFrameShape(QFrame::Box);
        slot->setProperty("labelSlot", s);
        slot->installEventFilter(this);
        setBackground(slot, white);
        slot->hide();
        DMLabel[s] = slot;
        for (int k = 0; k < ItemKinds; ++k) {
            auto* item = new ItemLabel(itemPlaceholder(k), slot);
            item->setObjectName(QStringLiteral("%1_%2").arg(itemControl(k)).arg(s));
            item->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            item->setProperty("labelSlot", s);
            item->setProperty("labelKind", k);
            item->installEventFilter(this);
            item->setFont(JapaneseFont(designFontName(), DesignFontSize));
            m_items[k][s] = item;
        }
    }
    HScroll = new QScrollBar(Qt::Horizontal, this);
    HScroll->setObjectName("HScroll");
    VScroll = new QScrollBar(Qt::Vertical, this);
    VScroll->setObjectName("VScroll");
    StatusBar1->raise(); // above the preview, however small the window
    for (int k = 0; k < ItemKinds; ++k)
        showItems(k);
    // The design layout, shown until a layout is read.
    RetuText->setText(QString::number(DesignColumns));
    GyouText->setText(QString::number(DesignRows));
    for (int i = 0; i < 8; ++i)
        SpaceText[i]->setText(numberText(DesignMillimetres[i]));
}

void DMLabelForm::wireHandlers()
{
    // Layouts.
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtn_Click(); });
    // Only a choice in a list loads a layout or changes the honorific's pages (both lists, made
    // from the table, pick only from their entries); a typed name is a renaming, even when it
    // equals another layout's.
    connect(DMCombo->lineEdit(), &QLineEdit::textEdited, this, [this] { DMCombo_Change(); });
    connect(DMCombo, &QComboBox::activated, this, [this](int index) { DMCombo_Click(index); });
    DMCombo->lineEdit()->installEventFilter(this);

    // Geometry.
    connect(RetuUpDown, &UpDown::changed, this, [this] { spinCount(RetuUpDown, RetuText); });
    connect(GyouUpDown, &UpDown::changed, this, [this] { spinCount(GyouUpDown, GyouText); });
    for (int i = 0; i < 8; ++i)
        connect(LBUpDown[i], &UpDown::changed, this, [this, i] { LBUpDown_Change(i); });
    m_layout->onEnter("RetuText", [this] { ApplySheetGeometry(); });
    m_layout->onEnter("GyouText", [this] { ApplySheetGeometry(); });
    for (int i = 0; i < 8; ++i)
        m_layout->onEnter(QStringLiteral("SpaceText_%1").arg(i), [this] {
            PlaceLabelSlots();
            FillPageLabels(); // labels moved onto the paper or off it
        });
    const auto follow = [this] {
        PicDoc->move(-px(HScroll->value()), -px(VScroll->value()));
    };
    connect(HScroll, &QScrollBar::valueChanged, this, follow);
    connect(HScroll, &QScrollBar::sliderMoved, this, follow);
    connect(VScroll, &QScrollBar::valueChanged, this, follow);
    connect(VScroll, &QScrollBar::sliderMoved, this, follow);

    // Slots, pages and printing.
    connect(TopBtn, &QPushButton::clicked, this, [this] { TopBtn_Click(); });
    connect(PosBtn, &QPushButton::clicked, this, [this] { PosBtn_Click(); });
    connect(RndmBtn, &QPushButton::clicked, this, [this] { RndmBtn_Click(); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtn_Click(); });
    connect(BackBtn, &QPushButton::clicked, this, [this] { BackBtn_Click(); });
    connect(HonoCombo, &QComboBox::activated, this, [this] { HonoCombo_Click(); });
    // A typed honorific (or none) is printed as typed: the labels shown take it at once.
    connect(HonoCombo, &QComboBox::editTextChanged, this, [this] { FillPageLabels(); });
    connect(UserPop, &QPushButton::clicked, this, [this] { UserPop_Click(); });
    connect(PrnBtn, &QPushButton::clicked, this, [this] { PrnBtn_Click(); });
}

// ---------------------------------------------------------------------------------------
// Layouts

void DMLabelForm::Form_Load()
{
    WindowLoading = 1;
    beginOpening(); // what the opening could not read is told once
    FormatChosenPostcodes();
    PrepareRecipientGrid();
    ListLabelLayouts();
    LoadActiveLabelLayout();
    endOpening();
    DelBtn->setEnabled(layoutLoaded());
    SyncSpinButtons();
    ApplySheetGeometry();
    WindowLoading = 0;
    ClearLayoutChanged();
    ShowItemPlaceholders();
    TopBtn_Click();
    ShowPageStatus();
    resize(px(WindowWidthTwips), height());
    FillPageLabels();
    ShowPageStatus();
}

bool DMLabelForm::layoutLoaded() const { return !IDText->text().trimmed().isEmpty(); }

qint64 DMLabelForm::shownId() const { return qint64(leadingNumber(IDText->text())); }

void DMLabelForm::tellStoreFault(const db::DbError& fault)
{
    if (WindowLoading == 1) {
        tellReadFailed(-1, QStringLiteral("ラベル位置を読み書きできませんでした。"), fault.message(),
                       QStringLiteral("DMラベル: %1").arg(fault.logText()));
        return;
    }
    LogError(-1, QStringLiteral("DMラベル: %1").arg(fault.logText()));
    Prompt::message(this, QStringLiteral("ラベル位置を読み書きできませんでした。\n%1").arg(fault.message()),
                    msg::OkOnly | msg::Critical, QStringLiteral("DMラベル印刷"));
}

void DMLabelForm::ListLabelLayouts()
{
    QList<db::Row> rows;
    try {
        rows = db::Database(store).select(
            QStringLiteral("SELECT ID, Name FROM DMlabel ORDER BY SORT_NUM, ID"));
    } catch (const db::DbError& e) {
        tellStoreFault(e);
        return;
    }
    const QString text = DMCombo->currentText();
    const QSignalBlocker quiet(DMCombo);
    DMCombo->clear();
    if (!rows.isEmpty()) {
        LabelLayoutList.clear();
        for (const db::Row& r : rows) {
            DMCombo->addItem(r.text("Name"));
            LabelLayoutList.append({r.num("ID"), r.text("Name")});
        }
    }
    // The shown name stays: the next store takes the row's name from it.
    showComboName(text);
}

void DMLabelForm::showComboName(const QString& name)
{
    // A stored name is shown whole, a line break of an older program's included, and the
    // next store writes it back as it is unless the user edits it.
    const StoredText asStored(DMCombo->lineEdit());
    const QSignalBlocker quiet(DMCombo);
    if (DMCombo->itemText(DMCombo->currentIndex()) != name) // a picked entry stays the one picked
        DMCombo->setCurrentIndex(DMCombo->findText(name, Qt::MatchExactly));
    DMCombo->setEditText(name);
}

void DMLabelForm::showActiveName(const QString& name)
{
    const StoredText asStored(DMnameText);
    DMnameText->setText(name);
}

void DMLabelForm::LoadActiveLabelLayout()
{
    try {
        const db::Database db(store);
        const QList<db::Row> rows = db.select(QStringLiteral("SELECT * FROM ACT_DM ORDER BY ID"));
        if (rows.isEmpty())
            return;
        const db::Record active = db::Record::fromRow(db::table(store, "ACT_DM"), rows.first());
        if (readLayoutRow(db, active.num("DM_ID"))) {
            m_active->fill(active);
            showComboName(active.text("DM_NAME"));
        } else {
            // The layout in use is no longer stored (deleted by another copy, or a file left
            // so): the window opens on the first layout of the list, as after a delete, and
            // holds the stored choice as read: it stays until the user chooses a layout.
            // Without any layout the window opens with none.
            const std::optional<db::Row> first =
                db.selectOne(QStringLiteral("SELECT ID, Name FROM DMlabel ORDER BY SORT_NUM, ID"));
            if (!first)
                return;
            db::Record windows(db::table(store, "ACT_DM"));
            windows.set("DM_ID", first->num("ID"));
            windows.set("DM_NAME", first->text("Name"));
            m_active->fill(windows, 0, &active);
            showComboName(windows.text("DM_NAME"));
        }
        DMnameText->setCursorPosition(0);
        DMCombo->lineEdit()->setCursorPosition(0);
        LoadLabelLayout(shownId());
    } catch (const db::DbError& e) {
        tellStoreFault(e);
    }
}

bool DMLabelForm::LoadLabelLayout(qint64 id)
{
    m_addedId = 0; // a row shown from now on is read, or stands as the window shows it
    std::optional<db::Record> row;
    // A row not read: the window keeps what it shows, and that stands for what it read, so
    // that a save of that ID writes only what the user changes from now on.
    const auto keepShown = [this, id] {
        m_layoutAsShown = layoutValues();
        m_layoutAsShown.set("ID", id);
        m_layoutAsRead = m_layoutAsShown;
    };
    try {
        row = readLayoutRow(db::Database(store), id);
    } catch (const db::DbError& e) {
        tellStoreFault(e);
        keepShown();
        return false;
    }
    if (!row) {
        keepShown();
        return false;
    }
    m_goneId = 0;
    m_layoutAsRead = *row;
    m_layout->fill(*row);
    for (int k = 0; k < ItemKinds; ++k) {
        const ItemColumns c = itemColumns(k);
        m_model.cellX[k][0] = qint16(row->num(c.x));
        m_model.cellY[k][0] = qint16(row->num(c.y));
        m_model.fonts[k] = {row->real(c.size), row->text(c.name)};
    }
    PlaceLabelItems();
    m_layoutAsShown = layoutValues();
    m_layoutAsShown.set("ID", id);
    return true;
}

void DMLabelForm::PlaceLabelItems()
{
    m_model.setCounts(RetuText->text(), GyouText->text());
    m_model.placeItems();
    for (int k = 0; k < ItemKinds; ++k)
        showItems(k);
}

db::Record DMLabelForm::layoutValues(QStringList* columns) const
{
    db::Record values(db::table(store, "DMlabel"));
    values.set("SIDE", countValue(RetuText->text(), 1, MaxColumns, m_model.columns));
    values.set("LENG", countValue(GyouText->text(), 1, MaxRows, m_model.rows));
    values.set("Name", DMCombo->currentText());
    QStringList names{"SIDE", "LENG", "Name"};
    for (int i = 0; i < 8; ++i) {
        values.set(geometryColumn(i), leadingNumber(SpaceText[i]->text()));
        names << geometryColumn(i);
    }
    for (int k = 0; k < ItemKinds; ++k) {
        const ItemColumns c = itemColumns(k);
        values.set(c.x, m_model.cellX[k][0]);
        values.set(c.y, m_model.cellY[k][0]);
        values.set(c.size, m_model.fonts[k].size);
        values.set(c.name, m_model.fonts[k].name);
        names << c.x << c.y << c.size << c.name;
    }
    if (columns)
        *columns = names;
    return values;
}

bool DMLabelForm::SaveLabelLayout(qint64 id, const QString& name, bool choosesLayout)
{
    if (!layoutLoaded()) {
        // No layout in the window (none chosen yet, or none could be read at the opening):
        // the changes made to it have no row to go to, and are not reported stored.
        if (!hasUnsavedEdits() || choosesLayout)
            return true;
        Prompt::message(this,
                        QStringLiteral("保存するラベルの設定が選ばれていないため、保存できませんでした。\n"
                                       "「新規」で新しい設定として保存できます。"),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("DMラベル印刷"));
        return false;
    }
    db::Database db(store);
    QList<db::SaveRequest> requests;
    m_activeRequest = -1;
    db::SaveRequest row;
    row.table = "DMlabel";
    row.keyColumn = "ID";
    row.key = id;
    row.values = layoutValues(&row.columns);
    // The row shown is written where the user changed it (a value shown otherwise than
    // stored and left alone is not written); the row 新規 has just added (a copy of the
    // layout shown) takes every value; a row the window did not read is written where the
    // user changed what the window showed.
    const bool added = id == m_addedId;
    const bool sameRow = m_layoutAsRead.isValid() && m_layoutAsRead.num("ID") == id;
    db::Record shown = m_layoutAsShown.isValid() ? m_layoutAsShown : layoutValues();
    if (added) {
        row.wholeRow = true;
    } else if (sameRow) {
        row.loaded = &m_layoutAsShown;
        row.read = &m_layoutAsRead;
    } else {
        row.loaded = &shown;
        row.read = &shown;
    }
    m_layoutRequest = int(requests.size());
    requests << row;
    try {
        const QList<db::Row> act = db.select(QStringLiteral("SELECT ID FROM ACT_DM ORDER BY ID"));
        if (!act.isEmpty()) {
            // The layout in use is written where the user changed it since the window read
            // it (its name typed), or where the user chose it (a pick, 新規, the renaming):
            // another copy's choice stays where this window only stores the layout it shows.
            // It is written with its row only: a layout another copy deleted is never the
            // layout in use.
            db::SaveRequest r;
            r.table = "ACT_DM";
            r.keyColumn = "ID";
            r.key = act.first().num("ID");
            r.values = db::Record(db::table(store, "ACT_DM"));
            r.values.set("DM_ID", id);
            r.values.set("DM_NAME", name);
            r.columns = {"DM_ID", "DM_NAME"};
            m_active->changesOnly(r);
            r.together << r.columns; // the layout and its name, one choice
            r.withRowOf = m_layoutRequest;
            if (choosesLayout) {
                r.always = r.columns;
                // The layout chosen is in use under its name as stored: where the window's
                // name was not stored (another user renamed it meanwhile), theirs.
                const QString shownName = row.values.text("Name");
                r.follow = [shownName](db::Record& values, const db::Record& layout) {
                    if (layout.text("Name") != shownName)
                        values.set("DM_NAME", layout.text("Name"));
                };
            }
            m_activeRequest = int(requests.size());
            requests << r;
        }
    } catch (const db::DbError& e) {
        tellStoreFault(e);
        return false;
    }
    m_activeFollowsName = choosesLayout && m_activeRequest >= 0;
    const int fills = m_active->fillCount();
    const db::SaveOutcome out = db::saveRows(db, requests);
    if (out.status == db::SaveOutcome::Failed) {
        LogError(-1, out.logCause);
        Prompt::message(this, QStringLiteral("ラベル位置を保存できませんでした。\n%1").arg(out.cause),
                        msg::OkOnly | msg::Critical, QStringLiteral("保存確認"));
        return false;
    }
    if (out.missing.contains(m_layoutRequest)) {
        // Another copy deleted the layout: the window keeps what it shows (新規 stores it
        // as a layout of its own).
        m_goneId = id;
        tellLayoutGone();
        return false;
    }
    if (out.status == db::SaveOutcome::Saved) {
        if (added)
            m_addedId = 0;
        // The row as it stands now: what was written; a value left alone as it was read.
        if (!sameRow)
            m_layoutAsRead = added ? row.values : shown;
        for (const QString& column : out.written)
            if (m_layoutAsRead.contains(column))
                m_layoutAsRead.set(column, row.values.get(column));
        m_layoutAsRead.set("ID", id);
        for (const db::SaveOutcome::Kept& k : out.keptValues)
            if (k.request == m_layoutRequest && m_layoutAsRead.contains(k.column))
                m_layoutAsRead.set(k.column, k.stored);
        tellChangedMeanwhile(out); // the layout and the layout in use, shown as stored now
        if (std::any_of(out.keptValues.cbegin(), out.keptValues.cend(), [this](const db::SaveOutcome::Kept& k) {
                return k.told && k.request == m_layoutRequest && !forms::findField(m_layout->table(), k.column);
            }))
            forms::TellChangedMeanwhile(this, QStringLiteral("ラベルの配置"));
        // what the window shows now, another user's kept values included
        m_layoutAsShown = layoutValues();
        m_layoutAsShown.set("ID", id);
        if (m_active->fillCount() == fills)
            m_active->keepShownAsLoaded();
    }
    return true;
}

void DMLabelForm::tellLayoutGone()
{
    Prompt::message(this, layoutGoneText, msg::OkOnly | msg::Exclamation, QStringLiteral("DMラベル印刷"));
    if (!m_typingName) {
        ListLabelLayouts();
        return;
    }
    // A name being typed: the list is read again once the key is handled, the name going on
    // where the user was typing.
    QTimer::singleShot(0, this, [this] {
        QLineEdit* name = DMCombo->lineEdit();
        const int at = name->cursorPosition();
        ListLabelLayouts();
        name->setCursorPosition(at);
    });
}

QVariantMap DMLabelForm::showKept(const db::SaveOutcome& outcome)
{
    QVariantMap held;
    bool sheet = false;
    bool items = false;
    // The layout in use as it stands now: shown where it names the layout in the window;
    // where another copy chose another layout meanwhile the window goes on with its own,
    // and holds the other copy's choice as read.
    db::Record active = m_active->read();
    bool activeKept = false;
    for (const db::SaveOutcome::Kept& k : outcome.keptValues)
        if (k.request == m_activeRequest) {
            active.set(k.column, k.stored);
            activeKept = true;
        }
    if (activeKept && active.num("DM_ID") != shownId()) {
        db::Record windows(db::table(store, "ACT_DM"));
        windows.set("DM_ID", IDText->text());
        windows.set("DM_NAME", DMnameText->text());
        m_active->fill(windows, 0, &active);
    } else if (activeKept) {
        for (const db::SaveOutcome::Kept& k : outcome.keptValues)
            if (k.request == m_activeRequest)
                held.insert(k.column, m_active->showKept(k.column, k.stored));
    }
    for (const db::SaveOutcome::Kept& k : outcome.keptValues) {
        if (k.request != m_layoutRequest)
            continue;
        // a Null as a load shows it: the design layout's value
        const QVariant value = asLoaded(k.column, k.stored);
        if (m_layout->showsColumn(k.column)) {
            held.insert(k.column, m_layout->showKept(k.column, value, 0, k.stored));
            sheet = true;
            continue;
        }
        if (k.column == QLatin1String("Name")) {
            showComboName(value.toString());
            if (m_activeFollowsName) // the layout chosen is in use under that name
                showActiveName(value.toString());
            continue;
        }
        for (int kind = 0; kind < ItemKinds; ++kind) {
            const ItemColumns c = itemColumns(kind);
            if (k.column == c.x)
                m_model.cellX[kind][0] = qint16(value.toLongLong());
            else if (k.column == c.y)
                m_model.cellY[kind][0] = qint16(value.toLongLong());
            else if (k.column == c.size)
                m_model.fonts[kind].size = value.toDouble();
            else if (k.column == c.name)
                m_model.fonts[kind].name = value.toString();
            else
                continue;
            items = true;
        }
    }
    // as after a load: the items placed, the arrows beside the boxes set to them, then the
    // sheet and its labels following the boxes
    if (items)
        PlaceLabelItems();
    if (sheet) {
        const int loading = WindowLoading;
        WindowLoading = 1;
        SyncSpinButtons();
        WindowLoading = loading;
        ApplySheetGeometry();
    }
    return held;
}

bool DMLabelForm::saveFields() { return SaveLabelLayout(shownId(), DMnameText->text()); }

void DMLabelForm::MarkLayoutChanged() { setUnsavedEdits(true); }

void DMLabelForm::ClearLayoutChanged() { setUnsavedEdits(false); }

void DMLabelForm::SaveBtn_Click()
{
    const int answer = Prompt::message(this, QStringLiteral("現在の位置情報を保存します。　よろしいですか？"),
                                       msg::YesNo | msg::Exclamation, QStringLiteral("保存確認"));
    if (answer == msg::Yes) {
        if (!SaveLabelLayout(shownId(), DMnameText->text()))
            return; // told; the edits stay unsaved
        ClearLayoutChanged();
        ListLabelLayouts();
        return;
    }
    LoadLabelLayout(shownId());
    ApplySheetGeometry();
    ClearLayoutChanged();
}

void DMLabelForm::Command1_Click()
{
    qint64 id = 0;
    try {
        id = db::Database(store).insert("DMlabel", {{"Name", QStringLiteral("<新規>")}});
    } catch (const db::DbError& e) {
        tellStoreFault(e);
        return;
    }
    IDText->setText(QString::number(id));
    m_addedId = id; // its first store writes it whole
    DelBtn->setEnabled(true);
    ListLabelLayouts();
    {
        const QSignalBlocker quiet(DMCombo);
        DMCombo->setEditText(QStringLiteral("<新規>"));
    }
    DMCombo_Change(); // the new row starts as a copy of the layout shown
    DMCombo->setFocus();
    DMCombo->lineEdit()->setSelection(1, int(DMCombo->currentText().size()));
}

void DMLabelForm::DMCombo_Change()
{
    showActiveName(DMCombo->currentText()); // the combo's guard has passed what was typed
    // renamed, it is the layout in use; a layout told gone is not told again at every key
    if (layoutLoaded() && shownId() != m_goneId) {
        m_typingName = true;
        SaveLabelLayout(shownId(), DMnameText->text(), true);
        m_typingName = false;
    }
    MarkLayoutChanged();
}

void DMLabelForm::DMCombo_Enter()
{
    if (layoutLoaded())
        SaveLabelLayout(shownId(), DMnameText->text());
    ClearLayoutChanged();
    ListLabelLayouts();
    showComboName(DMnameText->text());
    DMCombo_Change();
}

void DMLabelForm::DMCombo_Click(int index)
{
    if (index < 0 || index >= LabelLayoutList.size())
        return;
    const LayoutEntry entry = LabelLayoutList.at(index);
    // A layout another copy deleted since the list was read is not taken: the window goes
    // on with the layout it shows.
    bool listed = false;
    try {
        listed = readLayoutRow(db::Database(store), entry.ID).has_value();
    } catch (const db::DbError& e) {
        showComboName(DMnameText->text());
        tellStoreFault(e);
        return;
    }
    if (!listed) {
        showComboName(DMnameText->text());
        tellLayoutGone();
        return;
    }
    showComboName(entry.Name);
    showActiveName(entry.Name);
    IDText->setText(QString::number(entry.ID));
    DelBtn->setEnabled(true);
    LoadLabelLayout(entry.ID);
    ApplySheetGeometry();
    // Another kind of sheet prints from its first label: TOP位置, with its button, its marks,
    // its pages and its first sheet.
    TopBtn_Click();
    if (layoutLoaded())
        SaveLabelLayout(shownId(), DMnameText->text(), true); // chosen: the layout in use
}

void DMLabelForm::DelBtn_Click()
{
    const int answer = Prompt::message(this, QStringLiteral("現在の位置情報を削除します。　よろしいですか？"),
                                       msg::YesNo | msg::Exclamation, QStringLiteral("削除確認"));
    if (answer != msg::Yes || !layoutLoaded())
        return;
    qint64 id = shownId();
    DeleteLabelLayout(id);
    ListLabelLayouts();
    LoadActiveLabelLayout();
    SyncSpinButtons();
    ApplySheetGeometry();
    ClearLayoutChanged();
    ShowItemPlaceholders();
    TopBtn_Click();
    ShowPageStatus();
}

void DMLabelForm::DeleteLabelLayout(qint64& id)
{
    db::Database db(store);
    try {
        const QList<db::Row> all = db.select(QStringLiteral("SELECT ID FROM DMlabel"));
        if (all.size() == 1) {
            Prompt::message(this, QStringLiteral("これ以上削除は出来ません。"),
                            msg::CancelTryContinue | msg::Exclamation, QStringLiteral("削除確認"));
            return;
        }
        qint64 first = id;
        QString name;
        db.transaction([&] {
            db.exec(QStringLiteral("DELETE FROM DMlabel WHERE ID = ?"), {id});
            const QList<db::Row> rest =
                db.select(QStringLiteral("SELECT ID, Name FROM DMlabel ORDER BY SORT_NUM, ID"));
            if (!rest.isEmpty()) {
                first = rest.first().num("ID");
                name = rest.first().text("Name");
            }
            const QList<db::Row> act = db.select(QStringLiteral("SELECT ID FROM ACT_DM ORDER BY ID"));
            if (!act.isEmpty())
                db.exec(QStringLiteral("UPDATE ACT_DM SET DM_ID = ?, DM_NAME = ? WHERE ID = ?"),
                        {first, name, act.first().num("ID")});
        });
        // The first layout by the list order is now the one in use.
        id = first;
        IDText->setText(QString::number(id));
        showActiveName(name);
    } catch (const db::DbError& e) {
        tellStoreFault(e);
    }
}

// ---------------------------------------------------------------------------------------
// Geometry and preview

std::array<QString, 8> DMLabelForm::millimetreTexts() const
{
    std::array<QString, 8> texts;
    for (int i = 0; i < 8; ++i)
        texts[i] = SpaceText[i]->text();
    return texts;
}

void DMLabelForm::SyncSpinButtons()
{
    RetuUpDown->setRange(1, MaxColumns);
    RetuUpDown->setValue(countValue(RetuText->text(), 1, MaxColumns, m_model.columns));
    GyouUpDown->setRange(1, MaxRows);
    GyouUpDown->setValue(countValue(GyouText->text(), 1, MaxRows, m_model.rows));
    for (int i = 0; i < 8; ++i) {
        if (i < 4)
            LBUpDown[i]->setRange(0, 40);
        else if (i < 6)
            LBUpDown[i]->setRange(0, 10);
        else
            LBUpDown[i]->setRange(20, 200);
        LBUpDown[i]->setValue(int(nearest(leadingNumber(SpaceText[i]->text()))));
    }
}

void DMLabelForm::ApplySheetGeometry()
{
    for (int i = 0; i < 8; ++i)
        m_model.millimetres[i] = leadingNumber(SpaceText[i]->text());
    m_model.setCounts(RetuText->text(), GyouText->text());
    ShowSheetGeometry();
    ShowLabelSlots();
    PlaceLabelSlots();
    ApplyItemFonts();
    // A choice made on a sheet of other columns or rows would pick other places, or labels
    // the sheet no longer has, and leave recipients out: printing starts from the top of the
    // new sheet. Otherwise the shown sheet is filled again at its new widths.
    if (!m_model.choiceFitsSheet())
        TopBtn_Click();
    else
        FillPageLabels();
}

void DMLabelForm::ShowSheetGeometry()
{
    RetuText->setText(QString::number(m_model.columns));
    GyouText->setText(QString::number(m_model.rows));
    for (int i = 0; i < 8; ++i)
        SpaceText[i]->setText(numberText(m_model.millimetres[i]));
}

void DMLabelForm::ShowLabelSlots()
{
    for (QFrame* slot : DMLabel)
        slot->hide();
    for (int s = 0; s < m_model.count(); ++s)
        DMLabel[s]->show();
}

void DMLabelForm::PlaceLabelSlots()
{
    m_model.placeSlots(millimetreTexts());
    showSlots();
}

void DMLabelForm::showSlots()
{
    for (int s = 0; s < SlotCount; ++s) {
        const Box& b = m_model.boxes[s];
        DMLabel[s]->setGeometry(px(b.left), px(b.top), px(b.width), px(b.height));
        setSlotColour(s, m_slotYellow[s]); // on the paper or off it now
    }
    redrawSlots();
}

void DMLabelForm::redrawSlots()
{
    for (QFrame* slot : DMLabel)
        slot->update();
}

bool DMLabelForm::slotOnPage(int slot) const
{
    return m_model.slotOnPaper(slot, m_page.width(), m_page.height());
}

std::array<QList<TextLine>, ItemKinds> DMLabelForm::previewLines(int slot) const
{
    std::array<QString, ItemKinds> texts;
    for (int k = 0; k < ItemKinds; ++k)
        texts[k] = m_items[k][slot]->text();
    return m_model.layoutTexts(slot, texts, m_page.width(), m_page.height());
}

void DMLabelForm::drawSlotTexts(QPainter& painter, int slot)
{
    // The lines as they print, the same fonts at the same sizes, the whole scaled from twips
    // to the preview's pixels (from the label's place on the sheet, not its box's rounded one).
    const std::array<QList<TextLine>, ItemKinds> laid = previewLines(slot);
    const Box& label = m_model.boxes[slot];
    painter.save();
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(label.left / twips::perPixel - px(label.left), label.top / twips::perPixel - px(label.top));
    painter.scale(1.0 / twips::perPixel, 1.0 / twips::perPixel);
    for (int k = 0; k < ItemKinds; ++k) {
        const ItemFont& font = m_model.fonts[k];
        for (const TextLine& line : laid[k]) {
            painter.setFont(textFont(font.name, line.points));
            painter.drawText(QPointF(line.left, line.top + textMetrics(font.name, line.points).ascent()), line.text);
        }
    }
    painter.restore();
}

void DMLabelForm::spinCount(UpDown* button, QLineEdit* box)
{
    if (WindowLoading == 1)
        return;
    box->setText(QString::number(button->value()));
    ApplySheetGeometry();
    MarkLayoutChanged();
}

void DMLabelForm::LBUpDown_Change(int index)
{
    if (WindowLoading == 1)
        return;
    const double shown = leadingNumber(SpaceText[index]->text());
    SpaceText[index]->setText(numberText(shown - nearest(shown) + LBUpDown[index]->value()));
    ApplySheetGeometry();
    MarkLayoutChanged();
}

void DMLabelForm::setScrollRange(QScrollBar* bar, double maximum, bool steps)
{
    const int m = int(std::clamp(nearest(maximum), -32768.0, 32767.0));
    bar->setRange(0, std::max(0, m));
    bar->setEnabled(m > 0);
    if (steps && m > 0) {
        bar->setPageStep(std::max(1, int(nearest(m / 20.0))));
        bar->setSingleStep(std::max(1, int(nearest(m / 10.0))));
    }
}

void DMLabelForm::Form_Activate()
{
    m_page = paperSize();
    PicDoc->resize(px(m_page.width()), px(m_page.height()));
    const double viewW = twips::fromPixels(PicPreview->width());
    const double viewH = twips::fromPixels(PicPreview->height());
    setScrollRange(VScroll, m_page.height() - viewH, true);
    VScroll->setValue(0);
    setScrollRange(HScroll, m_page.width() - viewW, true);
    HScroll->setValue(0);
    PicDoc->move(-px(HScroll->value()), -px(VScroll->value()));
    // The paper decides which labels lie on it and the room their texts have.
    for (int s = 0; s < SlotCount; ++s)
        setSlotColour(s, m_slotYellow[s]);
    redrawSlots();
}

QSizeF DMLabelForm::paperSize() const
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (CurrentPrintTarget().systemPrinter && !printer.isNull()) {
        const QSizeF points = printer.defaultPageSize().size(QPageSize::Point);
        if (points.width() > 0 && points.height() > 0)
            return points * 20;
    }
    return {A4WidthTwips, A4HeightTwips};
}

void DMLabelForm::Form_Resize()
{
    const int x0 = int(nearest(Frame1->x() * 15.0 + Frame1->width() * 15.0 + 50));
    const int innerW = width() * twips::perPixel;
    const int innerH = height() * twips::perPixel;
    const int barW = 255;
    if (innerW - barW < 0)
        return;
    VScroll->setGeometry(px(innerW - barW), 0, px(barW), VScroll->height());
    if (innerW - barW - x0 > 0)
        PicPreview->setGeometry(px(x0), 0, px(innerW - barW - x0), PicPreview->height());
    const int statusH = StatusBar1->sizeHint().height() * twips::perPixel;
    const int hTop = innerH - barW - statusH;
    if (hTop > 0) {
        HScroll->setGeometry(PicPreview->x(), px(hTop), PicPreview->width(), px(barW));
        PicPreview->resize(PicPreview->width(), px(hTop));
        VScroll->resize(VScroll->width(), px(hTop));
    }
    setScrollRange(VScroll, m_page.height() - twips::fromPixels(PicPreview->height()), false);
    setScrollRange(HScroll, m_page.width() - twips::fromPixels(PicPreview->width()), false);
}

void DMLabelForm::resizeEvent(QResizeEvent* event)
{
    FieldWindow::resizeEvent(event);
    Form_Resize();
}

bool DMLabelForm::event(QEvent* event)
{
    const bool handled = FieldWindow::event(event);
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return handled;
}

// ---------------------------------------------------------------------------------------
// Items

void DMLabelForm::showItems(int kind)
{
    for (int s = 0; s < SlotCount; ++s) {
        const Box& b = m_model.items[kind][s];
        m_items[kind][s]->setGeometry(px(b.left), px(b.top), px(b.width), px(b.height));
    }
    redrawSlots();
}

void DMLabelForm::ShowItemPlaceholders()
{
    for (int s = 0; s < SlotCount; ++s)
        for (int k = 0; k < ItemKinds; ++k)
            m_items[k][s]->setText(itemPlaceholder(k));
    redrawSlots();
}

void DMLabelForm::setSlotColour(int slot, bool selected)
{
    m_slotYellow[slot] = selected;
    // A label off the paper prints nothing: it shows so, whatever it holds.
    const QColor& c = !slotOnPage(slot) ? offPaperGrey : selected ? chosenYellow : white;
    setBackground(DMLabel[slot], c);
    // The items carry the colour too but let the label's own show through, so that an item
    // reaching the label's edge does not cover its frame.
    for (int k = 0; k < ItemKinds; ++k) {
        QPalette p = m_items[k][slot]->palette();
        p.setColor(QPalette::Window, c);
        m_items[k][slot]->setPalette(p);
    }
}

void DMLabelForm::MarkSlotsFromStart()
{
    m_model.markSlotsFromStart();
    for (int s = 0; s < m_model.count(); ++s)
        setSlotColour(s, m_model.slotSelected[s]);
}

void DMLabelForm::ClearSlotMarks()
{
    m_model.clearSlotMarks();
    for (int s = 0; s < m_model.count(); ++s)
        setSlotColour(s, false);
}

void DMLabelForm::ApplyItemFonts()
{
    m_model.applyItemFonts();
    for (int k = 0; k < ItemKinds; ++k) {
        const QFont font = JapaneseFont(m_model.fonts[k].name, m_model.fonts[k].size);
        for (int s = 0; s < SlotCount; ++s) // every slot alike, shown or shown later
            m_items[k][s]->setFont(font);
        showItems(k);
    }
}

void DMLabelForm::chooseFont(int kind)
{
    ItemFont& f = m_model.fonts[kind];
    const double size = f.size > 0 ? f.size : DesignFontSize;
    QFont initial = JapaneseFont(f.name, size);
    const std::optional<QFont> picked = Prompt::font(this, initial);
    if (!picked)
        return; // cancelled: nothing changes
    const double points = picked->pointSizeF() > 0 ? picked->pointSizeF() : size;
    f = {points, picked->family()};
    MarkLayoutChanged();
    const QFont font = JapaneseFont(f.name, f.size);
    for (int s = 0; s < SlotCount; ++s) {
        m_model.items[kind][s].height = 24 * f.size;
        m_items[kind][s]->setFont(font);
    }
    showItems(kind);
    if (kind == Addr1)
        FillPageLabels();
}

bool DMLabelForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DMCombo->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            DMCombo_Enter();
            return true;
        }
        return false;
    }
    const QVariant slotProperty = watched->property("labelSlot");
    if (!slotProperty.isValid())
        return FieldWindow::eventFilter(watched, event);
    const int slot = slotProperty.toInt();
    const QVariant kindProperty = watched->property("labelKind");
    if (!kindProperty.isValid()) {
        // A click on the label outside its items.
        if (event->type() == QEvent::MouseButtonRelease) {
            DMLabel_Click(slot);
            return true;
        }
        return false;
    }
    const int kind = kindProperty.toInt();
    const auto twipsAt = [](QEvent* e) {
        return static_cast<QMouseEvent*>(e)->position() * twips::perPixel;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QPointF at = twipsAt(event);
        m_model.pressItem(kind, slot, at.x(), at.y());
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_model.dragging[kind][slot])
            return true;
        const QPointF at = twipsAt(event);
        m_model.moveItem(kind, slot, at.x(), at.y());
        const Box& b = m_model.items[kind][slot];
        m_items[kind][slot]->move(px(b.left), px(b.top));
        DMLabel[slot]->update();
        MarkLayoutChanged();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        m_model.releaseItem(kind, slot);
        showItems(kind);
        if (kind == Addr1) {
            const int r = m_model.recipientInSlot(slot, context().labels.DmChosenCount());
            if (r >= 0)
                ShowLabelAddress(slot, r);
        }
        return true;
    }
    case QEvent::MouseButtonDblClick:
        chooseFont(kind);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Slots and pages

void DMLabelForm::setStartButtons(int active)
{
    QPushButton* buttons[] = {TopBtn, PosBtn, RndmBtn};
    for (int i = 0; i < 3; ++i) {
        QPalette p = buttons[i]->palette();
        p.setColor(QPalette::Button, i == active ? chosenYellow : palette().color(QPalette::Button));
        buttons[i]->setPalette(p);
    }
}

void DMLabelForm::enableStartButtons(bool on)
{
    for (QPushButton* b : {TopBtn, PosBtn, RndmBtn})
        b->setEnabled(on);
}

void DMLabelForm::TopBtn_Click()
{
    setStartButtons(0);
    m_model.printStartMode = 0;
    m_model.startSlot = 0;
    MarkSlotsFromStart();
    ShowPageStatus(); // the first sheet, which the fill then shows
    FillPageLabels();
}

void DMLabelForm::PosBtn_Click()
{
    TopBtn_Click();
    setStartButtons(1);
    m_model.printStartMode = 1;
}

void DMLabelForm::RndmBtn_Click()
{
    setStartButtons(2);
    m_model.printStartMode = 2;
    ShowItemPlaceholders();
    ClearSlotMarks();
    // No label is picked yet: nothing to show or page through until one is.
    m_model.startSlot = m_model.count();
    ShowPageStatus();
}

void DMLabelForm::DMLabel_Click(int slot)
{
    if (m_model.currentPage >= 2 || slot >= m_model.count())
        return;
    switch (m_model.printStartMode) {
    case 1:
        m_model.startSlot = slot;
        MarkSlotsFromStart();
        ShowPageStatus();
        FillPageLabels();
        break;
    case 2:
        m_model.slotSelected[slot] = !m_model.slotSelected[slot];
        setSlotColour(slot, m_model.slotSelected[slot]);
        m_model.startSlot = m_model.count() - m_model.chosenSlots();
        ShowPageStatus();
        FillPageLabels();
        break;
    default:
        break;
    }
}

void DMLabelForm::NextBtn_Click()
{
    if (m_model.pageCount <= m_model.currentPage) {
        NextBtn->setEnabled(false);
    } else {
        ++m_model.currentPage;
        BackBtn->setEnabled(true);
        if (m_model.currentPage >= m_model.pageCount)
            NextBtn->setEnabled(false);
        enableStartButtons(false);
        FillPageLabels();
    }
    PageText->setText(QString::number(m_model.currentPage));
}

void DMLabelForm::BackBtn_Click()
{
    if (m_model.currentPage < 2) {
        BackBtn->setEnabled(false);
        enableStartButtons(true);
    } else {
        --m_model.currentPage;
        if (m_model.pageCount > 1)
            NextBtn->setEnabled(true);
        if (m_model.currentPage == 1) {
            BackBtn->setEnabled(false);
            enableStartButtons(true);
        }
        FillPageLabels();
    }
    PageText->setText(QString::number(m_model.currentPage));
}

void DMLabelForm::HonoCombo_Click()
{
    m_model.currentPage = 1;
    FillPageLabels();
    ShowPageStatus();
}

void DMLabelForm::ShowPageStatus()
{
    const int n = context().labels.DmChosenCount();
    m_model.updatePages(n);
    PageLabel->setText(QStringLiteral("/") + QString::number(m_model.pageCount));
    BackBtn->setEnabled(false);
    NextBtn->setEnabled(m_model.pageCount > 1);
    enableStartButtons(true); // back on the first sheet, where the start is chosen
    PageText->setText(QString::number(m_model.currentPage));
    ChoiceNum->setText(QString::number(n));
}

QString DMLabelForm::nameLine(const DmRecipient& r) const
{
    return r.Name1 + r.Name2 + QLatin1Char(' ') + HonoCombo->currentText();
}

void DMLabelForm::FillPageLabels()
{
    const QList<DmRecipient>& list = chosen();
    const int n = int(list.size());
    if (n == 0)
        return;
    for (int s = 0; s < m_model.count(); ++s) {
        const int r = m_model.recipientInSlot(s, n);
        if (r == -2)
            continue;
        if (r < 0) {
            for (int k = 0; k < ItemKinds; ++k)
                m_items[k][s]->clear();
            setSlotColour(s, false);
            continue;
        }
        // A label off the paper shows empty, as it prints: its recipient is one of those
        // the print tells as not printed.
        const std::array<QString, ItemKinds> texts = slotOnPage(s) ? labelTexts(s, list.at(r))
                                                                   : std::array<QString, ItemKinds>{};
        for (int k = 0; k < ItemKinds; ++k)
            m_items[k][s]->setText(texts[k]);
        setSlotColour(s, true);
    }
    redrawSlots();
}

std::array<QString, ItemKinds> DMLabelForm::labelTexts(int slot, const DmRecipient& r) const
{
    const AddressLines lines = addressLinesFor(slot, r);
    return {r.Post, trimHalfWidthSpaces(lines.first), trimHalfWidthSpaces(lines.rest) + r.Addr3, r.Corp,
            nameLine(r)};
}

AddressLines DMLabelForm::addressLinesFor(int slot, const DmRecipient& r) const
{
    const long limit = addressByteLimit(m_model.items[Addr1][slot].width, m_model.fonts[Addr1].size);
    return splitLabelAddress(r.Addr1 + r.Addr2, limit);
}

void DMLabelForm::ShowLabelAddress(int slot, int k)
{
    if (chosen().isEmpty() || k >= chosen().size())
        return;
    if (!slotOnPage(slot))
        return;
    const std::array<QString, ItemKinds> texts = labelTexts(slot, chosen().at(k));
    m_items[Addr1][slot]->setText(texts[Addr1]);
    m_items[Addr2][slot]->setText(texts[Addr2]);
    DMLabel[slot]->update();
}

// ---------------------------------------------------------------------------------------
// Recipients

void DMLabelForm::UserPop_Click()
{
    if (chooserHook())
        chooserHook()(*this);
    takeChosenRecipients();
}

void DMLabelForm::takeChosenRecipients(const QList<DmRecipient>& recipients)
{
    chosen() = recipients;
    takeChosenRecipients();
}

void DMLabelForm::takeChosenRecipients()
{
    if (!chosen().isEmpty()) {
        m_model.currentPage = 1;
        FormatChosenPostcodes();
        PrepareRecipientGrid();
        FillPageLabels();
        ShowPageStatus();
        return;
    }
    Form_Load();
    clearRecipientGrid();
}

void DMLabelForm::FormatChosenPostcodes()
{
    for (DmRecipient& r : chosen())
        r.Post = FormatPostcodeForLabel(std::as_const(r.Post));
}

void DMLabelForm::clearRecipientGrid()
{
    MSFlexGrid1->clearContents();
    MSFlexGrid1->setRowCount(2);
}

void DMLabelForm::PrepareRecipientGrid()
{
    QList<DmRecipient>& list = chosen();
    if (list.isEmpty())
        return;
    // Headings.
    MSFlexGrid1->clearContents();
    MSFlexGrid1->setColumnCount(8);
    MSFlexGrid1->setRowCount(int(list.size()) + 1);
    for (int c = 0; c < 8; ++c)
        MSFlexGrid1->setColumnWidth(c, px(500));
    MSFlexGrid1->setRowHeight(0, px(350));
    const QString headings[] = {QStringLiteral("郵便番号"), QStringLiteral("お客様名1"),
                                QStringLiteral("お客様名2"), QStringLiteral("住所1"),
                                QStringLiteral("住所2"), QStringLiteral("住所3"),
                                QStringLiteral("メールアドレス")};
    const QColor fixed = palette().color(QPalette::Button);
    for (int c = 0; c < 7; ++c) {
        auto* item = new QTableWidgetItem(headings[c]);
        item->setTextAlignment(c == 3 ? Qt::AlignRight | Qt::AlignVCenter : Qt::Alignment(Qt::AlignCenter));
        item->setBackground(fixed);
        MSFlexGrid1->setItem(0, c + 1, item);
    }
    // By postcode as text, case ignored; equal postcodes keep their order.
    std::stable_sort(list.begin(), list.end(), [](const DmRecipient& a, const DmRecipient& b) {
        return a.Post.compare(b.Post, Qt::CaseInsensitive) < 0;
    });
    for (int i = 0; i < list.size(); ++i) {
        const DmRecipient& r = list.at(i);
        auto* first = new QTableWidgetItem;
        first->setBackground(fixed);
        MSFlexGrid1->setItem(i + 1, 0, first);
        const QString cells[] = {r.Post, r.Name1, r.Name2, r.Addr1, r.Addr2, r.Addr3, r.EMail};
        for (int c = 0; c < 7; ++c)
            MSFlexGrid1->setItem(i + 1, c + 1, new QTableWidgetItem(cells[c]));
    }
    auto* corner = new QTableWidgetItem;
    corner->setBackground(fixed);
    MSFlexGrid1->setItem(0, 0, corner);
    FormatChosenPostcodes();
    // the headings and the values show whole: a column narrower than its texts is widened
    for (int c = 1; c < 8; ++c) {
        MSFlexGrid1->resizeColumnToContents(c);
        MSFlexGrid1->setColumnWidth(c, std::max(px(500), MSFlexGrid1->columnWidth(c)));
    }
}

void DMLabelForm::closeEvent(QCloseEvent* event)
{
    // A print being prepared waits while the window asks whether it may close, and is
    // abandoned when it closes.
    if (m_printRun)
        m_printRun->held = true;
    FieldWindow::closeEvent(event);
    if (event->isAccepted()) {
        if (m_printRun) {
            m_printRun.reset();
            showPreparingPrint(false);
        }
        context().labels.clear();
    } else if (m_printRun) {
        m_printRun->held = false;
        schedulePrintStep();
    }
}

// ---------------------------------------------------------------------------------------
// Printing

void DMLabelForm::setProgressDelay(int ms) { progressDelay() = ms; }

void DMLabelForm::PrnBtn_Click()
{
    if (m_printRun)
        return; // a print is being prepared: its question comes when its labels are laid out
    const QSizeF paper = paperSize();
    // Nothing to print: no recipient, or no label of the first sheet chosen.
    if (m_model.currentPage == 0 || m_model.chosenSlots() == 0) {
        const int answer = Prompt::message(this, QStringLiteral("印刷を行います。　よろしいですか？"),
                                           msg::YesNo | msg::Exclamation, QStringLiteral("印刷確認"));
        if (answer == msg::Yes)
            Prompt::message(this, QStringLiteral("印刷データが選択されていません"),
                            msg::OkOnly | msg::Exclamation, QStringLiteral("印刷確認"));
        return;
    }
    // Labels that do not lie on the paper print nothing, nor does one print part of its texts
    // without a word: the user learns which before the question.
    const QString off = offPaperNotice(paper);
    if (!off.isEmpty())
        Prompt::message(this, off, msg::OkOnly | msg::Exclamation, QStringLiteral("印刷確認"));
    startPrintRun(paper);
}

void DMLabelForm::startPrintRun(const QSizeF& paper)
{
    // What prints is what the window shows now; the window's settings wait until the
    // question, so that it stays what the window shows.
    m_printRun = std::make_unique<PrintRun>();
    PrintRun& run = *m_printRun;
    run.paper = paper;
    run.model = m_model;
    run.recipients = chosen();
    run.labels = labelsToPrint(paper);
    run.busy.emplace();
    run.clock.start();
    PrintProgress->setRange(0, int(run.labels.size()));
    PrintProgress->setValue(0);
    showPreparingPrint(true);
    schedulePrintStep();
}

void DMLabelForm::schedulePrintStep()
{
    if (!m_printRun || m_printRun->stepPosted)
        return;
    m_printRun->stepPosted = true;
    QTimer::singleShot(0, this, [this] { layOutPrintStep(); });
}

void DMLabelForm::layOutPrintStep()
{
    if (!m_printRun)
        return;
    PrintRun& run = *m_printRun;
    run.stepPosted = false;
    if (run.held)
        return; // taken up again when the window stays
    const qsizetype end = std::min(run.labels.size(), run.next + PrintStepLabels);
    try {
        for (; run.next < end; ++run.next) {
            PrintedLabel& label = run.labels[run.next];
            if (!label.onPaper)
                continue;
            // each item's text laid out as the preview lays it out: inside the label
            label.lines = run.model.layoutTexts(label.slot, label.texts, run.paper.width(), run.paper.height());
            label.whole = LabelModel::holdsWholeTexts(label.texts, label.lines);
        }
    } catch (...) {
        // the fault is told as any handler's; the window is given back as it was
        m_printRun.reset();
        showPreparingPrint(false);
        throw;
    }
    if (run.next < run.labels.size()) {
        if (run.clock.elapsed() >= progressDelay()) {
            PrintProgress->show();
            PrintProgress->setValue(int(run.next));
        }
        schedulePrintStep();
        return;
    }
    finishPrintRun();
}

void DMLabelForm::finishPrintRun()
{
    const std::unique_ptr<PrintRun> run = std::move(m_printRun);
    showPreparingPrint(false);
    run->busy.reset(); // the questions have the normal pointer
    const QString cut = notWholeNotice(run->labels, run->recipients);
    if (!cut.isEmpty())
        Prompt::message(this, cut, msg::OkOnly | msg::Exclamation, QStringLiteral("印刷確認"));
    const int answer = Prompt::message(this, QStringLiteral("印刷を行います。　よろしいですか？"),
                                       msg::YesNo | msg::Exclamation, QStringLiteral("印刷確認"));
    if (answer != msg::Yes)
        return;
    PrintLabels(run->model, run->labels, int(run->recipients.size()), run->paper);
}

void DMLabelForm::showPreparingPrint(bool on)
{
    if (on)
        m_focusBeforePrint = QApplication::focusWidget();
    if (on)
        m_busy = std::make_unique<WindowBusy>(this);
    else
        m_busy.reset();
    if (on) {
        StatusBar1->showMessage(QStringLiteral("印刷するラベルを配置しています…"));
        return;
    }
    PrintProgress->hide();
    StatusBar1->clearMessage();
    if (m_focusBeforePrint && m_focusBeforePrint->window() == this && m_focusBeforePrint->isEnabled())
        m_focusBeforePrint->setFocus();
    m_focusBeforePrint = nullptr;
}

QString DMLabelForm::offPaperNotice(const QSizeF& paper) const
{
    QStringList off;
    for (int c : m_model.columnsOffPaper(paper.width()))
        off << QStringLiteral("%1列目").arg(c + 1);
    for (int r : m_model.rowsOffPaper(paper.height()))
        off << QStringLiteral("%1行目").arg(r + 1);
    if (off.isEmpty())
        return {};
    return off.join(QStringLiteral("、")) + QStringLiteral("のラベルは用紙に収まらないため、印刷されません。");
}

QList<DMLabelForm::PrintedLabel> DMLabelForm::labelsToPrint(const QSizeF& paper) const
{
    QList<PrintedLabel> out;
    const QList<DmRecipient>& list = chosen();
    const int n = int(list.size());
    out.reserve(n);
    int k = 0;
    const int sheets = m_model.sheetsFor(n);
    for (int sheet = 0; sheet < sheets; ++sheet)
        for (int i = 0; i < m_model.count() && k < n; ++i) {
            if (sheet == 0 && !m_model.slotSelected[i])
                continue; // an empty label of the first sheet
            PrintedLabel label{sheet, i, k++};
            label.onPaper = m_model.slotOnPaper(i, paper.width(), paper.height());
            if (label.onPaper)
                label.texts = labelTexts(i, list.at(label.recipient));
            out.append(std::move(label));
        }
    return out;
}

QString DMLabelForm::notWholeNotice(const QList<PrintedLabel>& labels, const QList<DmRecipient>& recipients)
{
    QStringList names;
    for (const PrintedLabel& label : labels) {
        if (!label.onPaper || label.whole)
            continue; // a label off the paper is told apart: it does not print at all
        const DmRecipient& r = recipients.at(label.recipient);
        QString name = (r.Name1 + r.Name2).trimmed();
        if (name.isEmpty())
            name = r.Corp.trimmed();
        if (name.isEmpty())
            name = (r.Addr1 + r.Addr2).trimmed();
        names << name;
    }
    if (names.isEmpty())
        return {};
    constexpr qsizetype Named = 10; // the rest counted
    QString list;
    for (const QString& name : names.mid(0, Named))
        list += QStringLiteral("\n・") + name;
    if (names.size() > Named)
        list += QStringLiteral("\nほか%1件").arg(names.size() - Named);
    return QStringLiteral("選択された%1件のうち次の%2件は、ラベルに文字が収まらないため、一部が印刷されません。\n%3")
        .arg(recipients.size())
        .arg(names.size())
        .arg(list);
}

void DMLabelForm::PrintLabels(const LabelModel& model, const QList<PrintedLabel>& labels, int recipients,
                              const QSizeF& paper)
{
    if (!PrinterAvailable()) {
        Prompt::message(this, QStringLiteral("プリンタが接続されていません。"), msg::OkOnly,
                        QStringLiteral("印刷警告"));
        return;
    }
    const BusyPointer busy;
    const int n = recipients;
    int k = 0;
    int offPaper = 0; // recipients whose labels lie off the paper
    BeginPrintRun();
    bool failed = false;
    // As many sheets as the choice of labels needs for everyone chosen, one job a sheet.
    const int sheets = model.sheetsFor(n);
    qsizetype next = 0;
    for (int sheet = 0; sheet < sheets && !failed; ++sheet) {
        for (; next < labels.size() && labels.at(next).sheet == sheet && !failed; ++next) {
            const PrintedLabel& label = labels.at(next);
            if (!label.onPaper) {
                // its recipient, as the preview shows, is not printed
                ++offPaper;
                ++k;
                continue;
            }
            const Box& box = model.boxes[label.slot];
            for (int kind = 0; kind < ItemKinds && !failed; ++kind) {
                const ItemFont& font = model.fonts[kind];
                for (const TextLine& line : label.lines[kind]) {
                    failed = PrintAtTwips(box.left + line.left, box.top + line.top, line.text, line.points, font.name) != 0;
                    if (failed)
                        break;
                }
            }
            if (!failed)
                ++k;
        }
        if (!failed)
            failed = PrintEndDoc() != 0; // one job per sheet
    }
    // A failure has told the user once and ended the open job; the run stops there, and the
    // user learns how many of the chosen were left out, as after labels off the paper. A PDF
    // file is written whole at the run's end or not at all.
    const bool intoFile = PrintingIntoFile();
    int printed = k - offPaper;
    if (EndPrintRun() != 0) {
        failed = true;
        if (intoFile)
            printed = 0;
    }
    if (printed < n) {
        const QString cause = failed ? QStringLiteral("印刷が途中で止まったため")
                                     : QStringLiteral("用紙に収まらないラベルがあるため");
        Prompt::message(this,
                        QStringLiteral("%1、選択された%2件のうち%3件は印刷されていません。")
                            .arg(cause)
                            .arg(n)
                            .arg(n - printed),
                        msg::OkOnly | msg::Exclamation, QStringLiteral("印刷警告"));
    }
}
