// The sample effects, projectiles and weapon sounds that mkdata writes, loaded the way a battle
// loads them.
#include "apps/mkdata/EffectSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "apps/mkdata/BulletSteps.h"
#include "apps/mkdata/ListSteps.h"
#include "apps/mkdata/SoundSteps.h"
#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/Texture.h"
#include "game/data/BulletData.h"
#include "game/data/EffectData.h"
#include "game/data/SoundData.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"
#include "game/weapons/Effect.h"
#include "game/weapons/EffectMgr.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The sample's lists, effect and projectile models and sounds, built once for the suite.
class EffectStepsTest : public ::testing::Test {
protected:
    // Fills one temporary folder in which the list steps run first, then the effect steps and last
    // the one sound step the tests need. Of the list steps only those named in the set run. A step
    // that fails stops the build there, with its name in the message for lists and effects.
    static void SetUpTestSuite() {
        data_ = new CTempFolder;
        const BuildContext context{GM_SAMPLE_DATA_DIR, data_->Path()};
        const std::set<std::string> lists = {"unit list", "weapon list", "bullet list", "effect list", "sound list"};
        for (const BuildStep& step : ListBuildSteps())
            if (lists.count(step.name)) { ASSERT_TRUE(step.run(context)) << step.name; }
        for (const BuildStep& step : EffectBuildSteps()) ASSERT_TRUE(step.run(context)) << step.name;
        for (const BuildStep& step : SoundBuildSteps())
            if (std::strcmp(step.name, "sound samples") == 0) { ASSERT_TRUE(step.run(context)); }
    }
    static void TearDownTestSuite() {
        delete data_;
        data_ = nullptr;
    }
    // The program folder comes first, because the list is loaded by a relative Data name that has
    // to lead into the built sample. The graphics context must be up before the effect manager,
    // which is handed a plain pointer to it.
    void SetUp() override {
        platform::SetProgramFolder(data_->Path());
        ASSERT_TRUE(gfx_.Initialize(ContextFixture::GameDesc()));
        ASSERT_TRUE(effectList_.Load(SJIS("Data\\Effect\\エフェクトリスト.dat")));
        mgr_ = std::make_unique<EffectMgr>(gfx_.context.get(), ".");
    }
    // The manager goes while the context it points to is still alive. Clearing the program folder
    // keeps this suite's path from reaching later tests. The built data stays for the next test of
    // the suite.
    void TearDown() override {
        mgr_.reset();
        platform::SetProgramFolder({});
    }

    // Collects the frames that carry a mesh, in the model's own order, and leaves out those that
    // only group others. The pointers belong to the model, so callers use them before they release
    // the effect that holds it.
    static std::vector<CFrame*> MeshFrames(CModel* model) {
        std::vector<CFrame*> frames;
        for (int32_t i = 0; i < model->GetFrameCount(); ++i)
            if (model->GetFrame(i)->GetMesh() != nullptr) frames.push_back(model->GetFrame(i));
        return frames;
    }

    // Shared by the whole suite, and the tests only read from it: a test that wrote here would
    // change what the following ones load.
    static CTempFolder* data_;
    ContextFixture gfx_;
    CEffectData effectList_;
    std::unique_ptr<EffectMgr> mgr_;
};

CTempFolder* EffectStepsTest::data_ = nullptr;

// The texture-coordinate extent of a mesh: the part of its texture one cell shows.
struct UvSpan {
    float u = 0, v = 0;
};
// Takes the largest coordinates and no smallest ones, so the result is a cell's size only for a
// mesh that starts at 0,0. A mesh set on the second of four columns would give u = 0.5 instead of
// 0.25 and fail the comparison. Without mesh data the span is 0,0, which matches no layout.
UvSpan SpanOf(CMesh* mesh) {
    UvSpan span;
    MeshData* data = mesh->GetMeshData();
    if (data == nullptr) return span;
    for (const MeshVertex& vertex : data->vertices) {
        span.u = std::max(span.u, vertex.tex0[0]);
        span.v = std::max(span.v, vertex.tex0[1]);
    }
    return span;
}

