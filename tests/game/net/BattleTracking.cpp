/*
 * Writes down the game messages passing each machine's transport and checks that the machines'
 * battles agree once corrections are taken. Tap files every decoded message under the current
 * frame, Record stores the units of each running world for that frame, and Check reads both.
 * Record has to run before Check for the same frame, because Check looks up the history just
 * written. Durabilities are judged at once, while position checks wait in m_pending until the
 * sender has run the frame they need.
 */
#include "BattleTracking.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "apps/battlerun/NetBattleRig.h"
#include "game/battle/BattleWorld.h"
#include "game/units/Unit.h"

bool Tap::Send(platform::net::PlayerId to, const void* data, size_t size, platform::net::Channel channel) {
    // Written down before the inner transport answers, so a message counts as sent even when the
    // inner Send returns false. Bytes that don't decode as a game message pass through unrecorded.
    if (auto m = DecodeGameMessage(static_cast<const uint8_t*>(data), size)) m_traffic->sent.push_back({*m_traffic->frame, to, std::move(*m)});
    return m_inner->Send(to, data, size, channel);
}

bool Tap::Poll(platform::net::NetEvent& event) {
    if (!m_inner->Poll(event)) return false;
    // Received entries carry 0 as `to` and no sender, so Check works the sender out from the units
    // a state names.
    if (event.kind == platform::net::NetEvent::Kind::Received) {
        if (auto m = DecodeGameMessage(event.data.data(), event.data.size()))
            m_traffic->received.push_back({*m_traffic->frame, 0, std::move(*m)});
    }
    return true;
}

