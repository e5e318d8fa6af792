// The sample data's projectile parameter files: one beside every projectile model, version 1
// with the trail frame index.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/mkdata/BulletSteps.h"
#include "tests/support/TempFolder.h"

TEST(BulletParamStep, EveryBulletModelGetsItsParameterFile) {
    CTempFolder out;
    out.Write("Data/Bullet/Missile.yxf", "model");
    out.Write("Data/Bullet/notes.txt", "text");
    const std::vector<BuildStep> steps = BulletBuildSteps();
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_TRUE(steps[0].run(BuildContext{{}, out.Path()}));
    EXPECT_EQ(CTempFolder::Read(out.Path() / "Data" / "Bullet" / "Missile.PRM"), std::string("\1\0\0\0\2\0\0\0", 8));
    EXPECT_FALSE(std::filesystem::exists(out.Path() / "Data" / "Bullet" / "notes.PRM"));
}
