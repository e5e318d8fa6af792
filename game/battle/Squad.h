#pragma once
// A squad of four member slots, in slot order; owns its members.
#include <cstdint>

#include "engine/core/RefList.h"
#include "engine/core/RefObject.h"
#include "game/battle/Message.h"

class CBattleWorld;
class CSquadMember;

// Squad types that hold players; any other type is a computer squad.
enum SquadType : int32_t {
    kSquadSingle = 0,
    kSquadNetFox = 2,
    kSquadNetHound = 3,
};

constexpr int kSquadSlots = 4;

class CSquad : public CRefObject {
public:
    CSquad(CBattleWorld* world, int32_t type, int32_t country, const char* name);
    ~CSquad() override;

    // Shares detections, then each member's step in slot order.
    bool Update();
    // Every member in slot order.
    bool Deliver(const CMessage& message);
    // A contact detected by a living member becomes known to the squad in every living
    // member's table.
    void ShareDetections();

    // Null for a slot outside 0-3.
    CSquadMember* GetMember(int32_t slot) const;
    CSquadMember* GetFirstMember() const;
    int32_t GetIndex() const { return Index; }
    void SetIndex(int32_t index) { Index = index; }
    int32_t GetFormation() const { return Formation; }
    void SetFormation(int32_t formation) { Formation = formation; }
    int32_t GetType() const { return Type; }
    int32_t GetCountry() const { return Country; }
    const char* GetName() const { return Name; }

    // Squads of these types can hold the player.
    bool IsPlayerType() const { return Type == kSquadSingle || Type == kSquadNetFox || Type == kSquadNetHound; }

private:
    int32_t Type = 0;
    int32_t Country = 0;
    int32_t Index = 0;
    char Name[64]{};
    CRefList Members;
    int32_t Formation = 0;
};
