/*
 * The architect master window describes the Architect table as a MasterDesign (bound fields, list
 * column, blank new row, log codes, help page) and as a twips layout, and hands both to
 * MasterWindow, which builds the controls and opens the master. The constructor then fills the two
 * prefecture combos and wires the address lookups, the phone-to-fax copy and the mail and web
 * buttons for the architect's group and the office's group. The overrides narrow a pick to
 * architects and designers, hand the office with the architect's name over to the picker, and run
 * the qualification and prefecture loads as logged opening steps.
 */
#include "masters/m_architectform.h"

#include "address/postcode.h"
#include "app/appcontext.h"
#include "platform/twips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTreeWidget>

using namespace forms;

namespace {

Field text(const QString& column, const QString& control) { return line(column).named(control); }
Field pick(const QString& column, const QString& control)
{
    return combo(column).named(control).marks(on::Change | on::Click);
}

masters::MasterDesign architectDesign()
{
    masters::MasterDesign d;
    d.table = "Architect";
    d.fields = {
        text("U_NAME", "ArchName").imeOn().maxLen(50),
        text("U_POST1", "Post1").imeOff().maxLen(8).enterGoesTo("Addr2Text"),
        pick("U_ADDR1", "Addr1Text"),
        text("U_ADDR2", "Addr2Text").imeOn().maxLen(50),
        text("U_ADDR3", "Addr3Text").imeOn().maxLen(50),
        pick("U_CLASS1", "Class1").list("Class.Class"),
        pick("U_CLASS2", "Class2").list("Capacity2.ADR_NAME"),
        text("U_CLASS3", "ClassText"),
        text("U_TEL", "TelText").imeOff().maxLen(13),
        text("U_FAX", "FaxText").imeOff().maxLen(13),
        text("U_E_MAIL", "MailText").imeOff().maxLen(50),
        text("U_URL", "UrlText").imeOff().maxLen(50),
        text("C_NAME", "OficceText").imeOn().maxLen(30),
        text("C_POST1", "Post2").imeOff().enterGoesTo("Addr2Text2"),
        pick("C_ADDR1", "Addr1Text2"),
        text("C_ADDR2", "Addr2Text2").imeOn().maxLen(50),
        text("C_ADDR3", "Addr3Text2").imeOn().maxLen(50),
        pick("C_CLASS1", "Class12").list("Class.Class"),
        pick("C_CLASS2", "Class22").list("Capacity1.ADR_NAME"),
        text("C_CLASS3", "ClassText2"),
        text("C_TEL", "TelText2").imeOff().maxLen(13),
        text("C_FAX", "FaxText2").imeOff().maxLen(13),
        text("C_E_MAIL", "MailText2").imeOff().maxLen(50),
        text("C_URL", "UrlText2").imeOff().maxLen(50).enterStays(),
        check("A_FLG").named("GyoushaCheck_0").captioned(QStringLiteral("建築士")).enterPasses(),
        check("S_FLG").named("GyoushaCheck_1").captioned(QStringLiteral("設計者")).enterPasses(),
        check("K_FLG").named("GyoushaCheck_2").captioned(QStringLiteral("監理者")).enterPasses(),
        check("D_FLG").named("GyoushaCheck_3").captioned(QStringLiteral("代理者")).enterPasses(),
        check("M_FLG").named("GyoushaCheck_4").captioned(QStringLiteral("施工者")).enterPasses(),
    };
    d.listColumn = "U_NAME";
    d.nameBox = "ArchName";
    d.detailFrames = {"Frame1", "Frame2"};
    // A new entry starts as "<新規>"; the loop sets each listed column to an empty string, and the
    // e-mail, URL and role-flag columns are not in that list.
    d.newRow = {{"U_NAME", QStringLiteral("<新規>")}};
    for (const char* empty : {"U_POST1", "U_ADDR1", "U_ADDR2", "U_ADDR3", "U_CLASS1", "U_CLASS2", "U_CLASS3",
                              "U_TEL", "U_FAX", "C_NAME", "C_POST1", "C_ADDR1", "C_ADDR2", "C_ADDR3",
                              "C_CLASS1", "C_CLASS2", "C_CLASS3", "C_TEL", "C_FAX"})
        d.newRow.insert(empty, QString());
    // No position codes are set, which matches this master keeping no window position.
    d.codes.listLoad = architecterr::ListLoad;
    d.codes.prefectures = architecterr::Prefectures;
    d.codes.qualifications = architecterr::Qualifications;
    d.codes.create = architecterr::New;
    d.codes.update = architecterr::Update;
    d.codes.remove = architecterr::Delete;
    // Backslashes and a leading separator are accepted here because HelpForm::pageFile turns
    // backslashes into slashes and strips leading ones before resolving against the application
    // folder.
    d.helpPage = QStringLiteral("\\MANUAL\\kenchiku_master.html");
    return d;
}

// The rows of 電話番号, FAX番号, E_Mail and URL of a frame at these tops; suffix ends the names
// of the frame's controls.
QList<Line> contactLines(const QString& suffix, const int (&tops)[4])
{
    // Each row puts its label at x 120 (1300 wide) and its field at x 1440; telephone and fax
    // fields are 2160 wide, mail and URL fields 5640. Suffix "" gives TelText and suffix "2" gives
    // TelText2, the control names the design binds.
    return {
        {fixed(QStringLiteral("電話番号")).at(120, tops[0], 1300, 270),
         field("TelText" + suffix).at(1440, tops[0], 2160, 270)},
        {fixed(QStringLiteral("FAX番号")).at(120, tops[1], 1300, 270),
         field("FaxText" + suffix).at(1440, tops[1], 2160, 270)},
        {button("Mail_To" + suffix, QStringLiteral("E_Mail  "))
             .tipped(QStringLiteral("入力されているメールアドレスでメール作成を立ち上げます。"))
             .at(120, tops[2], 1200, 285),
         field("MailText" + suffix).at(1440, tops[2], 5640, 270)},
        {button("URL_To" + suffix, QStringLiteral("URL    "))
             .tipped(QStringLiteral("入力されたURLでインターネット接続を行います。"))
             .at(120, tops[3], 1200, 285),
         field("UrlText" + suffix).at(1440, tops[3], 5640, 270)},
    };
}

// The window: the list and the role boxes on the left, the architect and the office on the
// right, the commands along the bottom.
QList<Frame> architectLayout()
{
    const QString byAddress = QStringLiteral("郵便番号から住所を検索します。");
    const QString byPostcode = QStringLiteral("住所から郵便番号を検索します。");
    // AdrBtn's top is fixed at 510, the postcode row, while PostBtn's top varies: 810 in the
    // architect frame and 780 in the office frame.
    const auto lookups = [&](const QString& suffix, int postTop) {
        return QList<Piece>{button("AdrBtn" + suffix, QStringLiteral("住所")).tipped(byAddress).at(3120, 510, 615, 285),
                            button("PostBtn" + suffix, QStringLiteral("〒")).tipped(byPostcode).at(3120, postTop, 615, 285)};
    };

    QList<Line> architect{
        {fixed(QStringLiteral("建築士名")).at(120, 240, 1300, 270), field("ArchName").at(1440, 240, 4680, 270)},
    };
    architect += masters::addressLines({"Post1", "Addr1Text", "Addr2Text", "Addr3Text"}, {510, 780, 1080, 1350},
                                       5640, lookups("", 810));
    // the authority's box holds 「国土交通大臣」 whole; the registration number gives up the room
    architect += Line{fixed(QStringLiteral("資格")).at(120, 1620, 1300, 270), field("Class1").at(1440, 1620, 780, 300),
                      fixed(QStringLiteral("建築士")).at(2280, 1620, 660, 270), field("Class2").at(2940, 1620, 1620, 300),
                      fixed(QStringLiteral("登録")).at(4620, 1620, 450, 270), field("ClassText").at(5100, 1620, 960, 270),
                      fixed(QStringLiteral("号")).at(6120, 1620, 300, 270)};
    // The architect's contact rows sit at tops 1920 to 2730, 270 apart; the office's rows at 1950,
    // 2250, 2550 and 2820.
    architect += contactLines("", {1920, 2190, 2460, 2730});

    QList<Line> office{
        {fixed(QStringLiteral("所属事務所名")).at(120, 240, 1300, 270), field("OficceText").at(1440, 240, 4680, 270)},
    };
    office += masters::addressLines({"Post2", "Addr1Text2", "Addr2Text2", "Addr3Text2"}, {510, 780, 1080, 1350},
                                    5640, lookups("2", 780));
    office += Line{fixed(QStringLiteral("所属事務所登録")).at(120, 1620, 1300, 270),
                   field("Class12").at(1440, 1620, 780, 300),
                   fixed(QStringLiteral("建築士事務所")).at(2280, 1620, 1150, 270),
                   field("Class22").at(3480, 1620, 1150, 300),
                   fixed(QStringLiteral("知事登録")).at(4680, 1620, 800, 270),
                   field("ClassText2").at(5520, 1620, 1150, 270), fixed(QStringLiteral("号")).at(6720, 1620, 300, 270)};
    office += contactLines("2", {1950, 2250, 2550, 2820});

    // The list fills the left column with KeikokuLabel placed over it; the role boxes sit below
    // the list at top 5520, the two detail frames are stacked on the right at tops 120 and 3270,
    // and the command row runs at top 6540.
    return {
        {{}, {}, 0, {{slot("ConnectListView").at(120, 120, 3855, 5325), slot("KeikokuLabel").at(480, 2880, 3135, 375)}}},
        Frame{"Frame3", QStringLiteral("業者属性"), 0,
              {{field("GyoushaCheck_0").at(240, 240, 1080, 300), field("GyoushaCheck_1").at(1440, 240, 1080, 300),
                field("GyoushaCheck_2").at(2760, 240, 1080, 300)},
               {field("GyoushaCheck_3").at(240, 600, 1080, 300), field("GyoushaCheck_4").at(1440, 600, 1080, 300)}}}
            .at(120, 5520, 3855, 975),
        Frame{"Frame1", QStringLiteral("建築士情報"), 0, architect}.at(4080, 120, 7215, 3105),
        Frame{"Frame2", QStringLiteral("事務所情報"), 0, office}.at(4080, 3270, 7215, 3195),
        {{}, {}, 0,
         {{slot("HelpBtn").at(240, 6540, 460, 460), slot("NewMakeBtn").at(1800, 6540, 1000, 420),
           slot("DelBtn").at(2880, 6540, 1000, 420), slot("SendBtn").at(8040, 6540, 1000, 420),
           slot("CancelCommand").at(9240, 6540, 1000, 420), slot("UpDateBtn").at(10320, 6540, 1000, 420)}}},
    };
}

} // namespace

