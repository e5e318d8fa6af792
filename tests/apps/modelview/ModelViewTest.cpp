#include <gtest/gtest.h>

#include <set>

#include "engine/render/ModelCache.h"
#include "platform/files/GamePath.h"
#include "tests/engine/render/model/ModelTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

TEST(ModelViewTest, WritesAPictureOfTheModel) {
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    CModelCache image;
    model_test::FillSample(image, "NONE");
    // A gentle sway, so that the quad stays in view.
    image.animations[0].positionKeys = {{0, 0, 0, 0}, {1, 0.1f, 0, 0}, {2, 0.2f, 0, 0}};
    ASSERT_TRUE(image.Write("a.yxf"));
    platform::SetProgramFolder({});
    // The OpenGL driver's own leftovers at exit are not this test's subject.
    ToolRun run = RunToolCommand("cd '" + folder.Path().string() + "' && ASAN_OPTIONS=detect_leaks=0 " MODELVIEW_EXE
                                 " a.yxf --shot out.bmp");
    if (run.status == 77) GTEST_SKIP() << "no OpenGL display";
    ASSERT_EQ(run.status, 0);
    std::string bmp = CTempFolder::Read(folder.Path() / "out.bmp");
    ASSERT_EQ(bmp.size(), 54u + 800 * 600 * 3);
    // The model stands out of the clear colour.
    std::set<std::string> colours;
    for (size_t i = 54; i + 3 <= bmp.size(); i += 3) colours.insert(bmp.substr(i, 3));
    EXPECT_GT(colours.size(), 1u);
}

TEST(ModelViewTest, RefusesMissingFilesAndBadArguments) {
    CTempFolder folder;
    std::string cd = "cd '" + folder.Path().string() + "' && ";
    EXPECT_EQ(RunToolCommand(cd + MODELVIEW_EXE " a.yxf").status, 2);
    int missing = RunToolCommand(cd + MODELVIEW_EXE " none.yxf --shot out.bmp").status;
    EXPECT_TRUE(missing == 1 || missing == 77);
}
