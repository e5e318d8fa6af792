// The host peer's battle half: the frame, the rounds of unit states and durabilities, and the
// handlers of what the players send in battle.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/DebugLog.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Message.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/net/BattleGroups.h"
#include "game/net/EngineMessages.h"
#include "game/net/GameProtocol.h"
#include "game/net/NetServer.h"
#include "game/net/UnitStateBounds.h"
#include "game/net/YPlayServer.h"
#include "game/net/YPlaySession.h"
#include "game/shell/InputRecorder.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"

namespace {

constexpr int32_t kMembers = 4;

// Every member of every squad, in list order.
template <typename Visit>
void ForEachMember(const CBattleWorld& world, Visit visit) {
    // Empty slots are skipped, so the visitor never gets a null member. The number it is handed is
    // the squad's own GetIndex, not its place in the list. The walk has no early exit: a visitor
    // that has found what it wants must ignore the rest itself.
    for (CSquad* squad = world.GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
        for (int32_t slot = 0; slot < kMembers; ++slot) {
            if (CSquadMember* member = squad->GetMember(slot)) visit(squad->GetIndex(), member);
        }
    }
}

}  // namespace

NetUnitState UnitStateOf(const CBattleWorld& world, const CUnit& unit, int32_t frame) {
    NetUnitState state{};
    state.Tick = frame;
    // Only the low byte of the index is kept: 3 stays 3, while -1 would read 255.
    state.UnitIndex = world.GetUnitIndex(&unit) & 0xFF;
    const CVector3& at = unit.GetPosition();
    state.X = at.x, state.Y = at.y, state.Z = at.z;
    state.Yaw = unit.GetYaw();
    state.Yaw2 = unit.GetYaw2();
    const int32_t selected = unit.GetSelectedWeapon();
    state.WeaponSlot = static_cast<int16_t>(selected);
    const CWeapon* weapon = unit.GetWeapon(selected);
    // A unit with nothing in the selected slot reports no ammunition, so the slot number may be
    // sent even when it holds no weapon.
    state.Ammo = weapon ? static_cast<uint16_t>(weapon->GetAmmo()) : 0;
    return state;
}

// A null world detaches the battle and sets the own seat to -1, -1. Clearing the taken states
// matters because they are keyed by unit index alone: an entry from the previous battle would
// otherwise be the starting point for whichever machine now has that index.
void CNetServer::AttachBattle(CBattleWorld* world) {
    m_world = world;
    m_ownSquad = world ? world->GetPlayerSquadIndex() : -1;
    m_ownSlot = world ? world->GetPlayerSlot() : -1;
    m_takenStates.clear();
}

// The scene link belongs to the manager and is read afresh on each call, so once the scene is gone
// this gives null even though m_world still holds its pointer. Handlers go through here for that
// reason.
CBattleWorld* CNetServer::World() const { return *m_battle != nullptr ? m_world : nullptr; }

// Messages are pumped before the battle frame, so what has arrived by now is in the world when the
// frame runs, and a round of states sent afterwards shows the result of that frame.
bool CNetServer::Update(int32_t frame) {
    m_engine->Pump();
    if (World() == nullptr) return true;
    (*m_battle)->Update();
    // The difference is compared unsigned, so a frame count that has started over triggers a round
    // at once: frame 0 after a last round at 900 gives -900, which reads as over four billion, and
    // m_lastStateFrame falls back into step.
    if (static_cast<uint32_t>(frame - m_lastStateFrame) >= kStateInterval) {
        SendUnitStates(frame);
        SendDurabilities();
        m_lastStateFrame = frame;
    }
    return true;
}

uint32_t CNetServer::RemotePlayerOf(const CSquadMember* member) const { return ::RemotePlayerOf(*m_session, member); }

// The first matching seat in list order wins. The id must be a real player's: RemotePlayerOf gives
// 0 for members without a remote player, so asking for 0 would find one of those.
CSquadMember* CNetServer::SeatOf(uint32_t player) const {
    CSquadMember* seat = nullptr;
    if (CBattleWorld* world = World()) {
        ForEachMember(*world, [&](int32_t, CSquadMember* member) {
            if (seat == nullptr && RemotePlayerOf(member) == player) seat = member;
        });
    }
    return seat;
}

