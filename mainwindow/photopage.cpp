#include "mainwindow/photopage.h"

#include "app/appcontext.h"
#include "app/textroutines.h"
#include "app/common.h"
#include "forms/layouttable.h"
#include "platform/appfolder.h"
#include "platform/errorlog.h"
#include "platform/prompt.h"
#include "platform/safefile.h"
#include "platform/twips.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>

namespace {

// Names that mark a picture file (a plain, case-sensitive containment test on the name).
const char* const PictureMarks[] = {".gif", ".GIF", ".jpg", ".JPG", ".jpeg", ".JPEG", ".bmp", ".BMP"};

bool isPictureName(const QString& name)
{
    for (const char* mark : PictureMarks)
        if (name.contains(QLatin1String(mark)))
            return true;
    return false;
}

// A line's text that its column shows cut short (a long picture name) reads whole in a tool
// tip where the mouse rests on it.
class WholeTextTips : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect shown = view->visualRect(index);
        if (!text.isEmpty() && sizeHint(option, index).width() > shown.width()) {
            QToolTip::showText(event->globalPos(), text, view->viewport(), shown);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
};

// The box of the preview, twips.
constexpr int BoxWidth = 4365;
constexpr int BoxHeight = 3195;

QString pictureNote()
{
    return QStringLiteral("【画像コピー】を押すと、システムメモリにコピーされます。"
                          "\u3000Excelシートの指定場所で貼付けを行うことができます。"
                          "\u3000\u3000Excelシート貼付けは、保存されませんので、"
                          "その都度ハリ付けしてください。");
}

} // namespace

PhotoPage::PhotoPage(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context)
{
    setObjectName("PhotoPage");
    buildPage();
    showBlank();
}

void PhotoPage::buildPage()
{
    forms::LayoutBuilder layout({});
    layout.provide("ListView3", [this] {
        m_list = new QTreeWidget(this);
        m_list->setRootIsDecorated(false);
        m_list->setUniformRowHeights(true);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setHeaderLabels({QStringLiteral("写真ファイル一覧"), QStringLiteral("日付"),
                                 QStringLiteral("サイズ")});
        m_list->setItemDelegate(new WholeTextTips(m_list));
        return m_list;
    });
    layout.provide("Picture1", [this] { return m_box = new QWidget(this); });
    // The picture at its own size (PhotoPict) is never shown.
    layout.build({{{}, {}, 0,
                   {{forms::button("Command10", QStringLiteral("写真選択")).at(120, 120, 1455, 375),
                     forms::button("CopyBtn", QStringLiteral("画像コピー")).at(1695, 120, 1455, 375),
                     forms::slot("ListView3").at(120, 615, 6900, 4200),
                     forms::display("PhotoPict").at(240, 735, 600, 600),
                     forms::slot("Picture1").at(7260, 120, BoxWidth, BoxHeight),
                     forms::note(pictureNote()).named("Label6").aligned(Qt::AlignLeft | Qt::AlignTop)
                         .at(7260, 3435, BoxWidth, 1380)}}}},
                 {this});

    m_addButton = layout.widgetAs<QPushButton>("Command10");
    connect(m_addButton, &QPushButton::clicked, this, [this] { Command10_Click(); });
    m_copyButton = layout.widgetAs<QPushButton>("CopyBtn");
    connect(m_copyButton, &QPushButton::clicked, this, [this] { CopyBtn_Click(); });

    const int third = m_list->width() / 3;
    for (int c = 0; c < 3; ++c)
        m_list->setColumnWidth(c, third);
    m_givenWidths = {third, third};
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { ListView3_Click(); });
    // Moving through the list with the keyboard previews as well.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current && m_list->hasFocus() && QApplication::mouseButtons() == Qt::NoButton)
            ListView3_Click();
    });

    m_photoPict = layout.widgetAs<QLabel>("PhotoPict");
    m_photoPict->setVisible(false);

    m_box->setAutoFillBackground(true);
    QPalette boxPalette = m_box->palette();
    boxPalette.setColor(QPalette::Window, Qt::white);
    m_box->setPalette(boxPalette);
    m_image = new QLabel(m_box);
    m_image->setObjectName("Image1");
    m_image->move(0, 0);
    // Why a picture is not shown, in the box in its place.
    m_note = new QLabel(m_box);
    m_note->setObjectName("PreviewNote");
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setGeometry(m_box->rect().adjusted(8, 8, -8, -8));
    m_note->hide();

    QWidget* note = layout.widget("Label6");
    note->setAutoFillBackground(true);
    QPalette notePalette = note->palette();
    notePalette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
    note->setPalette(notePalette);
}

