#pragma once
// The architect master: architects, their offices and qualifications, with their roles
// (table Architect). It keeps no position.
#include "masters/masterwindow.h"

// Codes the architect master logs, beside the partner master's.
namespace architecterr {
constexpr int ListLoad = -349;
constexpr int Prefectures = -341;
constexpr int Qualifications = -342;
constexpr int New = -355;
constexpr int Update = -359;
constexpr int Delete = -347;
} // namespace architecterr

class M_ArchitectForm : public masters::MasterWindow {
    Q_OBJECT
public:
    explicit M_ArchitectForm(AppContext& context, QWidget* parent = nullptr);

    void LoadPrefectures();
    void LoadQualificationLists();

protected:
    void loadLists() override;
    bool pickCondition(QString& where) const override;
    void handOver(PickedContactRecord& picked, int position) const override;
    void lookupPostcode(const AddressGroup& group) override;
};
