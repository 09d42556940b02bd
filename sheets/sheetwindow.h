#pragma once
// The frame of the project's sheet windows (P_GaiyouForm ... P_KirokuboForm): a
// FieldWindow bound to the project that was current when the sheet opened. Its load, its
// save and its mirror always use that project, also after the main window has selected
// another one: a sheet never writes one project's values into another project's row.
//
// A sheet lays its controls out in body(), declares its fields, calls bindSheet() with its
// table of kakunin and then loadSheet(). 適用 (EditBtn) and OK (OKBtn) sit below the body;
// the closing question is "データが編集されています。　保存しますか？" (終了確認画面).
// Sheets with several rows (buildings, floors, the record book) override saveRequests().

#include "forms/fieldwindow.h"
#include "platform/recordsave.h"
#include "project/projectstate.h"

#include <QList>
#include <QMargins>

class QHBoxLayout;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace forms {
struct Frame;
class LayoutBuilder;
} // namespace forms

// Logged when a sheet cannot save (a sheet may set a code of its own).
constexpr int SheetSaveError = -320;
constexpr int SheetLoadError = -321;

class SheetWindow : public forms::FieldWindow {
    Q_OBJECT
public:
    SheetWindow(AppContext& context, const QString& objectName, const QString& caption,
                QWidget* parent = nullptr);

    // B_ID of the project the sheet was opened for.
    qint64 projectKey() const { return m_projectKey; }
    // The area for the sheet's own controls.
    QWidget* body() const { return m_body; }

    // The line above a sheet of several buildings, a frame without box that the sheet puts
    // first in the layout table of its body: "【１．番号】" (Label1), the building's number,
    // shown only (NumText), the arrows that choose it (UpDown1) and the hint (Label18). Its
    // controls keep their own heights, spacing pixels apart (-1: the platform's spacing).
    static forms::Frame buildingNumberFrame(int spacing = -1);

protected:
    // Binds the fields to the sheet's table (kakunin) and names the part of the project
    // record that each edit is copied into (nullptr: none).
    forms::RecordBinder* bindSheet(const QString& table, const forms::FieldTable& fields,
                                   db::Record ProjectRecord::*mirrorPart = nullptr,
                                   bool mirrorWhileLoading = false);
    // A sheet of several rows of one table of any database (the record book's 90 items):
    // row r of the binder is record r, and each edit of row r is copied into element r of
    // the project record's list (while the shown project is the sheet's). The sheet reads
    // and writes its rows itself.
    forms::RecordBinder* bindSheetRows(const QString& database, const QString& table,
                                       const forms::FieldTable& fields, int rows,
                                       QList<db::Record> ProjectRecord::*mirrorRows);
    // The row of the buttons below the body (the help button, OK, 適用): a sheet may put
    // a control of its own into it.
    QHBoxLayout* buttonRow() const { return m_buttons; }

    // The room round the body and the buttons below it, and between the two (pixels; -1:
    // the platform's).
    void setOuterMeasures(const QMargins& margins, int spacing = -1);

    // OK and 適用 at the size the design gives them (975 x 375 twips on every sheet);
    // pointing: the hand pointer over them.
    void setButtonSize(bool pointing = false);

    // Hands the line's number and arrows to the builder of the sheet's body, made when the
    // build reaches them.
    static void provideBuildingNumber(forms::LayoutBuilder& builder, QLineEdit*& number, QSpinBox*& arrows);

    // The body as one tab control (SSTab1) with an empty page for each title, in turn.
    // Without an alignment the control fills the body; with one it keeps the size the sheet
    // gives it, at that place in the body. pageName names the pages pageName0, pageName1, ...
    QTabWidget* tabbedBody(const QStringList& titles, Qt::Alignment alignment = {},
                           const QString& pageName = {});

    // Reads the sheet's row of its project (the first by ID) into the fields. A missing row
    // leaves them empty (rowFound false); a database fault is logged and told, and the
    // fields are disabled (nothing unread is saved over the row). False when nothing could
    // be read.
    bool loadSheet(bool* rowFound = nullptr);
    // For a sheet that does not open at all when its row could not be read: showing the
    // window then closes it without showing it.
    void openNothing() { m_loadFailed = true; }
    bool loadFailed() const { return m_loadFailed; }

    void setVisible(bool visible) override;

    // The stored row as the fields show it, for a sheet that shows some columns otherwise
    // than stored (a fee with separators): the load fills the fields from what this returns.
    virtual db::Record shownRow(const db::Record& stored) const { return stored; }

    // What 適用 writes: by default the bound fields into the project's row of the table.
    virtual QList<db::SaveRequest> saveRequests() const;
    bool saveFields() override;
    // A value another user stored meanwhile is shown as the load shows it (shownRow), and
    // the project in memory takes it through the mirror. A sheet of several requests shows
    // each by its request (its own override).
    QVariantMap showKept(const db::SaveOutcome& outcome) override;

    void setSaveErrorCode(int code) { m_saveErrorCode = code; }

private:
    qint64 m_projectKey = 0;
    QString m_table;
    QWidget* m_body = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    int m_saveErrorCode = SheetSaveError;
    bool m_loadFailed = false;
};
