#pragma once
// The player's settings and their file Config.dat in the program folder: shadows, sound
// effects, music, the sound-effect quality and the key bindings of the twelve actions. The
// file is the 56-byte settings record and nothing else.
#include "game/shell/KeyBinding.h"

#include <cstdint>
#include <string>
#include <string_view>

struct ConfigBlock {
    uint8_t shadows;       // non-zero: shadows drawn in battle
    uint8_t soundEffects;  // non-zero: sound effects play
    uint8_t music;         // non-zero: music plays
    uint8_t reserved;      // not read; written as it stands
    int32_t quality;       // sound-effect samples: 0 the "44K" folder, 1 the "22K" folder
    int32_t keys[kActionCount];
};
static_assert(sizeof(ConfigBlock) == 56);

constexpr size_t kConfigFileBytes = 56;

class CConfig {
public:
    explicit CConfig(const char* folder);
    virtual ~CConfig();

    // Reads the 56-byte record at the start of folder\Config.dat; what follows it is not read.
    // A missing or unreadable file gives the defaults, a shorter one the fields it holds whole
    // and the defaults for the rest; key codes are kept as stored, and one that names no key
    // or mouse button binds nothing. Always true.
    bool Load();
    // Writes folder\Config.dat through a temporary file; false (the old file kept) when it
    // cannot be written.
    bool Save();
    ConfigBlock* GetSettings() { return &m_block; }

    static ConfigBlock Defaults();
    static std::string Encode(const ConfigBlock& block);
    // Reads the fields whose bytes are all given into block, leaving the others as they are;
    // false when fewer than 56 bytes are given. Bytes past them are not read.
    static bool Decode(std::string_view bytes, ConfigBlock& block);

private:
    std::string FilePath() const;

    char m_folder[260] = {};
    ConfigBlock m_block{};
};
