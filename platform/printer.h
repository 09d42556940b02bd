#pragma once
// Direct printing on the default printer, without a print dialog, in character cells of
// 120 twips across and 240 twips down (the labels, customer cards and mails).
//
// PrintAt adds text to a document that stays open until PrintEndDoc; PrintText prints a
// whole text as one document. When there is no printer, the output goes into a PDF file
// where one is configured (the environment variable MILTEA_PRINT_PDF, or SetPrintTarget);
// with neither, "プリンタが接続されていません。" is shown and the call fails. A PDF file is
// written whole through SafeFile when its document (or print run) ends; when it cannot be
// written, the cause is shown instead and logged (-304), and an earlier file of that name
// stays as it was.
#include <QFont>
#include <QString>
#include <QVariant>

struct PrintTarget {
    bool systemPrinter = true; // print on the system's default printer when there is one
    QString pdfFile;           // otherwise into this PDF file ("" : no PDF)
};
// Where the next document goes. The default uses the system printer and MILTEA_PRINT_PDF.
void SetPrintTarget(const PrintTarget& target);
PrintTarget CurrentPrintTarget();

// Prints text at character cell (x, y) of the printable area in the given font; the text
// may hold line breaks. 0, or -1 when printing failed (the user has been told).
int PrintAt(int x, int y, const QString& text, const QVariant& fontSize, const QString& fontName);
// Prints text with its top-left corner at (x, y) twips from the paper's top-left corner in
// the given font at exactly that size (as JapaneseFontInTwips measures it), whatever
// unprintable margin the printer has (the labels). 0, or -1 when
// printing failed (the user has been told; the open document is ended).
int PrintAtTwips(double x, double y, const QString& text, const QVariant& fontSize,
                 const QString& fontName);
// Whether output can go anywhere now: the system's default printer, or else a PDF file.
bool PrinterAvailable();
// Whether output goes into a PDF file now (there is no system printer to take it). The file
// is written whole when its document or run ends, or not at all.
bool PrintingIntoFile();
// One print run of several documents. On a printer each document ended by PrintEndDoc is a
// job of its own; into a PDF file the documents of the run become the pages of one file,
// in order, instead of each overwriting the last. EndPrintRun ends the run's last
// document: 0, or -1 when that failed (the user has been told).
void BeginPrintRun();
int EndPrintRun();
// Ends the page of the open document and starts the next one. 0, or -1 when it failed.
int PrintNewPage();
// Ends the open document so that the job goes out at once. 0, or -1 when it failed.
int PrintEndDoc();

// Prints a whole text at the current print position in ＭＳ 明朝 of the given size and ends
// the document: 10.5 points for the customer card, 12 points for a mail.
constexpr double CustomerCardPointSize = 10.5;
constexpr double MailPointSize = 12.0;
void PrintText(const QString& text, double pointSize);

// A font asked for by its Japanese name ("ＭＳ 明朝", "ＭＳ Ｐゴシック"), falling back to the
// installed IPA face of the same family.
QFont JapaneseFont(const QString& name, double pointSize);
// The same font for a painter whose unit is the twip: its pixels are twips (a point is 20),
// unhinted, so that its advances are the font's own at exactly that size and scale linearly
// with the painter's transform, on the screen as on paper.
QFont JapaneseFontInTwips(const QString& name, double pointSize);
