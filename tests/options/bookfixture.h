/*
 * Builds a small two-sheet .xlsx for the formatting tests by writing each OOXML part as plain text
 * into a temporary folder and then packing that folder with a Python script run through
 * probe::python(). writeSmallBook writes the workbook, sheets, styles and relationship parts, and
 * gets its drawing part from textBoxDrawing. It finishes by calling zipFolder while the temporary
 * folder still exists. Success is reported as a bool, which is false whenever the Python step
 * fails.
 */
#pragma once
// A workbook for the formatting tests, written without the program's workbook layer (by
// Python's zipfile): a small workbook that holds what a formatting must keep.

#include "support/testapp.h"

#include "../output/workbookprobe.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace bookfixture {

// Zips the files below `folder` into `xlsx`.
inline bool zipFolder(const QString& folder, const QString& xlsx)
{
    // With "-c", Python sees the script's arguments as sys.argv[1] and sys.argv[2], so folder
    // becomes root and xlsx becomes out.
    QProcess p;
    // The sort key is a tuple whose first item is False only for [Content_Types].xml, so that part
    // is written first and every other relative path follows in plain alphabetical order.
    p.start(probe::python(), {"-c",
                              "import sys,os,zipfile\n"
                              "root,out=sys.argv[1],sys.argv[2]\n"
                              "order=['[Content_Types].xml']\n"
                              "names=[]\n"
                              "for d,_,fs in os.walk(root):\n"
                              "    for f in fs:\n"
                              "        names.append(os.path.relpath(os.path.join(d,f),root))\n"
                              "names.sort(key=lambda n:(n not in order,n))\n"
                              "with zipfile.ZipFile(out,'w',zipfile.ZIP_DEFLATED) as z:\n"
                              "    for n in names:\n"
                              "        z.write(os.path.join(root,n),n)\n",
                              folder, xlsx});
    // waitForFinished(-1) waits with no timeout and returns false if the process never starts or
    // crashes. A Python error such as an unwritable output path gives a nonzero exit code, so it
    // also yields false.
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

// Inserted as the %1 attribute text of the xdr:wsDr root, so the drawing's xdr: and a: prefixes
// resolve.
inline const char* drawingNamespaces()
{
    return "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
}

// A drawing part holding one text box of that name and text, in black 11 pt ＭＳ 明朝.
inline QByteArray textBoxDrawing(const QString& name, const QString& text)
{
    // The anchor starts at zero-based column 5 and row 18, which is cell F19, and ends 360000 EMU
    // into the same column on the next row. At 360000 EMU per centimetre the box is 1 cm wide and
    // 0.5 cm tall (cy 180000). sz is in hundredths of a point, so 1100 gives 11 pt. Name and text
    // are spliced in unescaped, so they must not contain XML markup characters.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<xdr:wsDr %1><xdr:twoCellAnchor editAs=\"oneCell\">"
               "<xdr:from><xdr:col>5</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>18</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"
               "<xdr:to><xdr:col>5</xdr:col><xdr:colOff>360000</xdr:colOff><xdr:row>19</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
               "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"%2\"/><xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr>"
               "<xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"360000\" cy=\"180000\"/></a:xfrm>"
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></xdr:spPr>"
               "<xdr:txBody><a:bodyPr vertOverflow=\"clip\" wrap=\"none\" rtlCol=\"0\" anchor=\"ctr\"/><a:lstStyle/>"
               "<a:p><a:r><a:rPr lang=\"ja-JP\" altLang=\"en-US\" sz=\"1100\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
               "<a:latin typeface=\"ＭＳ 明朝\"/><a:ea typeface=\"ＭＳ 明朝\"/></a:rPr><a:t>%3</a:t></a:r></a:p></xdr:txBody>"
               "</xdr:sp><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>")
        .arg(QString::fromLatin1(drawingNamespaces()), name, text)
        .toUtf8();
}

