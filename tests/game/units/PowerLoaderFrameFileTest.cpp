// A unit's frame-information file is read to the end of its record: bytes after it (however
// many) are ignored, and a file that ends early sets what it holds.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/units/LoaderTestSupport.h"

using namespace loader_test;

namespace {

constexpr size_t kRecordBytes = 192;
constexpr size_t kMountsAt = 148;

class LoaderFrameFileTest : public LoaderFixture {
protected:
    // A new loader with the sample model, after LoadFrameInfo on bytes; loads is its result.
    TestLoader& Loaded(const std::string& bytes, bool& loads) {
        folder.Write("Data/Unit/Case.PRM", bytes);
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "%s", kModel);
        desc.animationChannels = 12;
        loader = std::make_unique<TestLoader>();
        loader->Attach(models.CreateModel(desc), nullptr);
        EXPECT_NE(loader->GetModel(), nullptr);
        loads = loader->LoadFrameInfo("Data\\Unit\\Case.PRM");
        return *loader;
    }
    CFrame* ModelFrame(int32_t position) const { return loader->GetModel()->GetFrame(position); }
};

TEST_F(LoaderFrameFileTest, BytesAfterTheRecordAreIgnoredWhateverTheirLength) {
    const std::string good = LoaderFrameInfo();
    ASSERT_EQ(good.size(), kRecordBytes);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one byte past 4096", good + std::string(4097 - good.size(), '\xFF')},
        {"a megabyte more", good + std::string(1 << 20, '\x05')},
        {"a second record", good + good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool loads = false;
        TestLoader& l = Loaded(c.bytes, loads);
        EXPECT_TRUE(loads);
        EXPECT_EQ(l.AnimStart[1], 40);
        EXPECT_EQ(l.AnimEnd[14], 590);
        EXPECT_EQ(l.StepFrames[0], 70);
        EXPECT_EQ(l.GetUpperBodyFrame(), ModelFrame(loader_model::kUpperBodyFrame));
        EXPECT_EQ(l.GetLegFrame(), ModelFrame(loader_model::kLegsFrame));
        for (int slot = 0; slot < 11; ++slot) {
            EXPECT_EQ(l.GetWeaponFrame(slot), ModelFrame(loader_model::kFirstMountFrame + slot)) << slot;
        }
    }
}

TEST_F(LoaderFrameFileTest, AFileThatEndsEarlySetsWhatItHolds) {
    const std::string good = LoaderFrameInfo();
    const struct {
        const char* what;
        size_t size;
        bool loads;
        bool ranges, ends, bodyFrames;
        int mounts;  // mount frames set, from slot 0
    } cases[] = {
        {"cut inside the sixth mount", kMountsAt + 5 * 4 + 2, true, true, true, true, 5},
        {"cut after the leg frame", kMountsAt, true, true, true, true, 0},
        {"cut after the range starts", 4 + 17 * 4, true, true, false, false, 0},
        {"the version alone", 4, true, false, false, false, 0},
        {"part of the version", 3, false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool loads = false;
        TestLoader& l = Loaded(good.substr(0, c.size), loads);
        EXPECT_EQ(loads, c.loads);
        // Values the file does not reach keep what the new loader had.
        EXPECT_EQ(l.AnimStart[1], c.ranges ? 40 : 0);
        // The step frames follow the range starts whenever the file loads.
        EXPECT_EQ(l.StepFrames[0], c.ranges ? 70 : c.loads ? 30 : 0);
        EXPECT_EQ(l.AnimEnd[14], c.ends ? 590 : 0);
        EXPECT_EQ(l.GetUpperBodyFrame(), c.bodyFrames ? ModelFrame(loader_model::kUpperBodyFrame) : nullptr);
        EXPECT_EQ(l.GetLegFrame(), c.bodyFrames ? ModelFrame(loader_model::kLegsFrame) : nullptr);
        for (int slot = 0; slot < 11; ++slot) {
            CFrame* expected = slot < c.mounts ? ModelFrame(loader_model::kFirstMountFrame + slot) : nullptr;
            EXPECT_EQ(l.GetWeaponFrame(slot), expected) << slot;
        }
    }
}

}  // namespace