// The base is given the design, the row cache ArchitectRows, the object name and the title.
M_ArchitectForm::M_ArchitectForm(AppContext& context, QWidget* parent)
    : masters::MasterWindow(context, architectDesign(), context.masters.ArchitectRows, "M_ArchitectForm",
                            QStringLiteral("業者登録"), parent)
{
    setFixedSize(twips::toPixels(11460), twips::toPixels(7035));
    // The controls must exist before the findChild calls below, because the Class2 and Class22
    // lookups are dereferenced without a check.
    buildControls(architectLayout());
    // Both combos start with the fixed prefecture names; LoadPrefectures may later replace only
    // Addr1Text's items from Zonemaster.
    for (const char* prefecture : {"Addr1Text", "Addr1Text2"})
        masters::fillPrefectures(findChild<QComboBox*>(prefecture), masters::PrefectureNames());

    // the authorities' names are longer than their boxes: the lists open wide enough
    for (const char* authority : {"Class2", "Class22"})
        findChild<QComboBox*>(authority)->view()->setMinimumWidth(twips::toPixels(2400));

    // OK also ends a pick that handed nothing over
    connect(okButton(), &QPushButton::clicked, this, [this] { this->context().masters.PickedContactSet = false; });

    setReloadsOnActivation(true);
    openMaster();

    // The architect's postcode, prefecture and line-2 boxes form one lookup group with AdrBtn and
    // PostBtn; the office's boxes form another with AdrBtn2 and PostBtn2.
    wireAddressGroup({"Post1", "Addr1Text", "Addr2Text"}, "AdrBtn", "PostBtn", false);
    wireAddressGroup({"Post2", "Addr1Text2", "Addr2Text2"}, "AdrBtn2", "PostBtn2", false);
    wirePhoneToFax("TelText", "FaxText");
    wirePhoneToFax("TelText2", "FaxText2");
    wireMailButton("Mail_To", "MailText");
    wireMailButton("Mail_To2", "MailText2");
    wireWebButton("URL_To", "UrlText");
    wireWebButton("URL_To2", "UrlText2");
    // the last field leads to 適用, while there is something to apply
    binder()->onEnter("UrlText2", [this] {
        // While there is nothing to apply, Enter in UrlText2 leaves the focus where it is.
        if (applyButton()->isEnabled())
            applyButton()->setFocus(Qt::OtherFocusReason);
    });
}

