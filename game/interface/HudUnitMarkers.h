#pragma once
// The HUD's markers over the other units: a marker and a label over every live unit the
// player's squad knows (the member slot for the player's own squad, else a friend or enemy
// tag), and a target marker over the player's current target. Units made after Init get no
// marker; the player's own unit never has one.
#include <cstdint>
#include <vector>

#include "game/interface/ConsoleBatch.h"
#include "game/interface/HudElement.h"

class CUnit;

class CHudUnitMarkers : public CHudElement {
public:
    struct Record {
        int32_t marker = -1;
        int32_t label = -1;
        CUnit* unit = nullptr;
    };

    explicit CHudUnitMarkers(HudSystem* hud);
    ~CHudUnitMarkers() override;

    bool Init(int32_t layout) override;
    void Release() override;
    bool Update() override;
    bool Draw() override;

    const std::vector<Record>& GetRecords() const { return m_records; }
    int32_t GetTargetMarker() const { return m_targetMarker; }
    CSprite* GetBatch() const { return m_batch.Get(); }

private:
    // The marker and label pictures of a unit as the player's squad sees it.
    void AddRecord(CUnit* unit, const CUnit* player);

    ConsoleBatch m_batch;
    std::vector<Record> m_records;
    int32_t m_targetMarker = -1;
};