void CNetServer::OnBattleMessage(SessionPlayer* sender, const GameMessage& message) {
    CBattleWorld* world = World();
    if (world == nullptr) return;  // the battle is over here; the player's last words are dropped
    // The seat is looked up from the sender's id for every message, so the checks below rest on
    // who sent it and not on what it claims. A sender without a seat gets a null seat and unit
    // index -1, which each case that acts on a machine refuses.
    CSquadMember* seat = SeatOf(sender->id);
    CUnit* unit = seat ? seat->GetUnit() : nullptr;
    const int32_t ownUnit = unit ? world->GetUnitIndex(unit) : -1;
    switch (message.id) {
    case kMsgInput:
        if (seat == nullptr || message.input.squad != seat->GetSquad()->GetIndex() || message.input.slot != seat->GetSlot()) {
            Refuse(sender, "input for a machine not its own");
            return;
        }
        OnInput(message.input);
        return;
    case kMsgUnitState:
        if (ownUnit < 0 || message.states[0].UnitIndex != ownUnit) {
            Refuse(sender, "state of a machine not its own");
            return;
        }
        if (!IsOnBattlefield(*world, message.states[0])) {
            Refuse(sender, "state of its machine off the battlefield");
            return;
        }
        if (!IsAtPossibleHeight(*world, *unit, message.states[0])) {
            Refuse(sender, "state of its machine at a height it cannot have there");
            return;
        }
        // This check has to come last: when it passes it also records the state as the last one
        // taken and charges for the move. Run earlier, it would charge for states that another
        // check then refuses.
        if (!MovesAsItCan(*unit, message.states[0])) {
            Refuse(sender, "state of its machine farther than it can go");
            return;
        }
        OnUnitState(message.states[0]);
        return;
    case kMsgTarget:
        if (ownUnit < 0 || message.unit != ownUnit || message.target >= world->GetUnitCount()) {
            Refuse(sender, "target for a machine not its own");
            return;
        }
        OnTarget(message);
        return;
    case kMsgEcho:
        // Answered to the asker only, whoever it names.
        EchoPing(sender->id, message.time);
        return;
    default:
        // Orders (which no player of this game sends) and what only the host sends.
        Refuse(sender, "battle message a player may not send");
        return;
    }
}

// Input for the host's own seat is not pushed into the world here, only relayed. For any other
// seat the member and its controller must exist before anything is pushed or sent, so a false
// return leaves both the world and the other players untouched.
bool CNetServer::OnInput(const NetInput& input) {
    CBattleWorld* world = World();
    if (world == nullptr) return false;
    if (input.squad != m_ownSquad || input.slot != m_ownSlot) {
        ActionState state;
        UnpackInput(input, state);
        CSquadMember* member = world->GetMember(input.squad, input.slot);
        if (member == nullptr || member->GetController() == nullptr) return false;
        world->PushRemoteInput(input.squad, input.slot, state);
    }
    GameMessage relayed = MakeMessage(kMsgRelayedInput);
    relayed.input = input;
    // Encoded once, outside the walk, since every recipient gets the same bytes.
    const std::vector<uint8_t> bytes = EncodeGameMessage(relayed);
    ForEachMember(*world, [&](int32_t squad, CSquadMember* member) {
        if (squad == input.squad && member->GetSlot() == input.slot) return;  // its originator
        // Zero means the host's own seat or a computer-driven one, which has no connection to send
        // to.
        if (const uint32_t player = RemotePlayerOf(member)) m_engine->Send(player, bytes.data(), bytes.size());
    });
    return true;
}

