/*
 * Builds the modeless version box: a small house drawn in code, the product texts with a read-only
 * version field, and a 閉じる button. The constructor supplies widgets for the layout table's named
 * slots, builds the table into the window, then finds built widgets by name to set a font and wire
 * the button.
 */
#include "app/versionwin.h"

#include "app/appcontext.h"
#include "forms/layouttable.h"
#include "platform/printer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// The box's picture: a small house.
QPixmap housePicture()
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 60, 110), 3));
    p.setBrush(QColor(200, 215, 240));
    p.drawRect(14, 30, 36, 28);
    // The roof is drawn after the walls, and its base at y 32 lies below the walls' top at y 30,
    // so it covers the top edge of the walls.
    p.setBrush(QColor(170, 60, 50));
    const QPointF roof[] = {{6, 32}, {32, 8}, {58, 32}};
    p.drawPolygon(roof, 3);
    p.setBrush(QColor(90, 70, 50));
    p.drawRect(28, 42, 10, 16);
    return pm;
}

// The picture at the left, beside it the texts one under the other; 閉じる at the bottom
// right. A gap of nothing holds the place of a column that a piece above covers.
const QList<forms::Frame>& versionLayout()
{
    using namespace forms;
    static const QList<Frame> frames{
        Frame{{},
              {},
              0,
              {{slot(QStringLiteral("Picture1")).spansRows(4).alignedInCell(Qt::AlignTop),
                fixed(QStringLiteral("バージョン情報")).spans(2)},
               {gap(0), fixed(QStringLiteral("ミルテア")).named(QStringLiteral("ProductLabel")).spans(2)},
               {gap(0), fixed(QStringLiteral("Ver.")), slot(QStringLiteral("VersionText")).alignedInCell(Qt::AlignLeft)},
               {gap(0), fixed(QStringLiteral("2005/08/20 0:00")).spans(2)},
               {gap(0), gap(0), button(QStringLiteral("Close_Btn"), QStringLiteral("閉じる")).alignedInCell(Qt::AlignRight)}}}
            .inColumns({0, 0, 0}),
    };
    return frames;
}

} // namespace

VersionWin::VersionWin(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    // Closing the box, including through 閉じる, deletes it, so a holder of the pointer must not use
    // it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("VersionWin");
    setWindowTitle(QStringLiteral("Version"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    forms::LayoutBuilder layout({}, forms::LayoutStyle::platform());
    // A provider's name must match a slot name in versionLayout, and providers must be given
    // before build, which asks for them.
    layout.provide(QStringLiteral("Picture1"), [] {
        auto* picture = new QLabel;
        picture->setPixmap(housePicture());
        return picture;
    });
    layout.provide(QStringLiteral("VersionText"), [] {
        auto* verText = new QLineEdit(versionText());
        verText->setReadOnly(true);
        verText->setMaximumWidth(80);
        return verText;
    });
    layout.build(versionLayout(), {this});
    // This name comes from named() in versionLayout, and the lookup works only after build.
    layout.widget(QStringLiteral("ProductLabel"))->setFont(JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 18));
    connect(layout.widgetAs<QPushButton>(QStringLiteral("Close_Btn")), &QPushButton::clicked, this, &QWidget::close);
    // The size is fixed only after build, because sizeHint depends on the built children.
    setFixedSize(sizeHint());
}
