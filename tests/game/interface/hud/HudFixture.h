#pragma once
// A battle world on the recording render backend for HUD tests: the console's image pack
// with the HUD's pictures in a temporary program folder, an orthographic camera that maps
// world (x, y) at any depth 1-1000 to screen (400 + x, 300 - y), and a player unit of the
// player's squad whose weapons and neighbours the tests set.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "apps/mkdata/HudImages.h"
#include "engine/core/PackWriter.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "game/ai/AiMgr.h"
#include "game/battle/ControllerSetup.h"
#include "game/battle/PlayerController.h"
#include "game/interface/HudSystem.h"
#include "platform/files/GamePath.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/game/battle/BattleTestSupport.h"
#include "tests/support/TempFolder.h"

namespace hud_test {

// A weapon of a type whose aim point and range the test sets.
class AimedWeapon : public CWeapon {
public:
    AimedWeapon(int32_t type, float range) : CWeapon(type, 0) { m_param.Range = range; }
    void AimAt(float x, float y, float z = 100.0f) { m_aimPoint = CVector3(x, y, z); }
};

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gfx_.Initialize(ContextFixture::GameDesc()));
        // The draws counted are the elements' own: the plain drawing makes no filtered copies
        // of the batches' textures first.
        gfx_.context->SetQuickDrawing(false);
        platform::SetProgramFolder(temp_.Path());
        WritePack();
        world_ = std::make_unique<CBattleWorld>(gfx_.context.get(), sound_, nullptr, ".");
        camera_ = gfx_.context->GetCameraMgr()->CreateCamera();
        camera_->SetOrtho(800, 600, 1.0f, 1000.0f);
        camera_->ResetOrientation();
        camera_->Update();
        gfx_.context->GetCameraMgr()->SetCamera(camera_);
        ours_ = AddSquad(0);
        theirs_ = AddSquad(1);
    }
    void TearDown() override {
        hud_.reset();
        world_.reset();
        for (CWeapon* weapon : weapons_) weapon->Release();
        if (camera_) camera_->Release();
        platform::SetProgramFolder({});
    }

    // Keiki02 with the HUD's marks only, the reticle and the zoom scope.
    void WritePack() {
        Picture keiki02(256, 256);
        DrawHudMarks(keiki02);
        CPackWriter pack;
        ASSERT_TRUE(pack.AddEntry("Keiki02.tga", EncodeTga32(keiki02)));
        ASSERT_TRUE(AddHudEntries(pack));
        std::filesystem::create_directories(temp_.Path() / "Data");
        ASSERT_TRUE(pack.Write(temp_.Path() / "Data" / "Console.dat"));
    }

    CSquad* AddSquad(int32_t country) {
        return world_->GetSquadMgr()->CreateSquad(MakeSquadDesc(country == 0 ? kSquadSingle : 5, country));
    }
    // A live unit at world (x, y, 100) in a member slot of the squad (or in none).
    FakeUnit* AddUnit(CSquad* squad, int32_t slot, float x = 0, float y = 0) {
        auto* unit = new FakeUnit(squad ? squad->GetCountry() : 0);
        unit->SetAlive(true);
        unit->SetPosition(x, y, 100.0f);
        world_->GetUnitMgr()->AddUnit(unit);
        if (squad) {
            CSquadMember* member = squad->GetMember(slot);
            member->SetUnit(unit);
            unit->SetSquad(squad, member, squad->GetCountry());
        }
        return unit;
    }
    // The player in slot 0 of our squad; then the world finds it.
    FakeUnit* AddPlayer() {
        player_ = AddUnit(ours_, 0);
        ControllerSetup setup;
        setup.Kind = kControllerPlayer;
        setup.Squad = ours_;
        setup.Member = ours_->GetMember(0);
        setup.Unit = player_;
        ours_->GetMember(0)->AttachController(world_->GetAiMgr()->CreatePlayerController(setup));
        world_->SetupMission(nullptr);
        return player_;
    }
    AimedWeapon* Arm(int32_t slot, int32_t type, float range = 500.0f) {
        auto* weapon = new AimedWeapon(type, range);
        weapon->SetOwner(player_);
        weapons_.push_back(weapon);
        player_->SetWeaponAt(slot, weapon);
        return weapon;
    }
    HudSystem& MakeHud() {
        hud_ = std::make_unique<HudSystem>(world_.get(), ".");
        hud_->Init(0);
        return *hud_;
    }
    // Entry `index` of the player's contact table: the unit at a distance, known or not.
    void Know(int32_t index, CUnit* unit, float distance, bool known = true) { player_->Know(index, unit, distance, known); }

    CTempFolder temp_;
    CY3DSoundContext* sound_ = nullptr;  // set before SetUp for a world with sound
    ContextFixture gfx_;
    std::unique_ptr<CBattleWorld> world_;
    CCamera* camera_ = nullptr;
    CSquad* ours_ = nullptr;
    CSquad* theirs_ = nullptr;
    FakeUnit* player_ = nullptr;
    std::vector<CWeapon*> weapons_;
    std::unique_ptr<HudSystem> hud_;
};

}  // namespace hud_test