// A player's moves are paid from an allowance of frames that grows with the host's own: each
// state costs the frames its machine needs at the most it can go in one (FastestStep) to get
// there across the ground from the last state taken (for the first, from where the host has it).
// The allowance banks up to kMoveBankFrames, for a host that was loading or busy while the
// player played on.
bool CNetServer::MovesAsItCan(const CUnit& unit, const NetUnitState& state) {
    // Uses m_world directly, so the caller must already have found World() non-null, as
    // OnBattleMessage does.
    const int32_t frame = int32_t(m_world->GetFrame());
    const auto taken = m_takenStates.find(state.UnitIndex);
    TakenState from{unit.GetPosition().x, unit.GetPosition().z, frame, float(kMoveBankFrames)};
    if (taken != m_takenStates.end()) {
        from = taken->second;
        // Frames since the last taken state are added, up to the bank's limit. With 550 left at
        // frame 100, a state at frame 130 has 580 to spend; one at frame 200 has 600, not 650.
        from.allowance = std::min(float(kMoveBankFrames), from.allowance + float(frame - from.frame));
    }
    const float dx = state.X - from.x, dz = state.Z - from.z;
    const float needed = std::sqrt(dx * dx + dz * dz) / FastestStep(unit);
    // Written as a negated comparison so that a NaN, from a coordinate or from zero divided by
    // zero, is refused too. For a machine with a fastest step of 2, a move of 100 needs 50 frames
    // and leaves 550 of 600. A refusal changes no record: the next state is still measured from
    // the last one taken.
    if (!(needed <= from.allowance)) return false;
    m_takenStates[state.UnitIndex] = TakenState{state.X, state.Z, frame, from.allowance - needed};
    return true;
}

// Nothing is relayed from here; the other players learn of the new state in the next round of
// SendUnitStates.
bool CNetServer::OnUnitState(const NetUnitState& state) {
    if (*m_battle == nullptr) return false;
    CBattleWorld* world = World();
    return world == nullptr || world->ApplyUnitState(state);
}

bool CNetServer::OnOrder(const GameMessage& message) {
    CBattleWorld* world = World();
    if (world == nullptr || message.id != kMsgOrder) return false;
    CMessage order;
    std::memcpy(&order, message.order, sizeof order);
    // An order goes out to the players only if the host's world has taken it.
    if (world->DeliverMessage(message.squad, message.slot, order)) SendTo(0, message);
    return true;
}

bool CNetServer::OnTarget(const GameMessage& message) {
    if (*m_battle == nullptr || message.id != kMsgTarget) return false;
    // The host's world decides first, so a target it turns down reaches nobody.
    if (CBattleWorld* world = World(); world && !world->SetUnitTarget(message.unit, message.target)) return false;
    SendTo(0, message);  // the sender gets it back as well
    return true;
}

// Needs an attached world and a member with a unit; SendUnitStates checks both before calling.
NetUnitState CNetServer::StateOf(const CSquadMember* member, int32_t frame) const {
    return UnitStateOf(*m_world, *member->GetUnit(), frame);
}

bool CNetServer::SendUnitStates(int32_t frame) {
    CBattleWorld* world = World();
    if (world == nullptr) return true;
    ForEachMember(*world, [&](int32_t, CSquadMember* addressee) {
        const uint32_t player = RemotePlayerOf(addressee);
        if (player == 0) return;
        // Each remote player needs a message of its own, because its own machine is left out: that
        // state comes from the player. With eight machines, each gets seven records.
        GameMessage states = MakeMessage(kMsgUnitStates);
        ForEachMember(*world, [&](int32_t, CSquadMember* member) {
            if (member != addressee && member->GetUnit() != nullptr) states.states.push_back(StateOf(member, frame));
        });
        if (states.states.size() > kUnitStatesLimit) DebugPrint("送信データバッファ書き込みエラー！！");
        SendTo(player, states);
    });
    return true;
}

bool CNetServer::SendDurabilities() {
    CBattleWorld* world = World();
    if (world == nullptr) return true;
    int32_t index = 0;
    // The index counts along the unit list and goes up for every unit, so it names a unit by its
    // place there.
    for (CUnit* unit = world->GetFirstUnit(); unit; unit = static_cast<CUnit*>(unit->GetNext()), ++index) {
        SendDurability(static_cast<uint8_t>(index), static_cast<uint16_t>(unit->GetDurability()), 0);
    }
    return true;
}

bool CNetServer::SendDurability(uint8_t unit, uint16_t durability, uint8_t flag) {
    GameMessage message = MakeMessage(kMsgDurability);
    message.unit = unit;
    message.durability = durability;
    message.flag = flag;
    // Player id 0 addresses everyone.
    SendTo(0, message);
    return true;
}

