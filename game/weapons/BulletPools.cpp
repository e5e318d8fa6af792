#include "game/weapons/BulletMgr.h"

CBullet* BulletMgr::CreateCannonBullet(const BulletSetup& setup) {
    return CreateIdleBullet(setup, "CreateCannonBullet");
}

CBullet* BulletMgr::CreateGrenade(const BulletSetup& setup) { return CreateIdleBullet(setup, "CreateGrenade"); }

CBullet* BulletMgr::CreateMissileBullet(const BulletSetup& setup) {
    return CreateIdleBullet(setup, "CreateMissileBullet");
}

CBullet* BulletMgr::CreateRocketBullet(const BulletSetup& setup) {
    return CreateIdleBullet(setup, "CreateRocketBullet");
}

CBullet* BulletMgr::CreateProveBullet(const BulletSetup& setup) { return CreateIdleBullet(setup, "CreateProveBullet"); }
