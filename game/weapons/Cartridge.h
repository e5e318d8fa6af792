#pragma once
// A weapon's pool of spent cartridge cases: a fixed number of cases, thrown from the weapon's
// ejection frame when it fires, falling until they reach the ground. Made by
// CartridgeMgr::CreateCartridge; the weapon holds the one reference and the manager's list
// links it.
#include <cstddef>
#include <cstdint>

#include "engine/core/RefObject.h"

class CBattleMap;
class CFrame;
class CWeapon;

// Cartridge types: the sections of the cartridge list.
enum CartridgeType : int32_t {
    kCartridgeRifle = 0,
    kCartridgeCannon = 1,
    kCartridgeGrenade = 2,
    kCartridgeTypeCount = 3,
};

// The request a weapon's creator hands to CartridgeMgr::CreateCartridge.
struct CartridgeRequest {
    int32_t Type = 0;        // cartridge type 0-2
    int32_t Number = 0;      // record within the type's section
    int32_t EntryCount = 0;  // cases the pool can have in the air at once
    CWeapon* Owner = nullptr;
};

class CCartridge : public CRefObject {
public:
    // Called once by the creator when the pool is complete.
    virtual bool Init() = 0;
    // Throws one case from the frame's world matrix; false for a null frame or a full pool.
    virtual bool Emit(CFrame* frame) = 0;
    // One frame of every flying case.
    virtual bool Update() = 0;
    virtual bool Draw() = 0;
    // Ends every case below the ground; true when any landed.
    virtual bool HitTestMap(CBattleMap* map) = 0;

    // What the pool's entries were counted at against its manager's budget (PoolCost.h).
    size_t GetCountedBytes() const { return m_countedBytes; }
    void SetCountedBytes(size_t bytes) { m_countedBytes = bytes; }

private:
    size_t m_countedBytes = 0;
};
