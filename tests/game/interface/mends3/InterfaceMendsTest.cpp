// The map mode's probe circles have the probes' detection radius times the zoom; the radar's
// map window is one indexed quad in dynamic buffers, drawn with DrawIndexedPrimitive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/MathTable.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionMgr.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MapMode.h"
#include "game/interface/MapModeSensorRanges.h"
#include "game/interface/RadarPanel.h"
#include "game/weapons/ProveBullet.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/VertexBuffer.h"
#include "tests/engine/render/context/ContextFixture.h"

namespace {

// A probe pool whose entries the test puts on the ground.
class PlacedProbes : public CProveBullet {
public:
    // Writes the entry's state and the x and z of its matrix's translation row directly, so no
    // probe has to be fired and landed first. The height is left as it was, which is enough here
    // because WorldToScreen takes only x and z.
    void Place(int32_t n, float x, float z) {
        m_entries[size_t(n)].State = kProjectilePlaced;
        m_entries[size_t(n)].Matrix.Set(4, 1, x);
        m_entries[size_t(n)].Matrix.Set(4, 3, z);
    }
};

// Both entries of the pool are attached, but only entry 1 is placed, so one pass checks the hidden
// and the shown case together.
TEST(SensorRangesMend, APlacedProbesCircleIsItsDetectionRadiusTimesTheZoom) {
    InitMathTables();
    PlacedProbes pool;
    BulletSetup setup;
    setup.Type = kBulletProbe;
    setup.EntryCount = 2;
    setup.Range = 40.0f;
    pool.Configure(setup, nullptr);
    pool.Place(1, 600.0f, 1000.0f);
    CMapModeSensorRanges ranges;
    ranges.SetProbeCount(2);
    ASSERT_TRUE(ranges.SetProbe(0, &pool, 0));
    ASSERT_TRUE(ranges.SetProbe(1, &pool, 1));
    EXPECT_FLOAT_EQ(ranges.GetProbes()[1].radius, 40.0f);
    const int32_t scroll[2] = {-100, -300};
    // The same object goes through every zoom, shrinking and then growing, so a radius scaled on
    // top of the previous one would show up. The rims expected are 40, 20 and 80 pixels.
    for (float zoom : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(zoom);
        ranges.SetZoom(zoom);
        ranges.UpdateProbes(scroll, zoom);
        EXPECT_FALSE(ranges.GetProbes()[0].shown) << "not placed";
        const CMapModeSensorRanges::Probe& probe = ranges.GetProbes()[1];
        ASSERT_TRUE(probe.shown);
        int32_t centre[2];
        MapMode::WorldToScreen(scroll, zoom, 600.0f, 1000.0f, centre);
        EXPECT_EQ(probe.x, centre[0]);
        EXPECT_EQ(probe.y, centre[1]);
        // Samples nine vertices, 1, 17 and so on up to 129. Vertex 0 is left out of the rim check.
        for (size_t i = 1; i < 130; i += 16)
            EXPECT_NEAR(std::hypot(probe.vertices[i].x - float(centre[0]), probe.vertices[i].y - float(centre[1])),
                        40.0f * zoom, 0.01f)
                << "rim vertex " << i;
    }
}

// The sample game's last campaign mission with its map on the recording device, and the
// console over it.
class RadarBuffersTest : public ::testing::Test {
protected:
    // The order matters: the program folder must be set before the mission is built from it, and
    // the console needs the finished world. A failed ASSERT returns early and leaves the later
    // members null.
    void SetUp() override {
        InitMathTables();
        ASSERT_TRUE(gfx.Initialize(ContextFixture::GameDesc()));
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        manager = std::make_unique<CMissionMgr>(gfx.context.get(), nullptr, nullptr, ".");
        world = manager->BuildMission(0, 10, nullptr);
        ASSERT_NE(world, nullptr);
        console = std::make_unique<ConsoleSystem>(world, ".");
        ASSERT_TRUE(console->Init());
        world->SetConsole(console.get());
        world->Update();
    }
    // The world lets go of the console before the console is destroyed, and the console goes
    // before the manager that built its world. The null check covers a SetUp that stopped early.
    void TearDown() override {
        if (world) world->SetConsole(nullptr);
        console.reset();
        manager.reset();
        platform::SetProgramFolder({});
    }

    // Index of the first matching call, or the number of calls when there is none. A missing call
    // therefore also fails an EXPECT_LT against the draw's index.
    size_t CallAt(const std::string& call) const {
        const auto& calls = gfx.record.calls;
        return size_t(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }

    // Declared first, so it is destroyed last and the device outlives whatever was built on it.
    ContextFixture gfx;
    std::unique_ptr<CMissionMgr> manager;
    CBattleWorld* world = nullptr;
    std::unique_ptr<ConsoleSystem> console;
};

TEST_F(RadarBuffersTest, TheMapWindowIsAnIndexedQuadInDynamicBuffers) {
    CRadarPanel* radar = console->GetRadarPanel();
    ASSERT_NE(radar, nullptr);
    const gfx::VertexBuffer* vertices = radar->GetMapVertices();
    const gfx::IndexBuffer* indices = radar->GetMapIndices();
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    // Four vertices of 28 bytes make 112, the same stride the SetStreamSource check expects.
    EXPECT_EQ(vertices->GetLength(), 112u);
    EXPECT_EQ(indices->GetLength(), 24u);
    for (const gfx::Buffer* buffer : {static_cast<const gfx::Buffer*>(vertices), static_cast<const gfx::Buffer*>(indices)}) {
        EXPECT_EQ(buffer->GetUsage(), gfx::D3DUSAGE_DYNAMIC | gfx::D3DUSAGE_WRITEONLY);
        EXPECT_EQ(buffer->GetPool(), gfx::D3DPOOL_DEFAULT);
    }
    // Transformed position, diffuse colour and one texture coordinate pair: 16 + 4 + 8 = 28 bytes.
    EXPECT_EQ(vertices->GetFVF(), 0x144u);
    EXPECT_EQ(indices->GetFormat(), gfx::D3DFMT_INDEX16);
    // Two triangles sharing the edge from 1 to 3. Only these six 16-bit indices, 12 bytes, are
    // compared.
    const uint16_t quad[6] = {0, 1, 3, 1, 2, 3};
    EXPECT_EQ(std::memcmp(indices->GetData(), quad, sizeof quad), 0);

    // Every update turns the window and writes it into the vertex buffer.
    for (int frame = 0; frame < 3; ++frame) {
        world->Update();
        console->Update(false);
        EXPECT_EQ(std::memcmp(vertices->GetData(), radar->GetMapQuad().data(), 112), 0) << "frame " << frame;
    }
    // Drops the calls recorded by setup and updates, so the indices below refer to this Draw
    // alone.
    gfx.ForgetCalls();
    ASSERT_TRUE(radar->Draw());
    // The map window is drawn first (the marks and the frame over it), from its buffers.
    const auto& calls = gfx.record.calls;
    const auto draw = std::find_if(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("Draw", 0) == 0; });
    ASSERT_NE(draw, calls.end());
    // Triangle list, base vertex 0, lowest index 0, four vertices, start index 0, two triangles.
    EXPECT_EQ(*draw, "DrawIndexedPrimitive(4,0,0,4,0,2)");
    const size_t at = size_t(draw - calls.begin());
    EXPECT_LT(CallAt("SetStreamSource(0,buffer,0,28)"), at);
    EXPECT_LT(CallAt("SetIndices(buffer)"), at);
}

}  // namespace
