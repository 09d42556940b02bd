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
    d.newRow = {{"U_NAME", QStringLiteral("<新規>")}};
    for (const char* empty : {"U_POST1", "U_ADDR1", "U_ADDR2", "U_ADDR3", "U_CLASS1", "U_CLASS2", "U_CLASS3",
                              "U_TEL", "U_FAX", "C_NAME", "C_POST1", "C_ADDR1", "C_ADDR2", "C_ADDR3",
                              "C_CLASS1", "C_CLASS2", "C_CLASS3", "C_TEL", "C_FAX"})
        d.newRow.insert(empty, QString());
    d.codes.listLoad = architecterr::ListLoad;
    d.codes.prefectures = architecterr::Prefectures;
    d.codes.qualifications = architecterr::Qualifications;
    d.codes.create = architecterr::New;
    d.codes.update = architecterr::Update;
    d.codes.remove = architecterr::Delete;
    d.helpPage = QStringLiteral("\\MANUAL\\kenchiku_master.html");
    return d;
}

// The office's prefecture box keeps the fixed list; Zonemaster does not fill it.
QStringList officePrefectures()
{
    return masters::PrefectureNames();
}

// The rows of 電話番号, FAX番号, E_Mail and URL of a frame at these tops; suffix ends the names
// of the frame's controls.
void contactRows(const FieldTable& fields, QWidget* frame, const QString& suffix, const int (&tops)[4])
{
    using masters::captionAt;
    using masters::fieldAt;
    captionAt(frame, QStringLiteral("電話番号"), 120, tops[0]);
    fieldAt(fields, "TelText" + suffix, frame, 1440, tops[0], 2160);
    captionAt(frame, QStringLiteral("FAX番号"), 120, tops[1]);
    fieldAt(fields, "FaxText" + suffix, frame, 1440, tops[1], 2160);
    masters::buttonAt(frame, "Mail_To" + suffix, QStringLiteral("E_Mail  "),
           QStringLiteral("入力されているメールアドレスでメール作成を立ち上げます。"), 120, tops[2], 1200);
    fieldAt(fields, "MailText" + suffix, frame, 1440, tops[2], 5640);
    masters::buttonAt(frame, "URL_To" + suffix, QStringLiteral("URL    "),
           QStringLiteral("入力されたURLでインターネット接続を行います。"), 120, tops[3], 1200);
    fieldAt(fields, "UrlText" + suffix, frame, 1440, tops[3], 5640);
}

} // namespace

