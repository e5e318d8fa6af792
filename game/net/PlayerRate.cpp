#include "game/net/PlayerRate.h"

#include <algorithm>

bool CPlayerRate::Take(uint32_t player) {
    const auto now = std::chrono::steady_clock::now();
    Allowance& allowance = m_allowances.try_emplace(player, Allowance{double(m_burst), now}).first->second;
    const double seconds = std::chrono::duration<double>(now - allowance.at).count();
    allowance.left = std::min(double(m_burst), allowance.left + seconds * m_perSecond);
    allowance.at = now;
    if (allowance.left < 1.0) return false;
    allowance.left -= 1.0;
    return true;
}
