/*
 * Builds Qt's own font dialog so that its style list and style box show Japanese names for styles
 * the fonts name in English, while the dialog still chooses by the fonts' own names.
 * MakeFontDialog finds the dialog's direct child lists and line edits by position and translates
 * the second of each. FontDialogStart makes the dialog open on a family the font database lists.
 */
#include "platform/fontdialog.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QStyledItemDelegate>

namespace {

// A style's name as the fonts give it, in Japanese; "" for a name of no known style.
QString japaneseStyle(const QString& style)
{
    // Built once; lookups are exact and case-sensitive, so a combined style such as "Light
    // Italic", which is not a key here, keeps its own name.
    static const QHash<QString, QString> names{
        {QStringLiteral("Regular"), QStringLiteral("標準")},     {QStringLiteral("Normal"), QStringLiteral("標準")},
        {QStringLiteral("Book"), QStringLiteral("標準")},        {QStringLiteral("Roman"), QStringLiteral("標準")},
        {QStringLiteral("Light"), QStringLiteral("細字")},       {QStringLiteral("Medium"), QStringLiteral("中太")},
        {QStringLiteral("SemiBold"), QStringLiteral("やや太字")}, {QStringLiteral("Demibold"), QStringLiteral("やや太字")},
        {QStringLiteral("Bold"), QStringLiteral("太字")},        {QStringLiteral("Italic"), QStringLiteral("斜体")},
        {QStringLiteral("Oblique"), QStringLiteral("オブリーク")},     {QStringLiteral("Bold Italic"), QStringLiteral("太字 斜体")},
        {QStringLiteral("Bold Oblique"), QStringLiteral("太字 オブリーク")},
    };
    // QHash::value gives an empty QString for a missing key, which callers take as "no known
    // style".
    return names.value(style);
}

// The style list shows the Japanese names; the dialog keeps choosing by the fonts' own.
class StyleNames : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        const QString japanese = japaneseStyle(value.toString());
        // An unknown style falls back to the base text, so it shows unchanged.
        return japanese.isEmpty() ? QStyledItemDelegate::displayText(value, locale) : japanese;
    }
};

} // namespace

QFont FontDialogStart(const QFont& initial)
{
    QFont start = initial;
    const QStringList available = QFontDatabase::families();
    QString family;
    for (const QString& f : initial.families())
        if (available.contains(f)) {
            family = f;
            break;
        }
    // With none of the families installed, QFontInfo gives the family the system actually matched.
    if (family.isEmpty())
        family = QFontInfo(initial).family();
    start.setFamilies({family});
    return start;
}

std::unique_ptr<QFontDialog> MakeFontDialog(QWidget* parent, const QFont& initial)
{
    auto dialog = std::make_unique<QFontDialog>(parent);
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    // the dialog's own lists: families, styles, sizes, each under a box that shows the choice
    const QList<QListView*> lists = dialog->findChildren<QListView*>(Qt::FindDirectChildrenOnly);
    const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    // Picked by position: the second list holds the styles; with fewer than two lists the names
    // stay as the fonts give them.
    if (lists.size() >= 2)
        lists[1]->setItemDelegate(new StyleNames(lists[1]));
    if (edits.size() >= 2) {
        QLineEdit* style = edits[1];
        const auto inJapanese = [style] {
            const QString japanese = japaneseStyle(style->text());
            if (!japanese.isEmpty())
                style->setText(japanese);
        };
        // setText inside the slot raises textChanged again, but the Japanese text is no key of the
        // table, so that second call changes nothing and the loop ends.
        QObject::connect(style, &QLineEdit::textChanged, style, inJapanese);
        inJapanese();
    }
    // Set after the connection, so the style the dialog writes into the box for this font is
    // already translated.
    dialog->setCurrentFont(FontDialogStart(initial));
    if (auto* sample = dialog->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit")))
        sample->setText(QStringLiteral("AaBbYyZz あア亜"));
    return dialog;
}
