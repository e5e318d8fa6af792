#pragma once
// The map mode's squad command menu: a box titled "コマンド" at the left edge with six items,
// three of which open a three-line sub-menu to their right on hover, and a prompt line near
// the top of the screen telling the player what to click next. The menu only reports the
// player's choice; the map mode turns it into orders or pick modes.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/interface/ConsoleBatch.h"

class CTextSurface;
class MapMode;
struct MouseBlock;

class CMapModeCommandMenu {
public:
    enum State : int32_t { kClosed = 0, kMain = 1, kMoveMenu = 2, kAttackModeMenu = 4, kSearchMenu = 5 };
    enum Result : int32_t {
        kNothing = 0,
        kRouteMove = 1,
        kFormation = 2,
        kMoveStop = 3,
        kAttack = 4,
        kNormalAttack = 5,
        kSniping = 6,
        kHoldFire = 7,
        kRadarOn = 8,
        kRadarOff = 9,
        kScanning = 10,
        kEscort = 11,
        kProbe = 12,
    };
    static constexpr int32_t kItems = 6, kSubLines = 3;

    explicit CMapModeCommandMenu(MapMode* owner = nullptr);
    virtual ~CMapModeCommandMenu();

    bool Init(int32_t layout);
    // Hover and click: returns the chosen result (0 when nothing was chosen).
    int32_t Update(const MouseBlock* mouse);
    bool Draw();
    // 0 hides everything but the prompt, 1 shows the main menu, 2, 4, 5 open a sub-menu.
    void SetState(int32_t state);
    int32_t GetState() const { return m_state; }
    // The prompt's text (UTF-8), shown in every state.
    void SetPrompt(const char* utf8);
    const std::string& GetPrompt() const { return m_prompt; }

    // What the sprites show, for the picture and the tests.
    bool IsMainHighlightShown() const { return m_batch.IsShown(m_mainHighlight); }
    bool IsSubHighlightShown() const { return m_batch.IsShown(m_subHighlight); }
    std::array<int32_t, 2> GetMainHighlight() const { return m_highlight[0]; }
    std::array<int32_t, 2> GetSubHighlight() const { return m_highlight[1]; }
    bool IsMainHighlightOn() const { return m_highlightOn[0]; }
    bool IsSubHighlightOn() const { return m_highlightOn[1]; }
    // The sub-menu line's text (UTF-8) as last set.
    const std::string& GetSubLine(int32_t line) const { return m_subTexts[size_t(line)]; }

private:
    void ShowMain(bool shown);
    void ShowSub(bool shown);
    void Highlight(int32_t which, bool on, int32_t x = 0, int32_t y = 0);
    void Write(CTextSurface* surface, const char* utf8);

    MapMode* m_owner;
    ConsoleBatch m_batch;
    int32_t m_mainBackground = -1, m_mainHighlight = -1, m_subBackground = -1, m_subEdge = -1, m_subHighlight = -1;
    std::array<std::unique_ptr<CTextSurface>, 1 + kItems> m_mainTexts;
    std::array<std::unique_ptr<CTextSurface>, kSubLines> m_subSurfaces;
    std::unique_ptr<CTextSurface> m_promptSurface;
    std::array<std::string, kSubLines> m_subTexts;
    std::string m_prompt;
    std::array<std::array<int32_t, 2>, 2> m_highlight{};
    std::array<bool, 2> m_highlightOn{};
    int32_t m_state = kClosed;
};
