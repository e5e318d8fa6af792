#pragma once
// A test pool that takes no shot, so nothing of it ever flies, hits or is drawn: for tests
// that need a weapon's pool without its flight.
#include "game/weapons/Bullet.h"

class CIdleBullet : public CBullet {
public:
    CIdleBullet(int32_t type, CY3DVisualContext* context, CWeapon* weapon = nullptr) : CBullet(type, context, weapon) {}

    bool Init() override { return true; }
    bool Fire(CFrame*, CUnit*) override { return false; }
    bool Update() override { return true; }
    bool Draw() override { return true; }
    bool HitTestUnit(CUnit*, uint8_t) override { return false; }
    bool HitTestMap(CBattleMap*) override { return false; }
};
