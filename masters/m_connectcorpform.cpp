/*
 * The partner master window describes the ConnectCorp table and its twips layout for MasterWindow,
 * like the architect master, but also keeps the prefecture's Zonemaster ID: a pick from the
 * prefecture list or a shown entry sets m_prefectureId, and completeRecord writes it as Adr_ID.
 * PickCategory, set by the opener, chooses the trade flag that filters the pick list, and handOver
 * copies the company, its person in charge and the cached row's ID to the picker. The window's top
 * and left are read in loadPosition and written to CNCT_TOP and CNCT_LEFT only when a close is
 * accepted.
 */
#include "masters/m_connectcorpform.h"

#include "address/postcode.h"
#include "app/appcontext.h"
#include "platform/errorlog.h"
#include "customers/windowplace.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace forms;

namespace {

Field text(const QString& column, const QString& control) { return line(column).named(control); }

masters::MasterDesign partnerDesign()
{
    masters::MasterDesign d;
    d.table = "ConnectCorp";
    d.fields = {
        text("Name", "CorpName").imeOn().maxLen(50),
        text("FURI", "CorpFurigana").imeOn().maxLen(50),
        text("POST", "POST").imeOff().maxLen(8).enterGoesTo("Addr2Text"),
        combo("Addr1").named("Addr1Text").marks(on::Change | on::Click),
        text("Addr2", "Addr2Text").imeOn().maxLen(50),
        text("Addr3", "Addr3Text").imeOn().maxLen(50),
        text("Tel", "TelText").imeOff().maxLen(13),
        text("Fax", "FaxText").imeOff().maxLen(13),
        text("FLACK_NAME", "TantouText").imeOn().maxLen(30),
        text("POST_AREA", "Busho").imeOn(),
        text("STATUS_POS", "Katagaki").imeOn(),
        text("E_MAIL", "MailText").imeOff().maxLen(50),
        text("URL", "UrlText").imeOff().maxLen(50),
        memo("ANOTHER").named("Bikou").imeOn().enterPasses(),
        check("E_FLG").named("GyoushaCheck_0").captioned(QStringLiteral("電気")).enterPasses(),
        check("K_FLG").named("GyoushaCheck_1").captioned(QStringLiteral("給排")).enterPasses(),
        check("A_FLG").named("GyoushaCheck_2").captioned(QStringLiteral("空調")).enterPasses(),
        check("S_FLG").named("GyoushaCheck_3").captioned(QStringLiteral("その他")).enterPasses(),
    };
    d.listColumn = "Name";
    d.nameBox = "CorpName";
    // the lookup buttons of the company's address sit beside its frame, not in it
    d.detailFrames = {"Frame1", "Frame2", "Frame3", "AdrBtn", "PostBtn"};
    // Adr_ID is bound to no control; its value passes through entryShown and completeRecord.
    d.extraColumns = {"Adr_ID"};
    d.newRow = {{"Name", QStringLiteral("<新規>")}};
    for (const char* empty : {"FURI", "POST_AREA", "STATUS_POS", "FLACK_NAME", "POST", "Addr1", "Addr2", "Addr3",
                              "Tel", "Fax", "E_MAIL", "URL", "ANOTHER"})
        d.newRow.insert(empty, QString());
    // Unlike the architect master, this design also gets codes for loading and saving the window
    // position.
    d.codes.listLoad = partnererr::ListLoad;
    d.codes.prefectures = partnererr::Prefectures;
    d.codes.positionLoad = partnererr::PositionLoad;
    d.codes.positionSave = partnererr::PositionSave;
    d.codes.create = partnererr::New;
    d.codes.update = partnererr::Update;
    d.codes.remove = partnererr::Delete;
    d.helpPage = QStringLiteral("\\MANUAL\\tori_master.html");
    return d;
}

// The window: the list and the trade boxes on the left, the company, its person in charge
// and the note on the right, the commands along the bottom.
QList<Frame> partnerLayout()
{
    QList<Line> company{
        {fixed(QStringLiteral("会社名")).at(120, 240, 1300, 270), field("CorpName").at(1440, 240, 4680, 270)},
        {fixed(QStringLiteral("会社名ふりがな")).at(120, 540, 1300, 270), field("CorpFurigana").at(1440, 540, 4680, 270)},
    };
    // No lookup buttons are passed here; they are placed at window level further down, beside the
    // postcode row at top 840.
    company += masters::addressLines({"POST", "Addr1Text", "Addr2Text", "Addr3Text"}, {840, 1140, 1470, 1770}, 4680);
    company += {
        {fixed(QStringLiteral("電話番号")).at(120, 2070, 1300, 270), field("TelText").at(1440, 2070, 2160, 270)},
        {fixed(QStringLiteral("FAX番号")).at(120, 2370, 1300, 270), field("FaxText").at(1440, 2370, 2160, 270)},
    };
    // Frame1 spans x 3960 to 10215, so the lookup buttons at x 7050 and 7080 lie over it while
    // belonging to a window-level frame; this is why AdrBtn and PostBtn are listed separately in
    // detailFrames.
    return {
        {{}, {}, 0, {{slot("ConnectListView").at(0, 0, 3855, 5025), slot("KeikokuLabel").at(480, 2400, 3135, 375)}}},
        Frame{"Frame4", QStringLiteral("業者属性"), 0,
              {{field("GyoushaCheck_0").at(120, 240, 840, 300), field("GyoushaCheck_1").at(960, 240, 840, 300),
                field("GyoushaCheck_2").at(1800, 240, 840, 300), field("GyoushaCheck_3").at(2640, 240, 840, 300)}}}
            .at(120, 5100, 3735, 735),
        Frame{"Frame1", QStringLiteral("取引先設定"), 0, company}.at(3960, 0, 6255, 2745),
        // the lookup buttons sit on the window, beside the postcode and the prefecture
        {{}, {}, 0,
         {{button("AdrBtn", QStringLiteral("住所")).tipped(QStringLiteral("郵便番号から住所を検索します。"))
               .at(7050, 840, 615, 300),
           button("PostBtn", QStringLiteral("〒")).tipped(QStringLiteral("住所から郵便番号を検索します。"))
               .at(7080, 1170, 585, 300)}}},
        Frame{"Frame2", QStringLiteral("担当者設定"), 0,
              {{fixed(QStringLiteral("担当者名")).at(120, 240, 1300, 270), field("TantouText").at(1440, 240, 2880, 270)},
               {fixed(QStringLiteral("部署")).at(120, 540, 1300, 270), field("Busho").at(1440, 540, 2880, 270)},
               {fixed(QStringLiteral("役職")).at(120, 840, 1300, 270), field("Katagaki").at(1440, 840, 2880, 270)},
               {button("Mail_To", QStringLiteral("E_Mail  "))
                    .tipped(QStringLiteral("入力されているメールアドレスでメール作成を立ち上げます。"))
                    .at(120, 1140, 1200, 285),
                field("MailText").at(1440, 1140, 4680, 270)},
               {button("URL_To", QStringLiteral("URL    "))
                    .tipped(QStringLiteral("入力されたURLでインターネット接続を行います。"))
                    .at(120, 1440, 1200, 285),
                field("UrlText").at(1440, 1440, 4680, 270)}}}
            .at(3960, 2790, 6255, 1815),
        Frame{"Frame3", QStringLiteral("備考"), 0, {{field("Bikou").at(120, 240, 6015, 855)}}}.at(3960, 4650, 6255, 1215),
        {{}, {}, 0,
         {{slot("HelpBtn").at(120, 5910, 460, 460), slot("NewMakeBtn").at(1680, 5910, 1000, 420),
           slot("DelBtn").at(2760, 5910, 1000, 420), slot("SendBtn").at(6960, 5910, 1000, 420),
           slot("CancelCommand").at(8160, 5910, 1000, 420), slot("UpDateBtn").at(9240, 5910, 1000, 420)}}},
    };
}

} // namespace

