// The main window's project pane: loading, edits, focus colours, Enter order, building count,
// and choosing projects in the list.
#include "mainwindowfixture.h"

#include "forms/focuscolors.h"
#include "platform/prompt.h"
#include "support/writelockholder.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <optional>

using namespace fixture;


// Every slot builds its own Shown fixture, which opens with the first project loaded, and reaches
// widgets by object name, so renaming a widget in the form breaks these lookups rather than the
// build.
class ProjectPaneTest : public QObject {
    Q_OBJECT
private slots:
    void loadFillsThePaneWithoutMarkingAnEdit();
    void editsEnableTheSaveButton_data();
    void editsEnableTheSaveButton();
    void comboPickMarksTypingDoesNot();
    void focusColours();
    void enterMovesThroughTheFields();
    void inputMethodOffWhereDigitsAreTyped();
    void buildingCount();
    void postcodeLookups();
    void clickAndArrowKeysLoadProjects();
    void unsavedEditsAreAskedAboutFirst_data();
    void unsavedEditsAreAskedAboutFirst();
    void projectThatCannotBeReadLeavesTheShownOne_data();
    void projectThatCannotBeReadLeavesTheShownOne();
    void pastedLineBreaksAreNotKept();
};

// A fresh load is not an edit: the fields, LoadedPaneValues and the building label all show the
// stored project, the save button stays disabled and deleting stays possible.
void ProjectPaneTest::loadFillsThePaneWithoutMarkingAnEdit()
{
    Shown s;
    QCOMPARE(edit(s.form, "Kouji")->text(), QStringLiteral("山田邸新築工事"));
    QCOMPARE(edit(s.form, "Buken")->text(), QStringLiteral("山田邸"));
    QCOMPARE(edit(s.form, "Name7")->text(), QStringLiteral("山田邸新築工事様"));
    QCOMPARE(edit(s.form, "Tel4")->text(), QStringLiteral("03-1234-5678"));
    QCOMPARE(s.app.ctx().project.LoadedPaneValues.text("Tel4"), QStringLiteral("03-1234-5678"));
    QVERIFY(!saveButton(s.form)->isEnabled());
    QVERIFY(s.form.findChild<QAction*>("DelVoucher")->isEnabled());
    // Tou1 "2" of the first project
    QCOMPARE(s.form.findChild<QLabel*>("TousuDispLabel")->text(), QStringLiteral("2"));
    QCOMPARE(s.app.ctx().project.BuildingCount, 2);
    // the caret waits at the end of the title
    QCOMPARE(QApplication::focusWidget(), edit(s.form, "Kouji"));
    QCOMPARE(edit(s.form, "Kouji")->cursorPosition(), edit(s.form, "Kouji")->text().size());
}

// Each data field gets a row expecting one typed character to enable saving; TelText is the
// telephone search box, not project data, so typing there must leave saving disabled.
void ProjectPaneTest::editsEnableTheSaveButton_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("marks");
    for (const char* f : {"Kouji", "Buken", "Furi1", "Furi2", "Name7", "Post6", "Addr6", "Tel4", "Kin1"})
        QTest::newRow(f) << QString(f) << true;
    QTest::newRow("TelText") << "TelText" << false;
}

void ProjectPaneTest::editsEnableTheSaveButton()
{
    QFETCH(QString, field);
    QFETCH(bool, marks);
    Shown s;
    // The field is found by the row's name as a QLineEdit, so every row must name a line edit and
    // not a combo box.
    QLineEdit* e = s.form.findChild<QLineEdit*>(field);
    // Focus is set first so the typed character reaches this field and not whichever widget held
    // focus after loading.
    e->setFocus();
    typeText(e, QStringLiteral("変"));
    QCOMPARE(saveButton(s.form)->isEnabled(), marks);
}

// On the Shu1 combo box, typed text changes the shown text without marking an edit, while picking
// an entry with Down does; typing comes first so the later pick is the only change that can enable
// saving.
void ProjectPaneTest::comboPickMarksTypingDoesNot()
{
    Shown s;
    auto* shu1 = s.form.findChild<QComboBox*>("Shu1");
    shu1->setFocus();
    typeText(shu1, QStringLiteral("法人"));
    QCOMPARE(shu1->currentText(), QStringLiteral("法人"));
    QVERIFY(!saveButton(s.form)->isEnabled());
    QTest::keyClick(shu1, Qt::Key_Down);
    QVERIFY(saveButton(s.form)->isEnabled());
}

