#pragma once
// The main procedure an application runs on its thread. A program derives it and puts its main
// loop in Run; IsRunning pumps the application's messages once and tells whether to go on.
// Built on the application thread, it enters itself as that thread's task in the registry.
#include <cstdint>

class CAppInterface;

class CAppMain {
public:
    CAppMain();
    CAppMain(const CAppMain&) = delete;
    CAppMain& operator=(const CAppMain&) = delete;
    virtual ~CAppMain();

    // Takes the calling thread's application, then runs Run.
    virtual void Start();
    // Waits the given milliseconds in 10 ms sleeps, pumping messages, and returns early once the
    // application thread is to stop.
    virtual void Wait(uint32_t milliseconds);
    // Asks the application thread to stop.
    virtual void Interrupt();
    virtual CAppInterface* GetApplication();
    virtual bool IsRunning();
    virtual void Run() = 0;
    virtual bool IsMain();
    virtual void SetMain(bool isMain);

private:
    CAppInterface* m_application = nullptr;
};