// A 32-bit top-down Targa as mkdata writes it.
struct Tga {
    int width = 0, height = 0;
    std::string bytes;
    // Skips the 18 header bytes, then counts four bytes a pixel with alpha as the last. In a
    // picture 256 wide, pixel 2,1 has its alpha at 18 + (256 + 2) * 4 + 3 = 1053. There is no
    // range check, so x and y must lie inside a picture that ReadTga accepted.
    uint8_t Alpha(int x, int y) const { return uint8_t(bytes[18 + (size_t(y) * size_t(width) + size_t(x)) * 4 + 3]); }
};
// A width of 0 tells the caller that the file is missing, short or of another layout. The size has
// to match exactly, so a file with an id field, compression or a footer is turned down as well.
Tga ReadTga(const fs::path& file) {
    Tga tga;
    tga.bytes = CTempFolder::Read(file);
    if (tga.bytes.size() < 18) return tga;
    // Low byte first: 0x00 then 0x01 gives 256. The casts matter where char is signed, since a
    // byte such as 0x80 would otherwise turn negative and spoil the result.
    tga.width = uint8_t(tga.bytes[12]) | uint8_t(tga.bytes[13]) << 8;
    tga.height = uint8_t(tga.bytes[14]) | uint8_t(tga.bytes[15]) << 8;
    if (tga.bytes.size() != 18 + size_t(tga.width) * size_t(tga.height) * 4) tga.width = tga.height = 0;
    return tga;
}

TEST_F(EffectStepsTest, EveryEffectTheListsNameLoadsWithATexturedModel) {
    std::set<std::pair<int32_t, int32_t>> keys = {{EffectMgr::kExplosion, 0}};  // map objects' explosion
    CWeaponData weapons;
    ASSERT_TRUE(weapons.Load(SJIS("Data\\Weapon\\武器リスト.dat")));
    // A negative effect number in a record means it has no such effect. The set drops repeats, so
    // an effect shared by several weapons is loaded once.
    for (int s = 0; s < CWeaponData::kSectionCount; ++s)
        for (const WeaponRecord& r : weapons.GetSection(s))
            if (r.FireEffect >= 0) keys.insert({EffectMgr::kMuzzleFlash, r.FireEffect});
    CBulletData bullets;
    ASSERT_TRUE(bullets.Load(SJIS("Data\\Bullet\\弾リスト.dat")));
    for (int s = 0; s < CBulletData::kSectionCount; ++s) {
        for (const BulletRecord& r : bullets.GetSection(s)) {
            if (r.FlightEffect >= 0) keys.insert({EffectMgr::kTrail, r.FlightEffect});
            if (r.ImpactEffect >= 0) keys.insert({EffectMgr::kImpact, r.ImpactEffect});
        }
    }
    CUnitData units;
    ASSERT_TRUE(units.Load(SJIS("Data\\Unit\\ユニットリスト.dat")));
    for (int s = 0; s < CUnitData::kSectionCount; ++s)
        for (const UnitRecord& r : units.GetSection(s))
            if (r.KillEffect >= 0) keys.insert({EffectMgr::kExplosion, r.KillEffect});
    // Guards against lists that load but hold next to nothing, with which the loop below would
    // pass having checked very little.
    ASSERT_GT(keys.size(), 8u);
    for (const auto& [kind, index] : keys) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << " record " << index);
        CEffect* effect = mgr_->CreateEffect(ListKey{kind, index});
        ASSERT_NE(effect, nullptr) << "the effect list lacks the record";
        ASSERT_NE(effect->GetModel(), nullptr) << "its model did not load";
        const std::vector<CFrame*> frames = MeshFrames(effect->GetModel());
        ASSERT_FALSE(frames.empty());
        for (CFrame* frame : frames) {
            CMaterial* material = frame->GetMesh()->GetFirstMaterial();
            ASSERT_NE(material, nullptr);
            EXPECT_NE(material->GetTexture(0), nullptr) << "its texture did not load";
        }
        effect->Release();
    }
}

