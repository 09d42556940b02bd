#pragma once
// Postcode and address lookups against the postcode table POST_DB of postdb.db, with the
// candidate picker AdrForm. Every window with address fields calls these; nothing else
// reads POST_DB.
//
// Results (the same for every lookup):
//   LookupTaken (0)      a row was taken: the outputs (or the boxes) hold its values
//   LookupCancelled (-1) the picker was cancelled or closed: nothing changed
//   LookupNotFound (1)   nothing matched: nothing changed, the texts out are empty
//   LookupFailed (-2)    postdb.db could not be read: logged and told, nothing changed
// A caller writes its fields only when the result is LookupTaken (0), so a lookup that
// finds nothing never wipes what the user typed.

#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;
struct AppContext;

namespace postcode {

// Modes
constexpr int EnterKey = 0; // Enter in a postcode box: a single match is taken without asking
constexpr int Button = 1;   // a lookup button: the picker shows whenever something matched

// Results
constexpr int LookupTaken = 0;
constexpr int LookupCancelled = -1;
constexpr int LookupNotFound = 1;
constexpr int LookupFailed = -2;

// The town text of placeholder rows ("if the town is not listed below"); such rows are
// never offered in the picker.
inline const QString PlaceholderMark = QStringLiteral("以下に掲載");

// Postcode "1000001" -> "100-0001" (the first three characters, "-", characters 4 to 7).
QString FormatPst(const QString& pst);

// The picker line of a row: P_PST, one blank, P_ADR1 P_ADR2 P_ADR3 run together.
QString PickerLine(const QString& pst, const QString& adr1, const QString& adr2,
                   const QString& adr3);

// Tests: forget that the empty-table notice was shown in this run.
void ResetEmptyTableNotice();

// The boxes of one address for FindPostcodeByAddress.
struct AddressBoxes {
    QLineEdit* postBox = nullptr;    // receives the postcode "NNN-NNNN"
    QLineEdit* addressBox = nullptr; // the address; with prefBox, the part after the prefecture
    QLineEdit* prefBox = nullptr;    // a separate prefecture box, or nullptr when the address
                                     // box holds the whole address, prefecture first
};

struct FindOptions {
    // Leave PickedAddressIndex at 0 when the lookup ends (some windows rely on it).
    bool leavePickIndexAtZero = false;
};

} // namespace postcode

// Postcode to prefecture and rest of the address. Reads the digits of postBox (six digits
// are cut to five; fewer than six are looked up as the old postcode O_PST, otherwise as
// P_PST). Mode 0 with exactly one row takes it without asking and leaves the box as typed;
// otherwise the picker offers the rows (placeholders left out), and a choice rewrites the
// box as "NNN-NNNN". pref and rest are emptied first and filled only when a row is taken;
// the caller joins them into its address field(s) when the result is 0.
int LookupAddressByPostcode(AppContext& ctx, int mode, QLineEdit* postBox, QString& pref,
                            QString& rest);

// Address (prefecture first) to postcode. A candidate taken sets postcode to "NNN-NNNN";
// a candidate chosen in the picker also rewrites addr as prefecture, municipality and town
// (anything typed after the town is dropped). Mode 0 with a single candidate leaves addr
// as typed. parent: the window the picker belongs to.
int LookupPostcodeByAddress(AppContext& ctx, int mode, QString& addr, QString& postcode,
                            QWidget* parent = nullptr);

// The address-to-postcode lookup of a window's own boxes: the same search as
// LookupPostcodeByAddress, written straight into the boxes. With a separate prefecture box
// its text is the prefecture as typed, and a choice writes the prefecture into it and the
// municipality and town into the address box; with one box the prefecture is split off the
// front of the address and a choice writes the whole address into it. Mode 0 with a single
// candidate writes only the postcode box.
int FindPostcodeByAddress(AppContext& ctx, int mode, const postcode::AddressBoxes& boxes,
                          const postcode::FindOptions& options = {});

// The 47 prefecture names in their code order (北海道 … 沖縄県).
const QStringList& PrefectureNames();

// pref = the prefecture name (one of the 47) the address begins with, rest = the text after
// it; without one, pref = "" and rest = addr.
void SplitPrefecture(const QString& addr, QString& pref, QString& rest);
