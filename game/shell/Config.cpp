#include "game/shell/Config.h"

#include "game/data/ByteCodec.h"
#include "game/shell/GameFile.h"
#include "platform/files/GamePath.h"

#include <cstring>

namespace {

constexpr int32_t kDefaultKeys[kActionCount] = {17, 31, 30, 32, 0x20000, 0x10000, 0x30000, 57, 19, 18, 46, 29};

}  // namespace

CConfig::CConfig(const char* folder) {
    if (folder != nullptr) {
        std::strncpy(m_folder, folder, sizeof m_folder - 1);
    }
}

CConfig::~CConfig() = default;

ConfigBlock CConfig::Defaults() {
    ConfigBlock block{};
    block.shadows = 1;
    block.soundEffects = 1;
    block.music = 1;
    block.quality = 0;
    std::memcpy(block.keys, kDefaultKeys, sizeof block.keys);
    return block;
}

std::string CConfig::Encode(const ConfigBlock& block) {
    CByteWriter out;
    out.Bytes(&block.shadows, 1);
    out.Bytes(&block.soundEffects, 1);
    out.Bytes(&block.music, 1);
    out.Bytes(&block.reserved, 1);
    out.I32(block.quality);
    for (int32_t key : block.keys) {
        out.I32(key);
    }
    return out.Data();
}

bool CConfig::Decode(std::string_view bytes, ConfigBlock& block) {
    // A read that finds too few bytes changes nothing and fails every read after it, so each
    // field is taken when all its bytes are there and the rest keep what block holds.
    CByteReader in(bytes.substr(0, kConfigFileBytes));
    in.Bytes(&block.shadows, 1);
    in.Bytes(&block.soundEffects, 1);
    in.Bytes(&block.music, 1);
    in.Bytes(&block.reserved, 1);
    in.I32(block.quality);
    for (int32_t& key : block.keys) {
        in.I32(key);
    }
    return in.Ok();
}

std::string CConfig::FilePath() const {
    return std::string(m_folder) + "\\Config.dat";
}

bool CConfig::Load() {
    m_block = Defaults();
    std::string bytes;
    // The record is the start of the file; whatever follows it is not read, and a shorter file
    // gives the fields it holds whole. Key codes are kept as stored: one that names no key or
    // button binds nothing (the recorder reads only real ones) and is written back unchanged.
    if (ReadGameFileStart(FilePath(), kConfigFileBytes, bytes)) Decode(bytes, m_block);
    return true;
}

bool CConfig::Save() {
    return platform::WriteGameFile(FilePath(), Encode(m_block));
}
