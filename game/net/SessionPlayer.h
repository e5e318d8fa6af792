#pragma once
// The session layer's record of one player of a network session, and one line of its chat.
#include <cstdint>

struct SessionPlayer {
    char name[128];  // CP932, zero-terminated
    uint32_t id;
    SessionPlayer* next;
    SessionPlayer* prev;
};

struct ChatEntry {
    uint32_t sender;  // player id of the writer
    char* text;
    ChatEntry* next;
};
