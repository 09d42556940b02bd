#pragma once
// The construction period between a planned start and a planned completion date, as the
// site sheet writes it: "1年1ヶ月23日". Months are counted between the dates; when the start
// day is later than the end day one month is borrowed with the length of the month before
// the end month. Parts that come to 0 or less are left out, so equal dates give "".
#include <QDate>
#include <QString>

QString ConstructionPeriodText(const QDate& start, const QDate& end);
