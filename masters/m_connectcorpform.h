#pragma once
// The partner master: partner companies, their persons in charge and their trades
// (table ConnectCorp). Its window remembers its position.
#include "customers/windowplace.h"
#include "masters/masterwindow.h"

#include <QList>
#include <QPair>

namespace partnererr {
constexpr int ListLoad = -49;
constexpr int Prefectures = -1;
constexpr int PositionLoad = -51;
constexpr int PositionSave = -52;
constexpr int New = -55;
constexpr int Update = -59;
constexpr int Delete = -47;
} // namespace partnererr

class M_ConnectCorpForm : public masters::MasterWindow {
    Q_OBJECT
public:
    explicit M_ConnectCorpForm(AppContext& context, QWidget* parent = nullptr);

    // The Zonemaster ID of the entry's prefecture, written to Adr_ID by 適用.
    qint64 prefectureId() const { return m_prefectureId; }
    void setPrefectureId(qint64 id) { m_prefectureId = id; }
    // The Zonemaster rows in the order of Addr1Text's items (empty when the table is).
    const QList<QPair<qint64, QString>>& prefectureIds() const { return m_prefectureIds; }

    // The construction-party row 1 to 6 being picked for (see PickMode).
    int PickCategory = 0;

    void LoadPrefectures();
    void LoadWindowPosition();
    void SaveWindowPosition();

protected:
    void loadLists() override;
    void loadPosition() override;
    void completeRecord(db::Record& record) const override;
    bool pickCondition(QString& where) const override;
    void handOver(PickedContactRecord& picked, int position) const override;
    void lookupPostcode(const AddressGroup& group) override;
    void entryShown(const db::Record& entry) override;
    void closeEvent(QCloseEvent* event) override;

private:
    windowplace::Placement m_placement; // where the stored place put the window
    qint64 m_prefectureId = 0;
    QList<QPair<qint64, QString>> m_prefectureIds;
};
