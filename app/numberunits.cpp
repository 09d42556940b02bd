#include "app/numberunits.h"

#include <QRegularExpression>

namespace numberunits {

QList<std::pair<qsizetype, qsizetype>> find(const QString& text)
{
    static const QRegularExpression unit(QStringLiteral(
        "第[^\\s\\x{3000}第号、。，．（）()「」]{1,24}?号(?:室|棟|館)?"
        // (a capacity named before its number: 定員30名)
        "|(?:第|定員)?(?:[0-9０-９A-Za-zＡ-Ｚａ-ｚ]+(?:[-－.．,，/:：][0-9０-９A-Za-zＡ-Ｚａ-ｚ]+)*"
        "(?:番地|号室|号棟|号館|丁目|番|号|年|月|日|階|基|棟|室|台|戸|件|人|名|館|区画|箇所|か所|ヶ所|カ所|本|枚|条の[0-9０-９]+|条|項|円|㎡|％|%)?)+"
        "|第?[〇一二三四五六七八九十百千]+(?:丁目|番地|番|号|階|棟|基|条|項)"
        // (a number in brackets with its 項 or 号 and the letter of its part: (5)項ロ, （１６）項イ)
        "|[(（][0-9０-９]{1,3}[)）](?:項|号)(?:[イロハニホヘトチリヌ](?![ァ-ヺー]))?"));
    QList<std::pair<qsizetype, qsizetype>> out;
    for (auto it = unit.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() >= 2)
            out.append({m.capturedStart(), m.capturedEnd()});
    }
    return out;
}

} // namespace numberunits
