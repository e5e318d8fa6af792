/*
 * Limits how often each player may act, with an allowance that refills over time up to a burst.
 * Nothing ticks: each call works out the refill from the time passed. Leave keeps the remainder
 * under the player's address and Join takes it up again.
 */
#include "game/net/PlayerRate.h"

#include <algorithm>

CPlayerRate::Allowance CPlayerRate::Refilled(const Allowance& allowance, Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - allowance.at).count();
    // With a burst of 30 and 5 a second, 4 left become 14 after two seconds and stop at 30.
    return {std::min(double(m_burst), allowance.left + seconds * m_perSecond), now};
}

void CPlayerRate::DropFull(Clock::time_point now) {
    // A full allowance equals a newcomer's, so forgetting it loses nothing.
    std::erase_if(m_leftBehind, [&](const auto& entry) { return Refilled(entry.second, now).left >= m_burst; });
}

void CPlayerRate::Join(uint32_t player, const std::string& address) {
    const Clock::time_point now = Clock::now();
    DropFull(now);
    Allowance allowance{double(m_burst), now};
    const auto [first, last] = m_leftBehind.equal_range(address);
    auto emptiest = last;
    // Several players may have left from one address; the joiner inherits the emptiest remainder.
    for (auto it = first; it != last; ++it) {
        if (emptiest == last || Refilled(it->second, now).left < Refilled(emptiest->second, now).left) emptiest = it;
    }
    if (emptiest != last) {
        allowance = Refilled(emptiest->second, now);
        m_leftBehind.erase(emptiest);
    }
    // Joining itself costs one.
    allowance.left = std::max(0.0, allowance.left - 1.0);
    m_players[player] = {address, allowance};
}

bool CPlayerRate::Take(uint32_t player) {
    const Clock::time_point now = Clock::now();
    // A player who never joined starts full, with no address.
    Player& entry = m_players.try_emplace(player, Player{{}, Allowance{double(m_burst), now}}).first->second;
    entry.allowance = Refilled(entry.allowance, now);
    if (entry.allowance.left < 1.0) return false;
    entry.allowance.left -= 1.0;
    return true;
}

void CPlayerRate::Leave(uint32_t player) {
    const auto found = m_players.find(player);
    if (found == m_players.end()) return;
    const Clock::time_point now = Clock::now();
    m_leftBehind.emplace(found->second.address, Refilled(found->second.allowance, now));
    m_players.erase(found);
    DropFull(now);
}

void CPlayerRate::Clear() {
    m_players.clear();
    m_leftBehind.clear();
}
