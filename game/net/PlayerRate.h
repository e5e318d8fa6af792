#pragma once
// How often each player may do something a person does by hand (a chat line, a lobby click):
// `burst` at once, then `perSecond`, an allowance per player that refills with the wall clock
// (the lobby and chat lie outside the battle's fixed steps).
#include <chrono>
#include <cstdint>
#include <map>

class CPlayerRate {
public:
    CPlayerRate(int32_t burst, int32_t perSecond) : m_burst(burst), m_perSecond(perSecond) {}

    // Takes one from the player's allowance; false when it is spent.
    bool Take(uint32_t player);
    // The player has left: a newcomer with its id starts afresh.
    void Forget(uint32_t player) { m_allowances.erase(player); }
    void Clear() { m_allowances.clear(); }

private:
    struct Allowance {
        double left;
        std::chrono::steady_clock::time_point at;
    };
    int32_t m_burst;
    int32_t m_perSecond;
    std::map<uint32_t, Allowance> m_allowances;
};
