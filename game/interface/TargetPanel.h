#pragma once
// The console's target panel (bottom left): the player unit's current target by name in the
// console font ("UNKNOWN" until the squad's scan of it is complete, "NONE" without a
// target), its picture, distance and durability, and the scan's progress as a bar with a
// label that blinks while the scan advances. A sound marks every change of target and a
// looping sound runs while the scan advances. A player without a unit shows no target.
#include <array>
#include <cstdint>

#include "game/interface/ConsoleBatch.h"
#include "game/interface/ConsolePanel.h"

class CSoundEffect;
class CUnit;
class ConsoleSystem;

class CTargetPanel : public CConsolePanel {
public:
    static constexpr int kNameLength = 10;
    static constexpr int32_t kBlinkFrames = 40;

    explicit CTargetPanel(ConsoleSystem* console = nullptr) : CConsolePanel(console) {}
    ~CTargetPanel() override { Release(); }

    bool Init(int32_t layout) override;
    void Release() override;
    bool Reset() override { return true; }
    bool Update() override;
    bool Draw() override;
    void AddOpaqueRects(std::vector<ScreenRect>& out) const override;

    // The ten characters shown (0x80 bytes show blank).
    std::array<char, kNameLength> GetName() const { return m_name; }
    int32_t GetDistance() const { return m_distance; }
    int32_t GetDurability() const { return m_durability; }
    bool IsScanSoundOn() const { return m_scanChannel >= 0; }

    const ConsoleBatch& GetGlyphs() const { return m_glyphs; }
    const ConsoleBatch& GetPicture() const { return m_picture; }
    int32_t GetNameGlyph(int32_t i) const { return m_nameGlyphs[size_t(i)]; }
    int32_t GetDistanceDigit(int32_t i) const { return m_distanceDigits[size_t(i)]; }
    int32_t GetDurabilityDigit(int32_t i) const { return m_durabilityDigits[size_t(i)]; }
    int32_t GetScanLabel() const { return m_scanLabel; }
    int32_t GetScanBar() const { return m_scanBar; }
    int32_t GetPictureSprite() const { return m_pictureSprite; }

private:
    void SetName(const char* text);
    void ShowTarget(CUnit* player, CUnit* target);
    void ShowNoTarget();
    void StopScanSound();
    void DrawName();
    template <size_t N>
    void DrawDigits(const std::array<int32_t, N>& sprites, int32_t value);

    int32_t m_ox = 0, m_oy = 0;
    int32_t m_distance = 0;
    int32_t m_durability = 0;
    float m_lastScan = 0.0f;
    std::array<char, kNameLength> m_name{};
    ConsoleBatch m_glyphs;
    ConsoleBatch m_picture;
    int32_t m_frame = -1, m_percent = -1, m_scanLabel = -1, m_scanBar = -1, m_pictureSprite = -1;
    std::array<int32_t, kNameLength> m_nameGlyphs{};
    std::array<int32_t, 6> m_distanceDigits{};
    std::array<int32_t, 3> m_durabilityDigits{};
    int32_t m_blink = 0;
    const CUnit* m_lastTarget = nullptr;
    CSoundEffect* m_targetSound = nullptr;
    int32_t m_targetChannel = -1;
    CSoundEffect* m_scanSound = nullptr;
    int32_t m_scanChannel = -1;
};
