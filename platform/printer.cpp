#include "platform/printer.h"

#include "platform/errorlog.h"
#include "platform/prompt.h"
#include "platform/safefile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr double cellWidthTwips = 120.0;
constexpr double cellHeightTwips = 240.0;

struct Target {
    bool set = false;
    PrintTarget value;
};

Target& target()
{
    static Target t;
    return t;
}

// The open document, like the platform's printer object: it lives from the first output
// until the document is ended. A PDF is made in memory and written as a whole through
// SafeFile when the document ends, so that a full disk or a bad path leaves any earlier file
// as it was and is told with its cause.
struct PrintSession {
    std::unique_ptr<QPrinter> printer; // the system's printer
    std::unique_ptr<QPdfWriter> pdf;   // or a PDF file
    QBuffer pdfBytes;
    QString pdfFile;
    QPainter painter;
    double currentX = 0; // device units
    double currentY = 0;
    bool run = false;              // inside BeginPrintRun / EndPrintRun
    bool pageBreakPending = false; // a document of the run ended: the next output turns a page
    bool told = false;             // the last failure has been told already

    bool open() const { return painter.isActive(); }
    bool intoPdf() const { return pdf != nullptr; }
    QPagedPaintDevice* device() const
    {
        return pdf ? static_cast<QPagedPaintDevice*>(pdf.get()) : printer.get();
    }

    bool begin()
    {
        told = false;
        if (open()) {
            if (pageBreakPending) {
                pageBreakPending = false;
                return newPage();
            }
            return true;
        }
        pageBreakPending = false;
        const PrintTarget t = CurrentPrintTarget();
        const QPrinterInfo info = t.systemPrinter ? QPrinterInfo::defaultPrinter() : QPrinterInfo();
        if (!info.isNull()) {
            printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
            printer->setDocName(QStringLiteral("ミルテア"));
        } else if (!t.pdfFile.isEmpty()) {
            // The page and resolution a PDF printer would have.
            QPrinter model(QPrinter::HighResolution);
            model.setOutputFormat(QPrinter::PdfFormat);
            model.setPageSize(QPageSize(QPageSize::A4));
            pdfBytes.close();
            pdfBytes.setData(QByteArray());
            pdfBytes.open(QIODevice::WriteOnly);
            pdf = std::make_unique<QPdfWriter>(&pdfBytes);
            pdf->setResolution(model.resolution());
            pdf->setPageLayout(model.pageLayout());
            pdf->setTitle(QStringLiteral("ミルテア"));
            pdfFile = t.pdfFile;
        } else {
            return false;
        }
        if (!painter.begin(device())) {
            printer.reset();
            pdf.reset();
            return false;
        }
        currentX = currentY = 0;
        return true;
    }

    double perTwip() const { return (printer ? printer->resolution() : pdf->resolution()) / 1440.0; }
    QRectF printableArea() const
    {
        return printer ? printer->pageRect(QPrinter::DevicePixel)
                       : QRectF(pdf->pageLayout().paintRectPixels(pdf->resolution()));
    }
    double pageHeight() const { return printableArea().height(); }

    bool newPage()
    {
        if (!device()->newPage())
            return false;
        currentX = currentY = 0;
        return true;
    }

    // One print statement: the text and a line end; each line break starts a new line at
    // the left edge, and a line that does not fit goes on the next page.
    bool print(const QString& text)
    {
        const QFontMetricsF metrics(painter.font(), device());
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        for (const QString& line : lines) {
            if (currentY > 0 && currentY + metrics.height() > pageHeight() && !newPage())
                return false;
            painter.drawText(QPointF(currentX, currentY + metrics.ascent()), line);
            currentX = 0;
            currentY += metrics.height();
        }
        return true;
    }

    bool end()
    {
        bool ok = painter.end();
        printer.reset();
        if (pdf) {
            pdf.reset(); // finishes the file in memory
            pdfBytes.close();
            if (ok)
                ok = writePdf();
            pdfBytes.setData(QByteArray());
        }
        return ok;
    }

    // The finished PDF in place of the target; a failure is told with its cause.
    bool writePdf()
    {
        QString cause;
        int error = 0;
        if (SafeFile::writeWhole(pdfFile, pdfBytes.data(), &cause, &error))
            return true;
        told = true;
        LogError(errcode::PrintFile, cause);
        Prompt::message(nullptr,
                        QStringLiteral("PDFファイル「%1」に書き込めませんでした。\n%2")
                            .arg(QDir::toNativeSeparators(QFileInfo(pdfFile).absoluteFilePath()),
                                 error ? SafeFile::reasonText(error) : cause),
                        msg::OkOnly | msg::Critical, QStringLiteral("印刷警告"));
        return false;
    }

    void abandon()
    {
        if (painter.isActive())
            painter.end();
        printer.reset();
        pdf.reset();
        pdfBytes.close();
        pdfBytes.setData(QByteArray());
    }
};

PrintSession& session()
{
    static PrintSession s;
    return s;
}

