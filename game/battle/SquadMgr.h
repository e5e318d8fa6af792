#pragma once
// The battle's squads in creation order; a squad's position is its index in messages and
// network records. Owns the squads.
#include <cstdint>

#include "engine/core/RefList.h"
#include "game/battle/Message.h"

class CBattleWorld;
class CSquad;

struct SquadDesc {
    int32_t Type = 0;
    int32_t Country = 0;
    char Name[64]{};
    CMessage Order;  // not used by CreateSquad
};

class SquadMgr {
public:
    explicit SquadMgr(CBattleWorld* world) : m_world(world) {}
    SquadMgr(const SquadMgr&) = delete;
    SquadMgr& operator=(const SquadMgr&) = delete;
    ~SquadMgr();

    // A new squad with its four members (slots 0-3), appended; Index = its position.
    CSquad* CreateSquad(const SquadDesc& desc);
    void DeleteSquad(CSquad* squad);

    CSquad* GetHead() const;
    int32_t GetCount() const { return m_squads.GetCount(); }
    // Null for an index that names no squad.
    CSquad* GetAt(int32_t index) const;
    int32_t IndexOf(const CSquad* squad) const;

private:
    CRefList m_squads;
    CBattleWorld* m_world;
};
