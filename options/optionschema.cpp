// The option tables: OptionMaster, CorpMaster and FontOption of optiondata, MemoTable of
// anotheroption, and the three shipped lists of the style groups in masterdata.
#include "platform/database.h"

using db::Kind;

namespace {

const db::TableRegistrar optionMaster(db::TableDef{
    "optiondata",
    "OptionMaster",
    {
        {"ID", Kind::AutoId},
        // the main window's (and customer master's) position and project-list widths
        {"USR_TOP", Kind::Single, {}, true},
        {"USR_LEFT", Kind::Single, {}, true},
        {"U_C1", Kind::Integer, {}, true},
        {"U_C2", Kind::Integer, {}, true},
        {"U_C3", Kind::Integer, {}, true},
        // the mail-account window's position and list widths
        {"MAIL_TOP", Kind::Single, {}, true},
        {"MAIL_LEFT", Kind::Single, {}, true},
        {"ML_C1", Kind::Integer, {}, true},
        {"ML_C2", Kind::Integer, {}, true},
        // the partner master's position
        {"CNCT_TOP", Kind::Single, {}, true},
        {"CNCT_LEFT", Kind::Single, {}, true},
        // option values of the options window
        {"STUP", Kind::Integer},     // read mail at start: 0 no, 1 yes
        {"TIMflg", Kind::Integer},   // read mail on a timer: 0 no, 1 yes
        {"TIMERdt", Kind::Double},   // the timer's minutes (a whole number)
        {"BOLD_CNT", Kind::Double},  // seconds of the mail-opened setting (a whole number)
        {"BLODflg", Kind::Integer},  // mark mail as opened: 0 no, 1 yes
        {"SendID", Kind::Integer},
        {"Tax", Kind::Integer},
        {"TAX_CAL", Kind::Integer},
        {"PROPTY_FLG", Kind::Integer},
    },
    false});

// The office's own data (one row, created by the first save).
const db::TableRegistrar corpMaster(db::TableDef{
    "optiondata",
    "CorpMaster",
    {
        {"ID", Kind::AutoId},
        {"CORP_STR", Kind::Text},
        {"POST_STR", Kind::Text},
        {"ADR1_STR", Kind::Text},
        {"ADR2_STR", Kind::Text},
        {"Tel_Str", Kind::Text},
        {"FAX_STR", Kind::Text},
        {"E_MAIL_STR", Kind::Text},
        {"URL_STR", Kind::Text},
        // not used by the program
        {"POFFICE_NO1", Kind::Text},
        {"POFFICE_NO2", Kind::Text},
        {"POFFICE_NO3", Kind::Text},
        {"D1", Kind::Text},
        {"D2", Kind::Text},
        {"D3", Kind::Text},
    },
    false});

// The four style groups (one row, shipped).
db::TableDef fontOption()
{
    db::TableDef def{"optiondata", "FontOption", {{"ID", Kind::AutoId}}, true};
    const auto add = [&def](const char* pattern, Kind kind) {
        for (int n = 1; n <= 4; ++n)
            def.columns.append({QString::fromLatin1(pattern).arg(n), kind});
    };
    add("FontName%1", Kind::Text);
    add("FontStyle%1", Kind::Text);
    add("FontSize%1", Kind::Text);    // a whole number of points, kept as text
    add("FontColor%1", Kind::Long);   // the group's colour code
    add("FontColor0%1", Kind::Long);  // the sample's colour, 0x00BBGGRR
    def.columns.append({"LineStyle1", Kind::Text});
    add("LineInt%1", Kind::Integer);  // LineInt1: position in the LineStyle list, -1 none
    def.columns.append({"WakuFlg", Kind::Integer});
    def.columns.append({"SeiFukuText1", Kind::Text});
    def.columns.append({"SeiFukuText2", Kind::Text});
    return def;
}
const db::TableRegistrar fontOptionTable(fontOption());

// Two rows read by position: the first holds MEMO24/MEMO25 (emptied by every save), the
// second the twelve main-window button flags MEMO02-MEMO13.
db::TableDef memoTable()
{
    db::TableDef def{"anotheroption", "MemoTable", {{"ID", Kind::AutoId}}, true};
    for (int n = 2; n <= 13; ++n)
        def.columns.append({QStringLiteral("MEMO%1").arg(n, 2, 10, QLatin1Char('0')), Kind::Integer});
    for (const char* c : {"MEMO20", "MEMO21", "MEMO22", "MEMO24", "MEMO25"})
        def.columns.append({QString::fromLatin1(c), Kind::Text});
    return def;
}
const db::TableRegistrar memoTableTable(memoTable());

// The lists of the style groups. LineStyle's order is the meaning of FontOption.LineInt1.
db::TableDef list(const QString& name, const QString& column)
{
    return {"masterdata", name, {{"ID", Kind::AutoId}, {column, Kind::Text}}, true};
}
const db::TableRegistrar fontNameList(list("FontName", "FONT_name"));
const db::TableRegistrar fontStyleList(list("FontStyle", "FontStyle"));
const db::TableRegistrar lineStyleList(list("LineStyle", "LineStyle"));

} // namespace
