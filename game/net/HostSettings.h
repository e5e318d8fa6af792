#pragma once
// What a host asks for when it starts a session.
#include <cstdint>
#include <string>

struct HostSettings {
    int32_t port = -1;  // negative: the game's port 2309; 0: any free port
    char sessionName[128] = {};
    int32_t maxPlayers = 2;
    char hostName[128] = {};  // the host's own player
    uint8_t passwordFlag = 0;
    char password[128] = {};
    uint8_t hostPlays = 1;  // the host has a player of its own
    const void* appData = nullptr;  // the session's application data, carried as bytes
    uint32_t appDataSize = 0;
    std::string extraText;
};
