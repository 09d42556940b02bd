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

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip, int left,
                    int top, int width)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    masters::placeTwips(b, left, top, width, 285);
    return b;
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
    const QString mailTip = QStringLiteral("入力されているメールアドレスでメール作成を立ち上げます。");
    const QString urlTip = QStringLiteral("入力されたURLでインターネット接続を行います。");

    placeTwips(list(), 120, 120, 3855, 5325);
    placeTwips(keikokuLabel(), 480, 2880, 3135, 375);

    QGroupBox* frame3 = frameAt(this, "Frame3", QStringLiteral("業者属性"), 120, 5520, 3855, 975);
    const QPoint checks[5] = {{240, 240}, {1440, 240}, {2760, 240}, {240, 600}, {1440, 600}};
    for (int i = 0; i < 5; ++i)
        fieldAt(fields, QStringLiteral("GyoushaCheck_%1").arg(i), frame3, checks[i].x(), checks[i].y(), 1080, 300);

    QGroupBox* frame1 = frameAt(this, "Frame1", QStringLiteral("建築士情報"), 4080, 120, 7215, 3105);
    captionAt(frame1, QStringLiteral("建築士名"), 120, 240);
    fieldAt(fields, "ArchName", frame1, 1440, 240, 4680);
    captionAt(frame1, QStringLiteral("郵便番号"), 120, 510);
    fieldAt(fields, "Post1", frame1, 1440, 510, 1560);
    button(frame1, "AdrBtn", QStringLiteral("住所"), byAddress, 3120, 510, 615);
    button(frame1, "PostBtn", QStringLiteral("〒"), byPostcode, 3120, 810, 615);
    captionAt(frame1, QStringLiteral("住所1"), 120, 780);
    auto* pref = static_cast<QComboBox*>(fieldAt(fields, "Addr1Text", frame1, 1440, 780, 1620, 300));
    pref->addItems(masters::PrefectureNames());
    pref->setCurrentIndex(-1);
    captionAt(frame1, QStringLiteral("住所2"), 120, 1080);
    fieldAt(fields, "Addr2Text", frame1, 1440, 1080, 5640);
    captionAt(frame1, QStringLiteral("住所3"), 120, 1350);
    fieldAt(fields, "Addr3Text", frame1, 1440, 1350, 5640);
    captionAt(frame1, QStringLiteral("資格"), 120, 1620);
    fieldAt(fields, "Class1", frame1, 1440, 1620, 780, 300);
    captionAt(frame1, QStringLiteral("建築士"), 2280, 1620, 800);
    fieldAt(fields, "Class2", frame1, 3120, 1620, 1150, 300);
    captionAt(frame1, QStringLiteral("登録"), 4320, 1620, 450);
    fieldAt(fields, "ClassText", frame1, 4800, 1620, 1260);
    captionAt(frame1, QStringLiteral("号"), 6120, 1620, 300);
    captionAt(frame1, QStringLiteral("電話番号"), 120, 1920);
    fieldAt(fields, "TelText", frame1, 1440, 1920, 2160);
    captionAt(frame1, QStringLiteral("FAX番号"), 120, 2190);
    fieldAt(fields, "FaxText", frame1, 1440, 2190, 2160);
    button(frame1, "Mail_To", QStringLiteral("E_Mail  "), mailTip, 120, 2460, 1200);
    fieldAt(fields, "MailText", frame1, 1440, 2460, 5640);
    button(frame1, "URL_To", QStringLiteral("URL    "), urlTip, 120, 2730, 1200);
    fieldAt(fields, "UrlText", frame1, 1440, 2730, 5640);

    QGroupBox* frame2 = frameAt(this, "Frame2", QStringLiteral("事務所情報"), 4080, 3270, 7215, 3195);
    captionAt(frame2, QStringLiteral("所属事務所名"), 120, 240);
    fieldAt(fields, "OficceText", frame2, 1440, 240, 4680);
    captionAt(frame2, QStringLiteral("郵便番号"), 120, 510);
    fieldAt(fields, "Post2", frame2, 1440, 510, 1560);
    button(frame2, "AdrBtn2", QStringLiteral("住所"), byAddress, 3120, 510, 615);
    button(frame2, "PostBtn2", QStringLiteral("〒"), byPostcode, 3120, 780, 615);
    captionAt(frame2, QStringLiteral("住所1"), 120, 780);
    auto* officePref = static_cast<QComboBox*>(fieldAt(fields, "Addr1Text2", frame2, 1440, 780, 1620, 300));
    officePref->addItems(officePrefectures());
    officePref->setCurrentIndex(-1);
    captionAt(frame2, QStringLiteral("住所2"), 120, 1080);
    fieldAt(fields, "Addr2Text2", frame2, 1440, 1080, 5640);
    captionAt(frame2, QStringLiteral("住所3"), 120, 1350);
    fieldAt(fields, "Addr3Text2", frame2, 1440, 1350, 5640);
    captionAt(frame2, QStringLiteral("所属事務所登録"), 120, 1620);
    fieldAt(fields, "Class12", frame2, 1440, 1620, 780, 300);
    captionAt(frame2, QStringLiteral("建築士事務所"), 2280, 1620, 1150);
    fieldAt(fields, "Class22", frame2, 3480, 1620, 1150, 300);
    captionAt(frame2, QStringLiteral("知事登録"), 4680, 1620, 800);
    fieldAt(fields, "ClassText2", frame2, 5520, 1620, 1150);
    captionAt(frame2, QStringLiteral("号"), 6720, 1620, 300);
    captionAt(frame2, QStringLiteral("電話番号"), 120, 1950);
    fieldAt(fields, "TelText2", frame2, 1440, 1950, 2160);
    captionAt(frame2, QStringLiteral("FAX番号"), 120, 2250);
    fieldAt(fields, "FaxText2", frame2, 1440, 2250, 2160);
    button(frame2, "Mail_To2", QStringLiteral("E_Mail  "), mailTip, 120, 2550, 1200);
    fieldAt(fields, "MailText2", frame2, 1440, 2550, 5640);
    button(frame2, "URL_To2", QStringLiteral("URL    "), urlTip, 120, 2820, 1200);
    fieldAt(fields, "UrlText2", frame2, 1440, 2820, 5640);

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