// Each kind's meshes show one cell of its atlas, the cells the effect steps through are drawn,
// and each cell's rim stays empty so that filtering takes nothing from its neighbours.
TEST_F(EffectStepsTest, MeshesShowOneAtlasCellAndTheCellsTheEffectsStepThroughAreDrawn) {
    // The cell sizes give the grid: 0.25 by 0.25 is 4 by 4 = 16 cells, and 0.125 by 0.125 is 8 by
    // 8 = 64. The 0.1640625 is 42/256, so on a texture 256 rows high six cells take 252 rows and
    // leave 4 over.
    struct Layout {
        int kind;
        int index;        // -1: every record of the kind
        UvSpan cell;      // the cell's size in texture units
        int cellsShown;   // cells the effect steps through, from the first
        bool faceCamera;  // mesh frames turned to the camera
    } const layouts[] = {
        {EffectMgr::kMuzzleFlash, 0, {1.0f, 0.25f}, 2, false},      // single flash: cells 0, 1
        {EffectMgr::kMuzzleFlash, 1, {1.0f, 0.1640625f}, 6, false},  // continuous flash: cells 0-5
        {EffectMgr::kImpact, -1, {0.25f, 0.25f}, 16, true},
        {EffectMgr::kTrail, -1, {0.125f, 1.0f}, 8, true},
        {EffectMgr::kExplosion, -1, {0.125f, 0.125f}, 64, true},
    };
    for (const Layout& layout : layouts) {
        const int first = layout.index < 0 ? 0 : layout.index;
        const int last = layout.index < 0 ? effectList_.GetCount(layout.kind) - 1 : layout.index;
        for (int index = first; index <= last; ++index) {
            SCOPED_TRACE(testing::Message() << "kind " << layout.kind << " record " << index);
            CEffect* effect = mgr_->CreateEffect(ListKey{layout.kind, index});
            ASSERT_NE(effect, nullptr);
            ASSERT_NE(effect->GetModel(), nullptr);
            for (CFrame* frame : MeshFrames(effect->GetModel())) {
                const UvSpan span = SpanOf(frame->GetMesh());
                EXPECT_FLOAT_EQ(span.u, layout.cell.u);
                EXPECT_FLOAT_EQ(span.v, layout.cell.v);
                EXPECT_EQ(frame->GetBillboard() == CFrame::kFaceCamera, layout.faceCamera);
            }
            CTexture* texture = MeshFrames(effect->GetModel())[0]->GetMesh()->GetFirstMaterial()->GetTexture(0);
            ASSERT_NE(texture, nullptr);
            // The conversion comes before the backslashes are replaced, because in code page 932
            // the backslash's byte can also be the second half of a two-byte character. In UTF-8
            // it can only be a backslash.
            std::string name = platform::Cp932ToUtf8(texture->GetName());
            std::replace(name.begin(), name.end(), '\\', '/');
            const Tga tga = ReadTga(data_->Path() / name);
            ASSERT_GT(tga.width, 0) << texture->GetName();
            EXPECT_EQ(tga.width, texture->GetWidth());
            const int cellW = int(layout.cell.u * float(tga.width)), cellH = int(layout.cell.v * float(tga.height));
            const int columns = tga.width / cellW;
            // Cells run left to right, then down. With 4 columns, cell 5 is in column 1 of row 1.
            for (int cell = 0; cell < layout.cellsShown; ++cell) {
                const int left = (cell % columns) * cellW, top = (cell / columns) * cellH;
                int lit = 0, rim = 0;
                for (int y = top; y < top + cellH; ++y) {
                    for (int x = left; x < left + cellW; ++x) {
                        const bool edge = x == left || y == top || x == left + cellW - 1 || y == top + cellH - 1;
                        (edge ? rim : lit) += tga.Alpha(x, y) != 0 ? 1 : 0;
                    }
                }
                // The outermost ring of pixels counts as rim and the rest as lit. A 64 by 64 cell
                // needs more than 4096 / 20 = 204 lit pixels inside the ring.
                EXPECT_GT(lit, cellW * cellH / 20) << "cell " << cell << " is nearly empty";
                EXPECT_EQ(rim, 0) << "cell " << cell << " reaches its rim";
            }
            effect->Release();
        }
    }
}

TEST_F(EffectStepsTest, ATrailHasASegmentForEveryFrameOfItsCycleUnderABareRoot) {
    for (int index = 0; index < effectList_.GetCount(EffectMgr::kTrail); ++index) {
        SCOPED_TRACE(testing::Message() << "trail " << index);
        CEffect* trail = mgr_->CreateEffect(ListKey{EffectMgr::kTrail, index});
        ASSERT_NE(trail, nullptr);
        ASSERT_NE(trail->GetModel(), nullptr);
        // One segment moves up to the projectile each frame of the 32-frame cycle: fewer
        // segments would leave gaps in the trail.
        EXPECT_EQ(MeshFrames(trail->GetModel()).size(), 32u);
        // MeshFrames skips frames without a mesh, so a first frame that had one would be counted
        // among the 32 segments.
        EXPECT_EQ(trail->GetModel()->GetFirstFrame()->GetMesh(), nullptr);
        trail->Release();
    }
}

