/*
 * Builds a modal chooser from a static field table and frame layout through forms::LayoutBuilder,
 * then looks up its two radio buttons and two push buttons by field name. The answer goes into the
 * caller's string, which m_answer refers to. The decide button stays disabled until either choice
 * is clicked. Command1_Click settles the answer and accepts the dialog. Every way of cancelling
 * ends in the reject override.
 */
#include "output/shicfrmsplash.h"

#include "app/appcontext.h"
#include "forms/layouttable.h"
#include "platform/appfolder.h"
#include "platform/prompt.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

// The two choices, bound to no record.
const forms::FieldTable& choiceFields()
{
    // Both entries share the group name Option1; their second names are the keys that the layout
    // and the constructor look the widgets up by.
    static const forms::FieldTable table{
        forms::option(QStringLiteral("Option1"), QStringLiteral("Option1_1"))
            .captioned(QStringLiteral("保存ファイルの呼び出し")),
        forms::option(QStringLiteral("Option1"), QStringLiteral("Option1_0")).captioned(QStringLiteral("新規に作成"))};
    return table;
}

// The choices in their frame, which takes the window's height; the buttons below it at the
// right.
const QList<forms::Frame>& choiceLayout()
{
    using namespace forms;
    // The layout is static, built on the first call and shared by every dialog opened afterwards.
    static const QList<Frame> frames{
        Frame{{},
              QStringLiteral("シックハウスファイル表示"),
              0,
              {{field(QStringLiteral("Option1_1")), stretch()}, {field(QStringLiteral("Option1_0")), stretch()}}}
            .takesRoom(),
        {{}, {}, 0, {{stretch(), button(QStringLiteral("Command1"), QStringLiteral("決定")).pressedByEnter(),
                      button(QStringLiteral("CloseBtn"), QStringLiteral("ｷｬﾝｾﾙ")).pressedByEnter()}}},
    };
    return frames;
}

} // namespace

// m_answer refers to the caller's string, so the caller must keep that string alive until the
// dialog closes.
ShicfrmSplash::ShicfrmSplash(AppContext& context, QString& sickHouseFilePath, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_answer(sickHouseFilePath)
{
    setObjectName("ShicfrmSplash");
    setWindowTitle(QStringLiteral("シックハウスExcel"));

    forms::LayoutBuilder layout(choiceFields(), forms::LayoutStyle::platform());
    layout.build(choiceLayout(), {this});
    m_openSaved = layout.widgetAs<QRadioButton>(QStringLiteral("Option1_1"));
    m_createNew = layout.widgetAs<QRadioButton>(QStringLiteral("Option1_0"));
    m_command1 = layout.widgetAs<QPushButton>(QStringLiteral("Command1"));
    // The decide button starts disabled, so it cannot be pressed until the user has made a choice.
    m_command1->setEnabled(false);
    auto* closeBtn = layout.widgetAs<QPushButton>(QStringLiteral("CloseBtn"));

    connect(m_openSaved, &QRadioButton::clicked, m_command1, [this] { m_command1->setEnabled(true); });
    connect(m_createNew, &QRadioButton::clicked, m_command1, [this] { m_command1->setEnabled(true); });
    connect(m_command1, &QPushButton::clicked, this, &ShicfrmSplash::Command1_Click);
    connect(closeBtn, &QPushButton::clicked, this, &ShicfrmSplash::CloseBtn_Click);
}

void ShicfrmSplash::Command1_Click()
{
    // An empty string means a new workbook is to be made.
    if (m_createNew->isChecked()) {
        m_answer = QString();
        accept();
        return;
    }
    // Neither choice is checked: nothing happens and the dialog stays open.
    if (!m_openSaved->isChecked())
        return;
    // The file picker opens in the application's SHIC folder.
    const QString file = Prompt::openFileName(this, QStringLiteral("シックハウスファイルの選択"),
                                              AppPath("SHIC"),
                                              QStringLiteral("(*.xlsx;*.xls)|*.xlsx;*.xls|"));
    if (file.isEmpty())
        return; // cancelled: the chooser stays open
    // Only a non-empty path is stored as the answer before the dialog closes.
    m_answer = file;
    accept();
}

void ShicfrmSplash::CloseBtn_Click()
{
    reject();
}

void ShicfrmSplash::reject()
{
    // The answer is set before closing, so the caller sees "NG" as soon as the dialog returns.
    m_answer = QStringLiteral("NG");
    QDialog::reject();
}
