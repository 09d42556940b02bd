#include "address/postcode.h"

#include "address/adrform.h"
#include "app/appcontext.h"
#include "app/common.h"
#include "platform/errorlog.h"
#include "app/textroutines.h"
#include "platform/database.h"
#include "platform/prompt.h"
#include "platform/windowregistry.h"

#include <QLineEdit>
#include <QStringList>

using db::Kind;

namespace {

// POST_DB: one row per postcode and town area, shipped read-only in postdb.db (made by
// address/postdb from the national list). A_ADR holds the row's whole address (prefecture,
// municipality and town run together): the address lookups search it for the typed
// address up to its municipality mark, with or without the prefecture in front.
const db::TableRegistrar postDb(db::TableDef{"postdb",
                                             "POST_DB",
                                             {{"ID", Kind::AutoId},
                                              {"O_PST", Kind::Text},
                                              {"P_PST", Kind::Text},
                                              {"P_ADR1", Kind::Text},
                                              {"P_ADR2", Kind::Text},
                                              {"P_ADR3", Kind::Text},
                                              {"A_ADR", Kind::Text}},
                                             false});

const QStringList& prefectureNames()
{
    static const QStringList names = {
        QStringLiteral("北海道"), QStringLiteral("青森県"),   QStringLiteral("岩手県"),
        QStringLiteral("宮城県"), QStringLiteral("秋田県"),   QStringLiteral("山形県"),
        QStringLiteral("福島県"), QStringLiteral("茨城県"),   QStringLiteral("栃木県"),
        QStringLiteral("群馬県"), QStringLiteral("埼玉県"),   QStringLiteral("千葉県"),
        QStringLiteral("東京都"), QStringLiteral("神奈川県"), QStringLiteral("新潟県"),
        QStringLiteral("富山県"), QStringLiteral("石川県"),   QStringLiteral("福井県"),
        QStringLiteral("山梨県"), QStringLiteral("長野県"),   QStringLiteral("岐阜県"),
        QStringLiteral("静岡県"), QStringLiteral("愛知県"),   QStringLiteral("三重県"),
        QStringLiteral("滋賀県"), QStringLiteral("京都府"),   QStringLiteral("大阪府"),
        QStringLiteral("兵庫県"), QStringLiteral("奈良県"),   QStringLiteral("和歌山県"),
        QStringLiteral("鳥取県"), QStringLiteral("島根県"),   QStringLiteral("岡山県"),
        QStringLiteral("広島県"), QStringLiteral("山口県"),   QStringLiteral("徳島県"),
        QStringLiteral("香川県"), QStringLiteral("愛媛県"),   QStringLiteral("高知県"),
        QStringLiteral("福岡県"), QStringLiteral("佐賀県"),   QStringLiteral("長崎県"),
        QStringLiteral("熊本県"), QStringLiteral("大分県"),   QStringLiteral("宮崎県"),
        QStringLiteral("鹿児島県"), QStringLiteral("沖縄県")};
    return names;
}

// The municipality marks, tried in this order: the first that occurs at all decides.
const QStringList& cityMarks()
{
    static const QStringList marks = {QStringLiteral("村"), QStringLiteral("町"),
                                      QStringLiteral("郡"), QStringLiteral("区"),
                                      QStringLiteral("市")};
    return marks;
}

bool isPlaceholder(const QString& town)
{
    return town.contains(postcode::PlaceholderMark);
}

struct Candidate {
    QString pst;
    QString adr1;
    QString adr2;
    QString adr3;
};

Candidate candidateOf(const db::Row& row)
{
    return {row.text("P_PST"), row.text("P_ADR1"), row.text("P_ADR2"), row.text("P_ADR3")};
}

QStringList pickerLines(const QList<Candidate>& list)
{
    QStringList lines;
    for (const Candidate& c : list)
        lines << postcode::PickerLine(c.pst, c.adr1, c.adr2, c.adr3);
    return lines;
}

bool& emptyNoticeShown()
{
    static bool shown = false;
    return shown;
}

// Once per run: a lookup that found nothing in an empty POST_DB says why.
void noticeIfTableEmpty(QWidget* parent)
{
    if (emptyNoticeShown())
        return;
    const auto row = db::Database(QStringLiteral("postdb"))
                         .selectOne(QStringLiteral("SELECT MIN(ID) AS M FROM POST_DB"));
    if (row && !row->isNull(QStringLiteral("M")))
        return;
    emptyNoticeShown() = true;
    Prompt::message(parent,
                    QStringLiteral("郵便番号データ（postdb.db）が入っていないため、郵便番号と住所の検索はできません。"),
                    msg::OkOnly | msg::Information, QStringLiteral("郵便番号検索"));
}

void reportFailure(QWidget* parent, const db::DbError& e)
{
    LogError(errcode::DatabaseOpen, e.logText());
    Prompt::message(parent,
                    QStringLiteral("郵便番号データ（postdb.db）を読み込めません。\n%1").arg(e.message()),
                    msg::OkOnly | msg::Critical, QStringLiteral("エラー"));
}

// Shows the picker with one line per candidate; the chosen index, or -1 when cancelled.
int runPicker(AppContext& ctx, QWidget* parent, const QList<Candidate>& list)
{
    int index = -1;
    {
        AdrForm form(ctx, parent);
        form.setLines(pickerLines(list));
        const int rc = WindowRegistry::runModal(&form);
        if (rc == QDialog::Accepted && !ctx.address.PickedAddressText.isEmpty()
            && ctx.address.PickedAddressIndex >= 0 && ctx.address.PickedAddressIndex < list.size())
            index = ctx.address.PickedAddressIndex;
    }
    return index;
}

QWidget* windowOf(QWidget* w)
{
    return w ? w->window() : nullptr;
}

// The rows of a prefecture that match an address: cutText is the typed address that the
// municipality mark is looked for in (up to it, the text a row's A_ADR must contain) and
// that a row's town must occur in, unless the text ends with the mark.
// Returns false when the text holds no municipality mark (nothing is read).
bool searchByAddress(const QString& pref, const QString& cutText, QList<Candidate>& out)
{
    int pos = -1;
    for (const QString& mark : cityMarks()) {
        pos = cutText.indexOf(mark);
        if (pos >= 0)
            break;
    }
    if (pos < 0)
        return false;
    const QString city = cutText.left(pos + 1);
    const bool atEnd = (pos + 1 == cutText.size());

    // LIKE narrows the prefecture's rows inside the database; the exact, case-sensitive
    // test below decides.
    QString pattern = city;
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    const QList<db::Row> rows =
        db::Database(QStringLiteral("postdb"))
            .select(QStringLiteral("SELECT P_PST, P_ADR1, P_ADR2, P_ADR3, A_ADR FROM POST_DB "
                                   "WHERE P_ADR1 = ? AND A_ADR LIKE ? ESCAPE '\\' ORDER BY ID"),
                    {pref, QStringLiteral("%") + pattern + QStringLiteral("%")});
    for (const db::Row& row : rows) {
        const QString town = row.text(QStringLiteral("P_ADR3"));
        if (!row.text(QStringLiteral("A_ADR")).contains(city))
            continue;
        if (!atEnd && !cutText.contains(town))
            continue;
        if (isPlaceholder(town))
            continue;
        out << candidateOf(row);
    }
    return true;
}

} // namespace