QImage PhotoPage::blankPicture()
{
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return blank;
}

QString PhotoPage::fileDateText(const QDateTime& modified)
{
    return modified.toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
}

QSize PhotoPage::previewBoxTwips()
{
    return QSize(BoxWidth, BoxHeight);
}

QSize PhotoPage::fittedSize(const QSize& pictureTwips)
{
    const qint64 pw = pictureTwips.width();
    const qint64 ph = pictureTwips.height();
    if (pw <= 0 || ph <= 0)
        return QSize(0, 0);
    if (pw <= BoxWidth && ph <= BoxHeight)
        return pictureTwips;
    // Scaled to the box's width, unless that makes it taller than the box.
    if (ph * BoxWidth <= pw * BoxHeight)
        return QSize(BoxWidth, int(ph * BoxWidth / pw));
    return QSize(int(pw * BoxHeight / ph), BoxHeight);
}

QString PhotoPage::photoFolder() const
{
    const QString name = m_ctx.project.record.GaiyouRecord.text(QStringLiteral("PHOTO_FLD"));
    if (!IsPlainFolderName(name))
        return QString();
    return QDir(AppFolder()).filePath(name);
}

void PhotoPage::setPhotoControlsEnabled(bool enabled)
{
    m_addButton->setEnabled(enabled);
    m_list->setEnabled(enabled);
    m_copyButton->setEnabled(enabled);
}

void PhotoPage::showBlank()
{
    m_picture = blankPicture();
    m_photoPict->setPixmap(QPixmap::fromImage(m_picture));
    m_image->clear();
    m_image->resize(0, 0);
    m_note->hide();
    m_previewTwips = QSize(0, 0);
}

void PhotoPage::LoadPhotoList()
{
    m_names.clear();
    m_dates.clear();
    m_sizes.clear();
    const QString folder = photoFolder();
    if (!folder.isEmpty()) {
        // Listed by name, the way the folder shows in the file manager.
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& entry : entries) {
            if (!isPictureName(entry.fileName()))
                continue;
            m_names << entry.fileName();
            m_dates << fileDateText(entry.lastModified());
            m_sizes << QString::number(entry.size());
        }
    }
    m_list->clear();
    for (int i = 0; i < m_names.size(); ++i)
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList{m_names[i], m_dates[i], m_sizes[i]}));
    fitColumns();
    showBlank();
}

// The columns start at a third of the list each. Where a picture's name is longer than its
// third, the date and the size keep what their texts need and the name takes the rest of
// the list's room, so that names show whole before room stays empty beside them. Widths the
// user set by hand stay.
void PhotoPage::fitColumns()
{
    QHeaderView* header = m_list->header();
    if (QList<int>{header->sectionSize(0), header->sectionSize(1)} != m_givenWidths)
        return;
    const int third = m_list->width() / 3;
    const auto needs = [this, header](int column) {
        return qMax(static_cast<const QAbstractItemView*>(m_list)->sizeHintForColumn(column), header->sectionSizeHint(column));
    };
    int room = m_list->width() - 2 * m_list->frameWidth();
    const int rowHeight = m_list->topLevelItemCount() > 0 ? m_list->sizeHintForRow(0) : 0;
    if (rowHeight * m_list->topLevelItemCount() > m_list->height() - 2 * m_list->frameWidth() - header->height())
        room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    int name = third;
    int date = third;
    int size = third;
    if (m_list->topLevelItemCount() > 0 && needs(0) > third) {
        date = qMin(third, needs(1));
        size = qMin(third, needs(2));
        name = qMax(third, room - date - size);
    }
    m_list->setColumnWidth(0, name);
    m_list->setColumnWidth(1, date);
    m_list->setColumnWidth(2, size);
    m_givenWidths = {header->sectionSize(0), header->sectionSize(1)};
}

