#include "game/battle/BattleWorld.h"

#include "game/ai/AiMgr.h"
#include "game/battle/MissionData.h"
#include "game/battle/PlayerController.h"
#include "game/battle/RemoteController.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/battle/SquadMgr.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MapMode.h"
#include "game/units/UnitMgr.h"
#include "platform/encoding/Encoding.h"

CBattleWorld::CBattleWorld(CY3DVisualContext* visual, CY3DSoundContext* sound, CNetGame* netGame,
                           const char* baseDirectory)
    : m_baseDirectory(baseDirectory ? baseDirectory : ""), m_applicationThread(std::this_thread::get_id()) {
    m_squadMgr = std::make_unique<SquadMgr>(this);
    m_aiMgr = std::make_unique<CAiMgr>(this);
    m_unitMgr = std::make_unique<UnitMgr>(this);
}

CBattleWorld::~CBattleWorld() {
    m_squadMgr.reset();
    m_aiMgr.reset();
    m_unitMgr.reset();
}

bool CBattleWorld::SetupMission(CMissionData* data) {
    m_missionData = data;
    m_missionType = data ? data->GetMissionType() : kMissionSingle;
    FindPlayer();
    return true;
}

void CBattleWorld::FindPlayer() {
    m_playerCountry = 0;
    m_playerSquad = nullptr;
    m_playerMember = nullptr;
    m_playerUnit = nullptr;
    m_playerController = nullptr;
    for (CSquad* squad = GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
        if (!squad->IsPlayerType()) {
            continue;
        }
        for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
            CSquadMember* member = squad->GetMember(slot);
            CUnitController* controller = member ? member->GetController() : nullptr;
            if (controller && controller->GetKind() == kControllerPlayer) {
                m_playerCountry = member->GetCountry();
                m_playerSquad = squad;
                m_playerMember = member;
                m_playerUnit = member->GetUnit();
                m_playerController = controller;
                return;
            }
        }
    }
}

void CBattleWorld::AttachMap(CBattleMap* map) {
    m_map = map;
    m_unitMgr->SetMap(map);
}

void CBattleWorld::SetConsole(ConsoleSystem* console) {
    m_console = console;
    if (auto* player = dynamic_cast<CPlayerController*>(m_playerController)) {
        player->SetConsole(console);
    }
}

void CBattleWorld::SetMapMode(MapMode* mapMode) {
    m_mapMode = mapMode;
    if (auto* player = dynamic_cast<CPlayerController*>(m_playerController)) {
        player->SetMapMode(mapMode);
    }
}

bool CBattleWorld::Update() {
    m_networkCalls.Drain();
    ++m_frame;
    m_unitMgr->UpdateContacts();
    for (CSquad* squad = GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
        squad->Update();
    }
    return true;
}

bool CBattleWorld::QueueFromNetwork(std::function<void()> call) {
    if (std::this_thread::get_id() == m_applicationThread) {
        return false;
    }
    m_networkCalls.Post(std::move(call));
    return true;
}

bool CBattleWorld::DeliverMessage(int32_t senderSquad, int32_t senderSlot, const CMessage& message) {
    if (QueueFromNetwork([this, senderSquad, senderSlot, message] {
            DeliverMessage(senderSquad, senderSlot, message);
        })) {
        return true;
    }
    if (message.Code == kMsgNone) {
        return true;
    }
    DeliverToMembers(message);
    DeliverToChannel(senderSquad, message);
    return true;
}

void CBattleWorld::DeliverToMembers(const CMessage& message) {
    const int32_t bits = message.Destination & kDestMemberBits;
    CSquad* squad = bits ? GetSquadAt(message.Squad) : nullptr;
    if (!squad) {
        return;
    }
    for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
        if (bits & (1 << slot)) {
            if (CSquadMember* member = squad->GetMember(slot)) {
                member->Deliver(message);
            }
        }
    }
}

