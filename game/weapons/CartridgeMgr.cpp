#include "game/weapons/CartridgeMgr.h"

#include "engine/core/DebugLog.h"
#include "game/battle/BattleWorld.h"
#include "game/data/CartridgeData.h"
#include "platform/encoding/Encoding.h"

CartridgeMgr::CartridgeMgr(CBattleWorld* world)
    : m_cartridgeFolder(std::string(world->GetBaseDirectory()) + "\\Data\\Cartridge\\"),
      m_visual(world->GetVisualContext()),
      m_sounds(world->GetSoundEffectMgr()),
      m_world(world),
      m_cartridgeData(std::make_unique<CCartridgeData>()) {
    DebugPrint("\n============================================== %s", "Initialize CartridgeMgr");
    m_cartridgeData->Load((m_cartridgeFolder + SJIS("薬莢リスト.dat")).c_str());
}

CartridgeMgr::~CartridgeMgr() {
    DebugPrint("\n============================================== %s", "Release CartridgeMgr");
    ReleaseAllAndUnlink();
}

CCartridge* CartridgeMgr::CreateCartridge(const CartridgeRequest& request) {
    if (request.Type < 0 || request.Type >= kCartridgeTypeCount) {
        return nullptr;
    }
    return CreateRifleCartridge(request);
}

CCartridge* CartridgeMgr::CreateRifleCartridge(const CartridgeRequest& request) {
    DebugPrint("○ CreateRifleCartridge Start");
    if (!m_cartridgeData->GetData(ListKey{request.Type, request.Number})) {
        return nullptr;
    }
    return nullptr;  // cases are not thrown yet
}

void CartridgeMgr::CheckHits() {
    CBattleMap* map = m_world->GetMap();
    for (CRefObject* o = GetHead(); o; o = o->GetNext()) {
        static_cast<CCartridge*>(o)->HitTestMap(map);
    }
}
