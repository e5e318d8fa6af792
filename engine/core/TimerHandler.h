#pragma once
// Something a timer calls (CTimerList): OnTimer runs each time the timer fires.

class CTimerHandler {
public:
    virtual void OnTimer() = 0;
    virtual ~CTimerHandler() = default;
};
