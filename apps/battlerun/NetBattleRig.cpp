/*
 * Runs a host and its clients as separate machines in one process, from meeting in a session to
 * stepping their battles. Gather fills m_machines, the host at index 0, and puts the player ids
 * into m_seats; Start builds a scene per machine from those seats and attaches it to that
 * machine's network manager; Step, or Update per machine followed by Finish, then drives the
 * frames. The waits inside Gather use the same update path with frame 0 and leave m_frame alone.
 */
#include "apps/battlerun/NetBattleRig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "apps/battlerun/InputScript.h"
#include "engine/core/FrameRate.h"
#include "engine/render/VisualContextDesc.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/units/Unit.h"
#include "game/net/HostSettings.h"
#include "game/net/NetClient.h"
#include "game/net/NetServer.h"
#include "game/net/SessionAppData.h"
#include "game/net/YPlayServer.h"
#include "game/net/YPlaySession.h"

namespace {

// The mission list holds two co-operative and two versus missions; the rig numbers them 0 to 3.
constexpr int32_t kFirstVersusMission = 2;
// Rounds of updates and network steps a search, a join or the roster may take.
constexpr int32_t kPatience = 2000;

// The scene of one machine: the mission of the session as the machine hosted or found it, in
// place of the versus section's first one that every network battle of the game starts.
class CRigScene : public CBattleScene {
public:
    CRigScene(CY3DVisualContext* visual, CDirectInput* input, CNetGame* net)
        : CBattleScene(visual, nullptr, input, nullptr, net, "."), m_net(net) {}

protected:
    // The two numbers passed in are dropped for the session's mode and mission; the squad setups
    // go through unchanged.
    CBattleWorld* BuildWorld(int32_t, int32_t, const SquadSetup* setups) override {
        const SessionAppData& session = m_net->GetSessionData();
        return CBattleScene::BuildWorld(session.mode, session.mission, setups);
    }

private:
    CNetGame* m_net;
};

}  // namespace

std::function<void()> EnetCarry() {
    // Copies of the returned function share this one pacer, so they keep a single pace between
    // them.
    auto pacer = std::make_shared<CFrameRate>();
    return [pacer] { pacer->Wait(); };
}

uint32_t CNetBattleRig::Machine::Id() const {
    const SessionPlayerList* players = net ? net->GetPlayerList() : nullptr;
    return players && players->local ? players->local->id : 0;
}

CNetBattleRig::CNetBattleRig(TransportFactory transports, std::function<void()> carry, std::string address)
    : m_transports(std::move(transports)), m_carry(std::move(carry)), m_address(std::move(address)) {}

CNetBattleRig::~CNetBattleRig() {
    // Battles first: a manager lets go of its scene before the scene goes, and the scene of the
    // world that names the manager goes before the manager.
    for (auto& machine : m_machines) {
        if (machine->net) machine->net->Detach();
        machine->scene.reset();
    }
    m_machines.clear();
}

bool CNetBattleRig::Fail(const std::string& error) {
    m_error = error;
    return false;
}

bool CNetBattleRig::Gather(int32_t players, int32_t mission) {
    const bool versus = mission >= kFirstVersusMission;
    if (players < 1 || players > (versus ? 8 : 4)) return Fail("the mission has no seat for so many players");
    if (!Host(mission)) return false;
    for (int32_t i = 1; i < players; ++i) {
        // The machine enters the list before it joins, because Join waits through UpdateAll, which
        // has to drive this client along with the host.
        m_machines.push_back(std::make_unique<Machine>());
        if (!Join(*m_machines.back(), size_t(i))) return false;
    }
    // Everyone knows everyone once the host's list holds them all and each client knows itself.
    for (int32_t round = 0; round < kPatience; ++round) {
        bool known = m_machines[0]->net->GetPlayerList()->count == players;
        for (auto& machine : m_machines) known = known && machine->Id() != 0 && machine->net->GetPlayerList()->count == players;
        if (known) break;
        UpdateAll(0);
        m_carry();
    }
    std::memset(m_seats, 0, sizeof m_seats);
    for (int32_t i = 0; i < players; ++i) {
        const uint32_t id = m_machines[size_t(i)]->Id();
        if (id == 0) return Fail("player " + std::to_string(i) + " has not joined");
        if (versus) {
            // Even players go to the first squad and odd ones to the second: player 5 gets side 1,
            // slot 2. Eight players fill both squads of four, which is the limit checked at the
            // top.
            m_seats[i % 2][i / 2] = int32_t(id);
        } else {
            m_seats[0][i] = int32_t(id);
        }
    }
    return true;
}