// The focused line edit is drawn inverted, with a black base and white text; when focus moves to
// Buken, Kouji must lose the focus look and get back a white base with black text.
void ProjectPaneTest::focusColours()
{
    Shown s;
    QLineEdit* kouji = edit(s.form, "Kouji");
    QLineEdit* buken = edit(s.form, "Buken");
    kouji->setFocus();
    QVERIFY(FocusColors::showsFocused(kouji));
    QCOMPARE(kouji->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(kouji->palette().color(QPalette::Text), QColor(Qt::white));
    buken->setFocus();
    QVERIFY(FocusColors::showsFocused(buken));
    QVERIFY(!FocusColors::showsFocused(kouji));
    QCOMPARE(kouji->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(kouji->palette().color(QPalette::Text), QColor(Qt::black));
}

// The Enter pairs leave out Post6, because Enter there runs a postcode lookup that postcodeLookups
// covers; Kin1 is last and Enter keeps the focus on it.
void ProjectPaneTest::enterMovesThroughTheFields()
{
    Shown s;
    const QList<QPair<const char*, const char*>> order{
        {"Kouji", "Buken"}, {"Buken", "Furi1"}, {"Furi1", "Furi2"}, {"Furi2", "Name7"},
        {"Name7", "Post6"}, {"Addr6", "Tel4"},  {"Tel4", "Shu1"},   {"Shu1", "Shu2"},
        {"Shu2", "Kin1"},   {"Kin1", "Kin1"}};
    // Post6 gets three characters so the later check can tell that the caret goes to the end of
    // the text (position 3), not to 0, and selects nothing.
    edit(s.form, "Post6")->setText("123");
    // For each pair, focus goes to the first widget and Return must move focus to the widget named
    // second; a failure shows the name of the widget actually focused.
    for (const auto& [from, to] : order) {
        QWidget* w = s.form.findChild<QWidget*>(from);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(to));
    }
    // the caret lands at the end of the next field's own text
    edit(s.form, "Name7")->setFocus();
    QTest::keyClick(edit(s.form, "Name7"), Qt::Key_Return);
    QCOMPARE(edit(s.form, "Post6")->cursorPosition(), 3);
    QVERIFY(!edit(s.form, "Post6")->hasSelectedText());
    // Enter in Kin1 changes nothing
    QCOMPARE(edit(s.form, "Kin1")->text(), QString());

    // Tab goes as the screen reads: each lookup button after its box.
    const QStringList tabs{"Name7", "Post6", "PostBtn", "Addr6", "AddrBtn", "Tel4", "Shu1"};
    // Tab is always sent to whatever widget holds focus, so each step starts where the last one
    // ended; the walk starts at Name7, which is why the loop begins at index 1.
    s.form.findChild<QWidget*>("Name7")->setFocus();
    for (qsizetype i = 1; i < tabs.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), tabs[i]);
    }
}

// Fields in the first list must have the input method off and fields in the second must have it
// on; QVERIFY2 prints the field name on failure, and Kin1 must also be right-aligned.
void ProjectPaneTest::inputMethodOffWhereDigitsAreTyped()
{
    Shown s;
    for (const char* f : {"Post6", "Tel4", "Kin1", "TelText"})
        QVERIFY2(!s.form.findChild<QWidget*>(f)->testAttribute(Qt::WA_InputMethodEnabled), f);
    for (const char* f : {"Kouji", "Name7", "Addr6"})
        QVERIFY2(s.form.findChild<QWidget*>(f)->testAttribute(Qt::WA_InputMethodEnabled), f);
    QVERIFY(edit(s.form, "Kin1")->alignment() & Qt::AlignRight);
}

