#pragma once
// The console's member status panel (right edge): a block for each of up to three other
// members of the player's squad, with the crew portrait, a durability bar, the name, the
// attack mode with the selected weapon slot and its rounds, the move order and the state.
// Map mode selects members by their portraits and has the panel frame the selected ones.
#include <array>
#include <cstdint>
#include <memory>

#include "game/interface/ConsoleBatch.h"
#include "game/interface/ConsolePanel.h"

class CPlayerController;
class CSquadMember;
class CTextSurface;
class ConsoleSystem;

class CMemberStatusPanel : public CConsolePanel {
public:
    static constexpr int kBlocks = 3;
    static constexpr int32_t kFaceWidth = 36, kFaceHeight = 44;
    enum Line : int32_t { kNameLine, kAttackLine, kMoveLine, kStateLine, kLines };

    explicit CMemberStatusPanel(ConsoleSystem* console = nullptr);
    ~CMemberStatusPanel() override;

    bool Init(int32_t layout) override;
    void Release() override;
    bool Reset() override { return true; }
    bool Update() override;
    bool Draw() override;
    void AddOpaqueRects(std::vector<ScreenRect>& out) const override;

    // Store the value shown and rewrite the line. Status 3 (moving along a route) also sets
    // the player controller's move order of the member to 1.
    void SetStateText(int32_t block, int32_t code);
    void SetAttackModeText(int32_t block, int32_t mode);
    void SetMoveOrderText(int32_t block, int32_t order);
    // The block's member (null for an empty block) and, when it has a portrait, the screen
    // position of the portrait's top-left corner; false for a block without a portrait.
    bool GetMemberFace(int32_t block, CSquadMember** member, int32_t position[2]) const;
    // Shows or hides the member's selection frame; a member not on the panel changes nothing.
    void SetSelected(CSquadMember* member, bool selected);

    // The CP932 text last written to a line of a block (empty when none).
    const char* GetLineText(int32_t block, Line line) const { return m_blocks[size_t(block)].texts[line]; }
    const ConsoleBatch& GetFrames() const { return m_frames; }
    int32_t GetBar(int32_t block) const { return m_blocks[size_t(block)].bar; }
    int32_t GetSelectionFrame(int32_t block) const { return m_blocks[size_t(block)].selection; }
    // The durability bar's rectangle for a ratio.
    static SpriteRect BarRect(float life);
    // A member's face rectangle in the portrait image for face number 0-10.
    static SpriteRect FaceRect(int32_t face);

private:
    struct Block {
        CSquadMember* member = nullptr;
        bool built = false;
        int32_t state = -1, attackMode = -1, moveOrder = -1;
        int32_t portrait = -1, selection = -1, barFrame = -1, bar = -1;
        std::array<std::unique_ptr<CTextSurface>, kLines> surfaces;
        char texts[kLines][64] = {};
    };
    CPlayerController* Player() const;
    void Write(Block& block, Line line, const char* cp932);

    int32_t m_ox = 0, m_oy = 0;
    ConsoleBatch m_portraits;
    ConsoleBatch m_frames;
    ConsoleBatch m_texts;
    std::array<Block, kBlocks> m_blocks;
};
