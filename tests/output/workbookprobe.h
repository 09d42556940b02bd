#pragma once
// Reads a produced .xlsx without the program's workbook layer: the zip is unpacked by
// Python's zipfile and the XML read with QXmlStreamReader, so a fault in the layer cannot
// hide itself in its own reader.

#include "support/testapp.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace probe {

inline QString python()
{
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// A template built into folder (fixture.xlsx) from a few lines in the template source's form.
inline QString makeTemplate(const QString& folder, const QString& source)
{
    const QString src = QDir(folder).filePath("fixture.tmpl");
    const QString out = QDir(folder).filePath("fixture.xlsx");
    writeFile(src, source.toUtf8());
    QProcess p;
    p.start(python(), {QDir(qEnvironmentVariable("MILTEA_SOURCE_DIR")).filePath("tools/template/make_template.py"),
                              src, out});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qWarning("%s", p.readAllStandardError().constData());
    return out;
}

// Every part of a workbook, unpacked once per content of the file.
inline const QMap<QString, QByteArray>& unpacked(const QString& xlsxPath)
{
    static QMap<QString, QPair<QString, QMap<QString, QByteArray>>> cache;
    QFile file(xlsxPath);
    const QString stamp = file.open(QIODevice::ReadOnly)
        ? QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex())
        : QString();
    auto& entry = cache[QFileInfo(xlsxPath).absoluteFilePath()];
    if (entry.first == stamp && !stamp.isEmpty())
        return entry.second;
    QProcess p;
    p.start(python(), {"-c",
                       "import sys,zipfile,base64\n"
                       "z=zipfile.ZipFile(sys.argv[1])\n"
                       "for n in z.namelist():\n"
                       "    print(base64.b64encode(n.encode()).decode(), base64.b64encode(z.read(n)).decode())\n",
                       xlsxPath});
    p.waitForFinished(-1);
    QMap<QString, QByteArray> parts;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() == 2)
            parts.insert(QString::fromUtf8(QByteArray::fromBase64(f[0])), QByteArray::fromBase64(f[1]));
    }
    entry = {stamp, parts};
    return entry.second;
}

// The bytes of one part; empty when the zip has no such part.
inline QByteArray part(const QString& xlsxPath, const QString& name)
{
    return unpacked(xlsxPath).value(name);
}

inline QStringList partNames(const QString& xlsxPath)
{
    return unpacked(xlsxPath).keys();
}

// Sheet names in workbook order, with the part each lives in.
struct SheetEntry {
    QString name;
    QString part;
};

inline QList<SheetEntry> sheets(const QString& xlsxPath)
{
    QMap<QString, QString> targets;
    QXmlStreamReader rels(part(xlsxPath, "xl/_rels/workbook.xml.rels"));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship"))
            targets[rels.attributes().value("Id").toString()] =
                "xl/" + rels.attributes().value("Target").toString();
    }
    QList<SheetEntry> out;
    QXmlStreamReader wb(part(xlsxPath, "xl/workbook.xml"));
    while (!wb.atEnd()) {
        wb.readNext();
        if (wb.isStartElement() && wb.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute& a : wb.attributes())
                if (a.qualifiedName().endsWith(QLatin1String(":id")))
                    id = a.value().toString();
            out << SheetEntry{wb.attributes().value("name").toString(), targets.value(id)};
        }
    }
    return out;
}

inline QString sheetPart(const QString& xlsxPath, const QString& sheetName)
{
    for (const SheetEntry& e : sheets(xlsxPath))
        if (e.name == sheetName)
            return e.part;
    return {};
}

// The workbook's active tab index (bookViews/workbookView/@activeTab).
inline int activeTab(const QString& xlsxPath)
{
    QXmlStreamReader wb(part(xlsxPath, "xl/workbook.xml"));
    while (!wb.atEnd()) {
        wb.readNext();
        if (wb.isStartElement() && wb.name() == QLatin1String("workbookView"))
            return wb.attributes().value("activeTab").toInt();
    }
    return 0;
}