void ProjectPaneTest::buildingCount()
{
    Shown s;
    // The second project has an empty Tou1, which shows as a count of 1, so the test starts at the
    // lowest count.
    clickLine(s.form.projectList(), 1); // Tou1 empty: 1 building
    auto* bar = s.form.findChild<QScrollBar*>("VScroll2");
    QLabel* shown = s.form.findChild<QLabel*>("TousuDispLabel");
    // the arrows as the user sees them: ▲ at the top end of the bar, ▼ at the bottom end
    const auto click = [bar](bool upper) {
        // The points 2 pixels from the top and 3 from the bottom fall on the end arrows and not on
        // the slider; for a bar 100 pixels high, they are y=2 and y=97.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, upper ? 2 : bar->height() - 3));
    };
    QCOMPARE(shown->text(), QStringLiteral("1"));
    click(false); // ▼ at 1: nothing lower
    QCOMPARE(shown->text(), QStringLiteral("1"));
    QVERIFY(!saveButton(s.form)->isEnabled());
    click(true); // ▲ raises it
    QCOMPARE(shown->text(), QStringLiteral("2"));
    QCOMPARE(s.app.ctx().project.BuildingCount, 2);
    QVERIFY(saveButton(s.form)->isEnabled());
    // From 2, four more ▲ clicks would give 6 without a limit; the count stops at 3 and the saved
    // BuildingCount matches the label.
    for (int i = 0; i < 4; ++i)
        click(true);
    QCOMPARE(shown->text(), QStringLiteral("3"));
    QCOMPARE(s.app.ctx().project.BuildingCount, 3);
    // the slider stands at the top for the most buildings
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    const QRect slider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    // On failure the message gives the slider centre's y, to compare with half the bar height.
    QVERIFY2(slider.center().y() < bar->height() / 2, qPrintable(QString::number(slider.center().y())));
    click(false); // ▼ lowers it
    QCOMPARE(shown->text(), QStringLiteral("2"));
    QCOMPARE(s.app.ctx().project.BuildingCount, 2);
    // the Up key raises it too
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Up);
    QCOMPARE(s.app.ctx().project.BuildingCount, 3);
    // emptying the fields leaves the count and the search text alone
    s.form.findChild<QLineEdit*>("TelText")->setText("0312");
    s.form.ClearPanes();
    QCOMPARE(s.app.ctx().project.BuildingCount, 3);
    QCOMPARE(shown->text(), QStringLiteral("3"));
    QCOMPARE(s.form.findChild<QLineEdit*>("TelText")->text(), QStringLiteral("0312"));
    QCOMPARE(edit(s.form, "Kouji")->text(), QString());
    // LoadedPaneValues is emptied along with the fields, so the blank pane still matches what it
    // records.
    QCOMPARE(s.app.ctx().project.LoadedPaneValues.text("Kouji"), QString());
}

// After addPostcodes, 1830023 has a single match and 9999999 has none; the picker counter behind
// shown goes to 1 after AddrBtn and 2 after PostBtn, and stays at 2 when both buttons are pressed
// with empty boxes.
void ProjectPaneTest::postcodeLookups()
{
    Shown s;
    addPostcodes();
    QLineEdit* post6 = edit(s.form, "Post6");
    QLineEdit* addr6 = edit(s.form, "Addr6");
    // Enter in the postcode box: a single match is taken, then the address gets the focus
    post6->setFocus();
    typeText(post6, "1830023");
    QTest::keyClick(post6, Qt::Key_Return);
    // Enter takes the single match without opening the picker, fills the address up to the town,
    // moves focus to Addr6 and counts as an edit.
    QCOMPARE(addr6->text(), QStringLiteral("東京都府中市宮町"));
    QCOMPARE(QApplication::focusWidget(), addr6);
    QVERIFY(saveButton(s.form)->isEnabled());
    // a postcode that matches nothing leaves the typed address alone
    addr6->setText(QStringLiteral("東京都府中市宮町2-3-4"));
    post6->setText("9999999");
    post6->setFocus();
    QTest::keyClick(post6, Qt::Key_Return);
    // With no match, the typed address, including its block number, is kept unchanged.
    QCOMPARE(addr6->text(), QStringLiteral("東京都府中市宮町2-3-4"));
    // the address button: the picker's choice writes the postcode (and the address up to
    // the town)
    int* shown = choosePickerFirstLine();
    post6->clear();
    QTest::mouseClick(s.form.findChild<QPushButton*>("AddrBtn"), Qt::LeftButton);
    QCOMPARE(*shown, 1);
    // The picker writes the postcode with a hyphen, 183-0023, although the typed form has seven
    // digits.
    QCOMPARE(post6->text(), QStringLiteral("183-0023"));
    QCOMPARE(addr6->text(), QStringLiteral("東京都府中市宮町"));
    // the postcode button with the picker
    addr6->clear();
    post6->setText("1000001");
    QTest::mouseClick(s.form.findChild<QPushButton*>("PostBtn"), Qt::LeftButton);
    QCOMPARE(*shown, 2);
    QCOMPARE(addr6->text(), QStringLiteral("東京都千代田区千代田"));
    // with empty boxes the buttons do nothing
    post6->clear();
    addr6->clear();
    QTest::mouseClick(s.form.findChild<QPushButton*>("PostBtn"), Qt::LeftButton);
    QTest::mouseClick(s.form.findChild<QPushButton*>("AddrBtn"), Qt::LeftButton);
    QCOMPARE(*shown, 2);
}

