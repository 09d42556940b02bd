#include "app/versionwin.h"

#include "app/appcontext.h"
#include "platform/printer.h"

#include <QGridLayout>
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
    p.setBrush(QColor(170, 60, 50));
    const QPointF roof[] = {{6, 32}, {32, 8}, {58, 32}};
    p.drawPolygon(roof, 3);
    p.setBrush(QColor(90, 70, 50));
    p.drawRect(28, 42, 10, 16);
    return pm;
}

} // namespace

VersionWin::VersionWin(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("VersionWin");
    setWindowTitle(QStringLiteral("Version"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* picture = new QLabel(this);
    picture->setObjectName("Picture1");
    picture->setPixmap(housePicture());
    auto* heading = new QLabel(QStringLiteral("バージョン情報"), this);
    auto* product = new QLabel(QStringLiteral("ミルテア"), this);
    product->setObjectName("ProductLabel");
    product->setFont(JapaneseFont(QStringLiteral("ＭＳ Ｐゴシック"), 18));
    auto* ver = new QLabel(QStringLiteral("Ver."), this);
    auto* verText = new QLineEdit(versionText(), this);
    verText->setObjectName("VersionText");
    verText->setReadOnly(true);
    verText->setMaximumWidth(80);
    auto* date = new QLabel(QStringLiteral("2005/08/20 0:00"), this);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName("Close_Btn");
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* grid = new QGridLayout(this);
    grid->addWidget(picture, 0, 0, 4, 1, Qt::AlignTop);
    grid->addWidget(heading, 0, 1, 1, 2);
    grid->addWidget(product, 1, 1, 1, 2);
    grid->addWidget(ver, 2, 1);
    grid->addWidget(verText, 2, 2, Qt::AlignLeft);
    grid->addWidget(date, 3, 1, 1, 2);
    grid->addWidget(close, 4, 2, Qt::AlignRight);
    setFixedSize(sizeHint());
}
