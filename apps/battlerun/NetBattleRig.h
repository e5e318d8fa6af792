#pragma once
// A network battle of a host that plays and its clients in one process. Each machine has its
// own network game manager, input devices and battle scene; they meet on the in-memory network
// or on real ENet over loopback. The players gather in a session, sit in the network mission's
// squads as a lobby would seat them (co-operative: Fox 1, 2, ...; versus: Fox and Hound in
// turn) and start; each step then runs every machine's network update (which runs its battle
// frame between the network's messages) with its scripted input, host first, and lets the
// network carry what was sent. Each machine draws on a render context of its own, made on the
// graphics backend installed before the rig starts (one that draws nothing, headless).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DirectInput.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleScene.h"
#include "game/net/NetGame.h"

class CBattleWorld;
class CInputScript;

// The carrying over ENet: each round waits for its turn at the game's own 60 frames a second while
// the network threads move what was sent. Faster, a client holding an action would send more
// than a player's game does and the host would turn it out for flooding.
std::function<void()> EnetCarry();

class CNetBattleRig {
public:
    struct Machine {
        std::unique_ptr<CY3DVisualContext> visual;  // its own, when none was given
        CY3DVisualContext* drawn = nullptr;         // given by the caller (see Draw)
        CDirectInput input;
        std::unique_ptr<CNetGame> net;
        std::unique_ptr<CBattleScene> scene;
        const CInputScript* script = nullptr;  // not owned; none: no key is held
        // The player id its battle starts as its own, as its lobby's local player gives it (0
        // when the lobby has none); -1: its own id in the session.
        int64_t startAs = -1;

        CBattleWorld* World() const { return scene ? scene->GetWorld() : nullptr; }
        // The machine's own player id in the session; 0 before it has joined.
        uint32_t Id() const;
    };

    // transports: each machine's; carry: lets the network move what was sent (a step of the
    // in-memory hub; over ENet, EnetCarry). address: where the clients look for the host
    // ("127.0.0.1" over ENet).
    CNetBattleRig(TransportFactory transports, std::function<void()> carry, std::string address);
    ~CNetBattleRig();
    CNetBattleRig(const CNetBattleRig&) = delete;
    CNetBattleRig& operator=(const CNetBattleRig&) = delete;

    // The host and players - 1 clients meet in a session of network mission `mission`: 0 and 1
    // the co-operative ones, 2 and 3 the versus ones of the mission list.
    // False, with the reason in GetError, when a machine cannot host or join.
    bool Gather(int32_t players, int32_t mission);
    // Machine index (after Gather, before Start) draws on the caller's context, which must
    // outlive the rig's battles, in place of one of its own.
    void Draw(size_t index, CY3DVisualContext* context);
    // Every machine builds the battle of the session's mission, as it hosted or found the
    // session, and hands it to its network manager. False when a world cannot be built.
    bool Start();
    // One frame of every machine that is still there, then the network carries what was sent.
    void Step();
    // The same in parts: machine index's update of the current frame, then the carrying.
    void Update(size_t index);
    void Finish();
    // Machine index (a client) quits: its battle and its session go, as when its program ends.
    void Leave(size_t index);

    Machine* At(size_t index) const { return index < m_machines.size() ? m_machines[index].get() : nullptr; }
    size_t GetCount() const { return m_machines.size(); }
    int32_t GetFrame() const { return m_frame; }
    // The largest distance between a unit on a client and the same unit on the host.
    float LargestGap() const;
    const std::string& GetError() const { return m_error; }
    // The player ids of the squad slots: Fox, then Hound (0: empty).
    const int32_t (&GetSeats() const)[2][4] { return m_seats; }

private:
    bool Fail(const std::string& error);
    bool Host(int32_t mission);
    bool Join(Machine& machine, size_t number);
    void UpdateAll(int32_t frame);
    void UpdateMachine(Machine& machine, int32_t frame);

    TransportFactory m_transports;
    std::function<void()> m_carry;
    std::string m_address;
    std::vector<std::unique_ptr<Machine>> m_machines;
    std::vector<uint8_t> m_appData;
    int32_t m_seats[2][4] = {};
    int32_t m_frame = 0;
    std::string m_error;
};
