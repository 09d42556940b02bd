// The font dialog of a label item (a double click on it) opens on the item's own font and
// size, in Japanese.
#include "labelfixture.h"

#include "platform/fontdialog.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QListView>
#include <QStyledItemDelegate>

using labeltest::openLabels;

class LabelFontDialogTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheItemsFont_data();
    void opensOnTheItemsFont();
};

void LabelFontDialogTest::opensOnTheItemsFont_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QFont>("chosen"); // chosen for the item first (none: the layout's own)
    QTest::newRow("the layout's font") << "NAMElb" << QFont();
    QFont mincho(QStringLiteral("ＭＳ 明朝"));
    mincho.setPointSizeF(12);
    QTest::newRow("a font chosen before") << "CORP" << mincho;
}

void LabelFontDialogTest::opensOnTheItemsFont()
{
    QFETCH(QString, item);
    QFETCH(QFont, chosen);
    TestApp app;
    auto w = openLabels(app.ctx());
    QLabel* label = child<QLabel>(w, item + QStringLiteral("_0"));
    if (!chosen.family().isEmpty()) {
        Prompt::queueFont(chosen);
        QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(label->font().family(), chosen.family());
    }

    Prompt::queueFont(std::nullopt);
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(3, 3));
    const QFont asked = Prompt::askedFont();
    QCOMPARE(asked.family(), label->font().family());
    QCOMPARE(asked.pointSizeF(), label->font().pointSizeF());

    // the dialog starts on the font that draws the item, at its size, its texts in Japanese
    const auto dialog = MakeFontDialog(nullptr, asked);
    const QFont start = dialog->currentFont();
    // (a family the desktop lists by the item's name, else the one that draws the item)
    const QString drawn = QFontInfo(label->font()).family();
    QVERIFY2(start.family() == drawn || label->font().families().contains(start.family()),
             qPrintable(start.family() + QStringLiteral(" for ") + label->font().families().join(", ")));
    QCOMPARE(start.pointSize(), qRound(label->font().pointSizeF()));
    QStringList shown;
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        shown << edit->text();
    const QList<QListView*> lists = dialog->findChildren<QListView*>(Qt::FindDirectChildrenOnly);
    QVERIFY(lists.size() >= 2);
    for (int r = 0; r < lists[1]->model()->rowCount(); ++r) {
        const QModelIndex style = lists[1]->model()->index(r, 0);
        shown << qobject_cast<QStyledItemDelegate*>(lists[1]->itemDelegate())->displayText(style.data(), QLocale());
    }
    for (const QString& text : shown)
        for (const char* english : {"Regular", "Normal", "Bold", "Italic"})
            QVERIFY2(!text.contains(QLatin1String(english)), qPrintable(shown.join(" | ")));
}

QTEST_MAIN(LabelFontDialogTest)
#include "tst_labelfontdialog.moc"
