#pragma once
// Spent cartridges of a battle: the cartridge list and, once per frame, the cartridges
// against the ground.
#include <memory>

class CBattleWorld;
class CCartridgeData;

class CartridgeMgr {
public:
    explicit CartridgeMgr(CBattleWorld* world);
    CartridgeMgr(const CartridgeMgr&) = delete;
    CartridgeMgr& operator=(const CartridgeMgr&) = delete;
    ~CartridgeMgr();

    // Once per battle frame. No weapon ejects cartridges yet.
    void CheckHits() {}

    const CCartridgeData* GetCartridgeData() const { return m_cartridgeData.get(); }

private:
    std::unique_ptr<CCartridgeData> m_cartridgeData;
};