void ProjectPaneTest::clickAndArrowKeysLoadProjects()
{
    Shown s;
    QTreeWidget* list = s.form.projectList();
    clickLine(list, 1);
    QCOMPARE(s.app.ctx().project.CurrentProjectKey.B_ID, s.office.b);
    QCOMPARE(edit(s.form, "Kouji")->text(), QStringLiteral("佐藤ビル改修"));
    // Down on the last line loads it again and stays there
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(s.app.ctx().project.CurrentProjectKey.B_ID, s.office.b);
    QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 1);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(s.app.ctx().project.CurrentProjectKey.B_ID, s.office.a);
    QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 0);
    QCOMPARE(edit(s.form, "Kouji")->text(), QStringLiteral("山田邸新築工事"));
    QCOMPARE(Prompt::asked().size(), 0);
}

// Three moves times three answers give nine rows, named for example "click, yes".
void ProjectPaneTest::unsavedEditsAreAskedAboutFirst_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("answer");
    for (const char* move : {"click", "down", "folder"})
        for (const char* answer : {"yes", "no", "yes, save fails"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(move, answer)))
                << QString(move) << QString(answer);
}

// An edit to Buken is pending when a different project is chosen by click, Down key or folder
// change; the test checks the question and its answer before the move happens.
void ProjectPaneTest::unsavedEditsAreAskedAboutFirst()
{
    QFETCH(QString, move);
    QFETCH(QString, answer);
    Shown s;
    const bool saveFails = answer == QLatin1String("yes, save fails");
    // A trigger aborts every UPDATE on GAIYOU, so answering Yes makes the save fail; that adds an
    // error prompt after the question, for two prompts in all.
    if (saveFails)
        db::Database("kakunin").exec(
            "CREATE TRIGGER refuse BEFORE UPDATE ON GAIYOU BEGIN SELECT RAISE(ABORT, 'locked'); END");
    QLineEdit* buken = edit(s.form, "Buken");
    buken->setFocus();
    // Selecting all first makes the typed text replace the old name, so the field holds exactly
    // 山田邸離れ.
    buken->selectAll();
    typeText(buken, QStringLiteral("山田邸離れ"));
    QVERIFY(saveButton(s.form)->isEnabled());
    // The queued answer goes to the question about unsaved edits; the "yes, save fails" row
    // answers Yes as well.
    Prompt::queueAnswer(answer == QLatin1String("no") ? msg::No : msg::Yes);
    QTreeWidget* list = s.form.projectList();
    if (move == QLatin1String("click")) {
        clickLine(list, 1);
    } else if (move == QLatin1String("down")) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
    } else {
        clickLine(s.form.folderList(), 1);
    }
    QCOMPARE(Prompt::asked().size(), saveFails ? 2 : 1);
    const PromptRecord asked = Prompt::asked().first();
    QCOMPARE(asked.text, QStringLiteral("内容が変更されていますが、登録しますか？"));
    QCOMPARE(asked.title, QStringLiteral("登録確認"));
    QCOMPARE(asked.buttons, (QList<int>{msg::Yes, msg::No}));
    // Buken is read straight from the database: only a successful Yes stores the edit, while No
    // and a failed save leave 山田邸.
    const QString stored = db::Database("kakunin")
                               .selectOne("SELECT Buken FROM GAIYOU WHERE ID = ?", {s.office.a})
                               ->text("Buken");
    QCOMPARE(stored, answer == QLatin1String("yes") ? QStringLiteral("山田邸離れ") : QStringLiteral("山田邸"));
    // After a failed save nothing moves: the key, the fields, the enabled save button, the folder
    // and both list lines all stay as before the move.
    if (saveFails) {
        // the save said why it failed: the shown project and its edit stay, still unsaved
        QVERIFY(Prompt::last().text.startsWith(QStringLiteral("物件情報を登録できませんでした。")));
        QCOMPARE(s.app.ctx().project.CurrentProjectKey.B_ID, s.office.a);
        QCOMPARE(s.form.loadedProjectKey(), s.office.a);
        QCOMPARE(buken->text(), QStringLiteral("山田邸離れ"));
        QVERIFY(saveButton(s.form)->isEnabled());
        QCOMPARE(s.form.currentFolder(), 1);
        QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 0);
        QCOMPARE(s.form.folderList()->indexOfTopLevelItem(s.form.folderList()->currentItem()), 0);
        return;
    }
    // Yes saved, No gave the edit up: either way the chosen project is shown, unedited
    const bool toFolder = move == QLatin1String("folder");
    const qint64 chosen = toFolder ? s.office.c : s.office.b;
    QCOMPARE(s.app.ctx().project.CurrentProjectKey.B_ID, chosen);
    QCOMPARE(s.form.loadedProjectKey(), chosen);
    QCOMPARE(edit(s.form, "Kouji")->text(), toFolder ? QStringLiteral("鈴木倉庫") : QStringLiteral("佐藤ビル改修"));
    QCOMPARE(buken->text(), toFolder ? QStringLiteral("鈴木倉庫棟") : QStringLiteral("佐藤ビル"));
    QVERIFY(!saveButton(s.form)->isEnabled());
    QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), toFolder ? 0 : 1);
    // going back asks nothing more and shows the project as stored
    if (toFolder)
        clickLine(s.form.folderList(), 0);
    // Going back to project a asks nothing more, because the edit was saved or given up, and shows
    // whatever the database now holds for Buken.
    clickLine(list, 0);
    QCOMPARE(Prompt::asked().size(), 1);
    QCOMPARE(s.form.loadedProjectKey(), s.office.a);
    QCOMPARE(buken->text(), stored);
}

