#include "options/optionset.h"

#include "options/colorsplash.h"
#include "options/optionmaster.h"
#include "options/templateformat.h"

#include "address/postcode.h"

#include "app/appcontext.h"
#include "forms/layouttable.h"
#include "forms/stepbar.h"
#include "platform/database.h"
#include "platform/errorlog.h"
#include "platform/prompt.h"
#include "platform/recordsave.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QKeyEvent>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace forms;

namespace {

const QString optionData = QStringLiteral("optiondata");
const QString anotherOption = QStringLiteral("anotheroption");

constexpr int clientWidthTwips = 7350;
constexpr int clientHeightTwips = 4785;
constexpr int visibleMarginTwips = 2000; // what stays on the screen at the left

// The option columns of OptionMaster that the window writes into an existing row.
const QStringList masterColumns{"STUP", "TIMflg", "BLODflg", "SendID", "TIMERdt", "BOLD_CNT"};
const QStringList corpColumns{"CORP_STR", "POST_STR", "ADR1_STR", "ADR2_STR",
                              "Tel_Str",  "FAX_STR",  "E_MAIL_STR", "URL_STR"};

const QStringList buttonCaptions{
    QStringLiteral("メール作成"), QStringLiteral("送受信"),       QStringLiteral("返信"),
    QStringLiteral("転送"),       QStringLiteral("削除"),         QStringLiteral("印刷"),
    QStringLiteral("アカウント設定"), QStringLiteral("オプション"), QStringLiteral("サーバ情報"),
    QStringLiteral("取引先登録"), QStringLiteral("顧客登録"),     QStringLiteral("売上入力")};

const QStringList groupTitles{
    QStringLiteral("入力データの書式設定"), QStringLiteral("タイトル名の書式設定"),
    QStringLiteral("項目名の書式設定"), QStringLiteral("正・副名の書式設定")};

QString memoColumn(int i) // BotanCheck(i) -> MEMO02 .. MEMO13
{
    return QStringLiteral("MEMO%1").arg(i + 2, 2, 10, QLatin1Char('0'));
}

// The frame of a group of font settings (1 入力データ, 2 タイトル名, 3 項目名, 4 正・副名), at
// its place in twips; the frame of group 4 is half as wide and is not shown.
Frame styleFrame(int group, int page, QRect place)
{
    static const char* names[] = {"Frame4", "Frame5", "Frame6", "Frame8"};
    const QString n = QString::number(group);
    const bool narrow = group == 4;
    constexpr int labelWidth = 1440;
    constexpr int box = 1620; // where the controls start
    const int rowB = narrow ? 960 : 600;
    const int colourTop = narrow ? rowB + 390 : rowB;

    QList<Piece> pieces{
        fixed(QStringLiteral("フォント種類")).at(120, 270, labelWidth, 300),
        field("FontName" + n).at(box, 240, narrow ? 1620 : 1980, 300),
        fixed(QStringLiteral("フォントスタイル")).at(narrow ? 120 : 3660, narrow ? 630 : 270, 1560, 300),
        field("FontStyle" + n).at(narrow ? box : 5220, narrow ? 600 : 240, narrow ? 1620 : 1440, 300),
        fixed(QStringLiteral("フォントサイズ")).at(120, rowB + 30, labelWidth, 300),
        field("SizeText" + n).at(box, rowB, 480, 300),
        slot(QStringLiteral("VScroll%1").arg(group + 2)).at(box + 480, rowB, 255, 300),
        fixed(QStringLiteral("フォント色")).at(narrow ? 120 : 2640, colourTop + 30, 1020, 300),
        fixed(QStringLiteral("フォント色")).named(QStringLiteral("FontColor0%1").arg(group))
            .aligned(Qt::AlignCenter).at(narrow ? box : 3660, colourTop, narrow ? 900 : 1020, 300),
        button(QStringLiteral("ColorDialgBtn%1").arg(group), QStringLiteral("色選択"))
            .at(narrow ? box + 960 : 4800, colourTop, narrow ? 720 : 900, 300),
    };
    if (group == 1)
        pieces << fixed(QStringLiteral("アンダーライン")).at(120, 990, labelWidth, 300)
               << field("LineStyle").at(box, 960, 1980, 300);
    if (group == 4)
        pieces << fixed(QStringLiteral("枠の囲み指定")).at(120, 1800, 1400, 300)
               << field("WakuOption_0").at(120, 2100, 1400, 300)
               << field("WakuOption_1").at(1620, 2100, 1400, 300)
               << fixed(QStringLiteral("文字指定")).at(120, 2460, 1000, 300)
               << field("SeiFukuText_0").at(box, 2430, 780, 300)
               << field("SeiFukuText_1").at(box + 840, 2430, 780, 300)
               << fixed(QStringLiteral("必要なければ空白にしてください")).at(120, 2850, 3000, 300);
    Frame f{names[group - 1], groupTitles[group - 1], page, {pieces}};
    f.place = place;
    return f;
}

// A hidden frame of the mail settings: 設定しない / 設定する, then a number with its bar.
Frame settingFrame(const char* name, const QString& title, int top, int group, const char* box,
                   const char* bar, const QString& what, const QString& unit)
{
    const QString option = QStringLiteral("Option%1_").arg(group);
    return Frame{name, title, 0,
                 {{field(option + "0").at(120, 240, 1500, 300), field(option + "1").at(1680, 240, 1500, 300),
                   fixed(what).at(120, 660, 2160, 300), field(box).at(2280, 630, 480, 300),
                   slot(bar).at(2760, 630, 255, 300), fixed(unit).at(3060, 660, 300, 300)}}}
        .at(120, top, 3360, 1140)
        .hide();
}

// The two pages: 自社情報設定 and フォント設定. The frames of the mail settings and of the
// main window's buttons are kept but not shown.
QList<Frame> pageFrames()
{
    QList<Piece> office;
    const struct {
        const char* box;
        int top, left, width;
    } lines[] = {{"CorpText", 300, 1200, 5400},   {"PostText", 720, 1200, 1400},
                 {"Adr1Text", 1140, 1200, 5400},  {"Adr2Text", 1560, 1200, 5400},
                 {"TelText", 1980, 1200, 2200},   {"FaxText", 1980, 4320, 2280},
                 {"E_MailText", 2400, 1200, 5400}, {"UrlText", 2820, 1200, 5400}};
    for (const auto& l : lines)
        office << caption(l.box).aligned(Qt::AlignRight | Qt::AlignVCenter).at(l.left - 1020, l.top + 30, 960, 300)
               << field(l.box).at(l.left, l.top, l.width, 300);

    QList<Piece> buttons{fixed(QStringLiteral("メイン画面上のそれぞれのボタンの表示指定を行います。")).at(120, 240, 6400, 300)};
    for (int i = 0; i < 12; ++i)
        buttons << field(QStringLiteral("BotanCheck_%1").arg(i)).at(120 + (i % 4) * 1640, 600 + (i / 4) * 300, 1600, 300);

    return {
        Frame{"Frame7", QStringLiteral("自社情報"), 0, {office}}.at(120, 60, 6780, 3360),
        Frame{"Frame1", QStringLiteral("ﾒｰﾙの読み取り"), 0,
              {{fixed(QStringLiteral("ｼｽﾃﾑ立ち上げ時にﾒｰﾙを読み込む")).at(120, 240, 3000, 300),
                field("Option1_0").at(120, 540, 1500, 300), field("Option1_1").at(1680, 540, 1500, 300)}}}
            .at(120, 60, 3360, 960).hide(),
        settingFrame("Frame2", QStringLiteral("ﾀｲﾏｰ設定"), 1080, 2, "TimerText", "VScroll1",
                     QStringLiteral("読み込む時間設定"), QStringLiteral("分")),
        settingFrame("Frame3", QStringLiteral("メール開封設定"), 2280, 3, "SecText", "VScroll2",
                     QStringLiteral("メールを開封済みの設定"), QStringLiteral("秒")),
        styleFrame(4, 0, QRect(3540, 60, 3300, 3360)).hide(),

        styleFrame(1, 1, QRect(120, 30, 6780, 1320)),
        styleFrame(2, 1, QRect(120, 1370, 6780, 930)),
        styleFrame(3, 1, QRect(120, 2320, 6780, 930)),
        // The formatting button and its note, within the page.
        Frame{{}, {}, 1,
              {{button("ShoshikiBtn", QStringLiteral("書式設定")).at(120, 3300, 1200, 330),
                fixed(QStringLiteral("書式設定を行います。少し時間を要します。")).named("Label20")
                    .at(1440, 3315, 5400, 300)}}},
        Frame{"Frame21", QStringLiteral("メイン画面ボタン表示指定"), 1, {buttons}}
            .at(120, 30, 6780, 1500).tipped(QStringLiteral("メイン画面上のそれぞれのボタンの表示指定を行います。")).hide(),
    };
}

// A stored number, or nothing for Null or a value that is no number.
std::optional<double> numberOf(const QVariant& v, bool* bad = nullptr)
{
    if (bad)
        *bad = false;
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) {
        if (bad)
            *bad = true;
        return std::nullopt;
    }
    return d;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Field tables

FieldTable OptionSet::optionMasterFields()
{
    return {
        option("Option1", "STUP").named("Option1_0").codes(0).captioned(QStringLiteral("読み込まない"))
            .enterGoesTo("Option1_1"),
        option("Option1", "STUP").named("Option1_1").codes(1).captioned(QStringLiteral("読み込む"))
            .enterGoesTo("Option3_0"),
        option("Option2", "TIMflg").named("Option2_0").codes(0).captioned(QStringLiteral("設定しない"))
            .enterGoesTo("Option2_1"),
        option("Option2", "TIMflg").named("Option2_1").codes(1).captioned(QStringLiteral("設定する"))
            .enterGoesTo("TimerText"),
        line("TIMERdt").named("TimerText").imeOff().right().enterPasses(),
        option("Option3", "BLODflg").named("Option3_0").codes(0).captioned(QStringLiteral("設定しない"))
            .enterGoesTo("Option3_1"),
        option("Option3", "BLODflg").named("Option3_1").codes(1).captioned(QStringLiteral("設定する"))
            .enterGoesTo("SecText"),
        // typing in the seconds box is no edit of its own: the bar beside it marks
        line("BOLD_CNT").named("SecText").imeOff().right().marks(on::None).enterGoesTo("Option2_0"),
    };
}

FieldTable OptionSet::corpFields()
{
    return {
        line("CORP_STR").named("CorpText").imeOn().captioned(QStringLiteral("会社名：")),
        line("POST_STR").named("PostText").imeOff().captioned(QStringLiteral("〒：")).enterPasses(),
        line("ADR1_STR").named("Adr1Text").imeOn().captioned(QStringLiteral("住所１：")),
        line("ADR2_STR").named("Adr2Text").imeOn().captioned(QStringLiteral("住所２：")),
        line("Tel_Str").named("TelText").imeOff().captioned(QStringLiteral("TEL：")),
        line("FAX_STR").named("FaxText").imeOff().captioned(QStringLiteral("FAX：")),
        line("E_MAIL_STR").named("E_MailText").imeOff().captioned(QStringLiteral("E_Mail：")),
        line("URL_STR").named("UrlText").imeOff().captioned(QStringLiteral("URL：")).enterPasses(),
    };
}

FieldTable OptionSet::buttonFlagFields()
{
    FieldTable t;
    for (int i = 0; i < 12; ++i)
        t << check(memoColumn(i)).named(QStringLiteral("BotanCheck_%1").arg(i))
                 .captioned(buttonCaptions[i]).enterPasses().onPage(1);
    return t;
}

FieldTable OptionSet::fontFields()
{
    FieldTable t;
    for (int n = 1; n <= 4; ++n) {
        // a combo counts as changed by a pick from its list, never by typing
        t << combo(QStringLiteral("FontName%1").arg(n)).list(QStringLiteral("FontName.FONT_name"))
                 .marks(on::Click).enterPasses().onPage(1);
        t << combo(QStringLiteral("FontStyle%1").arg(n)).list(QStringLiteral("FontStyle.FontStyle"))
                 .marks(on::Click).enterPasses().onPage(1);
        // the sizes change through their bars, which mark the change
        t << line(QStringLiteral("FontSize%1").arg(n)).named(QStringLiteral("SizeText%1").arg(n))
                 .imeOff().right().marks(on::None).enterPasses().onPage(1);
    }
    t << combo("LineStyle1").named("LineStyle").list(QStringLiteral("LineStyle.LineStyle"))
             .listOnly().marks(on::Click).enterPasses().onPage(1);
    t << option("WakuOption", "WakuFlg").named("WakuOption_0").codes(0)
             .captioned(QStringLiteral("枠無し")).enterPasses();
    t << option("WakuOption", "WakuFlg").named("WakuOption_1").codes(1)
             .captioned(QStringLiteral("枠有り")).enterPasses();
    t << line("SeiFukuText1").named("SeiFukuText_0").imeOn().enterPasses();
    t << line("SeiFukuText2").named("SeiFukuText_1").imeOn().enterPasses();
    return t;
}

const std::array<OptionSet::Bar, 6>& OptionSet::bars()
{
    // The top end of each bar is its largest value: the up arrow raises the number.
    static const std::array<Bar, 6> table{{
        {"VScroll1", "TimerText", 1, 100}, // minutes
        {"VScroll2", "SecText", 1, 60},    // seconds
        {"VScroll3", "SizeText1", 8, 12},
        {"VScroll4", "SizeText2", 15, 18},
        {"VScroll5", "SizeText3", 8, 10},
        {"VScroll6", "SizeText4", 8, 20},
    }};
    return table;
}

// ---------------------------------------------------------------------------------------
// The window

OptionSet::OptionSet(AppContext& context, QWidget* parent) : FieldWindow(context, parent)
{
    setObjectName("OptionSet");
    setWindowTitle(QStringLiteral("オプション設定"));
    setFixedClientSize(clientWidthTwips, clientHeightTwips);
    setCloseQuestion({QStringLiteral("内容が変更されていますが、登録しますか？"),
                      QStringLiteral("登録確認"), msg::YesNo | msg::Exclamation});
    buildControls();
    m_bind[Master] = bindFields(db::table(optionData, "OptionMaster"), optionMasterFields());
    m_bind[Corp] = bindFields(db::table(optionData, "CorpMaster"), corpFields());
    m_bind[Buttons] = bindFields(db::table(anotherOption, "MemoTable"), buttonFlagFields());
    m_bind[Fonts] = bindFields(db::table(optionData, "FontOption"), fontFields());
    buildBars();
    wireHandlers();
    // As the window is designed: the first button of each pair chosen.
    for (const char* first : {"Option1_0", "Option2_0", "Option3_0"})
        m_bind[Master]->setValue(first, 0);
    m_bind[Fonts]->setValue("WakuOption_0", 0);
    setHelpPage(QStringLiteral("\\MANUAL\\option.html"));
    setHelpModal(true);
    Form_Load();
}

void OptionSet::buildControls()
{
    m_tab = new QTabWidget(this);
    m_tab->setObjectName("SSTab1");
    QList<QWidget*> pages;
    for (const QString& title : {QStringLiteral("自社情報設定"), QStringLiteral("フォント設定")}) {
        pages << new QWidget;
        pages.last()->setObjectName(QStringLiteral("SSTab1_Page%1").arg(pages.size()));
        m_tab->addTab(pages.last(), title);
    }
    LayoutBuilder builder(optionMasterFields());
    builder.addFields(corpFields()).addFields(buttonFlagFields()).addFields(fontFields());
    for (const Bar& b : bars())
        builder.provide(b.name, new forms::StepBar);
    builder.build(pageFrames(), pages);
    for (int group = 1; group <= 4; ++group) {
        QLabel* sample = builder.widgetAs<QLabel>(QStringLiteral("FontColor0%1").arg(group));
        sample->setFrameShape(QFrame::Panel);
        sample->setFrameShadow(QFrame::Sunken);
        m_samples[group - 1] = sample;
        connect(builder.widgetAs<QPushButton>(QStringLiteral("ColorDialgBtn%1").arg(group)),
                &QPushButton::clicked, this, [this, group] { ColorDialgBtn_Click(group); });
    }
    connect(builder.widgetAs<QPushButton>("ShoshikiBtn"), &QPushButton::clicked, this,
            &OptionSet::ShoshikiBtn_Click);

    // The tabs and the buttons below them, on the window.
    builder.provide("SSTab1", m_tab).provide("HelpBtn", helpButton("HelpBtn"));
    m_close = okButton("CloseBtn", QStringLiteral("OK"));
    m_save = applyButton("SaveBtn", QStringLiteral("適用"));
    builder.provide("CloseBtn", m_close).provide("SaveBtn", m_save);
    builder.build({Frame{{}, {}, 0,
                         {{slot("SSTab1").at(120, 120, 7095, 4065), slot("HelpBtn").at(120, 4260, 420, 420),
                           slot("CloseBtn").at(4920, 4290, 1095, 375), slot("SaveBtn").at(6120, 4290, 1095, 375)}}}},
                  {this});
}

void OptionSet::buildBars()
{
    for (const Bar& b : bars()) {
        auto* bar = findChild<forms::StepBar*>(b.name);
        m_bars.insert(b.name, bar);
        RecordBinder* binder = QString(b.box).startsWith("Size") ? m_bind[Fonts] : m_bind[Master];
        const QString box = b.box;
        connect(bar, &forms::StepBar::numberChanged, this, [this, binder, box](int number) {
            binder->setValue(box, QString::number(number));
            if (!binder->loading())
                binder->setChanged(true);
        });
        bar->setNumberRange(b.low, b.high);
        bar->setNumber(b.low);
        binder->setValue(box, QString::number(b.low));
    }
}

forms::StepBar* OptionSet::scrollBar(const QString& name) const
{
    return m_bars.value(name);
}

int OptionSet::barValue(const QString& name) const
{
    return m_bars.value(name)->number();
}

void OptionSet::setBarValue(const QString& name, int value)
{
    m_bars.value(name)->setValue(-value);
}

// ---------------------------------------------------------------------------------------
// Colours

QColor OptionSet::colorOf(qint32 windowsColor)
{
    const quint32 v = quint32(windowsColor);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 OptionSet::windowsColorOf(const QColor& color)
{
    return qint32(quint32(color.red()) | (quint32(color.green()) << 8)
                  | (quint32(color.blue()) << 16));
}

qint32 OptionSet::sampleColor(int group) const
{
    return m_sampleColors.at(size_t(group - 1));
}

void OptionSet::setSampleColor(int group, qint32 color)
{
    m_sampleColors.at(size_t(group - 1)) = color;
    QLabel* sample = m_samples.at(size_t(group - 1));
    QPalette p = sample->palette();
    p.setColor(QPalette::WindowText, colorOf(color));
    sample->setPalette(p);
}

// ---------------------------------------------------------------------------------------
// Load

void OptionSet::Form_Load()
{
    for (const char* name : {"VScroll1", "VScroll2"})
        setBarValue(name, 1);
    beginOpening();
    LoadFontNameList();
    LoadFontStyleList();
    LoadLineStyleList();
    LoadOptions();
    endOpening();
    setUnsavedEdits(false); // what the load put in is no edit
    m_tab->setCurrentIndex(0);
}

void OptionSet::loadList(const QString& lookup, const QStringList& combos)
{
    try {
        for (const QString& name : combos)
            RecordBinder::fillLookupList(m_bind[Fonts]->widgetAs<QComboBox>(name), lookup);
    } catch (const db::DbError& e) {
        // Without the lists the style groups cannot be shown as stored.
        loadFailed(Fonts, QStringLiteral("フォントの一覧を読み込めませんでした。"), e);
    }
}

void OptionSet::LoadFontNameList()
{
    loadList(QStringLiteral("FontName.FONT_name"), {"FontName1", "FontName2", "FontName3", "FontName4"});
}

void OptionSet::LoadFontStyleList()
{
    loadList(QStringLiteral("FontStyle.FontStyle"),
             {"FontStyle1", "FontStyle2", "FontStyle3", "FontStyle4"});
}

void OptionSet::LoadLineStyleList()
{
    loadList(QStringLiteral("LineStyle.LineStyle"), {"LineStyle"});
}

void OptionSet::LoadOptions()
{
    loadOptionMaster();
    loadCorpMaster();
    loadButtonFlags();
    loadFontOption();
    // What each table shows, found or not: a save writes only what the user changes from it.
    for (int part = 0; part < TableCount; ++part)
        if (m_readable[part]) {
            m_asShown[part] = valuesOf(Table(part));
            readNullAsShown(Table(part));
        }
}

void OptionSet::readNullAsShown(Table part)
{
    // A Null and the form the window shows for it are one value: another copy storing that
    // form (its save of what its window showed) is no change.
    db::Record& read = m_asRead[part];
    if (!read.isValid() || !m_asShown[part].isValid())
        return;
    for (const QString& column : std::as_const(m_nullRead[part]))
        read.set(column, m_asShown[part].get(column));
}

void OptionSet::noteNulls(Table part, const db::Row& row)
{
    m_nullRead[part].clear();
    for (const QString& column : row.columns())
        if (row.isNull(column) && m_asRead[part].contains(column))
            m_nullRead[part].insert(column);
}

void OptionSet::loadFailed(Table table, const QString& what, const db::DbError& e)
{
    if (m_readable[table]) // told once per table; the opening tells its failures in one message
        tellReadFailed(optionerr::OptionLoad, what, e.message(), e.logText());
    else
        LogError(optionerr::OptionLoad, e.logText());
    closeTable(table);
}

void OptionSet::closeTable(Table table)
{
    // Fields that show nothing of the stored row take no input, and the save leaves the
    // row as it is.
    m_readable[table] = false;
    for (QWidget* w : m_bind[table]->widgets())
        w->setEnabled(false);
    if (table == Master)
        for (const char* name : {"VScroll1", "VScroll2"})
            m_bars.value(name)->setEnabled(false);
    if (table == Fonts) {
        for (const char* name : {"VScroll3", "VScroll4", "VScroll5", "VScroll6"})
            m_bars.value(name)->setEnabled(false);
        for (int n = 1; n <= 4; ++n)
            findChild<QWidget*>(QStringLiteral("ColorDialgBtn%1").arg(n))->setEnabled(false);
    }
}

QVariant OptionSet::shownForm(Table part, const QString& column, const QVariant& stored, bool log) const
{
    const auto logged = [log](const QString& what) {
        if (log)
            LogError(optionerr::OptionLoad, what);
    };
    const bool null = !stored.isValid() || stored.isNull();
    // A flag shows as its button (0 or 1); Null, or a value without a button, leaves it clear.
    const auto flag = [&](const QString& fault) -> QVariant {
        bool bad = false;
        const auto v = numberOf(stored, &bad);
        if (v && (*v == 0 || *v == 1))
            return int(*v);
        if (v || bad)
            logged(fault.arg(column, stored.toString()));
        return {};
    };
    switch (part) {
    case Master: {
        if (column == QLatin1String("STUP") || column == QLatin1String("TIMflg") || column == QLatin1String("BLODflg"))
            return flag(QStringLiteral("OptionMaster.%1: %2 has no button"));
        // Minutes and seconds: a value above the bar's range is shown at its top, none at all
        // (0, negative, Null) as 1.
        const int which = column == QLatin1String("TIMERdt") ? 0 : column == QLatin1String("BOLD_CNT") ? 1 : -1;
        if (which < 0)
            return stored; // not shown
        const Bar& bar = bars()[size_t(which)];
        bool bad = false;
        const auto v = numberOf(stored, &bad);
        int n = 1;
        if (bad) {
            logged(QStringLiteral("OptionMaster.%1: %2 is no number").arg(column, stored.toString()));
        } else if (v && *v > 0) {
            n = int(std::nearbyint(std::min(*v, 1e6)));
            if (n > bar.high)
                logged(QStringLiteral("OptionMaster.%1: %2 is above %3").arg(column).arg(*v).arg(bar.high));
            n = std::clamp(n, bar.low, bar.high);
        }
        return QString::number(n);
    }
    case Corp:
        return null ? QString() : stored.toString(); // an empty column: an empty box
    case Buttons:
        return flag(QStringLiteral("MemoTable.%1: %2 is no flag"));
    case Fonts:
    case TableCount:
        break;
    }

    // The style groups: what the program ships stands in for a value the row lacks.
    QVariant v = stored;
    if (null) {
        logged(QStringLiteral("FontOption.%1: empty, shown as shipped").arg(column));
        v = m_shippedStyles.value(column);
    }
    // A stored whole number; a value that is no number takes the shipped one.
    const auto whole = [&]() -> qint64 {
        bool bad = false;
        if (const auto d = numberOf(v, &bad))
            return qint64(std::nearbyint(std::clamp(*d, -2147483648.0, 2147483647.0)));
        logged(QStringLiteral("FontOption.%1: %2 is no number, shown as shipped").arg(column, v.toString()));
        return qint64(m_shippedStyles.value(column).toString().toLongLong());
    };
    if (column.startsWith(QLatin1String("FontName")) || column.startsWith(QLatin1String("FontStyle"))
        || column.startsWith(QLatin1String("SeiFukuText")))
        return v.toString();
    if (column.startsWith(QLatin1String("FontSize"))) {
        // the size as the bar can show it
        const Bar& bar = bars()[size_t(column.right(1).toInt() + 1)];
        const qint64 size = whole();
        const qint64 shown = std::clamp<qint64>(size, bar.low, bar.high);
        if (shown != size)
            logged(QStringLiteral("%1: %2 is outside %3-%4").arg("FontOption." + column).arg(size).arg(bar.low).arg(bar.high));
        return QString::number(shown);
    }
    if (column == QLatin1String("LineInt1")) {
        // the underline is the entry at its stored position; none when outside the list
        const qint64 lineInt = whole();
        const int count = m_bind[Fonts]->widgetAs<QComboBox>("LineStyle")->count();
        if (lineInt >= 0 && lineInt < count)
            return int(lineInt);
        logged(QStringLiteral("FontOption.LineInt1: %1 is no entry of the list").arg(lineInt));
        return -1;
    }
    if (column == QLatin1String("LineStyle1"))
        return {}; // the combo shows the entry at LineInt1
    if (column == QLatin1String("WakuFlg")) {
        const qint64 waku = whole();
        if (waku == 0 || waku == 1)
            return waku;
        logged(QStringLiteral("FontOption.WakuFlg: %1 has no button").arg(waku));
        return {};
    }
    if (column.startsWith(QLatin1String("FontColor0"))) {
        // a sample colour; one that is no colour as shipped
        const qint64 sample = whole();
        if (sample >= 0 && sample <= 0xFFFFFF)
            return sample;
        logged(QStringLiteral("FontOption.%1: %2 is no colour, shown as shipped").arg(column).arg(sample));
        return m_shippedStyles.value(column).toString().toLongLong();
    }
    if (column.startsWith(QLatin1String("FontColor")))
        return whole(); // a group's colour code
    return stored; // not shown
}

QVariant OptionSet::showStored(Table part, const QString& column, const QVariant& stored)
{
    RecordBinder* b = m_bind[part];
    QVariant shown = shownForm(part, column, stored, false);
    if (!shown.isValid())
        shown = valuesOf(part).get(column); // the control stays as it is
    // What a field table does not show: the bars beside the numbers, the underline's place in
    // its list, the colour codes and the sample colours. A bar set here marks no edit.
    const auto showOnBar = [this](const QString& bar, int number) {
        QSignalBlocker quiet(m_bars.value(bar));
        setBarValue(bar, number);
    };
    if (part == Master && column == QLatin1String("TIMERdt")) {
        showOnBar("VScroll1", shown.toInt());
    } else if (part == Master && column == QLatin1String("BOLD_CNT")) {
        showOnBar("VScroll2", shown.toInt());
    } else if (part == Fonts && column.startsWith(QLatin1String("FontSize"))) {
        showOnBar(QStringLiteral("VScroll%1").arg(column.right(1).toInt() + 2), shown.toInt());
    } else if (part == Fonts && column == QLatin1String("LineInt1")) {
        // the entry at the stored position, duplicates or not
        auto* lines = b->widgetAs<QComboBox>("LineStyle");
        const int index = shown.toInt();
        b->showKept("LineStyle1", index < 0 ? QString() : lines->itemText(index));
        if (lines->currentIndex() != index)
            lines->setCurrentIndex(index);
    } else if (part == Fonts && column.startsWith(QLatin1String("FontColor0"))) {
        setSampleColor(column.right(1).toInt(), qint32(shown.toLongLong()));
    } else if (part == Fonts && column.startsWith(QLatin1String("FontColor"))) {
        context().options.TemplateStyle.group(column.right(1).toInt()).FontColor = qint32(shown.toLongLong());
    }
    return b->showKept(column, shown, 0, stored);
}

void OptionSet::loadOptionMaster()
{
    RecordBinder* b = m_bind[Master];
    OptionMasterValues& values = context().options.values;
    try {
        db::Database options(optionData);
        const auto row = options.selectOne("SELECT * FROM OptionMaster ORDER BY ID");
        if (!row) {
            // The default row; the first of each of the two groups is chosen, the rest stays.
            AddDefaultOptionRow(options, values);
            b->setValue("Option1_0", 0);
            b->setValue("Option2_0", 0);
            // read as added, so that a save writes only what the user changes from here
            if (const auto added = options.selectOne("SELECT * FROM OptionMaster ORDER BY ID")) {
                m_asRead[Master] = db::Record::fromRow(db::table(optionData, "OptionMaster"), *added);
                noteNulls(Master, *added);
            }
            return;
        }
        m_asRead[Master] = db::Record::fromRow(db::table(optionData, "OptionMaster"), *row);
        noteNulls(Master, *row);
        db::Record show = b->collect();
        for (const char* column : {"STUP", "TIMflg", "BLODflg", "TIMERdt", "BOLD_CNT"})
            if (const QVariant v = shownForm(Master, column, row->value(column), true); v.isValid())
                show.set(column, v);
        b->fill(show);
        const int minutes = show.get("TIMERdt").toInt();
        const int seconds = show.get("BOLD_CNT").toInt();
        setBarValue("VScroll1", minutes);
        setBarValue("VScroll2", seconds);
        values.STUP = int(b->value("STUP").toLongLong());
        values.TIMflg = int(b->value("TIMflg").toLongLong());
        values.BLODflg = int(b->value("BLODflg").toLongLong());
        values.TIMERdt = minutes;
        values.BOLD_CNT = seconds;
        m_keepOnScreen = true;
    } catch (const db::DbError& e) {
        loadFailed(Master, QStringLiteral("オプションを読み込めませんでした。"), e);
    }
}

void OptionSet::loadCorpMaster()
{
    RecordBinder* b = m_bind[Corp];
    try {
        const auto row = db::Database(optionData).selectOne("SELECT * FROM CorpMaster ORDER BY ID");
        if (!row)
            return;
        m_asRead[Corp] = db::Record::fromRow(db::table(optionData, "CorpMaster"), *row);
        noteNulls(Corp, *row);
        db::Record show = b->collect();
        for (const QString& column : corpColumns)
            show.set(column, shownForm(Corp, column, row->value(column), true));
        b->fill(show);
    } catch (const db::DbError& e) {
        loadFailed(Corp, QStringLiteral("自社情報を読み込めませんでした。"), e);
    }
}

void OptionSet::loadButtonFlags()
{
    RecordBinder* b = m_bind[Buttons];
    std::array<int, 12>& remembered = context().options.ButtonFlags;
    try {
        // The boxes start as the flags were last loaded or saved in this run.
        db::Record show = b->collect();
        for (int i = 0; i < 12; ++i)
            show.set(memoColumn(i), remembered[size_t(i)]);
        const QList<db::Row> rows = db::Database(anotherOption).select("SELECT * FROM MemoTable ORDER BY ID");
        if (rows.size() == 1)
            LogError(optionerr::OptionLoad, QStringLiteral("MemoTable: no second row"));
        if (rows.size() >= 2) {
            const db::Row& row = rows[1];
            m_asRead[Buttons] = db::Record::fromRow(db::table(anotherOption, "MemoTable"), row);
            noteNulls(Buttons, row);
            for (int i = 0; i < 12; ++i)
                if (const QVariant v = shownForm(Buttons, memoColumn(i), row.value(memoColumn(i)), true); v.isValid())
                    show.set(memoColumn(i), v);
        }
        b->fill(show);
        for (int i = 0; i < 12; ++i)
            remembered[size_t(i)] = int(b->value(memoColumn(i)).toLongLong());
    } catch (const db::DbError& e) {
        loadFailed(Buttons, QStringLiteral("ボタン表示指定を読み込めませんでした。"), e);
    }
}

void OptionSet::loadFontOption()
{
    RecordBinder* b = m_bind[Fonts];
    if (!m_readable[Fonts])
        return; // the lists could not be read: the style groups stay closed
    TemplateStyles& styles = context().options.TemplateStyle;
    try {
        // What the program ships stands in for whatever the stored row lacks.
        QStringList header;
        const QList<QStringList> shipped = db::readShippedRows(optionData, "FontOption", &header);
        m_shippedStyles.clear();
        for (int i = 0; i < header.size() && !shipped.isEmpty() && i < shipped.first().size(); ++i)
            m_shippedStyles.insert(header[i], shipped.first()[i]);

        const auto row = db::Database(optionData).selectOne("SELECT * FROM FontOption ORDER BY ID");
        if (!row) // the first save writes what is shown: the shipped styles, not empty boxes
            LogError(optionerr::OptionLoad, QStringLiteral("FontOption: no row, shown as shipped"));
        else {
            m_asRead[Fonts] = db::Record::fromRow(db::table(optionData, "FontOption"), *row);
            noteNulls(Fonts, *row);
        }
        const auto shown = [&](const QString& column) {
            return shownForm(Fonts, column, row ? row->value(column) : m_shippedStyles.value(column), true);
        };

        db::Record show = b->collect();
        int sizes[4] = {};
        for (int n = 1; n <= 4; ++n) {
            const QString g = QString::number(n);
            show.set("FontName" + g, shown("FontName" + g));
            show.set("FontStyle" + g, shown("FontStyle" + g));
            const QVariant size = shown("FontSize" + g);
            sizes[n - 1] = size.toInt();
            show.set("FontSize" + g, size);
        }
        const auto* lines = b->widgetAs<QComboBox>("LineStyle");
        const int lineIndex = shown("LineInt1").toInt();
        show.set("LineStyle1", lineIndex < 0 ? QString() : lines->itemText(lineIndex));
        if (const QVariant waku = shown("WakuFlg"); waku.isValid())
            show.set("WakuFlg", waku);
        show.set("SeiFukuText1", shown("SeiFukuText1"));
        show.set("SeiFukuText2", shown("SeiFukuText2"));
        // Colours: each group's code and its sample.
        qint64 codes[4];
        qint64 samples[4];
        for (int n = 1; n <= 4; ++n) {
            codes[n - 1] = shown(QStringLiteral("FontColor%1").arg(n)).toLongLong();
            samples[n - 1] = shown(QStringLiteral("FontColor0%1").arg(n)).toLongLong();
        }

        b->fill(show);
        for (int n = 1; n <= 4; ++n) {
            setBarValue(QStringLiteral("VScroll%1").arg(n + 2), sizes[n - 1]);
            styles.group(n).FontColor = qint32(codes[n - 1]);
            setSampleColor(n, qint32(samples[n - 1]));
        }
        auto* lineCombo = b->widgetAs<QComboBox>("LineStyle");
        if (lineCombo->currentIndex() != lineIndex)
            lineCombo->setCurrentIndex(lineIndex); // the stored position, duplicates or not
    } catch (const db::DbError& e) {
        loadFailed(Fonts, QStringLiteral("書式設定を読み込めませんでした。"), e);
    }
}

void OptionSet::showEvent(QShowEvent* event)
{
    FieldWindow::showEvent(event);
    if (!m_keepOnScreen)
        return;
    m_keepOnScreen = false;
    // At least 2000 twips of the window stay on the screen at the left.
    const QScreen* s = screen();
    const QRect avail = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    const int margin = twips::toPixels(visibleMarginTwips);
    const QRect f = frameGeometry();
    if (margin - f.width() > f.x() - avail.left())
        move(avail.left() + margin - f.width() + (pos().x() - f.x()), pos().y());
}

// ---------------------------------------------------------------------------------------
// Save

bool OptionSet::SaveBtn_Click()
{
    return apply();
}

bool OptionSet::checkNumberBox(const QString& box, const QString& what)
{
    auto* edit = m_bind[Master]->widgetAs<QLineEdit>(box);
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (ok && std::isfinite(v) && v >= 0)
        return true;
    Prompt::message(this, what + QStringLiteral("を入力してください。"),
                    msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
    if (QWidget* page = m_tab->widget(0); edit->isVisibleTo(page))
        m_tab->setCurrentIndex(0);
    edit->setFocus();
    return false;
}

db::Record OptionSet::valuesOf(Table part) const
{
    db::Record values = m_bind[part]->collect();
    if (part == Master) {
        values.set("SendID", 0);
        values.set("TIMERdt", std::floor(m_bind[Master]->text("TimerText").trimmed().toDouble()));
        values.set("BOLD_CNT", std::floor(m_bind[Master]->text("SecText").trimmed().toDouble()));
    } else if (part == Fonts) {
        values.set("LineInt1", m_bind[Fonts]->widgetAs<QComboBox>("LineStyle")->currentIndex());
        for (int n = 1; n <= 4; ++n) {
            values.set(QStringLiteral("FontColor%1").arg(n), context().options.TemplateStyle.group(n).FontColor);
            values.set(QStringLiteral("FontColor0%1").arg(n), sampleColor(n));
        }
    }
    return values;
}

bool OptionSet::saveFields()
{
    // Both number boxes first: nothing is written while one of them is empty.
    if (m_readable[Master]
        && (!checkNumberBox("TimerText", QStringLiteral("読み込む時間設定（分）"))
            || !checkNumberBox("SecText", QStringLiteral("メールを開封済みの設定（秒）"))))
        return false;

    const db::Record master = valuesOf(Master);
    const db::Record corp = valuesOf(Corp);
    const db::Record flags = valuesOf(Buttons);
    const db::Record fonts = valuesOf(Fonts);
    QStringList fontColumns = columnsOf(fontFields());
    fontColumns << "LineInt1" << "FontColor1" << "FontColor2" << "FontColor3" << "FontColor4"
                << "FontColor01" << "FontColor02" << "FontColor03" << "FontColor04";

    // The one row of a table: its ID, and whether the save has just added it (the table
    // had none).
    struct Found {
        qint64 id;
        bool added;
    };
    const auto firstRow = [](db::Database& d, const QString& table, const QVariantMap& added) {
        if (const auto row = d.selectOne("SELECT ID FROM \"" + table + "\" ORDER BY ID"))
            return Found{row->num("ID"), false};
        return Found{d.insert(table, added), true};
    };
    // Only what the user changed since the load is written: against the row as read, or,
    // where the load found none and another copy has added it meanwhile, against what the
    // window showed then; another copy's change to the rest stays, one to a value changed
    // here too stays and is told, and a value shown otherwise than stored and left alone is
    // not written. A row the save itself has just added is written whole.
    db::SaveOutcome kept[TableCount];
    db::Record saved[TableCount];
    db::Record comparedWith[TableCount]; // the row as the save took it to be read
    const auto write = [this, &kept, &saved, &comparedWith](db::Database& d, const QString& table, Found row,
                                                            const db::Record& values, const QStringList& columns,
                                                            Table part) {
        db::SaveRequest r;
        r.table = table;
        r.keyColumn = QStringLiteral("ID");
        r.key = row.id;
        r.values = values;
        r.columns = columns;
        if (part == Master)
            r.always = QStringList{"SendID"}; // set by every save
        if (part == Fonts) {
            // a colour picked in the palette is a code and a sample, an underline a text and
            // its place in the list: each pair stands together
            for (int n = 1; n <= 3; ++n)
                r.together << QStringList{QStringLiteral("FontColor%1").arg(n), QStringLiteral("FontColor0%1").arg(n)};
            r.together << QStringList{"LineStyle1", "LineInt1"};
        }
        const bool read = m_asRead[part].isValid() && m_asRead[part].num("ID") == row.id;
        r.wholeRow = row.added;
        if (!row.added && m_asShown[part].isValid()) {
            r.loaded = &m_asShown[part];
            r.read = read ? &m_asRead[part] : &m_asShown[part];
            comparedWith[part] = *r.read;
        }
        const db::SaveOutcome outcome = db::writeRow(d, r);
        if (outcome.status != db::SaveOutcome::Saved)
            throw db::DbError(QStringLiteral("行が見つかりません: ") + table, d.name());
        kept[part] = outcome;
        saved[part] = values;
        saved[part].set(QStringLiteral("ID"), row.id);
    };

    try {
        db::Database options(optionData);
        options.transaction([&] {
            if (m_readable[Master]) {
                // A table without its row gets the default row first, then the shown values.
                QVariantMap initial = DefaultOptionRow();
                initial.insert("Tax", 5);
                initial.insert("TAX_CAL", 0);
                initial.insert("PROPTY_FLG", 0);
                write(options, "OptionMaster", firstRow(options, "OptionMaster", initial), master, masterColumns, Master);
            }
            if (m_readable[Corp])
                write(options, "CorpMaster", firstRow(options, "CorpMaster", {}), corp, corpColumns, Corp);
            if (m_readable[Fonts])
                write(options, "FontOption", firstRow(options, "FontOption", {}), fonts, fontColumns, Fonts);
        });
        if (m_readable[Buttons]) {
            db::Database another(anotherOption);
            another.transaction([&] {
                // Both rows exist before either is written.
                QList<db::Row> rows = another.select("SELECT ID FROM MemoTable ORDER BY ID");
                const qsizetype had = rows.size();
                while (rows.size() < 2) {
                    another.insert("MemoTable", {});
                    rows = another.select("SELECT ID FROM MemoTable ORDER BY ID");
                }
                // The first row's two texts are emptied by every save.
                db::SaveRequest first;
                first.table = QStringLiteral("MemoTable");
                first.keyColumn = QStringLiteral("ID");
                first.key = rows[0].num("ID");
                first.values = db::Record(db::table(anotherOption, "MemoTable"));
                first.columns = first.always = QStringList{"MEMO24", "MEMO25"};
                db::writeRow(another, first);
                write(another, "MemoTable", Found{rows[1].num("ID"), had < 2}, flags, columnsOf(buttonFlagFields()),
                      Buttons);
            });
        }
    } catch (const db::DbError& e) {
        LogError(optionerr::OptionSave, e.logText());
        Prompt::message(this, QStringLiteral("オプションを登録できませんでした。\n%1").arg(e.message()),
                        msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
        return false;
    }
    for (int part = 0; part < TableCount; ++part) {
        if (!saved[part].isValid())
            continue; // not written
        // Every column that stands otherwise than the window read it (another user's
        // change, kept) is shown as stored now, as the load shows it, and is what the program
        // holds from here on; only the fields both users changed are told.
        QVariantMap held;
        for (const db::SaveOutcome::Kept& k : kept[part].keptValues)
            held.insert(k.column, showStored(Table(part), k.column, k.stored));
        // The row as it stands now: what was written; a value left alone as it was read; a
        // value another user stored meanwhile as stored.
        db::Record& read = m_asRead[part];
        if (!read.isValid() || read.num("ID") != saved[part].num("ID")) {
            read = comparedWith[part].isValid() ? comparedWith[part] : saved[part];
            read.set(QStringLiteral("ID"), saved[part].num("ID"));
        }
        for (const QString& column : kept[part].written) {
            read.set(column, saved[part].get(column));
            m_nullRead[part].remove(column);
        }
        for (const db::SaveOutcome::Kept& k : kept[part].keptValues) {
            read.set(k.column, k.stored);
            if (!k.stored.isValid() || k.stored.isNull())
                m_nullRead[part].insert(k.column);
            else
                m_nullRead[part].remove(k.column);
        }
        m_asShown[part] = valuesOf(Table(part));
        readNullAsShown(Table(part));
        forms::TellChangedMeanwhile(this, {&m_bind[part]->table()}, kept[part].kept, held);
        // A group's colour is no field of the table: where both users changed it, told once.
        if (part == Fonts)
            for (int n = 1; n <= 4; ++n)
                if (kept[part].kept.contains(QStringLiteral("FontColor%1").arg(n))
                    || kept[part].kept.contains(QStringLiteral("FontColor0%1").arg(n)))
                    forms::TellChangedMeanwhile(this, groupTitles[n - 1] + QStringLiteral("のフォント色"));
    }

    // What the program holds: the values as the window shows them now.
    OptionMasterValues& values = context().options.values;
    const db::Record nowMaster = valuesOf(Master);
    values.STUP = int(nowMaster.num("STUP"));
    values.TIMflg = int(nowMaster.num("TIMflg"));
    values.BLODflg = int(nowMaster.num("BLODflg"));
    values.TIMERdt = int(nowMaster.num("TIMERdt"));
    values.BOLD_CNT = int(nowMaster.num("BOLD_CNT"));
    const db::Record nowFlags = valuesOf(Buttons);
    for (int i = 0; i < 12; ++i)
        context().options.ButtonFlags[size_t(i)] = int(nowFlags.num(memoColumn(i)));
    m_close->setFocus();
    return true;
}

// ---------------------------------------------------------------------------------------
// Handlers

namespace {
OptionSet::TemplateFormatter& templateFormatter()
{
    static OptionSet::TemplateFormatter run;
    return run;
}

bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}
} // namespace

void OptionSet::setTemplateFormatter(TemplateFormatter run)
{
    templateFormatter() = std::move(run);
}

void OptionSet::wireHandlers()
{
    // The sizes change through their bars only.
    for (int n = 1; n <= 4; ++n)
        m_bind[Fonts]->widgetAs<QLineEdit>(QStringLiteral("SizeText%1").arg(n))->setReadOnly(true);
    for (const char* name : {"TimerText", "SecText"})
        m_bind[Master]->widget(name)->installEventFilter(this);
    for (const char* name : {"PostText", "UrlText"})
        m_bind[Corp]->widget(name)->installEventFilter(this);
    m_save->installEventFilter(this);
    m_close->installEventFilter(this);

    // "設定しない" closes the number and its bar; the value stays and is saved.
    const auto pair = [this](const char* on, const char* box, const char* bar) {
        auto* button = qobject_cast<QAbstractButton*>(m_bind[Master]->widget(on));
        const auto follow = [this, button, box, bar] {
            const bool enabled = button->isChecked() && m_readable[Master];
            m_bind[Master]->widget(box)->setEnabled(enabled);
            m_bars.value(bar)->setEnabled(enabled);
        };
        connect(button, &QAbstractButton::toggled, this, follow);
        follow();
    };
    pair("Option2_1", "TimerText", "VScroll1");
    pair("Option3_1", "SecText", "VScroll2");
}

bool OptionSet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return FieldWindow::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const QString name = watched->objectName();
    const bool plain = !(k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));

    if (name == QLatin1String("TimerText") || name == QLatin1String("SecText")) {
        if (isEnter(k)) {
            if (name == QLatin1String("TimerText")) {
                setUnsavedEdits(true);
                m_save->setFocus();
            } else {
                m_bind[Master]->widget("Option2_0")->setFocus();
            }
            return true;
        }
        if (k->key() == Qt::Key_Backspace)
            return false;
        const QString t = k->text();
        if (t.isEmpty() || !plain)
            return false; // arrows, Delete, shortcuts: not typed characters
        auto* edit = static_cast<QLineEdit*>(watched);
        const bool digit = t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
        // at most two typed characters; a longer value set by the bar is not cut
        const bool room = edit->text().size() - edit->selectedText().size() < 2;
        return !(digit && room);
    }
    if (!isEnter(k))  {
        if (watched == m_close && k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
            close(); // asks about unsaved edits, as every close does
            return true;
        }
        return FieldWindow::eventFilter(watched, event);
    }
    if (name == QLatin1String("PostText")) {
        lookupPostcode();
        return true;
    }
    if (name == QLatin1String("UrlText")) {
        // 適用 takes no focus while there is nothing to save: then OK does
        (m_save->isEnabled() ? m_save : m_close)->setFocus();
        return true;
    }
    if (watched == m_save) {
        m_close->setFocus();
        return true;
    }
    return FieldWindow::eventFilter(watched, event);
}

void OptionSet::lookupPostcode()
{
    auto* post = m_bind[Corp]->widgetAs<QLineEdit>("PostText");
    auto* adr1 = m_bind[Corp]->widgetAs<QLineEdit>("Adr1Text");
    QString pref, rest;
    // A postcode that matches nothing leaves the typed address as it is.
    if (LookupAddressByPostcode(context(), 0, post, pref, rest) == 0 && !(pref + rest).isEmpty())
        adr1->setText(pref + rest);
    adr1->setFocus();
    adr1->end(false);
}

void OptionSet::ColorDialgBtn_Click(int group)
{
    const qint32 before = sampleColor(group);
    if (group == 4) {
        const std::optional<QColor> c = Prompt::color(this, m_dialogColor);
        if (!c)
            return; // cancelled: the group keeps its colour
        m_dialogColor = *c;
        PickedColor = windowsColorOf(*c);
        setSampleColor(4, PickedColor);
        if (PickedColor != before)
            setUnsavedEdits(true);
        return;
    }
    ColorSplash palette(this);
    palette.exec();
    if (palette.pickedColorCode() == -1) {
        PickedColorCode = -1;
        return;
    }
    PickedColor = windowsColorOf(palette.pickedColor());
    PickedColorCode = palette.pickedColorCode();
    setSampleColor(group, PickedColor);
    context().options.TemplateStyle.group(group).FontColor = PickedColorCode;
    if (PickedColor != before)
        setUnsavedEdits(true);
}

void OptionSet::ShoshikiBtn_Click()
{
    if (Prompt::message(this, QStringLiteral("書式設定を行います。　よろしいですか？"), msg::YesNo,
                        QStringLiteral("設定確認"))
        != msg::Yes)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    if (hasUnsavedEdits())
        ok = SaveBtn_Click(); // the formatting reads the edited styles back from the table
    bool done = false;
    if (ok)
        done = templateFormatter() ? templateFormatter()(this)
                                   : templateformat::FormatApplicationTemplate(context(), this);
    QGuiApplication::restoreOverrideCursor();
    if (done)
        Prompt::message(this, QStringLiteral("書式設定が終了しました。"), msg::OkOnly,
                        QStringLiteral("終了報告"));
}