namespace postcode {

QString FormatPst(const QString& pst)
{
    return pst.left(3) + QLatin1Char('-') + pst.mid(3, 4);
}

QString PickerLine(const QString& pst, const QString& adr1, const QString& adr2,
                   const QString& adr3)
{
    return pst + QLatin1Char(' ') + adr1 + adr2 + adr3;
}

void ResetEmptyTableNotice()
{
    emptyNoticeShown() = false;
}

} // namespace postcode

const QStringList& PrefectureNames()
{
    return prefectureNames();
}

void SplitPrefecture(const QString& addr, QString& pref, QString& rest)
{
    for (const QString& name : prefectureNames()) {
        if (addr.startsWith(name)) {
            pref = name;
            rest = addr.mid(name.size());
            return;
        }
    }
    pref.clear();
    rest = addr;
}

int LookupAddressByPostcode(AppContext& ctx, int mode, QLineEdit* postBox, QString& pref,
                            QString& rest)
{
    using namespace postcode;
    pref.clear();
    rest.clear();
    QWidget* parent = windowOf(postBox);

    QString digits = DigitsOnly(postBox ? postBox->text() : QString());
    if (digits.size() == 6)
        digits.truncate(5);

    QList<db::Row> rows;
    try {
        const db::Database postdb(QStringLiteral("postdb"));
        rows = digits.size() < 6
                   ? postdb.select(QStringLiteral("SELECT * FROM POST_DB WHERE O_PST = ? ORDER BY ID"),
                                   {digits})
                   : postdb.select(QStringLiteral("SELECT * FROM POST_DB WHERE P_PST = ? ORDER BY ID"),
                                   {digits});
        if (rows.isEmpty()) {
            noticeIfTableEmpty(parent);
            return LookupNotFound;
        }
    } catch (const db::DbError& e) {
        reportFailure(parent, e);
        return LookupFailed;
    }

    if (mode == EnterKey && rows.size() == 1) {
        const Candidate c = candidateOf(rows.first());
        pref = c.adr1;
        // A placeholder row stands for the whole municipality: its mark is no town name.
        rest = c.adr2 + (isPlaceholder(c.adr3) ? QString() : c.adr3);
        return LookupTaken;
    }

    QList<Candidate> list;
    for (const db::Row& row : rows) {
        const Candidate c = candidateOf(row);
        if (!isPlaceholder(c.adr3))
            list << c;
    }
    const int k = runPicker(ctx, parent, list);
    if (k < 0)
        return LookupCancelled;
    const Candidate& c = list.at(k);
    if (postBox)
        postBox->setText(FormatPst(c.pst));
    pref = c.adr1;
    rest = c.adr2 + c.adr3;
    return LookupTaken;
}

