// unittool's scene: the description grammar and a short run on a flat terrain.
#include "apps/unittool/UnitScene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

// Returns what Print writes, caught in a memory stream. The buffer and its size are only certain
// once the stream is closed, so the text is copied after fclose; the buffer then belongs to the
// caller and has to be freed.
std::string Printed(const UnitScene& scene) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    scene.Print(out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(UnitScene, RefusesBadDescriptionsNamingTheLine) {
    const char* bad[] = {
        "unit A x=1 z=2\nunit A x=3 z=4\n",  // the same name twice
        "unit A x=1 z=two\n",
        "unit A x=1 bearing=4\n",
        "kill B 3\n",
        "frames -1\n",
        "walk A\n",
        "unit A squad=0 x=1\n",
    };
    for (const char* text : bad) {
        // A fresh scene for each text keeps a unit A from an earlier one from making the next fail
        // as a duplicate.
        UnitScene scene;
        std::string error;
        EXPECT_FALSE(scene.Parse(text, &error)) << text;
        // Finding the prefix at position 0 means the message begins with the place of the mistake,
        // not merely mentions a line somewhere.
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

// A run may be asked for any number of frames an i32 holds, past a one-hour battle's 216000
// and past a million; a count beyond the i32 range, or below 0, is no count.
TEST(UnitScene, TakesAnyFrameCountOfTheI32Range) {
    // The limit is 2^31 - 1 = 2147483647, so the next number up has to be refused rather than wrap
    // to a negative count. The frames value of a refused row is only a filler and is never
    // compared.
    const struct {
        const char* count;
        bool taken;
        int32_t frames;
    } cases[] = {
        {"0", true, 0},
        {"216000", true, 216000},
        {"1000000", true, 1000000},
        {"1000001", true, 1000001},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-1", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        UnitScene scene;
        std::string error;
        const bool taken = scene.Parse(std::string("frames ") + c.count + "\nunit A x=1 z=2\n", &error);
        EXPECT_EQ(taken, c.taken) << error;
        if (taken) {
            EXPECT_EQ(scene.GetFrames(), c.frames);
        }
    }
}

TEST(UnitScene, RunsFramesAndPrintsContactsAndFlags) {
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    // Two zero bytes for each of 256 * 256 points, 131072 in all, give a terrain of one height, so
    // no slope gets between the units.
    folder.Write("Data/Map/Flat/Landscape/Heightmap.raw", std::string(256 * 256 * 2, '\0'));
    UnitScene scene;
    std::string error;
    // Eye and Far differ only by 200 in z, so Far lies straight ahead at local (0, 0, 1) and
    // within the sensor range of 300. Gone is nearer, just 20 away, but is killed at frame 5 of 10
    // and so must be missing from the contacts printed at the end.
    ASSERT_TRUE(scene.Parse("# a test\nframes 10\n"
                            "unit Eye x=500 z=500 sensor=300 angle=60 squad=1 # looks north\n"
                            "unit Far x=500 z=700 squad=2\n"
                            "unit Gone x=520 z=500 squad=2\n"
                            "kill Gone 5\n",
                            &error))
        << error;
    ASSERT_TRUE(scene.Setup("Data\\Map\\Flat", &error)) << error;
    scene.Run();
    std::string text = Printed(scene);
    platform::SetProgramFolder({});
    EXPECT_NE(text.find("frames: 10, units: 3"), std::string::npos) << text;
    EXPECT_NE(text.find("-> 1 Far distance 200.0 local (0.00, 0.00, 1.00) detected sensor-range sensor-cone aim-cone"),
              std::string::npos)
        << text;
    // The number before a name is the unit's place in the description counted from 0: Eye 0, Far
    // 1, Gone 2. A destroyed unit keeps its number and its line.
    EXPECT_NE(text.find("2 Gone at (520.0, 3.0, 500.0) squad 2 destroyed"), std::string::npos) << text;
    EXPECT_EQ(text.find("-> 2 Gone"), std::string::npos) << text;
}

TEST(UnitScene, MissingTerrainIsReported) {
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    UnitScene scene;
    std::string error;
    // Parsing succeeds without any terrain; only Setup reads the map, and its message has to name
    // the folder it was asked for.
    ASSERT_TRUE(scene.Parse("unit A x=1 z=1\n", &error));
    EXPECT_FALSE(scene.Setup("Data\\Map\\None", &error));
    EXPECT_NE(error.find("Data\\Map\\None"), std::string::npos);
    platform::SetProgramFolder({});
}

}  // namespace
