#pragma once
// Base of every controller: once a frame it hands its unit a ControlBlock, and it acts on
// the orders that reach its squad member.
#include <cstdint>

#include "engine/core/RefObject.h"
#include "game/battle/Message.h"

class CBattleWorld;
class CSquad;
class CSquadMember;
class CUnit;

enum ControllerKind : int32_t {
    kControllerInert = 0,
    kControllerPlayer = 1,
    kControllerAi = 2,
    kControllerRemote = 3,
};

constexpr int kSkillValues = 6;

class CUnitController : public CRefObject {
public:
    // Once a frame while the member's unit is alive.
    virtual bool Update() = 0;
    // An order has reached the member (every code except 10 and 11).
    virtual bool HandleOrder(const CMessage& order) = 0;

    virtual int32_t GetKind() const { return Kind; }
    virtual void SetKind(int32_t kind) { Kind = kind; }
    virtual int32_t GetSide() const { return Side; }
    virtual void SetSide(int32_t side) { Side = side; }
    virtual CSquad* GetSquad() const { return Squad; }
    virtual void SetSquad(CSquad* squad) { Squad = squad; }
    virtual CSquadMember* GetMember() const { return Member; }
    virtual void SetMember(CSquadMember* member) { Member = member; }
    virtual CUnit* GetUnit() const { return Unit; }
    virtual void SetUnit(CUnit* unit) { Unit = unit; }
    virtual int32_t GetAiNumber() const { return AiNumber; }
    virtual void SetAiNumber(int32_t number) { AiNumber = number; }

    const int32_t* GetSkills() const { return Skills; }
    void SetSkills(const int32_t skills[kSkillValues]);
    const CMessage& GetLastOrder() const { return LastOrder; }

protected:
    explicit CUnitController(CBattleWorld* world) : World(world) {}

    char Name[64]{};
    int32_t Kind = kControllerInert;
    int32_t Side = 0;
    CSquad* Squad = nullptr;
    CSquadMember* Member = nullptr;
    CUnit* Unit = nullptr;
    int32_t AiNumber = 0;
    int32_t Skills[kSkillValues]{};
    CBattleWorld* World;
    CMessage LastOrder;
};
