/*
 * Fires timer entries against a stopwatch. Add stamps each entry with a due time, Tick reads the
 * clock once and passes every entry to FireDue, and Remove only marks entries, which Tick then
 * erases as its walk reaches them.
 */
#include "engine/core/TimerList.h"

CTimerList::CTimerList() { m_clock.Reset(new CStopWatch, true); }

void CTimerList::Add(int32_t id, uint32_t delay, uint32_t interval, int32_t count,
                     const CCountedPtr<CTimerHandler>& handler) {
    uint32_t due = m_clock->GetTime() + delay;
    m_entries.push_back(Entry{id, due, interval, count, handler, false});
}

void CTimerList::Remove(int32_t id) {
    for (Entry& entry : m_entries) {
        if (entry.id == id) {
            entry.removed = true;
        }
    }
}

void CTimerList::Tick() {
    uint32_t now = m_clock->GetTime();
    // List nodes stay put while handlers append, so the walk survives additions.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        FireDue(*it, now);
        it = it->removed ? m_entries.erase(it) : std::next(it);
    }
}

void CTimerList::SetStopWatch(const CCountedPtr<CStopWatch>& clock) { m_clock = clock; }

void CTimerList::FireDue(Entry& entry, uint32_t now) {
    // The signed difference stays right when the clock wraps: due 0xFFFFFFF0 and now 0x10 give 32,
    // so the entry fires. The removed flag is tested again each round because OnTimer may have
    // removed this entry.
    while (!entry.removed && static_cast<int32_t>(now - entry.due) >= 0) {
        entry.handler->OnTimer();
        if (entry.count != 0 && --entry.count == 0) {
            entry.removed = true;
        } else if (entry.interval == 0) {
            break;  // due again at the next Tick
        } else {
            entry.due += entry.interval;
        }
    }
}
