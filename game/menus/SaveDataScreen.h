#pragma once
// The save and load screen (screen 5): ten save files (SaveData01-10.dat) listed with the
// mission each stands before and its play time, a save mode and a load mode, a run button
// that saves the player's data into the selected file or loads it from there, and a status
// box that tells the outcome.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "game/menus/MenuScreen.h"
#include "game/shell/ListBox.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"

class CSprite;

class CSaveDataScreen : public CMenuScreen {
public:
    static constexpr int32_t kFiles = 10;
    static constexpr int32_t kFirstSlot = 4;
    static constexpr int32_t kFadeFrames = 20;
    enum Mode : int32_t { kSave = 0, kLoad = 1 };

    // "Mission00" (progress 10) or "Mission01" to "Mission10" (progress 0 to 9).
    static std::string MissionText(int32_t progress);
    // "hh:mm:ss", hours growing past two digits.
    static std::string PlayTimeText(uint32_t seconds);
    // "ファイル０１" to "ファイル１０" (CP932).
    static std::string FileName(int32_t file);

    explicit CSaveDataScreen(CMenuFrontEnd* owner);
    ~CSaveDataScreen() override;

    bool Load() override;
    void Release() override;
    bool Draw() override;

    void BuildSaveList() { BuildList(kSave); }
    void BuildLoadList() { BuildList(kLoad); }
    void SelectSaveFile(int32_t file) { SelectFile(kSave, file); }
    void SelectLoadFile(int32_t file) { SelectFile(kLoad, file); }

    int32_t GetMode() const { return m_mode; }
    int32_t GetModePhase() const { return m_modePhase; }
    int32_t GetSelectedFile() const { return m_selected; }
    const std::string& GetStatus() const { return m_status; }
    const std::string& GetTitleText() const { return m_titleText; }
    // The mission and play-time texts of a row.
    std::string GetRowText(int32_t row, int32_t column) const;
    CListBox& GetFileList() { return m_files; }

protected:
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    void CreateButtons();
    void CreateLists();
    void BuildList(int32_t mode);
    void SelectFile(int32_t mode, int32_t file);
    void SetStatus(const char* text);
    void SetFade(float scale, float alpha, int32_t helpX, int32_t titleX);
    void SetModeFade(float scale, float alpha);
    void ModeStep(const MouseBlock* mouse);
    void Run();

    int32_t m_mode = kSave, m_nextMode = kSave, m_modePhase = 0;
    int32_t m_selected = 0;
    std::string m_status, m_titleText;
    std::array<std::pair<std::string, std::string>, kFiles> m_rowTexts;
    CSprite* m_main = nullptr;
    CSprite* m_strip = nullptr;
    CSpriteButton m_back, m_saveMode, m_loadMode, m_run;
    CTextLabel m_backLabel, m_saveLabel, m_loadLabel, m_runLabel;
    CListBox m_files, m_statusBox;
    CTextLabel m_filesCaption, m_rows, m_statusCaption, m_statusLabel, m_help, m_title;
    int32_t m_header = -1, m_stripSprite = -1, m_panel = -1;
    CSoundEffect* m_openSound = nullptr;
    CSoundEffect* m_decideSound = nullptr;
    CSoundEffect* m_hoverSound = nullptr;
    CSoundEffect* m_cancelSound = nullptr;
};