void CBattleWorld::DeliverToChannel(int32_t senderSquad, const CMessage& message) {
    switch (message.Destination & kDestChannelMask) {
    case kChannelWorld:
        if (message.Code == kMsgSuccess) {
            EndMission(kEndSuccess);
        } else if (message.Code == kMsgFailure) {
            EndMission(kEndFailure);
        }
        break;
    case kChannelAll:
        for (CSquad* squad = GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
            squad->Deliver(message);
        }
        break;
    case kChannelSameCountry:
        DeliverToCountries(senderSquad, true, message);
        break;
    case kChannelOtherCountries:
        DeliverToCountries(senderSquad, false, message);
        break;
    case kChannelSquad:
        if (CSquad* squad = GetSquadAt(message.Squad)) {
            squad->Deliver(message);
        }
        break;
    default:
        break;
    }
}

void CBattleWorld::DeliverToCountries(int32_t senderSquad, bool sameCountry, const CMessage& message) {
    const CSquad* sender = GetSquadAt(senderSquad);
    if (!sender) {
        return;
    }
    for (CSquad* squad = GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
        if ((squad->GetCountry() == sender->GetCountry()) == sameCountry) {
            squad->Deliver(message);
        }
    }
}

void CBattleWorld::EndMission(int32_t endState) {
    m_endState = endState;
    ShowMessage(SJIS("戦線離脱 : Ctrl+Q キー"));
}

bool CBattleWorld::SendMessage(int32_t senderSquad, int32_t senderSlot, const CMessage& message) {
    if (m_missionType == kMissionSingle) {
        DeliverMessage(senderSquad, senderSlot, message);
    }
    return true;
}

bool CBattleWorld::ShowMessage(const char* text) {
    if (QueueFromNetwork([this, line = std::string(text ? text : "")] { ShowMessage(line.c_str()); })) {
        return true;
    }
    if (m_console) {
        m_console->GetMessageLog()->AddLine(text);
    }
    return true;
}

bool CBattleWorld::OnWaypointReached(CSquadMember* member) {
    if (member && m_mapMode && m_playerSquad && member->GetSquad() == m_playerSquad) {
        m_mapMode->GetRoutes()->PopPoint(member->GetSlot());
    }
    return true;
}

bool CBattleWorld::OnWaypointReachedAt(int32_t squadIndex, int32_t slot) {
    if (QueueFromNetwork([this, squadIndex, slot] { OnWaypointReachedAt(squadIndex, slot); })) {
        return true;
    }
    if (CSquadMember* member = GetMember(squadIndex, slot)) {
        OnWaypointReached(member);
    }
    return true;
}

bool CBattleWorld::PushRemoteInput(int32_t squadIndex, int32_t slot, const ActionState& state) {
    CSquadMember* member = GetMember(squadIndex, slot);
    if (!member) {
        return true;
    }
    CUnitController* controller = member->GetController();
    if (!controller) {
        return false;
    }
    if (controller->GetKind() == kControllerRemote) {
        if (auto* remote = dynamic_cast<CRemoteController*>(controller)) {
            remote->PushInput(state);
        }
    }
    return true;
}

CUnit* CBattleWorld::GetFirstUnit() const {
    return m_unitMgr->GetHead();
}

int32_t CBattleWorld::GetUnitCount() const {
    return m_unitMgr->GetCount();
}

int32_t CBattleWorld::GetUnitIndex(const CUnit* unit) const {
    return m_unitMgr->IndexOf(unit);
}

CUnit* CBattleWorld::GetUnitAt(int32_t index) const {
    return m_unitMgr->GetAt(index);
}

CSquad* CBattleWorld::GetFirstSquad() const {
    return m_squadMgr->GetHead();
}

int32_t CBattleWorld::GetSquadCount() const {
    return m_squadMgr->GetCount();
}

CSquad* CBattleWorld::GetSquadAt(int32_t index) const {
    return m_squadMgr->GetAt(index);
}

CSquadMember* CBattleWorld::GetMember(int32_t squadIndex, int32_t slot) const {
    const CSquad* squad = GetSquadAt(squadIndex);
    return squad ? squad->GetMember(slot) : nullptr;
}

int32_t CBattleWorld::GetPlayerSquadIndex() const {
    return m_playerSquad ? m_playerSquad->GetIndex() : -1;
}

int32_t CBattleWorld::GetPlayerSlot() const {
    return m_playerMember ? m_playerMember->GetSlot() : -1;
}
