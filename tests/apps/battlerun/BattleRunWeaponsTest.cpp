// battlerun on the sample game: the player's loader raises its rifle and fires it; the run
// tells the rounds spent and left.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/apps/battlerun/BattleRunFixture.h"

namespace {

class BattleRunWeaponsTest : public BattleRunFixture {
protected:
    // The "player weapon SLOT ..." line's ammunition and shots.
    struct Weapon {
        int type = -1;
        unsigned ammo = 0, shots = 0;
    };
    Weapon RunWith(const std::string& input, int steps) {
        temp_.Write("input.txt", input);
        const ToolRun run = Run("--steps " + std::to_string(steps) + " --input " + Quoted(temp_.Path() / "input.txt"));
        EXPECT_EQ(run.status, 0) << run.output;
        Weapon weapon;
        const std::string key = "\nplayer weapon 1 type ";
        const size_t at = run.output.find(key);
        EXPECT_NE(at, std::string::npos) << run.output;
        if (at != std::string::npos) {
            std::string word;
            std::istringstream(run.output.substr(at + key.size())) >> weapon.type >> word >> weapon.ammo >> word >>
                weapon.shots;
        }
        return weapon;
    }
};

TEST_F(BattleRunWeaponsTest, TheLoaderFiresItsRifleAtItsCadence) {
    const Weapon idle = RunWith("0 next-weapon\n", 240);
    const Weapon fired = RunWith("0 next-weapon\n60-179 fire\n", 240);
    EXPECT_EQ(idle.type, 0) << "the assault rifle in the right hand";
    EXPECT_EQ(idle.shots, 0u);
    EXPECT_EQ(fired.type, 0);
    EXPECT_EQ(fired.shots, 20u) << "120 frames held at an interval of 6";
    EXPECT_EQ(fired.ammo, idle.ammo - fired.shots);
}

}  // namespace
