#pragma once
// Spent cartridges of a battle: makes every weapon's cartridge pool from the cartridge list and
// links it in its list (the weapon holds the reference), and once per frame ends the cases that
// have reached the ground.
#include <memory>
#include <string>

#include "engine/core/RefList.h"
#include "game/weapons/Cartridge.h"
#include "game/weapons/PoolCost.h"

class CBattleWorld;
class CCartridgeData;
class CY3DVisualContext;
class SoundEffectMgr;

class CartridgeMgr : public CRefList {
public:
    static constexpr int32_t kLandingSoundCategory = 3;
    static constexpr uint32_t kCaseModelUserValue = 768;

    // Takes the world's visual context and sound-effect manager and loads the cartridge list;
    // with a list that failed to load every pool request yields null.
    explicit CartridgeMgr(CBattleWorld* world);
    CartridgeMgr(const CartridgeMgr&) = delete;
    CartridgeMgr& operator=(const CartridgeMgr&) = delete;
    // Releases the pools still linked.
    ~CartridgeMgr();

    // A new pool with the caller holding its one reference; null for a type outside 0-2, a
    // record the list does not have, or a pool whose entries with what the first one carries
    // would not fit the room left (then WasTooLarge answers true until the next request).
    CCartridge* CreateCartridge(const CartridgeRequest& request);
    bool WasTooLarge() const { return m_tooLarge; }
    // What the pools held now were counted at, and what the battle's pool budget (its bullet
    // manager's; kPoolBudgetBytes without one) has left.
    size_t GetCountedBytes() const { return CountedPoolBytes<CCartridge>(*this); }
    size_t GetPoolRoom() const;
    // Once per battle frame, after the projectiles' hit tests: every pool against the ground.
    void CheckHits();

    const CCartridgeData* GetCartridgeData() const { return m_cartridgeData.get(); }
    const std::string& GetCartridgeFolder() const { return m_cartridgeFolder; }

private:
    CCartridge* CreateRifleCartridge(const CartridgeRequest& request);
    // Logs that a pool of the request's entries cannot be made and remembers it; the pool,
    // when given, is released; null.
    CCartridge* RefuseTooLarge(const CartridgeRequest& request, CCartridge* pool);

    std::string m_cartridgeFolder;  // the program folder followed by "\Data\Cartridge\"
    CY3DVisualContext* m_visual;
    SoundEffectMgr* m_sounds;
    CBattleWorld* m_world;
    std::unique_ptr<CCartridgeData> m_cartridgeData;
    bool m_tooLarge = false;  // the last request asked for more than its pool can be
};
