#pragma once
// How often a player may do something a person does by hand (a chat line, a lobby click):
// `burst` at once, then `perSecond`, an allowance per player that refills with the wall clock
// (the lobby and chat lie outside the battle's fixed steps). The allowance stays with the
// player's address: one that a player leaves behind is kept until it has filled up again, and
// the next player to join from that address takes it on (the emptiest, when there are several)
// and spends one on the join, so leaving and joining again buys nothing. Players behind one
// address each have an allowance of their own while they are in the session.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

class CPlayerRate {
public:
    CPlayerRate(int32_t burst, int32_t perSecond) : m_burst(burst), m_perSecond(perSecond) {}

    // The player joined from address.
    void Join(uint32_t player, const std::string& address);
    // Takes one from the player's allowance; false when it is spent.
    bool Take(uint32_t player);
    // The player has left: its allowance stays with its address.
    void Leave(uint32_t player);
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    struct Allowance {
        double left;
        Clock::time_point at;
    };
    struct Player {
        std::string address;
        Allowance allowance;
    };
    // The allowance refilled up to now.
    Allowance Refilled(const Allowance& allowance, Clock::time_point now) const;
    // Forgets the allowances left behind that have filled up again.
    void DropFull(Clock::time_point now);

    int32_t m_burst;
    int32_t m_perSecond;
    std::map<uint32_t, Player> m_players;
    std::multimap<std::string, Allowance> m_leftBehind;  // by address
};