bool CNetServer::SendWaypointReached(int32_t squad, int32_t slot) {
    SendTo(0, MakeMessage(kMsgWaypointReached, 0, squad, slot));
    return true;
}

bool CNetServer::SendAiInputs(int32_t frame) {
    CBattleWorld* world = World();
    if (world == nullptr) return true;
    GameMessage message = MakeMessage(kMsgAiInputs);
    message.frame = static_cast<uint32_t>(frame);
    ForEachMember(*world, [&](int32_t squad, CSquadMember* member) {
        const CUnit* unit = member->GetUnit();
        const CUnitController* controller = member->GetController();
        if (!unit || !unit->IsAlive() || !controller || controller->GetKind() != kControllerAi) return;
        const ControlBlock& now = unit->GetControl();
        // Only machines whose controls differ from their previous ones are reported. An unchanged
        // one costs nothing, and with no changes at all no message is sent.
        if (std::memcmp(&now, &unit->GetPrevControl(), sizeof now) == 0) return;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&now);
        NetAiInput record{static_cast<uint8_t>(squad), static_cast<uint8_t>(member->GetSlot()), 0, 0};
        float axes[4];
        std::memcpy(axes, bytes, sizeof axes);
        // The axes are not packed in order: from the top byte down they are 2, 3, 1, 0. Axes 0 to
        // 3 packed as 0x10, 0x20, 0x30 and 0x40 give 0x30402010.
        record.axes = (static_cast<uint32_t>(PackAxis(axes[2])) << 24) | (static_cast<uint32_t>(PackAxis(axes[3])) << 16) |
                      (static_cast<uint32_t>(PackAxis(axes[1])) << 8) | PackAxis(axes[0]);
        // The switches are read by byte offset, so this depends on the layout of ControlBlock:
        // byte 16 goes to bit 0, bytes 18 to 22 to bits 1 to 5, and bytes 25 to 35 to bits 6 to
        // 16. Byte 20, for instance, sets bit 3.
        record.bits = bytes[16] != 0 ? 1u : 0u;
        for (int i = 0; i < 5; ++i) record.bits |= bytes[18 + i] != 0 ? 1u << (1 + i) : 0u;
        for (int i = 0; i < 11; ++i) record.bits |= bytes[25 + i] != 0 ? 1u << (6 + i) : 0u;
        message.aiInputs.push_back(record);
    });
    if (!message.aiInputs.empty()) SendTo(0, message);
    return true;
}

bool CNetServer::SendAiTargets(int32_t frame) {
    CBattleWorld* world = World();
    if (world == nullptr) return true;
    GameMessage message = MakeMessage(kMsgAiTargets);
    message.frame = static_cast<uint32_t>(frame);
    ForEachMember(*world, [&](int32_t, CSquadMember* member) {
        const CUnit* unit = member->GetUnit();
        const CUnitController* controller = member->GetController();
        if (!unit || !unit->IsAlive() || !controller || controller->GetKind() != kControllerAi) return;
        const int32_t index = world->GetUnitIndex(unit);
        const int32_t target = unit->GetTarget() ? world->GetUnitIndex(unit->GetTarget()) : -1;
        if (index < 0 || target == -1) return;
        // Leaves only this visit; the walk goes on, but later machines are dropped the same way.
        if (message.aiTargets.size() == kAiTargetsLimit) return;
        message.aiTargets.push_back(NetAiTarget{index, target});
    });
    if (!message.aiTargets.empty()) SendTo(0, message);
    return true;
}

bool CNetServer::SendText(uint32_t player, const char* text) {
    GameMessage message = MakeMessage(kMsgText);
    // A null text is given length 0, since strlen may not be called on it.
    CopyNetText(message.text, sizeof message.text, text, text == nullptr ? 0 : std::strlen(text));
    SendTo(player, message);
    return true;
}

bool CNetServer::EchoPing(uint32_t player, int32_t time) {
    GameMessage message = MakeMessage(kMsgEcho);
    message.time = time;
    SendTo(player, message);
    return true;
}
