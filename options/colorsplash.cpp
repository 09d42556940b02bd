/*
 * A modal, frameless palette dialog. Each colour label gets this dialog as its event filter, so a
 * left-button release on it shows that colour in the sample, stores its code in the file-wide last
 * code and enables 摘要. 摘要 reads the colour back from the sample and accepts. ｷｬﾝｾﾙ or any key
 * press answers -1 and rejects. The last code is set by the click, so it survives a cancel and
 * later openings.
 */
#include "options/colorsplash.h"

#include "forms/layouttable.h"
#include "options/colourcode.h"
#include "platform/twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

int s_lastCode = 0; // the palette's code: 0 until the first click of the run

} // namespace

int ColorSplash::lastCode()
{
    return s_lastCode;
}

ColorSplash::ColorSplash(QWidget* parent) : QDialog(parent)
{
    setObjectName("ColorSplash");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(twips::toPixels(4680), twips::toPixels(3840));

    // The fifteen colours in three rows of five, the sample below them, the buttons under it.
    QList<forms::Piece> colours;
    // Labels sit five per row: position 7 gives column 2 and row 1, so x = 180 + 2·840 = 1860 and
    // y = 300 + 570 = 870.
    for (const colourcode::Entry& e : colourcode::table())
        colours << forms::display(QStringLiteral("ColorPalet_%1").arg(e.position))
                       .at(180 + (e.position % 5) * 840, 300 + (e.position / 5) * 570, 615, 495)
                       .pointing();
    const QList<forms::Frame> frames{
        forms::Frame{"Frame1", QStringLiteral("選択色"), 0, {forms::Line(colours)}}.at(120, 60, 4440, 2040),
        forms::Frame{"Frame2", QStringLiteral("選択された文字色"), 0,
                     {{forms::display("Label1").at(120, 270, 4200, 540)}}}
            .at(120, 2160, 4440, 900),
        forms::Frame{{}, {}, 0,
                     {{forms::button("OKBtn", QStringLiteral("摘要")).at(2280, 3240, 1095, 375),
                       forms::button("CloseBtn", QStringLiteral("ｷｬﾝｾﾙ")).at(3465, 3240, 1095, 375)}}},
    };
    forms::LayoutBuilder layout({});
    layout.build(frames, {this});
    // The filter turns a release on a label into a click, since a QLabel emits none.
    for (const colourcode::Entry& e : colourcode::table()) {
        QLabel* l = layout.widgetAs<QLabel>(QStringLiteral("ColorPalet_%1").arg(e.position));
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, e.shown);
        l->setPalette(p);
        l->setFrameShape(QFrame::Box);
        l->installEventFilter(this);
    }

    m_sample = layout.widgetAs<QLabel>("Label1");
    m_sample->setText(QStringLiteral("ミルテア"));
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(14.25);
    m_sample->setFont(f);
    QPalette sp = m_sample->palette();
    // Until a click, the sample shows the dialog's own text colour.
    sp.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    m_sample->setPalette(sp);

    m_ok = layout.widgetAs<QPushButton>("OKBtn");
    auto* cancel = layout.widgetAs<QPushButton>("CloseBtn");
    m_ok->setEnabled(false); // nothing to hand back before a click
    connect(m_ok, &QPushButton::clicked, this, &ColorSplash::OKBtn_Click);
    connect(cancel, &QPushButton::clicked, this, &ColorSplash::CloseBtn_Click);
    // Keys reach the window before its controls.
    for (QWidget* w : {static_cast<QWidget*>(m_ok), static_cast<QWidget*>(cancel)})
        w->installEventFilter(this);

    // Centres on the parent's screen, or on the primary screen when there is no parent.
    if (const QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void ColorSplash::ColorPalet_Click(int index)
{
    // The table lists entries in position order, so a position is also its index; at() throws for
    // an index outside 0-14.
    const colourcode::Entry& e = colourcode::table().at(size_t(index));
    QPalette p = m_sample->palette();
    p.setColor(QPalette::WindowText, e.shown);
    m_sample->setPalette(p);
    // Taken at the click, not at 摘要, so a cancelled dialog still changes lastCode().
    s_lastCode = e.code;
    m_ok->setEnabled(true);
}

void ColorSplash::OKBtn_Click()
{
    // Guards direct calls made before any click.
    if (!m_ok->isEnabled())
        return;
    m_picked = m_sample->palette().color(QPalette::WindowText);
    m_answerCode = s_lastCode;
    accept();
}

void ColorSplash::CloseBtn_Click()
{
    m_answerCode = -1;
    reject();
}

bool ColorSplash::eventFilter(QObject* watched, QEvent* event)
{
    // A key press on a label or a button is consumed and cancels.
    if (event->type() == QEvent::KeyPress) {
        CloseBtn_Click();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QString name = watched->objectName();
        if (name.startsWith(QLatin1String("ColorPalet_"))) {
            // mid(11) drops the "ColorPalet_" prefix: "ColorPalet_7" gives 7.
            ColorPalet_Click(name.mid(11).toInt());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keys reaching the dialog itself cancel as well.
void ColorSplash::keyPressEvent(QKeyEvent*)
{
    CloseBtn_Click();
}