// The condition is the same for every pick and always accepted: entries with A_FLG or S_FLG set,
// which are the 建築士 and 設計者 role boxes.
bool M_ArchitectForm::pickCondition(QString& where) const
{
    where = QStringLiteral("A_FLG = 1 OR S_FLG = 1");
    return true;
}

void M_ArchitectForm::handOver(PickedContactRecord& picked, int position) const
{
    Q_UNUSED(position);
    // the office and the architect's name
    picked.Company = fieldText("OficceText");
    picked.PostCode = fieldText("Post2");
    picked.Pref = fieldText("Addr1Text2");
    picked.Address2 = fieldText("Addr2Text2");
    picked.Address3 = fieldText("Addr3Text2");
    picked.TelNo = fieldText("TelText2");
    picked.ContactName = fieldText("ArchName");
}

void M_ArchitectForm::lookupPostcode(const AddressGroup& group)
{
    QString address = fieldText(group.pref) + fieldText(group.line2);
    QString found;
    // only the postcode box is written; prefecture and lines stay as typed
    if (LookupPostcodeByAddress(context(), postcode::Button, address, found, this) == postcode::LookupTaken)
        setFieldText(group.post, found);
}

void M_ArchitectForm::loadLists()
{
    // The qualification lists are loaded before the prefectures, each under its own log code.
    openingStep(architecterr::Qualifications, [this] { LoadQualificationLists(); });
    openingStep(architecterr::Prefectures, [this] { LoadPrefectures(); });
}

void M_ArchitectForm::LoadQualificationLists()
{
    binder()->fillLookupLists();
}

void M_ArchitectForm::LoadPrefectures()
{
    // The names are read in Zonemaster's ID order.
    const QList<db::Row> rows =
        db::Database("masterdata").select("SELECT ADR_NAME FROM Zonemaster ORDER BY ID");
    if (rows.isEmpty())
        return; // the fixed list stays
    auto* pref = binder()->widgetAs<QComboBox>("Addr1Text");
    QStringList names;
    for (const db::Row& r : rows)
        names << r.text("ADR_NAME");
    // The blocker keeps the clear and refill from emitting the combo's change signals; the index
    // is then set to -1, so no prefecture stays selected and the typed text is not kept.
    const QSignalBlocker quiet(pref);
    pref->clear();
    pref->addItems(names);
    pref->setCurrentIndex(-1);
}