void tellNoPrinter()
{
    session().abandon();
    if (std::exchange(session().told, false))
        return; // the cause has been told
    Prompt::message(nullptr, QStringLiteral("プリンタが接続されていません。"), msg::OkOnly,
                    QStringLiteral("印刷警告"));
}

} // namespace

void SetPrintTarget(const PrintTarget& t)
{
    target().set = true;
    target().value = t;
}

PrintTarget CurrentPrintTarget()
{
    if (target().set)
        return target().value;
    PrintTarget t;
    t.pdfFile = qEnvironmentVariable("MILTEA_PRINT_PDF");
    return t;
}

QFont JapaneseFont(const QString& name, double pointSize)
{
    const bool gothic = name.contains(QStringLiteral("ゴシック"))
                        || name.contains(QLatin1String("Gothic"), Qt::CaseInsensitive);
    const bool proportional = name.contains(QChar(0xFF30)) // Ｐ
                              || name.contains(QStringLiteral(" P"))
                              || name.startsWith(QLatin1String("MS P"), Qt::CaseInsensitive);
    QString fallback = gothic ? QStringLiteral("IPAGothic") : QStringLiteral("IPAMincho");
    if (proportional)
        fallback = gothic ? QStringLiteral("IPAPGothic") : QStringLiteral("IPAPMincho");
    QFont font;
    QStringList families;
    if (!name.isEmpty())
        families << name;
    families << fallback;
    font.setFamilies(families);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    return font;
}

QFont JapaneseFontInTwips(const QString& name, double pointSize)
{
    QFont font = JapaneseFont(name, 0);
    font.setPixelSize(std::max(1, int(std::lround(pointSize * 20))));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {

// The session ready for a text in a font of that size; nullptr (told) when the size is no
// number above 0 or no printer can begin.
PrintSession* sessionFor(const QVariant& fontSize, double& points)
{
    bool numeric = false;
    points = fontSize.toDouble(&numeric);
    PrintSession& s = session();
    if (!numeric || points <= 0 || !s.begin()) {
        tellNoPrinter();
        return nullptr;
    }
    return &s;
}

} // namespace

int PrintAt(int x, int y, const QString& text, const QVariant& fontSize, const QString& fontName)
{
    double points = 0;
    PrintSession* ready = sessionFor(fontSize, points);
    if (!ready)
        return -1;
    PrintSession& s = *ready;
    s.painter.setFont(JapaneseFont(fontName, points));
    s.currentX = x * cellWidthTwips * s.perTwip();
    s.currentY = y * cellHeightTwips * s.perTwip();
    if (!s.print(text)) {
        tellNoPrinter();
        return -1;
    }
    return 0;
}

int PrintAtTwips(double x, double y, const QString& text, const QVariant& fontSize,
                 const QString& fontName)
{
    double points = 0;
    PrintSession* ready = sessionFor(fontSize, points);
    if (!ready)
        return -1;
    PrintSession& s = *ready;
    // Drawn in twips: the font's size is not rounded to the device's pixels. The painter's
    // origin is the printable area's corner; the paper's lies above and left.
    const QFont font = JapaneseFontInTwips(fontName, points);
    const QRectF printable = s.printableArea();
    s.painter.save();
    s.painter.translate(-printable.topLeft());
    s.painter.scale(s.perTwip(), s.perTwip());
    s.painter.setFont(font);
    s.painter.drawText(QPointF(x, y + QFontMetricsF(font).ascent()), text);
    s.painter.restore();
    return 0;
}

bool PrinterAvailable()
{
    const PrintTarget t = CurrentPrintTarget();
    return (t.systemPrinter && !QPrinterInfo::defaultPrinter().isNull()) || !t.pdfFile.isEmpty();
}

bool PrintingIntoFile()
{
    const PrintTarget t = CurrentPrintTarget();
    return !(t.systemPrinter && !QPrinterInfo::defaultPrinter().isNull()) && !t.pdfFile.isEmpty();
}

void BeginPrintRun()
{
    session().run = true;
    session().pageBreakPending = false;
}

int EndPrintRun()
{
    PrintSession& s = session();
    s.run = false;
    s.pageBreakPending = false;
    if (!s.open())
        return 0;
    if (!s.end()) {
        tellNoPrinter();
        return -1;
    }
    return 0;
}

int PrintNewPage()
{
    PrintSession& s = session();
    if (!s.begin() || !s.newPage()) {
        tellNoPrinter();
        return -1;
    }
    return 0;
}

int PrintEndDoc()
{
    PrintSession& s = session();
    if (!s.open())
        return 0; // nothing printed: nothing to send
    if (s.run && s.intoPdf()) {
        s.pageBreakPending = true; // the next document of the run is the file's next page
        return 0;
    }
    if (!s.end()) {
        tellNoPrinter();
        return -1;
    }
    return 0;
}

void PrintText(const QString& text, double pointSize)
{
    PrintSession& s = session();
    if (!s.begin()) {
        tellNoPrinter();
        return;
    }
    s.painter.setFont(JapaneseFont(QStringLiteral("ＭＳ 明朝"), pointSize));
    if (!s.print(text) || !s.end())
        tellNoPrinter();
}