M_ConnectCorpForm::M_ConnectCorpForm(AppContext& context, QWidget* parent)
    : masters::MasterWindow(context, partnerDesign(), context.masters.PartnerRows, "M_ConnectCorpForm",
                            QStringLiteral("取引先登録"), parent)
{
    setFixedSize(twips::toPixels(10320), twips::toPixels(6450));
    buildControls(partnerLayout());
    auto* pref = findChild<QComboBox*>("Addr1Text");
    masters::fillPrefectures(pref, masters::PrefectureNames());
    // The note box always shows its vertical scroll bar.
    findChild<QPlainTextEdit*>("Bikou")->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    openMaster();

    // a pick from the list (not typing, not a lookup) sets the prefecture ID
    connect(pref, &QComboBox::activated, this, [this, pref] {
        // When no pair matches, as while m_prefectureIds is empty, m_prefectureId keeps its
        // earlier value; with duplicate names the last match wins.
        for (const auto& [id, name] : m_prefectureIds)
            if (name == pref->currentText())
                m_prefectureId = id;
    });
    wireAddressGroup({"POST", "Addr1Text", "Addr2Text"}, "AdrBtn", "PostBtn", true);
    wirePhoneToFax("TelText", "FaxText");
    wireMailButton("Mail_To", "MailText");
    wireWebButton("URL_To", "UrlText");
}

bool M_ConnectCorpForm::pickCondition(QString& where) const
{
    // Categories 1 to 3 map to E_FLG, K_FLG and A_FLG, and 4 to 6 all map to S_FLG; for example
    // PickCategory 5 gives "S_FLG = 1".
    static const char* const trades[] = {"E_FLG", "K_FLG", "A_FLG", "S_FLG", "S_FLG", "S_FLG"};
    // Outside 1 to 6 the pick is refused and where is left untouched.
    if (PickCategory < 1 || PickCategory > 6)
        return false;
    where = QString::fromLatin1(trades[PickCategory - 1]) + " = 1";
    return true;
}

