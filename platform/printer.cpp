#include "platform/printer.h"

#include "platform/prompt.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <memory>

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
// until the document is ended.
struct PrintSession {
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    double currentX = 0; // device units
    double currentY = 0;
    bool run = false;              // inside BeginPrintRun / EndPrintRun
    bool pageBreakPending = false; // a document of the run ended: the next output turns a page

    bool open() const { return painter.isActive(); }
    bool intoPdf() const { return printer && printer->outputFormat() == QPrinter::PdfFormat; }

    bool begin()
    {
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
        } else if (!t.pdfFile.isEmpty()) {
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(t.pdfFile);
            printer->setPageSize(QPageSize(QPageSize::A4));
        } else {
            return false;
        }
        printer->setDocName(QStringLiteral("ミルテア"));
        if (!painter.begin(printer.get())) {
            printer.reset();
            return false;
        }
        currentX = currentY = 0;
        return true;
    }

    double perTwip() const { return printer->resolution() / 1440.0; }
    double pageHeight() const { return printer->pageRect(QPrinter::DevicePixel).height(); }

    bool newPage()
    {
        if (!printer->newPage())
            return false;
        currentX = currentY = 0;
        return true;
    }

    // One print statement: the text and a line end; each line break starts a new line at
    // the left edge, and a line that does not fit goes on the next page.
    bool print(const QString& text)
    {
        const QFontMetricsF metrics(painter.font(), printer.get());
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
        const bool ok = painter.end();
        printer.reset();
        return ok;
    }

    void abandon()
    {
        if (painter.isActive())
            painter.end();
        printer.reset();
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
    const QFont font = JapaneseFont(fontName, points);
    s.painter.setFont(font);
    // The painter's origin is the printable area's corner; the paper's lies above and left.
    const QRectF printable = s.printer->pageRect(QPrinter::DevicePixel);
    const QFontMetricsF metrics(font, s.printer.get());
    const QPointF at(x * s.perTwip() - printable.left(),
                     y * s.perTwip() - printable.top() + metrics.ascent());
    s.painter.drawText(at, text);
    return 0;
}

bool PrinterAvailable()
{
    const PrintTarget t = CurrentPrintTarget();
    return (t.systemPrinter && !QPrinterInfo::defaultPrinter().isNull()) || !t.pdfFile.isEmpty();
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
