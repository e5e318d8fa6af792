// A player seated in Hound 2 of a versus lobby fights the network battle and withdraws: the
// result screen names the squad that fought, Hound 1 to 4, with the crews that rode in its
// machines (those of Hound's player data, not the campaign's), and their portraits. The picture
// is kept as build/shots/result-network-hound.bmp.
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "game/battle/BattleScene.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/battle/Squad.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/ResultScreen.h"
#include "game/net/NetGame.h"
#include "game/net/SessionPlayer.h"
#include "game/program/GameFlow.h"
#include "game/shell/PlayerData.h"
#include "tests/game/menus/MenuShot.h"
#include "tests/game/program/FrontEndFixture.h"

namespace {

// A flow whose menus draw on the test's contexts and that does not pause after a battle.
class JourneyFlow : public CGameFlow {
public:
    JourneyFlow(CY3DVisualContext* visual, CY3DSoundContext* sound, CNetGame* net)
        : m_visual(visual), m_sound(sound), m_net(net) {}

protected:
    std::unique_ptr<CMenuFrontEnd> CreateFrontEnd() override {
        return std::make_unique<CMenuFrontEnd>(m_visual, m_sound, nullptr, nullptr, m_net, ".");
    }
    void WaitAfterNetworkBattle() override {}

private:
    CY3DVisualContext* m_visual;
    CY3DSoundContext* m_sound;
    CNetGame* m_net;
};

class NetResultJourney : public FrontEndFixture {};

TEST_F(NetResultJourney, TheResultOfANetworkBattleNamesTheSquadAndCrewsThatFought) {
    CNetGame net;
    JourneyFlow flow(render_->context.get(), sound_.get(), &net);
    ASSERT_TRUE(flow.Initialize(render_->context.get(), sound_.get(), nullptr, nullptr, &net));
    CMenuFrontEnd* menus = flow.GetFrontEnd();
    SessionPlayer player{};
    std::strcpy(player.name, "Ann");
    player.id = 9;
    menus->GetRoster().SetLocalPlayer(&player);
    menus->OnPlayerEnter(&player);
    menus->OnJoinSquad(&player, 1, 1);
    // Hound's crews differ from the campaign's.
    const std::array<uint32_t, 4> crews = {7, 8, 9, 10};
    for (int32_t m = 0; m < 4; ++m) ASSERT_TRUE(menus->GetPlayerData(1)->SetMemberCrew(m, crews[size_t(m)]));
    net.AttachMenu(menus);
    menus->SetSessionSettings(SessionSettings{kMissionVersus, 0, 0, 0});
    menus->ChangeScreen(CMenuFrontEnd::kNetworkBattle);
    flow.Update();
    ASSERT_NE(flow.GetBattleScene(), nullptr);
    const CBattleWorld* world = flow.GetBattleScene()->GetWorld();
    ASSERT_NE(world, nullptr);
    ASSERT_STREQ(world->GetPlayerSquad()->GetName(), "Hound");
    for (int i = 0; i < 30; ++i) flow.Update();
    flow.GetBattleScene()->RequestWithdraw();
    flow.Update();

    menus = flow.GetFrontEnd();
    ASSERT_NE(menus, nullptr);
    ASSERT_EQ(menus->GetScreenId(), CMenuFrontEnd::kResult);
    auto* result = dynamic_cast<CResultScreen*>(menus->GetScreen());
    ASSERT_NE(result, nullptr);
    const CPlayerData& campaign = *menus->GetPlayerData(0);
    for (int32_t m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(result->GetMemberTitles()[size_t(m)], "Hound " + std::to_string(m + 1));
        const MemberResult& member = menus->GetResult().members[m];
        if (member.crew < 0) continue;  // a slot without a machine
        EXPECT_EQ(member.crew, int32_t(crews[size_t(m)]));
        const CrewRecord* crew = campaign.GetCrew(crews[size_t(m)]);
        ASSERT_NE(crew, nullptr);
        EXPECT_EQ(result->GetMemberCrews()[size_t(m)], std::string(crew->Name));
        EXPECT_GE(result->GetPortraits()[size_t(m)], 0);
    }
    EXPECT_EQ(menus->GetResult().members[1].crew, int32_t(crews[1])) << "the player's own machine, Hound 2";
    for (int i = 0; i < 25; ++i) flow.Update();
    ASSERT_EQ(result->GetState(), CMenuScreen::kActive);
    SaveMenuShot(*menus, *render_->context, temp_.Path(), "result-network-hound.bmp");
}

}  // namespace
