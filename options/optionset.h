#pragma once
// The options window "オプション設定": the office's own data, the mail start-up, timer and
// mail-opened settings, the twelve main-window button flags and the four style groups of
// the application template. One instance, opened modeless by the main window; it loads
// its tables at every opening and writes all of them on 適用 (SaveBtn).
//
// The fields are four field tables on the frame's binders, one per table: OptionMaster's
// option columns, CorpMaster, the second row of MemoTable and FontOption. What a field
// table cannot say lives here: the scroll bars beside the number boxes, the sample colours
// (FontColor01-04), the colour codes (held in TemplateStyle of the application context)
// and the underline's list position (LineInt1).
//
// Loading reads each stored value on its own: a value the window cannot show is logged
// (-142) and replaced (a missing FontOption value by the shipped one, a number outside its
// bar by the nearest end of the bar, a flag without its button by the shown choice). A
// table that cannot be read at all is told, its fields are closed, and the save leaves it
// as it is. The save checks the two number boxes first, then writes optiondata and
// anotheroption, each in one transaction; a save that could not write says so (-143) and
// keeps 適用 enabled.

#include "forms/fieldwindow.h"
#include "platform/database.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QVariantMap>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;

namespace forms {
class StepBar;
}

namespace optionerr {
constexpr int OptionLoad = -142; // a stored option could not be shown as stored
constexpr int OptionSave = -143; // the options could not be written
} // namespace optionerr

class OptionSet : public forms::FieldWindow {
    Q_OBJECT
public:
    explicit OptionSet(AppContext& context, QWidget* parent = nullptr);

    // The window's fields, one table per stored table.
    static forms::FieldTable optionMasterFields(); // OptionMaster
    static forms::FieldTable corpFields();         // CorpMaster
    static forms::FieldTable buttonFlagFields();   // MemoTable, second row
    static forms::FieldTable fontFields();         // FontOption

    // The range of each scroll bar (VScroll1 .. VScroll6), its box and its lowest value.
    struct Bar {
        const char* name;
        const char* box;
        int low;
        int high;
    };
    static const std::array<Bar, 6>& bars();

    // The load: the bars' ranges, the three lists, the stored options; then nothing counts
    // as changed and the first page is shown. Run once, when the window is made.
    void Form_Load();
    void LoadFontNameList();
    void LoadFontStyleList();
    void LoadLineStyleList();
    void LoadOptions();
    // 適用: writes every option column of the four tables. False when nothing could be
    // written (the user was told; the window keeps its edits).
    bool SaveBtn_Click();

    // The sample colour of style group n (1-4), a Windows colour value 0x00BBGGRR.
    qint32 sampleColor(int group) const;
    void setSampleColor(int group, qint32 color);

    QTabWidget* tabs() const { return m_tab; }
    // The bars by name (VScroll1 .. VScroll6) and the numbers they show, the largest at the
    // top end.
    forms::StepBar* scrollBar(const QString& name) const;
    int barValue(const QString& name) const;
    void setBarValue(const QString& name, int value);

    // The palette's answer (ColorSplash): a Windows colour value and its code, -1 when
    // cancelled. Both keep their values from one opening to the next.
    qint32 PickedColor = 0;
    int PickedColorCode = 0;

    // 色選択 of style group n: groups 1-3 through the palette, group 4 through the colour
    // dialog.
    void ColorDialgBtn_Click(int group);
    // 書式設定: asks, saves unsaved edits, runs the template formatting and reports.
    void ShoshikiBtn_Click();
    // The template formatting run by 書式設定 (FormatApplicationTemplate unless a test sets
    // another); true when it ran to the end (it tells the user itself what went wrong
    // otherwise).
    using TemplateFormatter = std::function<bool(QWidget* parent)>;
    static void setTemplateFormatter(TemplateFormatter run);

    // Windows colour values (0x00BBGGRR) and colours.
    static QColor colorOf(qint32 windowsColor);
    static qint32 windowsColorOf(const QColor& color);

protected:
    bool saveFields() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum Table { Master, Corp, Buttons, Fonts, TableCount };

    void buildControls();
    void buildBars();
    void wireHandlers();
    void lookupPostcode();
    void loadList(const QString& lookup, const QStringList& combos);
    void loadOptionMaster();
    void loadCorpMaster();
    void loadButtonFlags();
    void loadFontOption();
    void loadFailed(Table table, const QString& what, const db::DbError& e);
    void closeTable(Table table);
    bool checkNumberBox(const QString& box, const QString& caption);
    // A table's values as the save writes them from the window.
    db::Record valuesOf(Table part) const;
    // What the window shows for a stored value of a column, as the load shows it (a Null
    // style as shipped, minutes beyond the bar at its top, a flag as its button); invalid
    // where the load leaves the control as it is (a flag without a button). With log, a value
    // the window cannot show as stored is logged (-142).
    QVariant shownForm(Table part, const QString& column, const QVariant& stored, bool log) const;
    // After a save: a column that stands otherwise than the window read it (another copy's
    // change, kept) is shown as the load shows it (its box, bar, sample colour or colour
    // code), with no edit. Gives the value the window holds for it then.
    QVariant showStored(Table part, const QString& column, const QVariant& stored);
    // Takes a Null of the row as read as the value the window shows for it.
    void readNullAsShown(Table part);
    void noteNulls(Table part, const db::Row& row);

    forms::RecordBinder* m_bind[TableCount] = {};
    bool m_readable[TableCount] = {true, true, true, true};
    // Each table's row as read (or last saved here); invalid where none was read: a save
    // writes only what differs from it, so that another copy's change to the rest stays.
    db::Record m_asRead[TableCount];
    // The values the window showed of that row (as the save would write them): a value the
    // user did not change from these is not written. Where the load found no row, the
    // values it showed: a row another copy adds meanwhile is saved against them.
    db::Record m_asShown[TableCount];
    QVariantMap m_shippedStyles; // the shipped FontOption row: what a missing style shows
    QSet<QString> m_nullRead[TableCount]; // the columns of the row as read that hold Null
    QTabWidget* m_tab = nullptr;       // SSTab1
    QPushButton* m_close = nullptr;    // CloseBtn "OK"
    QPushButton* m_save = nullptr;     // SaveBtn "適用"
    std::array<QLabel*, 4> m_samples{}; // FontColor01 .. FontColor04
    std::array<qint32, 4> m_sampleColors{};
    QHash<QString, forms::StepBar*> m_bars;
    QColor m_dialogColor = Qt::black; // the colour dialog starts on its own last colour
    bool m_keepOnScreen = false; // the stored options were found: keep 2000 twips in sight
};
