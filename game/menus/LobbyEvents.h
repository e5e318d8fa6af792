#pragma once
// What the front end tells the lobby screen and the server-select screen when the network
// reports a change; those screens answer these calls.
#include <cstdint>

struct SessionPlayer;

class CLobbyEvents {
public:
    virtual ~CLobbyEvents() = default;
    // A line of the lobby's message log; a null sender makes a system line.
    virtual void AddChatLine(const SessionPlayer* sender, const char* text) = 0;
    virtual void RefreshSlots() = 0;
    virtual void RequestRefresh() = 0;
    virtual void SetReady(bool ready) = 0;
    virtual void OnMissionStart() = 0;
    virtual void OnServerClosed() = 0;
};

class CSessionListEvents {
public:
    virtual ~CSessionListEvents() = default;
    virtual void RefreshSessions() = 0;
};
