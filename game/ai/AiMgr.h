#pragma once
// The AI manager: holds the crew list and makes every controller of a battle. Each factory
// returns a new controller (count 1) with the set-up's kind, side, squad, member, unit and
// AI number.
#include "game/data/AiData.h"

class CAiBase;
class CBattleWorld;
class CNullController;
class CPlayerController;
class CRemoteController;
class CUnitController;
struct ControllerSetup;

class CAiMgr {
public:
    // Loads the crew list from the world's program folder; a missing list leaves every
    // crew's skills at zero.
    explicit CAiMgr(CBattleWorld* world);
    CAiMgr(const CAiMgr&) = delete;
    CAiMgr& operator=(const CAiMgr&) = delete;

    // The controller a squad member gets: by its kind, and for the AI kind by its unit's type
    // (an inert one for the types no AI drives). Null for an AI member without a unit or an
    // unknown kind.
    CUnitController* CreateController(const ControllerSetup& setup);

    CNullController* CreateNullController(const ControllerSetup& setup);
    // Skills from the crew record {side, AI number}.
    CPlayerController* CreatePlayerController(const ControllerSetup& setup);
    CRemoteController* CreateRemoteController(const ControllerSetup& setup);
    // The computer controllers of the unit classes, with the member's AI setting; skills from
    // the crew record for a power loader (not on side 1), zero for the others.
    CAiBase* CreateAiPowerLoader(const ControllerSetup& setup);
    CAiBase* CreateAiTank(const ControllerSetup& setup);
    CAiBase* CreateAiWheelVehicle(const ControllerSetup& setup);
    CAiBase* CreateAiTrack(const ControllerSetup& setup);
    CAiBase* CreateAiGGHoudai(const ControllerSetup& setup);
    CAiBase* CreateAiTrain(const ControllerSetup& setup);
    CAiBase* CreateAiCombatHeri(const ControllerSetup& setup);

    const CAiData& GetAiData() const { return m_aiData; }

private:
    void Fill(CUnitController* controller, const ControllerSetup& setup) const;
    void CopySkills(CUnitController* controller, const ControllerSetup& setup) const;
    // The set-up, the skills when asked, and the member's AI setting.
    CAiBase* FillAi(CAiBase* controller, const ControllerSetup& setup, bool withSkills) const;

    CBattleWorld* m_world;
    CAiData m_aiData;
};
