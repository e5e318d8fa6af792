#pragma once
// The HUD over the battle view (reticles, zoom scope): what the battle scene reaches of it.
#include <cstdint>
#include <string>

class CBattleWorld;

class HudSystem {
public:
    HudSystem(CBattleWorld* world, const char* baseDirectory)
        : m_world(world), m_baseDirectory(baseDirectory ? baseDirectory : "") {}
    HudSystem(const HudSystem&) = delete;
    HudSystem& operator=(const HudSystem&) = delete;

    // The argument is not used.
    bool Init(int32_t) { return true; }
    bool Update() { return true; }
    bool Draw() { return true; }

private:
    CBattleWorld* m_world;
    std::string m_baseDirectory;
};
