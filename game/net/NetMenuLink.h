#pragma once
// What the network game manager tells the menus about a session: the roster, the lobby's
// progress and the chat. The menus' front end answers these calls.
#include <cstdint>

struct ChatEntry;
struct SessionPlayer;

class CNetMenuLink {
public:
    virtual ~CNetMenuLink() = default;
    virtual bool OnPlayerEnter(SessionPlayer* player) = 0;
    virtual bool OnPlayerLeave(SessionPlayer* player) = 0;
    virtual bool OnJoinSquad(SessionPlayer* player, int32_t squad, int32_t slot) = 0;
    virtual bool OnLeaveSquad(int32_t squad, int32_t slot) = 0;
    virtual bool OnNetEvent2(int32_t squad, const char* name) = 0;
    virtual bool OnNetEvent3(SessionPlayer* player, const void* unit, const void* equipment) = 0;
    virtual bool OnStatus(SessionPlayer* player, int32_t status) = 0;
    virtual bool OnReady(SessionPlayer* player, uint8_t ready) = 0;
    virtual bool OnMissionStart() = 0;
    virtual bool OnServerClosed() = 0;
    virtual bool OnSessionListChanged() = 0;
    virtual bool OnChat(const ChatEntry* line) = 0;
};