// Each row gives the cause of the failed read, the move that triggers it, whether Buken is edited
// first, and the error text expected; a folder switch under the lock reports a different message
// from a project read.
void ProjectPaneTest::projectThatCannotBeReadLeavesTheShownOne_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("move");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("told");
    const QString held = QStringLiteral("物件データを読み込めませんでした。\n他のプログラムが使用中です。");
    QTest::newRow("held by another program, click") << "held" << "click" << false << held;
    QTest::newRow("held by another program, down") << "held" << "down" << false << held;
    QTest::newRow("held by another program, edit given up") << "held" << "click" << true << held;
    QTest::newRow("held by another program, folder")
        << "held" << "folder" << false
        << QStringLiteral("データベースを読み書きできませんでした。\n他のプログラムが使用中です。");
    QTest::newRow("deleted meanwhile, click")
        << "deleted" << "click" << false << QStringLiteral("選択された物件が見つかりません。");
    // the save's own reading again: the fields show what was saved
    QTest::newRow("part unreadable, save")
        << "unreadable" << "save" << true
        << QStringLiteral("物件データを読み込めませんでした。\nデータベースが別のバージョンのプログラムによって変更されています。");
}

// Another program holds the database for longer than a read waits (a colleague's tool, a
// backup), or another user deleted the project picked: the read fails, is told with its
// cause, and the project shown stays shown.
void ProjectPaneTest::projectThatCannotBeReadLeavesTheShownOne()
{
    QFETCH(QString, cause);
    QFETCH(QString, move);
    QFETCH(bool, edited);
    QFETCH(QString, told);
    Shown s;
    QTreeWidget* list = s.form.projectList();
    QLineEdit* buken = edit(s.form, "Buken");
    if (edited) {
        buken->setFocus();
        buken->selectAll();
        typeText(buken, QStringLiteral("山田邸離れ"));
        if (move != QLatin1String("save"))
            Prompt::queueAnswer(msg::No);
    }
    // The lock holder is optional so it exists only for "held" rows and can be released part way
    // through with reset.
    std::optional<WriteLockHolder> other;
    if (cause == QLatin1String("held")) {
        other.emplace(db::Database("kakunin").path(), 600000, WriteLockHolder::Hold::Exclusive);
        QVERIFY(other->held());
    } else if (cause == QLatin1String("deleted")) {
        db::Database("kakunin").exec("DELETE FROM GAIYOU WHERE B_ID = ?", {s.office.b});
    } else {
        // Dropping BOUKA leaves part of the project unreadable, which the save's own reread runs
        // into.
        db::Database("kakunin").exec("DROP TABLE BOUKA");
    }
    const bool saved = move == QLatin1String("save");
    if (move == QLatin1String("click")) {
        clickLine(list, 1);
    } else if (saved) {
        saveButton(s.form)->trigger();
    } else if (move == QLatin1String("down")) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
    } else {
        clickLine(s.form.folderList(), 1);
    }
    // An edited row that moves away is asked about the edit first (answered No) and then sees the
    // error, for two prompts; every other row sees only the error.
    QCOMPARE(Prompt::asked().size(), edited && !saved ? 2 : 1);
    QCOMPARE(Prompt::last().text, told);
    QCOMPARE(Prompt::last().title, QStringLiteral("エラー"));
    // the project shown before: its record, its fields, its line
    const ProjectState& project = s.app.ctx().project;
    QCOMPARE(project.CurrentProjectKey.B_ID, s.office.a);
    QCOMPARE(project.record.GaiyouRecord.text("Kouji"), QStringLiteral("山田邸新築工事"));
    QCOMPARE(project.record.TatemonoBetuRecords.size(), 3);
    QCOMPARE(project.BuildingCount, 2);
    QCOMPARE(s.form.loadedProjectKey(), s.office.a);
    QCOMPARE(edit(s.form, "Kouji")->text(), QStringLiteral("山田邸新築工事"));
    QCOMPARE(buken->text(), edited ? QStringLiteral("山田邸離れ") : QStringLiteral("山田邸"));
    // The record holds the edit only in the save row, where the write went through before the
    // reread failed; the fields keep the edit whenever there was one.
    QCOMPARE(project.record.GaiyouRecord.text("Buken"), saved ? QStringLiteral("山田邸離れ") : QStringLiteral("山田邸"));
    QCOMPARE(s.form.findChild<QLabel*>("TousuDispLabel")->text(), QStringLiteral("2"));
    // Saving stays enabled only for an edit that was given up and not saved.
    QCOMPARE(saveButton(s.form)->isEnabled(), edited && !saved);
    QVERIFY(s.form.findChild<QAction*>("DelVoucher")->isEnabled());
    QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), 0);
    QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(0)});
    QCOMPARE(lines(list), (QStringList{QStringLiteral("山田邸新築工事"), QStringLiteral("佐藤ビル改修")}));
    QCOMPARE(s.form.currentFolder(), 1);
    QCOMPARE(s.form.folderList()->indexOfTopLevelItem(s.form.folderList()->currentItem()), 0);
    // Only the lock rows go on, since the deleted or broken project can never load.
    if (!other)
        return;
    // once the other program lets go the pick loads the project (an edit given up is asked
    // about again)
    other.reset();
    if (edited)
        Prompt::queueAnswer(msg::No);
    const bool toFolder = move == QLatin1String("folder");
    clickLine(toFolder ? s.form.folderList() : list, 1);
    QCOMPARE(Prompt::asked().size(), edited ? 3 : 1);
    const qint64 chosen = toFolder ? s.office.c : s.office.b;
    QCOMPARE(s.form.loadedProjectKey(), chosen);
    QCOMPARE(project.CurrentProjectKey.B_ID, chosen);
    QCOMPARE(buken->text(), toFolder ? QStringLiteral("鈴木倉庫棟") : QStringLiteral("佐藤ビル"));
    QCOMPARE(list->indexOfTopLevelItem(list->currentItem()), toFolder ? 0 : 1);
}

// Pasting multi-line text keeps only the first line in each field, and saving right away stores
// those single lines for project a.
void ProjectPaneTest::pastedLineBreaksAreNotKept()
{
    Shown s;
    for (const char* name : {"Kouji", "Buken", "TelText"})
        pasteOver(edit(s.form, name), MultiLineClip);
    QCOMPARE(edit(s.form, "TelText")->text(), QStringLiteral("一行目"));
    saveButton(s.form)->trigger(); // at once
    const db::Row row = *db::Database("kakunin").selectOne("SELECT * FROM GAIYOU WHERE B_ID = ?", {s.office.a});
    QCOMPARE(row.text("Kouji"), QStringLiteral("一行目"));
    QCOMPARE(row.text("Buken"), QStringLiteral("一行目"));
}

QTEST_MAIN(ProjectPaneTest)
#include "tst_projectpane.moc"
