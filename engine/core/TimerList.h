#pragma once
// Timed callbacks of an application, run by Tick once per pass of its message pump. An entry
// fires when its due time has passed, then repeats after its interval or ends after a given
// number of firings. Time is the milliseconds of a stopwatch, so the timers stand still
// while it is paused. Used by one thread; nothing is locked.
#include "engine/core/CountedPtr.h"
#include "engine/core/StopWatch.h"
#include "engine/core/TimerHandler.h"

#include <cstdint>
#include <list>

class CTimerListInterface {
public:
    virtual void Add(int32_t id, uint32_t delay, uint32_t interval, int32_t count,
                     const CCountedPtr<CTimerHandler>& handler) = 0;
    virtual void Remove(int32_t id) = 0;
    virtual void Tick() = 0;
    virtual void SetStopWatch(const CCountedPtr<CStopWatch>& clock) = 0;
    virtual ~CTimerListInterface() = default;
};

class CTimerList : public CTimerListInterface {
public:
    // An empty list on a stopwatch of its own, started now.
    CTimerList();

    // Adds an entry due delay ms from now. count is the number of firings, 0 for endless.
    // Several entries may share an id.
    void Add(int32_t id, uint32_t delay, uint32_t interval, int32_t count,
             const CCountedPtr<CTimerHandler>& handler) override;
    // Drops every entry with this id at the next Tick, without firing it again.
    void Remove(int32_t id) override;
    // Fires every due entry, in the order added; a late Tick catches up on each interval
    // that has passed, except that an entry with interval 0 fires at most once a Tick.
    // Handlers may add entries and remove them (removal takes effect at once).
    void Tick() override;
    // Makes clock the time source; due times keep their values.
    void SetStopWatch(const CCountedPtr<CStopWatch>& clock) override;
    CCountedPtr<CStopWatch> GetStopWatch() const { return m_clock; }

    // Entries in the list, including removed ones not yet dropped.
    int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }

private:
    struct Entry {
        int32_t id;
        uint32_t due;       // stopwatch ms
        uint32_t interval;  // ms
        int32_t count;      // firings left, 0 = endless
        CCountedPtr<CTimerHandler> handler;
        bool removed;
    };

    static void FireDue(Entry& entry, uint32_t now);

    std::list<Entry> m_entries;  // order added
    CCountedPtr<CStopWatch> m_clock;
};
