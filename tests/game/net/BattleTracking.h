#pragma once
// What the network battle checks share (the net-battle tests and the soak): a tap on each
// machine's transport that writes down every game message it sent and received with the rig
// frame it happened in, and the check of the corrections the machines take: once a machine has
// taken a round of unit states and stepped on, each unit is within kNear of the sender's unit
// as sent or one step later, a client's durabilities equal the host's in the round that
// sent them, and they change in no other frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Vector3.h"
#include "game/net/GameProtocol.h"
#include "platform/net/Transport.h"

class CBattleWorld;
class CNetBattleRig;

// Everything one machine's transport sent and received, with the rig frame it happened in.
struct Traffic {
    struct Entry {
        int32_t frame;
        uint32_t to;  // sent only
        GameMessage message;
    };
    std::vector<Entry> sent, received;
    const int32_t* frame = nullptr;
};

// A transport that passes everything through and writes down the game messages.
class Tap final : public platform::net::Transport {
public:
    Tap(std::unique_ptr<platform::net::Transport> inner, Traffic* traffic) : m_inner(std::move(inner)), m_traffic(traffic) {}
    bool Host(const platform::net::HostOptions& o, platform::net::PlayerId& p) override { return m_inner->Host(o, p); }
    uint16_t GetPort() const override { return m_inner->GetPort(); }
    bool Search(const platform::net::Guid& g, const std::string& a, uint16_t port) override { return m_inner->Search(g, a, port); }
    void CancelSearch() override { m_inner->CancelSearch(); }
    platform::net::JoinResult Join(const platform::net::JoinRequest& r, platform::net::JoinAnswer& a) override {
        return m_inner->Join(r, a);
    }
    bool Send(platform::net::PlayerId to, const void* data, size_t size, platform::net::Channel channel) override;
    void Disconnect(platform::net::PlayerId p) override { m_inner->Disconnect(p); }
    void Close() override { m_inner->Close(); }
    bool Poll(platform::net::NetEvent& event) override;

private:
    std::unique_ptr<platform::net::Transport> m_inner;
    Traffic* m_traffic;
};

float Distance(const CVector3& a, const CVector3& b);

// A world's units after one of its frames.
struct Snapshot {
    std::vector<CVector3> positions;
    std::vector<int32_t> durabilities;
};
Snapshot Take(const CBattleWorld& world);

class CorrectionCheck {
public:
    // How far a unit may be from the sender's after a correction and one step: a walking power
    // loader covers well under a unit per step.
    static constexpr float kNear = 1.0f;

    // traffic(m): the tapped traffic of rig machine m (0 the host).
    CorrectionCheck(const CNetBattleRig& rig, std::function<const Traffic&(size_t)> traffic)
        : m_rig(rig), m_traffic(std::move(traffic)) {}

    // Records every machine's units after the rig step that ran frame.
    void Record(int32_t frame);
    // Then checks every correction taken in that step or still waiting for the sender's next
    // frame; a fault is written down for each unit out of bounds. The number of checks made.
    int32_t Check(int32_t frame);

    const std::vector<std::string>& GetFaults() const { return m_faults; }
    float GetLargest() const { return m_largest; }
    // Machine m's units after each frame it ran.
    const std::map<int32_t, Snapshot>& History(size_t machine) { return m_history[machine]; }

private:
    struct Pending {
        size_t machine, sender;
        int32_t after;  // the sender's frame the positions are compared with
        int32_t taken;  // the receiver's frame that took it
        std::vector<int32_t> units;
        std::vector<CVector3> positions;
    };
    CBattleWorld& World(size_t machine) const;
    int32_t CheckDurability(size_t machine, const GameMessage& message, int32_t frame);
    // Every durability of a client machine that changed in frame without the host naming the
    // unit in a durability message it took then is a fault.
    void CheckUntold(size_t machine, const std::set<int32_t>& told, int32_t frame);
    int32_t CheckPositions(const Pending& pending);
    // The host's frames that sent unit states and durabilities, up to f.
    std::vector<int32_t> Rounds(int32_t f) const;
    // The client machine whose player drives unit, also after it left (its last states may
    // still be on the way); 0 for none.
    size_t OwnerOf(int32_t unit) const;
    void Fault(std::string what);

    const CNetBattleRig& m_rig;
    std::function<const Traffic&(size_t)> m_traffic;
    std::map<size_t, std::map<int32_t, Snapshot>> m_history;  // by machine, then frame
    std::map<size_t, size_t> m_seen;                            // received messages checked, by machine
    std::vector<Pending> m_pending;
    std::map<std::pair<size_t, int32_t>, size_t> m_matched;  // (machine, unit): round index
    std::map<int32_t, size_t> m_owners;                       // player unit: client machine
    std::vector<std::string> m_faults;
    float m_largest = 0.0f;
};
