#pragma once
// How the rest of the engine sees an application: the application registry keeps these, and a
// main procedure reaches its application through one.
#include <cstdint>

#include "platform/window/WindowMessages.h"

class CThread;
class CTimerList;
class CWindowInterface;

class CAppInterface {
public:
    // One pass of the message pump; false once the application thread is to stop.
    virtual bool Pump() = 0;
    // Asks the application thread to stop.
    virtual void Interrupt() = 0;
    virtual CWindowInterface* GetWindow() = 0;
    virtual HWND GetHwnd() const = 0;
    virtual int32_t StartAndWait() = 0;
    virtual LRESULT Close() = 0;
    virtual CTimerList* GetTimerList() = 0;
    virtual const char* GetProgramDir() const = 0;
    virtual bool IsMain() const = 0;
    virtual void SetMain(bool isMain) = 0;
    virtual CThread* GetThread() = 0;
    virtual ~CAppInterface() = default;
};