namespace {

// The bytes a picture of this size takes in memory as the reader makes it (four a pixel).
qint64 pictureBytes(const QSize& size)
{
    return qint64(size.width()) * size.height() * 4;
}

} // namespace

// Reads the picture of the file at path: only a plain file is opened (a pipe would wait for a
// writer, and the program with it). A picture larger than the image reader takes whole (its
// memory limit: a phone's photo of 48 million pixels and more) is read at a half, a quarter or
// an eighth of its size, the largest that takes at most half the limit, as a JPEG's decoder
// makes it directly (where even an eighth is larger, at the preview's size). A format whose
// reader cannot read a smaller size stays too large. A null picture with why in *failure, in
// a user's words, when it cannot be read.
QImage PhotoPage::readPicture(const QString& path, QSize* ownSize, QString* failure)
{
    QFile file;
    int readError = 0;
    if (!SafeFile::openForReading(file, path, nullptr, &readError)) {
        *failure = SafeFile::reasonText(readError, SafeFile::Access::Read);
        return {};
    }
    QImageReader reader(&file);
    const QSize own = reader.size();
    *ownSize = own;
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    bool smaller = false;
    if (limit > 0 && own.isValid() && pictureBytes(own) > limit) {
        smaller = true;
        QSize at = fittedSize(QSize(int(twips::fromPixels(own.width())), int(twips::fromPixels(own.height()))));
        at = QSize(twips::toPixels(at.width()), twips::toPixels(at.height())).expandedTo(QSize(1, 1));
        for (const int part : {2, 4, 8}) {
            const QSize fraction((own.width() + part - 1) / part, (own.height() + part - 1) / part);
            if (pictureBytes(fraction) * 2 <= limit) {
                at = fraction;
                break;
            }
        }
        reader.setScaledSize(at);
    }
    QImage picture = reader.read();
    if (picture.isNull())
        *failure = smaller && !reader.supportsOption(QImageIOHandler::ScaledSize)
                       ? QStringLiteral("写真が大きすぎるため表示できません。")
                       : QStringLiteral("写真として読み込めないファイルです。");
    return picture;
}