M_ArchitectForm::M_ArchitectForm(AppContext& context, QWidget* parent)
    : masters::MasterWindow(context, architectDesign(), context.masters.ArchitectRows, "M_ArchitectForm",
                            QStringLiteral("業者登録"), parent)
{
    using masters::captionAt;
    using masters::fieldAt;
    using masters::frameAt;
    using masters::placeTwips;
    setFixedSize(twips::toPixels(11460), twips::toPixels(7035));
    buildCommonControls();
    const FieldTable& fields = design().fields;
    const QString byAddress = QStringLiteral("郵便番号から住所を検索します。");
    const QString byPostcode = QStringLiteral("住所から郵便番号を検索します。");

    placeTwips(list(), 120, 120, 3855, 5325);
    placeTwips(keikokuLabel(), 480, 2880, 3135, 375);

    QGroupBox* frame3 = frameAt(this, "Frame3", QStringLiteral("業者属性"), 120, 5520, 3855, 975);
    const QPoint checks[5] = {{240, 240}, {1440, 240}, {2760, 240}, {240, 600}, {1440, 600}};
    for (int i = 0; i < 5; ++i)
        fieldAt(fields, QStringLiteral("GyoushaCheck_%1").arg(i), frame3, checks[i].x(), checks[i].y(), 1080, 300);

    QGroupBox* frame1 = frameAt(this, "Frame1", QStringLiteral("建築士情報"), 4080, 120, 7215, 3105);
    captionAt(frame1, QStringLiteral("建築士名"), 120, 240);
    fieldAt(fields, "ArchName", frame1, 1440, 240, 4680);
    masters::addressRowsAt(fields, frame1, {"Post1", "Addr1Text", "Addr2Text", "Addr3Text"},
                           {510, 780, 1080, 1350}, 5640, masters::PrefectureNames(), [&] {
                               masters::buttonAt(frame1, "AdrBtn", QStringLiteral("住所"), byAddress, 3120, 510, 615);
                               masters::buttonAt(frame1, "PostBtn", QStringLiteral("〒"), byPostcode, 3120, 810, 615);
                           });
    captionAt(frame1, QStringLiteral("資格"), 120, 1620);
    fieldAt(fields, "Class1", frame1, 1440, 1620, 780, 300);
    captionAt(frame1, QStringLiteral("建築士"), 2280, 1620, 800);
    fieldAt(fields, "Class2", frame1, 3120, 1620, 1150, 300);
    captionAt(frame1, QStringLiteral("登録"), 4320, 1620, 450);
    fieldAt(fields, "ClassText", frame1, 4800, 1620, 1260);
    captionAt(frame1, QStringLiteral("号"), 6120, 1620, 300);
    contactRows(fields, frame1, "", {1920, 2190, 2460, 2730});

    QGroupBox* frame2 = frameAt(this, "Frame2", QStringLiteral("事務所情報"), 4080, 3270, 7215, 3195);
    captionAt(frame2, QStringLiteral("所属事務所名"), 120, 240);
    fieldAt(fields, "OficceText", frame2, 1440, 240, 4680);
    masters::addressRowsAt(fields, frame2, {"Post2", "Addr1Text2", "Addr2Text2", "Addr3Text2"},
                           {510, 780, 1080, 1350}, 5640, officePrefectures(), [&] {
                               masters::buttonAt(frame2, "AdrBtn2", QStringLiteral("住所"), byAddress, 3120, 510, 615);
                               masters::buttonAt(frame2, "PostBtn2", QStringLiteral("〒"), byPostcode, 3120, 780, 615);
                           });
    captionAt(frame2, QStringLiteral("所属事務所登録"), 120, 1620);
    fieldAt(fields, "Class12", frame2, 1440, 1620, 780, 300);
    captionAt(frame2, QStringLiteral("建築士事務所"), 2280, 1620, 1150);
    fieldAt(fields, "Class22", frame2, 3480, 1620, 1150, 300);
    captionAt(frame2, QStringLiteral("知事登録"), 4680, 1620, 800);
    fieldAt(fields, "ClassText2", frame2, 5520, 1620, 1150);
    captionAt(frame2, QStringLiteral("号"), 6720, 1620, 300);
    contactRows(fields, frame2, "2", {1950, 2250, 2550, 2820});

    // the authorities' names are longer than their boxes: the lists open wide enough
    for (const char* authority : {"Class2", "Class22"})
        findChild<QComboBox*>(authority)->view()->setMinimumWidth(twips::toPixels(2400));

    placeTwips(helpButton(), 240, 6540, 460, 460);
    placeTwips(newButton(), 1800, 6540, 1000, 420);
    placeTwips(deleteButton(), 2880, 6540, 1000, 420);
    placeTwips(sendButton(), 8040, 6540, 1000, 420);
    placeTwips(okButton(), 9240, 6540, 1000, 420);
    placeTwips(applyButton(), 10320, 6540, 1000, 420);

    // OK also ends a pick that handed nothing over
    connect(okButton(), &QPushButton::clicked, this, [this] { this->context().masters.PickedContactSet = false; });

    setReloadsOnActivation(true);
    openMaster();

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
        if (applyButton()->isEnabled())
            applyButton()->setFocus(Qt::OtherFocusReason);
    });
}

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
    openingStep(architecterr::Qualifications, [this] { LoadQualificationLists(); });
    openingStep(architecterr::Prefectures, [this] { LoadPrefectures(); });
}

void M_ArchitectForm::LoadQualificationLists()
{
    binder()->fillLookupLists();
}

void M_ArchitectForm::LoadPrefectures()
{
    const QList<db::Row> rows =
        db::Database("masterdata").select("SELECT ADR_NAME FROM Zonemaster ORDER BY ID");
    if (rows.isEmpty())
        return; // the fixed list stays
    auto* pref = binder()->widgetAs<QComboBox>("Addr1Text");
    QStringList names;
    for (const db::Row& r : rows)
        names << r.text("ADR_NAME");
    const QSignalBlocker quiet(pref);
    pref->clear();
    pref->addItems(names);
    pref->setCurrentIndex(-1);
}
