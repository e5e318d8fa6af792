#pragma once
// The player select screen (screen 12): lists network play's player profiles with their
// scores, makes a profile from a typed name, deletes one, and makes the highlighted one the
// current profile when the player goes back to the multiplayer top (screen 11). The
// profiles are written to their own file, never into a campaign save.
#include <cstdint>

#include "game/menus/MenuScreen.h"
#include "game/menus/NetScreenParts.h"
#include "game/shell/EditBox.h"

struct PlayerProfile;

class CPlayerSelectScreen : public CMenuScreen {
public:
    enum Entry : int32_t { kIdle = 0, kOpening = 1, kTyping = 2, kClosing = 3 };
    static constexpr int32_t kFadeFrames = 20;
    static constexpr int32_t kEntryFrames = 10;

    explicit CPlayerSelectScreen(CMenuFrontEnd* owner);
    ~CPlayerSelectScreen() override;

    bool Load() override;
    void Release() override;
    bool Draw() override;

    int32_t GetEntryState() const { return m_entryState; }
    CListBox& GetList() { return m_list.List(); }
    CEditBox& GetEntry() { return m_entry; }

protected:
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    void SetEntryState(int32_t state);
    void AddProfileRow(const PlayerProfile& profile);
    void RemoveProfileRow(int32_t row);
    void StepEntry(const MouseBlock* mouse);
    void Fade(int32_t n, bool in);
    void SaveProfiles();

    netmenu::CScreenFrame m_frame;
    CSpriteButton m_back, m_new, m_delete;
    CTextLabel m_backLabel, m_newLabel, m_deleteLabel;
    netmenu::CRowList m_list;
    CEditBox m_entry;
    CTextLabel m_entryCaption, m_entryText;
    CSoundEffect* m_openSound = nullptr;
    CSoundEffect* m_cancelSound = nullptr;
    int32_t m_entryState = kIdle;
    int32_t m_entryCounter = 0;
};