void PhotoPage::ListView3_Click()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    const int index = m_list->indexOfTopLevelItem(item);
    const QString folder = photoFolder();
    if (index < 0 || index >= m_names.size() || folder.isEmpty())
        return;
    m_image->hide();
    QSize ownPixels;
    QString failure;
    const QImage picture = readPicture(QDir(folder).filePath(m_names[index]), &ownPixels, &failure);
    if (picture.isNull()) {
        // Removed meanwhile, not a plain file, not a readable picture: the preview stays blank
        // and says why.
        showBlank();
        m_note->setText(failure);
        m_note->show();
        m_image->show();
        return;
    }
    m_note->hide();
    m_picture = picture;
    m_photoPict->setPixmap(QPixmap::fromImage(picture));
    m_photoPict->resize(picture.size());

    // Fitted by the picture's own size: one read smaller previews as the whole would.
    const QSize ownSize = ownPixels.isValid() ? ownPixels : picture.size();
    const QSize own(int(twips::fromPixels(ownSize.width())), int(twips::fromPixels(ownSize.height())));
    m_previewTwips = fittedSize(own);
    const QSize px(twips::toPixels(m_previewTwips.width()), twips::toPixels(m_previewTwips.height()));
    if (m_previewTwips == own && picture.size() == ownSize) {
        m_image->setScaledContents(false);
        m_image->setPixmap(QPixmap::fromImage(picture));
        m_image->resize(picture.size());
    } else {
        m_image->setScaledContents(true);
        m_image->setPixmap(QPixmap::fromImage(
            picture.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        m_image->resize(px);
    }
    m_image->move(0, 0);
    m_image->show();
}

void PhotoPage::tellFailure(const QString& text)
{
    Prompt::message(this, text, msg::OkOnly | msg::Exclamation, QStringLiteral("警告"));
}

void PhotoPage::Command10_Click()
{
    const QString chosen = Prompt::openFileName(
        this, QStringLiteral("写真ファイルの選択"), AppPath(QStringLiteral("Photo")),
        QStringLiteral("(*.gif;*.jpg;*.bmp)|*.gif;*.jpg;*.bmp|"));
    if (chosen.isEmpty())
        return;

    const QString folder = photoFolder();
    QString logged; // what failed, in the system's words, for the error log
    if (folder.isEmpty()) {
        const QString name = m_ctx.project.record.GaiyouRecord.text(QStringLiteral("PHOTO_FLD"));
        tellFailure(name.isEmpty()
                        ? QStringLiteral("この物件には写真フォルダがないため、写真を追加できません。")
                        : QStringLiteral("この物件の写真フォルダ名「%1」はフォルダの名前に使えないため、写真を追加できません。")
                              .arg(name));
        return;
    }
    if (int madeError = 0; !SafeFile::makeFolder(folder, &logged, &madeError)) {
        LogError(photoerr::CopyFault, logged);
        tellFailure(QStringLiteral("写真フォルダを作成できませんでした。\n%1\n%2")
                        .arg(QDir::toNativeSeparators(folder), SafeFile::reasonText(madeError)));
        return;
    }

    const QFileInfo source(chosen);
    QFile in(chosen);
    int readError = 0;
    if (!SafeFile::openForReading(in, chosen, &logged, &readError)) {
        LogError(photoerr::CopyFault, logged);
        tellFailure(QStringLiteral("写真ファイルを読み込めませんでした。\n%1\n%2")
                        .arg(QDir::toNativeSeparators(chosen),
                             SafeFile::reasonText(readError, SafeFile::Access::Read)));
        return;
    }
    const QString name = source.fileName();
    const QString target = QDir(folder).filePath(name);
    // A link another user put under the picture's name is never followed: refused before
    // anything is asked of the file it names.
    if (const int refused = SafeFile::linkRefusal(target)) {
        const QString why = SafeFile::reasonText(refused);
        LogError(photoerr::CopyFault, QDir::toNativeSeparators(target) + QStringLiteral(" に書き込めません: ") + why);
        tellFailure(QStringLiteral("写真ファイルをコピーできませんでした。\n%1\n%2")
                        .arg(QDir::toNativeSeparators(target), why));
        return;
    }
    const QFileInfo existing(target);
    if (existing.exists()) {
        if (existing.canonicalFilePath() == source.canonicalFilePath()) {
            // The chosen file is the one in the photo folder: nothing to copy.
            LoadPhotoList();
            return;
        }
        if (AskYesNo(QStringLiteral("写真フォルダに同じ名前のファイル「%1」があります。"
                                    "置き換えますか？").arg(name), this) != 0)
            return;
    }

    // Written beside the target and put in its place only when complete: a failed copy
    // leaves the earlier picture as it was. The copy keeps the picture's date, as the list
    // shows it, given through the copy itself.
    SafeFile out(target);
    out.setModified(source.lastModified());
    bool copied = out.open();
    bool readFailed = false;
    while (copied && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            copied = false, readFailed = true;
        else if (!out.write(chunk))
            copied = false;
    }
    QString why;
    if (!copied) {
        why = readFailed ? QStringLiteral("元の写真ファイルを読み込めません。") : out.reason();
        logged = readFailed ? QDir::toNativeSeparators(chosen) + QStringLiteral(" を読み込めません: ") + in.errorString()
                            : out.errorString();
        out.cancel();
    } else if (!out.commit()) {
        copied = false;
        why = out.reason();
        logged = out.errorString();
    }
    if (!copied) {
        LogError(photoerr::CopyFault, logged);
        tellFailure(QStringLiteral("写真ファイルをコピーできませんでした。\n%1\n%2")
                        .arg(QDir::toNativeSeparators(target), why));
        return;
    }
    LoadPhotoList();
}

void PhotoPage::CopyBtn_Click()
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(m_picture);
    if (clipboard->image().isNull())
        tellFailure(QStringLiteral("画像をクリップボードにコピーできませんでした。"));
}