namespace {

// The rows of an address, and the one the user takes: with Enter a single row is taken at
// once, otherwise (or with several rows) the picker offers them. picked tells whether the
// choice came from the picker.
int chooseByAddress(AppContext& ctx, QWidget* parent, int mode, const QString& pref,
                    const QString& cutText, Candidate& chosen, bool& picked)
{
    using namespace postcode;
    QList<Candidate> list;
    try {
        if (!searchByAddress(pref, cutText, list))
            return LookupNotFound;
        if (list.isEmpty()) {
            noticeIfTableEmpty(parent);
            return LookupNotFound;
        }
    } catch (const db::DbError& e) {
        reportFailure(parent, e);
        return LookupFailed;
    }
    picked = !(mode == EnterKey && list.size() == 1);
    if (!picked) {
        chosen = list.first();
        return LookupTaken;
    }
    const int k = runPicker(ctx, parent, list);
    if (k < 0)
        return LookupCancelled;
    chosen = list.at(k);
    return LookupTaken;
}

} // namespace

int LookupPostcodeByAddress(AppContext& ctx, int mode, QString& addr, QString& postcode,
                            QWidget* parent)
{
    using namespace postcode;
    QString pref;
    QString rest;
    SplitPrefecture(addr, pref, rest);

    Candidate c;
    bool picked = false;
    const int result = chooseByAddress(ctx, parent, mode, pref, rest, c, picked);
    if (result != LookupTaken)
        return result;
    postcode = FormatPst(c.pst);
    if (picked)
        addr = c.adr1 + c.adr2 + c.adr3;
    return LookupTaken;
}

int FindPostcodeByAddress(AppContext& ctx, int mode, const postcode::AddressBoxes& boxes,
                          const postcode::FindOptions& options)
{
    using namespace postcode;
    struct IndexAtEnd {
        AppContext& ctx;
        bool active;
        ~IndexAtEnd()
        {
            if (active)
                ctx.address.PickedAddressIndex = 0;
        }
    } atEnd{ctx, options.leavePickIndexAtZero};

    if (!boxes.addressBox || !boxes.postBox)
        return LookupNotFound;
    QWidget* parent = windowOf(boxes.addressBox);
    const QString address = boxes.addressBox->text();
    if (address.isEmpty())
        return LookupNotFound;

    // With one box the municipality is cut from the whole text, prefecture included, and
    // A_ADR (the row's whole address) is searched for it.
    QString pref;
    QString cutText;
    if (boxes.prefBox) {
        pref = boxes.prefBox->text();
        cutText = address;
    } else {
        QString rest;
        SplitPrefecture(address, pref, rest);
        cutText = address;
    }

    Candidate c;
    bool picked = false;
    const int result = chooseByAddress(ctx, parent, mode, pref, cutText, c, picked);
    if (result != LookupTaken)
        return result;
    boxes.postBox->setText(FormatPst(c.pst));
    if (!picked)
        return LookupTaken;
    if (boxes.prefBox) {
        boxes.prefBox->setText(c.adr1);
        boxes.addressBox->setText(c.adr2 + c.adr3);
    } else {
        boxes.addressBox->setText(c.adr1 + c.adr2 + c.adr3);
    }
    return LookupTaken;
}