TEST_F(EffectStepsTest, ProjectileTrailsFollowTheFlameAtTheTail) {
    CBulletData bullets;
    ASSERT_TRUE(bullets.Load(SJIS("Data\\Bullet\\弾リスト.dat")));
    for (int section = 1; section <= 4; ++section) {  // shells, grenades, missiles, rockets
        for (const BulletRecord& record : bullets.GetSection(section)) {
            SCOPED_TRACE(platform::Cp932ToUtf8(record.FileName));
            ModelDesc desc;
            const int length = std::snprintf(desc.name, sizeof desc.name, "Data\\Bullet\\%s", record.FileName);
            // snprintf returns the length it wanted to write, so this catches a path that was cut
            // to fit the descriptor.
            ASSERT_LT(length, int(sizeof desc.name));
            desc.unique = 1;
            CModel* model = gfx_.context->GetModelMgr()->CreateModel(desc);
            ASSERT_NE(model, nullptr);
            model->UpdateMatrix();
            // The trail frame is found by its index, and the name check below notices when a
            // change in the model's frame order puts another frame there.
            CFrame* flame = model->GetFrame(kSampleTrailFrame);
            ASSERT_NE(flame, nullptr);
            EXPECT_TRUE(flame->IsName("Frame3_000bMFlare_Layer1"));
            // Element 4,3 is the z part of the frame's translation, and the projectile points
            // along +z, so a flame at the tail has a negative value.
            EXPECT_LT(flame->GetWorldMatrix().Get(4, 3), 0.0f) << "behind the middle";
            EXPECT_GT(model->GetBoxMax()->z, 0.0f) << "the nose ahead";
            model->Release();
        }
    }
}

// A mono 16-bit WAV's samples; empty when the file is not one.
std::vector<int16_t> WavSamples(const fs::path& file) {
    // The samples start 8 bytes after the "data" mark, past the mark and its size field. That size
    // is not read: everything up to the end of the file is taken, so a chunk after the samples
    // would be counted as sound.
    const std::string bytes = CTempFolder::Read(file);
    const size_t data = bytes.find("data");
    if (bytes.compare(0, 4, "RIFF") != 0 || data == std::string::npos || data + 8 > bytes.size()) return {};
    std::vector<int16_t> samples((bytes.size() - data - 8) / 2);
    std::memcpy(samples.data(), bytes.data() + data + 8, samples.size() * 2);
    return samples;
}

TEST_F(EffectStepsTest, TheDryFireClickAndTheWhizzesAreShortAudibleWeaponSounds) {
    CSoundData sounds;
    ASSERT_TRUE(sounds.Load(SJIS("Data\\SOUND\\効果音リスト.dat")));
    constexpr int kWeaponSounds = 2;
    for (int number = 108; number <= 114; ++number) {  // the click, then six whizzes
        SCOPED_TRACE(number);
        // Sound numbers count from 1 and list records from 0, so the click, number 108, is record
        // 107.
        const SoundRecord* record = sounds.GetData(ListKey{kWeaponSounds, number - 1});
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->Kind, 1) << "played where it happens";
        for (const auto& [folder, rate] : {std::pair{"44K", 44100}, std::pair{"22K", 22050}}) {
            const std::vector<int16_t> pcm =
                WavSamples(data_->Path() / "Data" / "SOUND" / folder / platform::Cp932ToUtf8(record->FileName));
            ASSERT_FALSE(pcm.empty()) << folder;
            // In mono one sample is one step in time, so half a second is 22050 samples at 44100
            // Hz and 11025 at 22050 Hz.
            EXPECT_LE(pcm.size(), size_t(rate) / 2) << "longer than half a second";
            int peak = 0;
            // Widened to int first, because the positive of -32768 does not fit in 16 bits. The
            // 8000 asked for below is about a quarter of full scale.
            for (int16_t s : pcm) peak = std::max(peak, std::abs(int(s)));
            EXPECT_GT(peak, 8000);
        }
    }
}

}  // namespace
