#include "game/weapons/CartridgeMgr.h"

#include <string>

#include "engine/core/DebugLog.h"
#include "game/battle/BattleWorld.h"
#include "game/data/CartridgeData.h"
#include "platform/encoding/Encoding.h"

CartridgeMgr::CartridgeMgr(CBattleWorld* world) : m_cartridgeData(std::make_unique<CCartridgeData>()) {
    DebugPrint("\n============================================== %s", "Initialize CartridgeMgr");
    const std::string path = std::string(world->GetBaseDirectory()) + SJIS("\\Data\\Cartridge\\薬莢リスト.dat");
    m_cartridgeData->Load(path.c_str());
}

CartridgeMgr::~CartridgeMgr() { DebugPrint("\n============================================== %s", "Destroy CartridgeMgr"); }
