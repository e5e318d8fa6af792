#pragma once
// The result screen (screen 8; screen 20 shows only its button): the battle's success or
// failure header, the primary and secondary objectives with a stamp for each group, the
// achievement rate, the four squad members' crew portraits, names, kills and damage, and one
// button back to the menus. After a battle whose primary objectives were all achieved it
// moves the campaign on to the next mission and saves the campaign's working slot (after a
// network battle it saves the slot as it stands). After a network battle it shows the squad
// and crews that fought, and its button ends the session.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/menus/MenuScreen.h"
#include "game/shell/MissionResult.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"

class CSprite;

class CResultScreen : public CMenuScreen {
public:
    static constexpr int32_t kFadeFrames = 20;
    static constexpr int32_t kPortraits = 11;

    // The digits shown for a rate: hundreds (only when not 0), tens (when it or the hundreds
    // is not 0), units; a hundreds digit above 9 is not shown.
    static std::vector<int32_t> RateDigits(int32_t rate);
    // The campaign's progress after a won mission: the new game's mission leads to mission
    // 01, each mission to the next, and the last stays last.
    static int32_t NextProgress(int32_t progress);
    // Objective names joined by "、" (CP932).
    static std::string JoinNames(const std::vector<ObjectiveResult>& objectives);

    explicit CResultScreen(CMenuFrontEnd* owner);
    ~CResultScreen() override;

    bool Load() override;
    void Release() override;
    bool Draw() override;

    bool IsPrimaryAchieved() const { return m_primaryAchieved != 0; }
    bool IsSecondaryAchieved() const { return m_secondaryAchieved != 0; }
    CSprite* GetSheet1() const { return m_sheet1; }
    CSprite* GetSheet2() const { return m_sheet2; }
    int32_t GetHeader() const { return m_header; }
    int32_t GetPrimaryStamp() const { return m_primaryStamp; }
    int32_t GetSecondaryStamp() const { return m_secondaryStamp; }
    const std::array<int32_t, 4>& GetRateSprites() const { return m_rate; }
    const std::array<int32_t, 4>& GetPortraits() const { return m_portraits; }
    // The members' titles ("Fox 1") and crew names (CP932) as drawn.
    const std::array<std::string, 4>& GetMemberTitles() const { return m_memberTitles; }
    const std::array<std::string, 4>& GetMemberCrews() const { return m_memberCrews; }

protected:
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    void BuildResult(const MissionResult& result);
    void AddObjectives(const MissionResult& result);
    void AddRate(int32_t rate);
    void AddMembers(const MissionResult& result);
    void SetFade(float scale, float alpha);

    int32_t m_progress = 0;
    uint8_t m_fullScreen = 0;
    uint8_t m_primaryAchieved = 0;
    uint8_t m_secondaryAchieved = 0;
    CSprite* m_sheet1 = nullptr;
    CSprite* m_sheet2 = nullptr;
    CSpriteButton m_menu;
    CTextLabel m_menuLabel, m_objectives, m_members;
    int32_t m_header = -1, m_objectivesPanel = -1, m_primaryStamp = -1, m_secondaryStamp = -1, m_membersPanel = -1;
    std::array<int32_t, 4> m_rate = {-1, -1, -1, -1};
    std::array<int32_t, 4> m_portraits = {-1, -1, -1, -1};
    std::array<std::string, 4> m_memberTitles, m_memberCrews;
    CSoundEffect* m_openSound = nullptr;
    CSoundEffect* m_cancelSound = nullptr;
};