void M_ConnectCorpForm::handOver(PickedContactRecord& picked, int position) const
{
    picked.MailAddress.clear();
    // The position is 1-based; when position - 1 is out of range, QList::value returns a
    // default-constructed row.
    picked.ID = qint32(context().masters.PartnerRows.value(position - 1).num("ID"));
    // ContactName is the person in charge and ContactName2 the company's furigana; the ID comes
    // from the cached row, everything else from the controls as shown.
    picked.ContactName = fieldText("TantouText");
    picked.Company = fieldText("CorpName");
    picked.ContactName2 = fieldText("CorpFurigana");
    picked.PostCode = fieldText("POST");
    picked.Pref = fieldText("Addr1Text");
    picked.Address2 = fieldText("Addr2Text");
    picked.Address3 = fieldText("Addr3Text");
    picked.TelNo = fieldText("TelText");
    picked.FaxNo = fieldText("FaxText");
    picked.MailAddress = fieldText("MailText");
}

void M_ConnectCorpForm::lookupPostcode(const AddressGroup& group)
{
    postcode::AddressBoxes boxes;
    boxes.postBox = binder()->widgetAs<QLineEdit>(group.post);
    boxes.addressBox = binder()->widgetAs<QLineEdit>(group.line2);
    // The prefecture combo must be editable, since QComboBox::lineEdit() returns null otherwise;
    // all three boxes are handed over, so FindPostcodeByAddress decides what gets written.
    boxes.prefBox = binder()->widgetAs<QComboBox>(group.pref)->lineEdit();
    FindPostcodeByAddress(context(), postcode::Button, boxes);
}

void M_ConnectCorpForm::loadLists()
{
    // Only prefectures are loaded here; this master has no qualification lists.
    openingStep(partnererr::Prefectures, [this] { LoadPrefectures(); });
}

void M_ConnectCorpForm::LoadPrefectures()
{
    const QList<db::Row> rows =
        db::Database("masterdata").select("SELECT ID, ADR_NAME FROM Zonemaster ORDER BY ID");
    // m_prefectureIds is also left unchanged in that case.
    if (rows.isEmpty())
        return; // the fixed list stays, with no IDs
    auto* pref = binder()->widgetAs<QComboBox>("Addr1Text");
    m_prefectureIds.clear();
    QStringList names;
    for (const db::Row& r : rows) {
        m_prefectureIds << qMakePair(r.num("ID"), r.text("ADR_NAME"));
        names << r.text("ADR_NAME");
    }
    const QSignalBlocker quiet(pref);
    // The shown text is saved before the refill and put back as edit text, so the current entry's
    // prefecture stays visible while no list item is selected.
    const QString shown = pref->currentText();
    pref->clear();
    pref->addItems(names);
    pref->setCurrentIndex(-1);
    pref->setEditText(shown);
}

void M_ConnectCorpForm::loadPosition()
{
    LoadWindowPosition();
}

namespace {

windowplace::Columns partnerColumns()
{
    return {QStringLiteral("CNCT_TOP"), QStringLiteral("CNCT_LEFT"), {}};
}

} // namespace

void M_ConnectCorpForm::LoadWindowPosition()
{
    try {
        const windowplace::Stored stored = windowplace::load(context(), partnerColumns());
        // With neither value stored, the window keeps its designed place.
        if (!stored.top && !stored.left)
            return; // the designed place
        // A missing value falls back to the current position converted to twips; for example a
        // stored top with no left keeps the window's present x.
        const double top = stored.top.value_or(twips::fromPixels(pos().y()));
        const double left = stored.left.value_or(twips::fromPixels(pos().x()));
        m_placement.place(this, top, left);
    } catch (const db::DbError& e) {
        // A database failure is only logged, and the window stays where it is.
        LogError(partnererr::PositionLoad, e.logText());
    }
}

void M_ConnectCorpForm::SaveWindowPosition()
{
    try {
        // Save failures are logged under PositionSave and are not passed on to the caller.
        windowplace::save(context(), partnerColumns(), m_placement.top(this), m_placement.left(this), {});
    } catch (const db::DbError& e) {
        LogError(partnererr::PositionSave, e.logText());
    }
}

void M_ConnectCorpForm::completeRecord(db::Record& record) const
{
    // The value written is whichever ID was set last, by a list pick or by the entry shown.
    record.set("Adr_ID", m_prefectureId);
}

void M_ConnectCorpForm::entryShown(const db::Record& entry)
{
    m_prefectureId = entry.num("Adr_ID");
}

void M_ConnectCorpForm::closeEvent(QCloseEvent* event)
{
    // The base handles the close first; a close it refuses leaves the stored position unchanged.
    masters::MasterWindow::closeEvent(event);
    if (event->isAccepted())
        SaveWindowPosition();
}
