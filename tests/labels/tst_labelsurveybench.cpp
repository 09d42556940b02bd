// A survey of how seeded recipients' labels are laid out on every shipped sheet and on 3
// columns of 52 mm labels typed (nothing is asserted of the layouts: the figures are told).
// For each label: whether it holds every text, how many words the dictionary reads its lines
// part, the name's size and lines, how far the name leads the address's and company's lines
// and the label's smallest line. With MILTEA_LABEL_SURVEY naming a file, every label's
// figures and lines are written there, one label a line, so that two builds' layouts can be
// set side by side (scripts/labelsurvey.py); MILTEA_LABEL_SURVEY_SEEDS sets how many seeds
// each list is drawn from (3 unless set).
#include "app/words.h"
#include "bookrecipients.h"
#include "labelfixture.h"

#include <QFile>
#include <QTextStream>

using namespace labeltest;

namespace {

// Long offices' recipients: an address in full with a long building's line, a company of
// 30 to 45 characters and a name with its title.
QList<DmRecipient> officeRecipients(quint32 seed, int labels)
{
    drawn::Draw d(seed);
    QList<DmRecipient> list = placeRecipients(seed * 7, labels);
    for (DmRecipient& r : list) {
        QString corp = d.pick({"有限会社", "株式会社", ""}) + d.labelName(10, 20);
        while (corp.size() < 30 + int(d.below(16)))
            corp += d.pick({"設計本部", "関西営業所", "一級建築士事務所", "東日本支社", "総務部", "ｸﾞﾘｰﾝﾎｰﾑｽﾞ"});
        r.Corp = corp;
        if (d.chance(50)) {
            r.Name1 = d.pick({"施設管理課長補佐", "代表取締役", "工事部長", "設計課"}) + QChar(0x3000) + r.Name1 + r.Name2;
            r.Name2.clear();
        }
    }
    return list;
}

// The words the dictionary reads that an item's lines part.
int partedWords(const QString& text, const QList<labels::TextLine>& lines)
{
    const QList<bool> inside = words::insideWords(text);
    int cuts = 0;
    qsizetype at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype found = text.indexOf(lines[i].text, at);
        if (found < 0)
            break;
        cuts += i > 0 && found == at && inside[found] ? 1 : 0;
        at = found + lines[i].text.size();
    }
    return cuts;
}

} // namespace

class TestLabelSurveyBench : public QObject {
    Q_OBJECT
private slots:
    void survey()
    {
        const QString out = qEnvironmentVariable("MILTEA_LABEL_SURVEY");
        const int seeds = qEnvironmentVariableIsSet("MILTEA_LABEL_SURVEY_SEEDS")
                              ? qEnvironmentVariableIntValue("MILTEA_LABEL_SURVEY_SEEDS")
                              : 3;
        QFile file(out);
        QTextStream stream(&file);
        if (!out.isEmpty())
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        int count = 0, notWhole = 0, cutLabels = 0, level = 0, lead = 0;
        for (const QString& sheet : shippedSheets() + QStringList{typedSheet}) {
            TestApp app;
            auto w = openLabels(app.ctx());
            chooseSheet(w, sheet);
            const int labels = w->model().count();
            const QList<std::pair<QString, std::function<QList<DmRecipient>(quint32)>>> lists{
                {"book", [&](quint32 s) { return bookRecipients(s * 1213, labels); }},
                {"place", [&](quint32 s) { return placeRecipients(s * 577, labels); }},
                {"long names", [&](quint32 s) { return placeRecipients(s * 911, labels, Naming::LongNames); }},
                {"long companies", [&](quint32 s) { return placeRecipients(s * 313, labels, Naming::LongNamesAndCompanies); }},
                {"offices", [&](quint32 s) { return officeRecipients(s, labels); }}};
            for (const auto& [list, make] : lists)
                for (quint32 seed = 1; seed <= quint32(seeds); ++seed) {
                    w->takeChosenRecipients(make(seed));
                    for (int s = 0; s < labels; ++s) {
                        std::array<QString, labels::ItemKinds> texts;
                        for (int k = 0; k < labels::ItemKinds; ++k)
                            texts[k] = child<QLabel>(w, QStringLiteral("%1_%2").arg(labels::itemControl(k)).arg(s))->text();
                        if (texts[labels::Name].isEmpty())
                            continue;
                        const auto laid = w->model().layoutTexts(s, texts, w->pageSize().width(), w->pageSize().height());
                        const bool whole = labels::LabelModel::holdsWholeTexts(texts, laid);
                        int cuts = 0;
                        double name = 0, other = 0, smallest = 0;
                        QStringList items;
                        for (int k = 0; k < labels::ItemKinds; ++k) {
                            cuts += partedWords(texts[k], laid[k]);
                            QStringList lines;
                            for (const labels::TextLine& line : laid[k]) {
                                lines << QStringLiteral("%1 (%2)").arg(line.text).arg(line.points);
                                if (k == labels::Post)
                                    continue;
                                smallest = smallest > 0 ? std::min(smallest, line.points) : line.points;
                                if (k == labels::Name)
                                    name = std::max(name, line.points);
                                else
                                    other = std::max(other, line.points);
                            }
                            items << lines.join(QStringLiteral(" / "));
                        }
                        ++count;
                        notWhole += whole ? 0 : 1;
                        cutLabels += cuts > 0 ? 1 : 0;
                        level += name <= other + 1e-9 ? 1 : 0;
                        lead += name >= other + 1 - 1e-9 ? 1 : 0;
                        if (!out.isEmpty())
                            stream << sheet << '|' << list << '|' << seed << '|' << s << '\t' << (whole ? 1 : 0) << '\t'
                                   << cuts << '\t' << name << '\t' << laid[labels::Name].size() << '\t' << other << '\t'
                                   << smallest << '\t' << items.join(QStringLiteral(" | ")) << '\n';
                    }
                }
        }
        qInfo("%d labels: %d not whole, %d parting a word, %d names level with another line or below, %d a point ahead",
              count, notWhole, cutLabels, level, lead);
    }
};

QTEST_MAIN(TestLabelSurveyBench)
#include "tst_labelsurveybench.moc"
