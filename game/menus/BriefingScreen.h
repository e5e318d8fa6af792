#pragma once
// The briefing screen (screen 3 in single play, 16 in network play): the mission's briefing
// played page by page, its text lines typed into a six-line window, its pictures shown in the
// picture area, a page panel with previous and next buttons, and a back button to the
// single-play top (or the lobby). The page player moves, shows and clips the picture cells,
// scrolls the map layer and starts the briefing's music tracks.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/menus/BriefingScript.h"
#include "game/menus/MenuScreen.h"
#include "game/shell/ListBox.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"

class CBgm;
class CPackFile;
class CSprite;

// The live state of one script cell.
struct BriefCellState {
    CSprite* batch = nullptr;  // the picture group of the cell's image
    int32_t sprite = -1;
    int32_t mode = 0;  // 0 picture-area position, 1 map position (follows the scroll)
    float mapX = 0, mapY = 0;
    float x = 0, y = 0;
    float values[3] = {};
    uint8_t shown = 0;
    float velocityX = 0, velocityY = 0;
    int32_t steps = 0;  // -1 once a motion has ended
    float rates[3] = {};
    int32_t valueSteps = 0;
};

class CBriefingScreen : public CMenuScreen {
public:
    static constexpr int32_t kAreaLeft = 441, kAreaTop = 148, kAreaRight = 767, kAreaBottom = 401;
    static constexpr int32_t kTextX = 454, kTextY = 415, kTextPitch = 15;
    static constexpr int32_t kTextSlots = 6;
    static constexpr int32_t kRevealStep = 12;
    static constexpr int32_t kFadeFrames = 20;

    explicit CBriefingScreen(CMenuFrontEnd* owner);
    ~CBriefingScreen() override;

    bool Load() override;
    void Release() override;
    bool Draw() override;

    // "ブリーフィング － ミッション" and the tens and units of the mission number (00 for a new
    // game, progress 10).
    static std::string TitleText(int32_t progress);

    // The page player.
    bool GoToPage(int32_t page);
    bool Step();

    int32_t GetPage() const { return m_page; }
    int32_t GetPageFrame() const { return m_pageFrame; }
    int32_t GetProgress() const { return m_progress; }
    float GetScrollX() const { return m_scrollX; }
    float GetScrollY() const { return m_scrollY; }
    int32_t GetLineCount() const { return m_lineCount; }
    const CBriefingScript& GetScript() const { return m_script; }
    const BriefCellState* GetCellState(int32_t cell) const;
    // The label of the text window's line i (0 at the top), following the ring.
    CTextLabel* GetTextLine(int32_t i);
    CTextLabel& GetCaption() { return m_caption; }
    CTextLabel& GetTitleLabel() { return m_title; }
    CTextLabel& GetHelpLabel() { return m_help; }
    CSprite* GetMainGroup() const { return m_main; }
    CSprite* GetStripGroup() const { return m_strip; }
    int32_t GetStripSprite() const { return m_stripSprite; }
    CBgm* GetTrack() const { return m_track; }

protected:
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;
    // Fills the script for the player's progress (tests give scripts of their own).
    virtual void BuildScript(CBriefingScript& script, int32_t progress);

private:
    struct TextSlot {
        CTextLabel label;
        int32_t ticks = 0;
        int32_t framesPerStep = 0;
    };

    CSprite* CreateGroup(CPackFile* pack, const char* image, uint32_t capacity);
    void CreateWidgets();
    void CreatePictures();
    void SetFade(float scale, float alpha, int32_t helpX, int32_t titleX);
    void Seek(const BriefAction& action);
    void WriteCaption();
    TextSlot& Slot(int32_t position) { return m_slots[size_t((m_firstSlot + position) % kTextSlots)]; }

    void UpdateText();
    void UpdateScroll();
    void UpdateCells();
    void ClipCell(int32_t index);
    void OnTextLine(const BriefTextLine& line);
    void OnMapScroll(const BriefScroll& scroll);
    void OnMoveCell(const BriefMove& move);
    void OnCellValues(const BriefCellValues& values);
    void OnCellRect(const BriefCellRect& rect);
    void OnShowCell(const BriefShow& show);
    void OnPlayTrack(const BriefTrack& track);
    // False when there was no further page: the page goes on playing.
    bool OnNextPage();

    int32_t m_progress = 0;
    CBriefingScript m_script;
    int32_t m_page = -1;
    int32_t m_pageFrame = 0;
    float m_scrollX = 0, m_scrollY = 0;
    float m_scrollVelocityX = 0, m_scrollVelocityY = 0;
    int32_t m_scrollSteps = 0;
    std::vector<BriefCellState> m_cells;
    int32_t m_lineCount = 0;
    int32_t m_firstSlot = 0;
    std::array<TextSlot, kTextSlots> m_slots;

    CSprite* m_main = nullptr;
    CSprite* m_strip = nullptr;
    std::vector<CSprite*> m_pictures;
    std::unique_ptr<CPackFile> m_picturePack;
    CSpriteButton m_back;
    CTextLabel m_backLabel;
    CListBox m_panel;
    int32_t m_backing = -1;
    CSpriteButton m_previous, m_next;
    CTextLabel m_caption, m_help, m_title;
    int32_t m_header = -1, m_stripSprite = -1, m_leftPanel = -1;

    CSoundEffect* m_openSound = nullptr;
    CSoundEffect* m_decideSound = nullptr;
    CSoundEffect* m_cancelSound = nullptr;
    CBgm* m_track = nullptr;
};
