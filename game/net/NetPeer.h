#pragma once
// The game's handler of a network session: the client and server wrappers hand it every
// arrival, after their own bookkeeping, on the application thread (from their Pump).
#include <cstddef>
#include <cstdint>

#include "platform/net/Transport.h"

struct SessionPlayer;
struct HostListEntry;

enum NetMessageType : uint32_t {
    kNetMsgCreatePlayer = 1,   // NetPlayerMessage: a player joined (host)
    kNetMsgDestroyPlayer,      // NetPlayerMessage: a player left (host); its record is valid until the handler returns
    kNetMsgReceive,            // NetReceiveMessage: bytes from a player or the host
    kNetMsgTerminateSession,   // NetTerminateMessage: the session ended (client)
    kNetMsgEnumHostsResponse,  // NetHostFoundMessage: a search answer (client)
};

struct NetPlayerMessage {
    uint32_t id;
    SessionPlayer* player;  // the player's record
    platform::net::Reason reason;
    const char* address = "";  // kNetMsgCreatePlayer: where the player joined from
};

struct NetReceiveMessage {
    uint32_t sender;
    SessionPlayer* player;  // the sender's record; null when the session does not list it
    const uint8_t* data;
    size_t size;
};

struct NetTerminateMessage {
    platform::net::Reason reason;
};

struct NetHostFoundMessage {
    int32_t index;  // the answering session's place in the found-host list
    const HostListEntry* entry;
};

class CNetPeer {
public:
    virtual ~CNetPeer() = default;
    // type is a NetMessageType, message the record that goes with it. Handlers must not
    // destroy the wrapper that calls them.
    virtual bool OnMessage(uint32_t type, const void* message) = 0;
};
