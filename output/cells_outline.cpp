#include "output/datasheetcells.h"

#include "platform/xlsx.h"

// The parties of the application and the owner's data (GAIYOU).
void WriteOutlineCells(const ProjectRecord& record, xlsx::Sheet& DataSheet)
{
    const db::Record& g = record.GaiyouRecord;
    auto put = [&](const QString& cell, const QString& column) {
        DataSheet.setText(cell, FieldText(g, column));
    };

    // Owner and building. The owner's block also goes to J43-J47 and E557-E561, where
    // the business record puts the contracting party later.
    put("C39", "Kouji");
    put("C40", "Buken");
    put("C41", "Furi1");
    const QStringList owner{"Furi2", "Name7", "Post6", "Addr6", "Tel4"};
    for (int i = 0; i < owner.size(); ++i) {
        put(QStringLiteral("D%1").arg(43 + i), owner[i]);
        put(QStringLiteral("J%1").arg(43 + i), owner[i]);
        put(QStringLiteral("E%1").arg(557 + i), owner[i]);
    }
    put("F48", "Shu1");
    put("D416", "Shu1");
    put("F50", "Shu2");
    put("E55", "Kin1");
}
