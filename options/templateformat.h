#pragma once
// The template formatting: the fonts and entry-field underlines of the application template
// (確認申請.xlsx in the application folder) rewritten from the style groups of FontOption.
// Every later output copies the template, so it carries the new styles.
//
// Three passes restyle the printable sheets: input data (group 1: fonts and bottom edges),
// titles (group 2) and item names (group 3, and the text box "Gou1" on 計画変更). Which
// cells take which style comes from the cell lists shipped beside the template
// (output/templatelists.h), the same lists the template's build styles from; the passes
// add their order, the empty step of 中間申請四面, the fixed 8 pt of the four-sided sheets'
// item names and the object.
//
// The run works on the workbook in memory and saves it in place, atomically, only when
// every step succeeded: a failure leaves the file byte for byte as it was and is told
// with the step (sheet, cell or object) that failed. Nothing of the user's is closed: an
// output workbook open in the spreadsheet program stays open there.

#include "options/optionstate.h"
#include "platform/xlsx.h"

#include <QList>
#include <QString>

class QWidget;
struct AppContext;

namespace templatelists {
struct CellLists;
}

namespace templateformat {

constexpr int FormatFault = -144; // the template could not be formatted (logged with the cause)

// One step of a pass: the cells of one sheet that take one style group.
struct Step {
    QString sheet;                       // exact name; empty: a step that does nothing
    int group = 0;                       // 1 input data, 2 titles, 3 item names
    QList<xlsx::CellRef> fontCells;      // take the group's font
    QList<xlsx::CellRef> fixedSizeCells; // take the group's font at fixedSize points
    int fixedSize = 0;
    QList<xlsx::CellRef> edgeCells;      // take group 1's underline
    QString object;                      // a drawing object that takes the group's font, last
};

struct Pass {
    QString name; // ApplyInputDataStyles, ApplyTitleStyles, ApplyItemNameStyles
    int group = 0;
    QList<Step> steps;
};

// The three passes from the cell lists, in the order they run. Throws std::runtime_error
// when a sheet of a pass has no lists or the lists name a sheet that no pass styles.
QList<Pass> PassesFromLists(const templatelists::CellLists& lists);
// The same from the lists shipped beside the program.
QList<Pass> ShippedPasses();

// The sheet orders of the passes.
QStringList InputDataSheets(); // fourteen; 中間申請四面 stands for its empty step
QStringList TitleSheets();
QStringList ItemNameSheets();

// FontOption's row into TemplateStyle (every field but LineStyle). A value the table lacks
// (no row, Null) reads as the shipped one; a whole-number size outside the options
// window's range for its group is brought to the range's nearest end. A size of group 1-3
// that is no whole number stops: false, with *problem naming the group. A database fault:
// false, with the cause.
bool LoadTemplateStyles(AppContext& ctx, QString* problem);

// What went wrong in a pass, or nothing.
struct Outcome {
    bool ok = true;
    QString pass;
    QString sheet;
    QString place; // the cell (A1) or the object's name
    QString cause;    // as the user is told it
    QString logCause; // the library's own words too, for the error log ("" for the cause)
};

// The passes over a workbook in memory, in order; the first failure ends the run.
Outcome ApplyTemplateStyles(xlsx::Workbook& book, const TemplateStyles& styles, const QList<Pass>& passes);

// The cell routines. Column before row, as the passes call them. The colour code is the
// spreadsheet's colour index (0 and codes outside 1-56 leave the colour); a line index
// outside 0-6 leaves the edge as it was.
void SetCellFont(xlsx::Sheet& sheet, int column, int row, const QString& fontName, const QString& fontStyle,
                 int fontSize, int colorCode);
void SetCellBottomBorder(xlsx::Sheet& sheet, int column, int row, int lineIndex);
// The object's text: the typeface, italic unless the style is "標準", size 10 whatever
// size is passed, and for codes 1 and 3-16 the object colour of the colour-code table.
void SetObjectFont(xlsx::Sheet& sheet, const QString& object, const QString& fontName, const QString& fontStyle,
                   int fontSize, int colorCode);

// The whole run, from the options window's 書式設定. Tells the user itself what stopped
// it; true when the template was formatted and saved. Afterwards OutputBookPath names the
// template.
bool FormatApplicationTemplate(AppContext& ctx, QWidget* parent);

} // namespace templateformat
