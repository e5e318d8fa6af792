#pragma once
// How long a computer gunner held its fire for a squad mate: every frame it held, and its
// longest hold. A hold lasts from a frame it held until it fires or its target changes, whatever
// frames without a hold come between; its length runs from its first held frame to its last.
#include <cstdint>

class CUnit;

class CHoldRun {
public:
    // One frame of the gunner: whether it held its fire for a mate, whether it fired, and its
    // target.
    void Frame(uint32_t frame, bool held, bool fired, const CUnit* target) {
        if (m_open && (fired || target != m_target)) {
            m_open = false;
        }
        if (!held) {
            return;
        }
        ++m_held;
        if (!m_open) {
            m_open = true;
            m_from = frame;
            m_target = target;
        }
        if (frame - m_from + 1 > m_longest) {
            m_longest = frame - m_from + 1;
            m_longestFrom = m_from;
            m_longestTo = frame;
        }
    }

    uint32_t Held() const { return m_held; }
    uint32_t Longest() const { return m_longest; }
    uint32_t LongestFrom() const { return m_longestFrom; }
    uint32_t LongestTo() const { return m_longestTo; }

private:
    uint32_t m_held = 0;
    uint32_t m_longest = 0, m_longestFrom = 0, m_longestTo = 0;
    bool m_open = false;
    uint32_t m_from = 0;
    const CUnit* m_target = nullptr;
};