bool CNetBattleRig::Host(int32_t mission) {
    m_machines.push_back(std::make_unique<Machine>());
    CNetGame& net = *(m_machines.back()->net = std::make_unique<CNetGame>(m_transports));
    net.OpenSession();
    net.SetRole(kNetRoleHostAndPlayer);
    SessionAppData data;
    // The rig's number splits into a mode and an index within it: mission 3 gives versus and 3 % 2
    // = 1, mission 1 gives co-operative and 1.
    data.mission = mission % 2;
    std::snprintf(data.missionName, sizeof data.missionName, "network mission %d", mission);
    data.mode = mission >= kFirstVersusMission ? kMissionVersus : kMissionCooperative;
    // Kept in a member because the settings carry only a pointer and a size; a local buffer would
    // end with this method.
    m_appData = EncodeSessionAppData(data);
    HostSettings settings;
    settings.port = 0;
    std::strcpy(settings.sessionName, "Rig");
    std::strcpy(settings.hostName, "Host");
    settings.maxPlayers = 8;
    settings.appData = m_appData.data();
    settings.appDataSize = uint32_t(m_appData.size());
    return net.HostSession(&settings) || Fail("the host cannot start a session");
}

bool CNetBattleRig::Join(Machine& machine, size_t number) {
    CNetGame& net = *(machine.net = std::make_unique<CNetGame>(m_transports));
    net.OpenSession();
    net.SetRole(kNetRoleClient);
    // The host was given port 0, so the port to search is asked of its server instead of being
    // fixed beforehand.
    const uint16_t port = m_machines[0]->net->GetServer()->GetEngineServer()->GetPort();
    if (!net.GetClient() || !net.GetClient()->EnumSessions(m_address.c_str(), port)) return Fail("a client cannot search");
    // Each round updates every machine, as the host has to answer while the client searches. The
    // wait ends once a session is listed, or after kPatience rounds.
    for (int32_t round = 0; round < kPatience && (!net.GetSessionList() || net.GetSessionList()->empty()); ++round) {
        UpdateAll(0);
        m_carry();
    }
    const std::string name = "Client " + std::to_string(number);
    if (!net.JoinSession(0, name.c_str())) return Fail(name + " cannot join");
    return true;
}

void CNetBattleRig::Draw(size_t index, CY3DVisualContext* context) {
    if (Machine* machine = At(index)) machine->drawn = context;
}

bool CNetBattleRig::Start() {
    for (auto& machine : m_machines) {
        CY3DVisualContext* context = machine->drawn;
        if (context == nullptr) {
            machine->visual = std::make_unique<CY3DVisualContext>();
            const VisualContextDesc desc = GameVisualContextDesc();
            if (!machine->visual->Initialize(&desc)) return Fail("a render context cannot start");
            context = machine->visual.get();
        }
        machine->scene = std::make_unique<CRigScene>(context, &machine->input, machine->net.get());
        // -1 falls back to the session id, while 0 is passed on as given. The 64-bit startAs
        // leaves room for -1 beside every 32-bit id.
        const int32_t own = machine->startAs >= 0 ? int32_t(machine->startAs) : int32_t(machine->Id());
        machine->scene->StartMulti(m_seats[0], m_seats[1], own);
        if (!machine->World()) return Fail("the network mission cannot be built");
        machine->net->AttachBattle(machine->scene.get());
    }
    return true;
}

void CNetBattleRig::UpdateAll(int32_t frame) {
    for (auto& machine : m_machines) UpdateMachine(*machine, frame);
}

void CNetBattleRig::UpdateMachine(Machine& machine, int32_t frame) {
    // Leave drops net but keeps the machine in the list, so the other indices stay valid and the
    // one that left is passed over here.
    if (!machine.net) return;
    KeyboardBlock keyboard{};
    MouseBlock mouse{};
    if (machine.script) machine.script->Frame(frame, keyboard, mouse);
    // The input has to be in place before the network update, which runs the battle frame; set
    // afterwards, the frame would see the previous step's keys.
    machine.input.SetState(keyboard, mouse);
    machine.net->Update(frame);
}

void CNetBattleRig::Step() {
    UpdateAll(m_frame);
    Finish();
}

void CNetBattleRig::Update(size_t index) {
    if (Machine* machine = At(index)) UpdateMachine(*machine, m_frame);
}

void CNetBattleRig::Finish() {
    m_carry();
    ++m_frame;
}

float CNetBattleRig::LargestGap() const {
    const CBattleWorld* host = At(0) ? At(0)->World() : nullptr;
    float largest = 0.0f;
    for (size_t i = 1; host && i < GetCount(); ++i) {
        const CBattleWorld* client = At(i)->World();
        // Units are paired by index, as far as both worlds have them; a client without a world
        // adds nothing. Offsets of 3, 4 and 0 make a gap of 5, and without a host world the result
        // is 0.
        for (int32_t u = 0; client && u < host->GetUnitCount() && u < client->GetUnitCount(); ++u) {
            const CVector3 a = host->GetUnitAt(u)->GetPosition(), b = client->GetUnitAt(u)->GetPosition();
            const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            largest = std::max(largest, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
    }
    return largest;
}

void CNetBattleRig::Leave(size_t index) {
    Machine* machine = At(index);
    // The host at index 0 is refused, and a second call for the same client does nothing because
    // net is already gone. The order below is the destructor's: detach, then the scene, then the
    // manager.
    if (!machine || index == 0 || !machine->net) return;
    machine->net->Detach();
    machine->scene.reset();
    machine->net.reset();
}