// A small workbook of two sheets, "様式" and "データ", that holds what a formatting must
// keep: fills, number formats, left/right/top borders, an underlined and a struck font,
// values, formulas, a hidden row, a merge, page setup, and a text box "Gou1".
//   様式: A1 title (bold 16, merged A1:D1); B3 a number with a number format and a fill;
//   C3 a formula; B4 text with a box of thin edges; C4 underlined, struck text; D4 empty
//   but styled (fill); B5 an underlined-by-border entry; row 6 hidden; E9 nothing at all.
inline bool writeSmallBook(const QString& xlsx)
{
    // QTemporaryDir deletes its folder when it goes out of scope, so the zip must be made before
    // this function returns.
    QTemporaryDir dir;
    // Part names are paths relative to the temporary folder, and each part's text is stored as
    // UTF-8 to match the encoding its XML header declares.
    const auto put = [&](const QString& name, const QString& text) { writeFile(dir.filePath(name), text.toUtf8()); };
    // Shared XML declaration, main spreadsheet namespace and relationships namespace, prepended to
    // the parts below.
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    const QString main = QStringLiteral("xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"");
    const QString rns = QStringLiteral("xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
    // Each part without a default content type needs an Override here, including the drawing part.
    // .rels and other .xml files fall back to the two Defaults.
    put("[Content_Types].xml",
        head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
               "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
               "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
               "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
               "<Override PartName=\"/xl/drawings/drawing1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>"
               "</Types>");
    // The package root relationship that leads a reader to xl/workbook.xml.
    put("_rels/.rels",
        head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
               "</Relationships>");
    // localSheetId is a zero-based sheet position, so the print area A1:E10 belongs to 様式 only.
    // The sheets' r:id values are resolved through xl/_rels/workbook.xml.rels.
    put("xl/workbook.xml",
        head + "<workbook " + main + " " + rns + "><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>"
               "<sheet name=\"様式\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"データ\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
               "<definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">'様式'!$A$1:$E$10</definedName></definedNames>"
               "</workbook>");
    // rId1 and rId2 match the r:id attributes of the two sheet elements, and rId3 attaches the
    // shared styles.
    put("xl/_rels/workbook.xml.rels",
        head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
               "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
               "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
               "</Relationships>");
    // Cells refer to cellXfs by position through s. For example, B3 has s="2", which picks
    // numFmtId 164, fontId 2 (10 pt ＭＳ 明朝) and fillId 2. Fill slots 0 (none) and 1 (gray125) come
    // first, so the solid FFFFCC fill is id 2. Border 1 has thin left, right and bottom edges with
    // a medium top, and border 2 has only a thin bottom. Each count attribute equals the number of
    // child elements.
    put("xl/styles.xml",
        head + "<styleSheet " + main + ">"
               "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00&quot;㎡&quot;\"/></numFmts>"
               "<fonts count=\"4\">"
               "<font><sz val=\"11\"/><name val=\"Arial\"/><family val=\"2\"/></font>"
               "<font><b/><sz val=\"16\"/><color indexed=\"8\"/><name val=\"ＭＳ 明朝\"/><family val=\"1\"/><charset val=\"128\"/></font>"
               "<font><sz val=\"10\"/><name val=\"ＭＳ 明朝\"/><family val=\"1\"/><charset val=\"128\"/></font>"
               "<font><strike/><u val=\"double\"/><sz val=\"10\"/><color rgb=\"FF0000FF\"/><name val=\"ＭＳ ゴシック\"/><family val=\"3\"/><charset val=\"128\"/></font>"
               "</fonts>"
               "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
               "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFFCC\"/><bgColor indexed=\"64\"/></patternFill></fill></fills>"
               "<borders count=\"3\">"
               "<border><left/><right/><top/><bottom/><diagonal/></border>"
               "<border><left style=\"thin\"><color indexed=\"64\"/></left><right style=\"thin\"><color indexed=\"64\"/></right>"
               "<top style=\"medium\"><color indexed=\"10\"/></top><bottom style=\"thin\"><color indexed=\"64\"/></bottom><diagonal/></border>"
               "<border><left/><right/><top/><bottom style=\"thin\"><color indexed=\"64\"/></bottom><diagonal/></border>"
               "</borders>"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
               "<cellXfs count=\"7\">"
               "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
               "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf>"
               "<xf numFmtId=\"164\" fontId=\"2\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\"/>"
               "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" applyBorder=\"1\"/>"
               "<xf numFmtId=\"0\" fontId=\"3\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
               "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\"/>"
               "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"2\" xfId=\"0\" applyFont=\"1\" applyBorder=\"1\" applyAlignment=\"1\"><alignment shrinkToFit=\"1\"/></xf>"
               "</cellXfs>"
               "<cellStyles count=\"1\"><cellStyle name=\"標準\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
               "</styleSheet>");
    // A1 through D1 all carry s="1", so the merged title keeps its style over the whole merge. C3
    // holds a formula with no cached value, and D4 has a style but no content. Row 6 is hidden,
    // and nothing is written for E9. The cols element sets width 14 on columns A to E.
    put("xl/worksheets/sheet1.xml",
        head + "<worksheet " + main + " " + rns + "><dimension ref=\"A1:D6\"/>"
               "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
               "<cols><col min=\"1\" max=\"5\" width=\"14\" customWidth=\"1\"/></cols><sheetData>"
               "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>計画変更確認申請書</t></is></c><c r=\"B1\" s=\"1\"/><c r=\"C1\" s=\"1\"/><c r=\"D1\" s=\"1\"/></row>"
               "<row r=\"3\"><c r=\"B3\" s=\"2\"><v>1234.5</v></c><c r=\"C3\" s=\"2\"><f>B3*2</f></c></row>"
               "<row r=\"4\"><c r=\"B4\" s=\"3\" t=\"inlineStr\"><is><t>建築主</t></is></c><c r=\"C4\" s=\"4\" t=\"inlineStr\"><is><t>山田　太郎</t></is></c><c r=\"D4\" s=\"5\"/></row>"
               "<row r=\"5\"><c r=\"B5\" s=\"6\" t=\"inlineStr\"><is><t>東京都千代田区</t></is></c></row>"
               "<row r=\"6\" hidden=\"1\"><c r=\"A6\" t=\"inlineStr\"><is><t>隠れた行</t></is></c></row>"
               "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:D1\"/></mergeCells>"
               "<pageMargins left=\"0.7\" right=\"0.5\" top=\"0.6\" bottom=\"0.5\" header=\"0\" footer=\"0\"/>"
               "<pageSetup paperSize=\"9\" orientation=\"landscape\" scale=\"80\"/>"
               "<drawing r:id=\"rId1\"/></worksheet>");
    // Relationship ids are scoped per part, so this rId1 is the sheet's drawing link and is
    // unrelated to the workbook's rId1.
    put("xl/worksheets/_rels/sheet1.xml.rels",
        head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing\" Target=\"../drawings/drawing1.xml\"/>"
               "</Relationships>");
    // textBoxDrawing returns UTF-8 bytes, so they are turned back into a QString because put
    // re-encodes its text.
    put("xl/drawings/drawing1.xml", QString::fromUtf8(textBoxDrawing(QStringLiteral("Gou1"), QStringLiteral("号"))));
    // The second sheet reuses cellXfs index 3 from the shared styles. It has no relationships, so
    // it needs no r namespace.
    put("xl/worksheets/sheet2.xml",
        head + "<worksheet " + main + "><sheetData><row r=\"1\"><c r=\"A1\" s=\"3\"><v>7</v></c></row></sheetData></worksheet>");
    // The workbook is reported written only when zipping succeeds, and the temporary folder is
    // removed right after this call.
    return zipFolder(dir.path(), xlsx);
}

} // namespace bookfixture
