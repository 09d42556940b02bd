#include "output/shicfrmsplash.h"

#include "app/appcontext.h"
#include "platform/appfolder.h"
#include "platform/prompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ShicfrmSplash::ShicfrmSplash(AppContext& context, QString& sickHouseFilePath, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_answer(sickHouseFilePath)
{
    setObjectName("ShicfrmSplash");
    setWindowTitle(QStringLiteral("シックハウスExcel"));

    auto* frame = new QGroupBox(QStringLiteral("シックハウスファイル表示"), this);
    m_openSaved = new QRadioButton(QStringLiteral("保存ファイルの呼び出し"), frame);
    m_openSaved->setObjectName("Option1_1");
    m_createNew = new QRadioButton(QStringLiteral("新規に作成"), frame);
    m_createNew->setObjectName("Option1_0");
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_openSaved);
    frameLayout->addWidget(m_createNew);

    m_command1 = new QPushButton(QStringLiteral("決定"), this);
    m_command1->setObjectName("Command1");
    m_command1->setEnabled(false);
    auto* closeBtn = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    closeBtn->setObjectName("CloseBtn");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_command1);
    buttons->addWidget(closeBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    connect(m_openSaved, &QRadioButton::clicked, m_command1, [this] { m_command1->setEnabled(true); });
    connect(m_createNew, &QRadioButton::clicked, m_command1, [this] { m_command1->setEnabled(true); });
    connect(m_command1, &QPushButton::clicked, this, &ShicfrmSplash::Command1_Click);
    connect(closeBtn, &QPushButton::clicked, this, &ShicfrmSplash::CloseBtn_Click);
}

void ShicfrmSplash::Command1_Click()
{
    if (m_createNew->isChecked()) {
        m_answer = QString();
        accept();
        return;
    }
    if (!m_openSaved->isChecked())
        return;
    const QString file = Prompt::openFileName(this, QStringLiteral("シックハウスファイルの選択"),
                                              AppPath("SHIC"),
                                              QStringLiteral("(*.xlsx *.xls)"));
    if (file.isEmpty())
        return; // cancelled: the chooser stays open
    m_answer = file;
    accept();
}

void ShicfrmSplash::CloseBtn_Click()
{
    reject();
}

void ShicfrmSplash::reject()
{
    m_answer = QStringLiteral("NG");
    QDialog::reject();
}
