/*
 * Builds the printed customer card as one text of CR LF lines from a CustomerCard, with fixed
 * labels and a blank continuation prefix for the second and third address lines.
 */
#include "customers/customercard.h"

#include <QStringList>

namespace customers {

QString CustomerCardText(const CustomerCard& c)
{
    const QString margin(15, QLatin1Char(' '));
    const QString continuation = QStringLiteral("　　　　　  ");
    const QString sex = c.sex == 1   ? QStringLiteral("女性")
                        : c.sex == 2 ? QStringLiteral("男性")
                                     : QStringLiteral("指定なし");
    const QStringList lines = {
        {}, {}, {}, {}, {}, {},
        margin + QStringLiteral("顧客名 　： ") + c.surname + c.givenName,
        margin + QStringLiteral("ふりがな ： ") + c.furiSurname + c.furiGivenName,
        {},
        margin + QStringLiteral("性別　　 ： ") + sex,
        margin + QStringLiteral("生年月日 ： ") + c.birthday,
        {},
        margin + QStringLiteral("会社名　 ： ") + c.company,
        margin + QStringLiteral("部署　　 ： ") + c.department,
        margin + QStringLiteral("郵便番号 ： ") + c.postcode,
        margin + QStringLiteral("住所　　 ： ") + c.prefecture,
        margin + continuation + c.address2,
        margin + continuation + c.address3,
        margin + QStringLiteral("電話番号 ： ") + c.phone,
        margin + QStringLiteral("FAX番号  ： ") + c.fax,
        margin + QStringLiteral("携帯電話 ： ") + c.mobile,
        margin + QStringLiteral("E_Mail   ： ") + c.mail,
        margin + QStringLiteral("URL      ： ") + c.url,
        {}, {},
    };
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace customers