float Distance(const CVector3& a, const CVector3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

Snapshot Take(const CBattleWorld& world) {
    Snapshot shot;
    // The place in both lists is the unit's index, which lets a unit named in a message be looked
    // up in any machine's snapshot.
    for (int32_t i = 0; i < world.GetUnitCount(); ++i) {
        shot.positions.push_back(world.GetUnitAt(i)->GetPosition());
        shot.durabilities.push_back(world.GetUnitAt(i)->GetDurability());
    }
    return shot;
}

CBattleWorld& CorrectionCheck::World(size_t machine) const { return *m_rig.At(machine)->World(); }

void CorrectionCheck::Record(int32_t frame) {
    for (size_t m = 0; m < m_rig.GetCount(); ++m) {
        if (!m_rig.At(m)->World()) continue;
        m_history[m][frame] = Take(World(m));
        if (m != 0) m_owners[World(m).GetPlayerUnitIndex()] = m;
    }
}

int32_t CorrectionCheck::Check(int32_t frame) {
    int32_t checks = 0;
    for (size_t m = 0; m < m_rig.GetCount(); ++m) {
        if (!m_rig.At(m)->World()) continue;
        const auto& received = m_traffic(m).received;
        std::set<int32_t> told;  // units whose durability came in
        // `seen` refers into m_seen, so the loop resumes where the last Check stopped and takes
        // each message once.
        for (size_t& seen = m_seen[m]; seen < received.size(); ++seen) {
            const GameMessage& msg = received[seen].message;
            if ((msg.id == kMsgUnitState || msg.id == kMsgUnitStates) && !msg.states.empty()) {
                // Clients take states from the host alone; the host finds the sending client by
                // the first unit named.
                const size_t sender = m == 0 ? OwnerOf(msg.states[0].UnitIndex) : 0;
                // A state of Tick 40 is compared with the sender's frames 40 and 41, so `after` is
                // 41. The receiver's positions are copied now, since its units will have moved on
                // by the time that frame is recorded.
                Pending p{m, sender, msg.states[0].Tick + 1, frame, {}, {}};
                for (const NetUnitState& s : msg.states) {
                    p.units.push_back(s.UnitIndex);
                    p.positions.push_back(World(m).GetUnitAt(s.UnitIndex)->GetPosition());
                }
                // Of several states taken in one update, the last one counts.
                std::erase_if(m_pending, [&](const Pending& q) { return q.machine == m && q.taken == frame && q.units == p.units; });
                m_pending.push_back(p);
            }
            if (m != 0 && msg.id == kMsgDurability) {
                checks += CheckDurability(m, msg, frame);
                told.insert(msg.unit);
            }
        }
        if (m != 0) CheckUntold(m, told, frame);
    }
    for (auto p = m_pending.begin(); p != m_pending.end();) {
        // An entry whose sender hasn't run that frame stays queued and raises no fault.
        if (!m_history[p->sender].count(p->after)) {
            ++p;
            continue;
        }
        checks += CheckPositions(*p);
        p = m_pending.erase(p);
    }
    return checks;
}

int32_t CorrectionCheck::CheckDurability(size_t machine, const GameMessage& message, int32_t frame) {
    // Equal to what the host had in the round that sent it: the first round, from the one that
    // sent the message before on, that matches (messages arrive in order; late or lost ones are
    // passed over).
    const int32_t now = World(machine).GetUnitAt(message.unit)->GetDurability();
    // A reference again: the search never goes back to an earlier round. If the host had 900, 850
    // and 850 in three rounds and the client now has 850, `from` moves from 0 to 1 and stays
    // there, so a repeated value can match the same round again. The index stays valid because
    // later rounds are only appended.
    size_t& from = m_matched[{machine, message.unit}];
    const std::vector<int32_t> rounds = Rounds(frame);
    const auto& host = m_history[0];
    for (; from < rounds.size(); ++from) {
        const auto round = host.find(rounds[from]);
        if (round != host.end() && round->second.durabilities[size_t(message.unit)] == now) break;
    }
    if (from >= rounds.size()) {
        Fault("machine " + std::to_string(machine) + " unit " + std::to_string(message.unit) + " frame " + std::to_string(frame) +
              ": durability " + std::to_string(now) + " the host never sent");
    }
    // Counts the check made, whether or not it ended in a fault.
    return 1;
}

void CorrectionCheck::CheckUntold(size_t machine, const std::set<int32_t>& told, int32_t frame) {
    // A client's projectiles do no damage: a durability changes only as the host tells it.
    const auto& history = m_history[machine];
    const auto before = history.find(frame - 1), after = history.find(frame);
    // A machine's first recorded frame has no frame before it to compare with.
    if (before == history.end() || after == history.end()) return;
    const std::vector<int32_t>& was = before->second.durabilities;
    const std::vector<int32_t>& is = after->second.durabilities;
    for (size_t u = 0; u < std::min(was.size(), is.size()); ++u) {
        if (was[u] != is[u] && !told.count(int32_t(u))) {
            Fault("machine " + std::to_string(machine) + " unit " + std::to_string(u) + " frame " + std::to_string(frame) +
                  ": durability " + std::to_string(was[u]) + " became " + std::to_string(is[u]) + " untold by the host");
        }
    }
}

int32_t CorrectionCheck::CheckPositions(const Pending& p) {
    // The sender's unit when it sent the state, or one step later: the receiver has taken the
    // state and stepped once since.
    const auto& sender = m_history[p.sender];
    const auto sent = sender.find(p.after - 1);
    // No check is counted when the sender has no snapshot of the frame it sent in.
    if (sent == sender.end()) return 0;
    const Snapshot& next = sender.at(p.after);
    for (size_t i = 0; i < p.units.size(); ++i) {
        const size_t u = size_t(p.units[i]);
        // The nearer of the two frames decides: 1.4 from the frame sent but 0.3 from the next
        // gives 0.3, which is within kNear.
        const float d = std::min(Distance(p.positions[i], sent->second.positions[u]), Distance(p.positions[i], next.positions[u]));
        if (d > kNear) {
            Fault("machine " + std::to_string(p.machine) + " unit " + std::to_string(u) + " sent by machine " +
                  std::to_string(p.sender) + " in frame " + std::to_string(p.after - 1) + " taken in " +
                  std::to_string(p.taken) + ": " + std::to_string(d) + " away");
        }
        m_largest = std::max(m_largest, d);
    }
    return int32_t(p.units.size());
}

std::vector<int32_t> CorrectionCheck::Rounds(int32_t f) const {
    std::vector<int32_t> rounds;
    for (const auto& e : m_traffic(0).sent) {
        // Messages are stored in the order sent, so comparing with the last entry is enough to
        // list a frame once, however many durability messages went out in it.
        if (e.message.id == kMsgDurability && e.frame <= f && (rounds.empty() || rounds.back() != e.frame)) rounds.push_back(e.frame);
    }
    return rounds;
}

size_t CorrectionCheck::OwnerOf(int32_t unit) const {
    const auto owner = m_owners.find(unit);
    // The host's own unit is never entered in m_owners, so it falls to 0, the host's index.
    return owner != m_owners.end() ? owner->second : 0;
}

void CorrectionCheck::Fault(std::string what) { m_faults.push_back(std::move(what)); }