// One cell as written in the sheet XML.
struct RawCell {
    QString style;   // @s
    QString type;    // @t
    QString value;   // <v>
    QString formula; // <f>
    QString inlineText; // <is>
    bool operator==(const RawCell&) const = default;
};

struct RawSheet {
    QMap<QString, RawCell> cells;   // A1 -> cell
    QList<int> rowOrder;            // rows in document order
    QMap<int, QStringList> cellOrder; // row -> cell addresses in document order
    QSet<int> hiddenRows;
    bool tabSelected = false;
};

inline RawSheet readSheet(const QString& xlsxPath, const QString& sheetName)
{
    RawSheet out;
    QXmlStreamReader x(part(xlsxPath, sheetPart(xlsxPath, sheetName)));
    int row = 0;
    QString cell;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto n = x.name();
        if (n == QLatin1String("sheetView")) {
            const auto v = x.attributes().value("tabSelected");
            out.tabSelected = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (n == QLatin1String("row")) {
            row = x.attributes().value("r").toInt();
            out.rowOrder << row;
            const auto h = x.attributes().value("hidden");
            if (h == QLatin1String("1") || h == QLatin1String("true"))
                out.hiddenRows << row;
        } else if (n == QLatin1String("c")) {
            cell = x.attributes().value("r").toString();
            RawCell c;
            c.style = x.attributes().value("s").toString();
            c.type = x.attributes().value("t").toString();
            out.cells[cell] = c;
            out.cellOrder[row] << cell;
        } else if (n == QLatin1String("v")) {
            out.cells[cell].value = x.readElementText();
        } else if (n == QLatin1String("f")) {
            out.cells[cell].formula = x.readElementText();
        } else if (n == QLatin1String("t") && !cell.isEmpty()) {
            out.cells[cell].inlineText += x.readElementText();
        }
    }
    return out;
}

// The shared strings, in order.
inline QStringList sharedStrings(const QString& xlsxPath)
{
    QStringList out;
    QXmlStreamReader x(part(xlsxPath, "xl/sharedStrings.xml"));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si"))
            out << QString();
        if (x.isStartElement() && x.name() == QLatin1String("t"))
            out.last() += x.readElementText();
    }
    return out;
}

// The text a cell shows (shared, inline or formula string result), as a reader sees it.
inline QString cellText(const QString& xlsxPath, const RawSheet& sheet, const QString& a1)
{
    const RawCell c = sheet.cells.value(a1);
    if (c.type == QLatin1String("s"))
        return sharedStrings(xlsxPath).value(c.value.toInt());
    if (c.type == QLatin1String("inlineStr"))
        return c.inlineText;
    return c.value;
}

// Adds parts the layer does not know to a copy of the template (a custom XML part, a
// calculation chain with its relationship and content type).
inline bool addForeignParts(const QString& path)
{
    QProcess p;
    p.start(python(), {"-c",
        "import sys, zipfile, shutil\n"
        "src = sys.argv[1]\n"
        "tmp = src + '.new'\n"
        "zin = zipfile.ZipFile(src)\n"
        "zout = zipfile.ZipFile(tmp, 'w', zipfile.ZIP_DEFLATED)\n"
        "for i in zin.infolist():\n"
        "    data = zin.read(i.filename)\n"
        "    if i.filename == 'xl/_rels/workbook.xml.rels':\n"
        "        data = data.replace(b'</Relationships>', b'<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/></Relationships>')\n"
        "    if i.filename == '[Content_Types].xml':\n"
        "        data = data.replace(b'</Types>', b'<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>')\n"
        "    zout.writestr(i, data)\n"
        "zout.writestr('customXml/item1.xml', b'<?xml version=\"1.0\"?><x a=\"1\">\\xe6\\x97\\xa5\\xe6\\x9c\\xac  </x>')\n"
        "zout.writestr('xl/calcChain.xml', b'<?xml version=\"1.0\"?><calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"C5\" i=\"2\"/></calcChain>')\n"
        "zout.close()\n"
        "shutil.move(tmp, src)\n"
        , path});
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace probe
