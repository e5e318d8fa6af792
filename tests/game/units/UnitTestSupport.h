#pragma once
// A program folder for the unit tests: the sample unit list with submarine and map-object
// records added, small box models, frame-information files, and effects that count their
// starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/DebugLog.h"
#include "engine/render/ModelCache.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "game/battle/MissionData.h"
#include "game/data/ByteCodec.h"
#include "game/data/UnitData.h"
#include "game/weapons/Effect.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/engine/render/model/ModelTestSupport.h"
#include "tests/support/TempFolder.h"

namespace unit_test {

// A unit-list record of a submarine or map-object section.
struct RecordDesc {
    std::string name = "Target";
    std::string file = "Box.yxf";
    int durability = 1000;
    float radar = 0;
    float sensor = 0;
    float angleDegrees = 60;
    int concealment = 0;
    int killEffect = -1;
    int sound = 0;
    float turnSpeed = 128.5f;
};

inline std::string RecordText(int number, const RecordDesc& r, bool ship) {
    std::string t = "(" + std::to_string(number) + ")" + r.name + "\n";
    t += "ファイル名 : " + r.file + "\n型式名 : TN-" + std::to_string(number) + "\n重量 : 1.0\n";
    t += "耐久値 : " + std::to_string(r.durability) + "\n";
    t += "前面装甲 : 1\n背面装甲 : 2\n側面装甲 : 3\n上面装甲 : 4\n下面装甲 : 5\n";
    t += "前進最高速度 : 0\n後進最高速度 : 0\n駆動力 : 0\n";
    t += "体旋回速度 : " + std::to_string(r.turnSpeed) + "\n腰旋回速度 : 0\n";
    t += "レーダーレンジ : " + std::to_string(r.radar) + "\nセンサーレンジ : " + std::to_string(r.sensor) + "\n";
    t += "センサーアングル : " + std::to_string(r.angleDegrees) + "\n";
    t += "隠蔽力 : " + std::to_string(r.concealment) + "\n積載数 : 0\n";
    for (const char* slot : {"左手武器", "右手武器", "左肩武器", "右肩武器", "左ポケット武器", "右ポケット武器", "本体武器１",
                             "本体武器２", "本体武器３", "本体武器４", "本体武器５"}) {
        t += std::string(slot) + " : 装備不可\n";
    }
    t += "デコイ : 0\nスモーク : 0\n撃破エフェクト : " + std::to_string(r.killEffect) + "\n";
    t += "計器スプライト領域（左） : 0\n計器スプライト領域（上） : 0\n計器スプライト領域（右） : 1\n計器スプライト領域（下） : 1\n";
    if (ship) {
        t += "移動音 : " + std::to_string(r.sound) + "\n";
    }
    t += "撃破音 : " + std::to_string(r.sound) + "\n説明 : test\n\n";
    return t;
}

// The section text "＜header＞\n総数 : n\n\n" followed by the records.
inline std::string SectionText(const char* header, const std::vector<RecordDesc>& records, bool ship) {
    std::string t = std::string(header) + "\n総数 : " + std::to_string(records.size()) + "\n\n";
    for (size_t i = 0; i < records.size(); ++i) {
        t += RecordText(int(i) + 1, records[i], ship);
    }
    return t;
}

// A temporary program folder holding Data\Unit.
class UnitFolder {
public:
    UnitFolder() { platform::SetProgramFolder(m_temp.Path()); }
    ~UnitFolder() { platform::SetProgramFolder({}); }
    UnitFolder(const UnitFolder&) = delete;
    UnitFolder& operator=(const UnitFolder&) = delete;

    // The sample unit list with the first country's submarine and map-object sections
    // replaced, compiled to Data\Unit\ユニットリスト.dat.
    void WriteUnitList(const std::vector<RecordDesc>& submarines, const std::vector<RecordDesc>& objects) {
        std::string text = CTempFolder::Read(std::filesystem::path(GM_SAMPLE_DATA_DIR) / "lists" / "ユニットリスト.txt");
        ReplaceSection(text, "＜潜水艦＞", SectionText("＜潜水艦＞", submarines, true));
        ReplaceSection(text, "＜マップオブジェクト＞", SectionText("＜マップオブジェクト＞", objects, false));
        m_temp.Write("Data/Unit/units.txt", platform::Utf8ToCp932(text));
        CUnitData list;
        if (getenv("UNIT_TEST_LOG")) DebugLog.Enable();
        ASSERT_TRUE(list.Load("Data\\Unit\\units.txt"));
        ASSERT_TRUE(list.Save(platform::Utf8ToCp932("Data\\Unit\\ユニットリスト.dat").c_str()));
    }

    // A model of one frame carrying a flat 2 x 2 mesh centred on the frame's origin.
    void WriteBoxModel(const char* name) {
        using namespace model_test;
        std::filesystem::create_directories(m_temp.Path() / "Data" / "Unit");
        CModelCache image;
        image.Clear();
        CModelCache::Frame root;
        SetText(root.name, sizeof root.name, "body");
        root.matrix.Identity();
        root.mesh = 0;
        root.id = 1;
        CModelCache::Frame mount;
        SetText(mount.name, sizeof mount.name, "mount");
        mount.matrix.Identity();
        mount.parent = 0;
        image.frames = {root, mount};
        CModelCache::Group group;
        group.levels = {MakeLevel(kBasic, 1000, "NONE")};
        image.groups = {group};
        image.SetValid(true);
        ASSERT_TRUE(image.Write((std::string("Data\\Unit\\") + name).c_str()));
    }

    // A frame-information file of i32 values.
    void WriteFrameInfo(const char* name, const std::vector<int32_t>& values) {
        CByteWriter out;
        for (int32_t v : values) out.I32(v);
        m_temp.Write(std::filesystem::path("Data/Unit") / name, out.Data());
    }

    void Write(const std::filesystem::path& relative, std::string_view bytes) const { m_temp.Write(relative, bytes); }
    const std::filesystem::path& Path() const { return m_temp.Path(); }

private:
    // Replaces the first section with the header (country 0's), up to the next header.
    static void ReplaceSection(std::string& text, const std::string& header, const std::string& to) {
        const size_t at = text.find(header + "\n");
        ASSERT_NE(at, std::string::npos) << header;
        const size_t end = text.find("\n＜", at);
        ASSERT_NE(end, std::string::npos) << header;
        text.replace(at, end + 1 - at, to + "\n");
    }

    CTempFolder m_temp;
};

inline UnitSetup MakeSetup(int32_t type, int32_t reg, CVector3 position = {}, int32_t yaw = 0, int32_t country = 0) {
    UnitSetup setup;
    setup.Country = country;
    setup.Type = type;
    setup.Reg = reg;
    setup.Position = position;
    setup.Yaw = yaw;
    return setup;
}

// An effect that counts what is done to it.
class CountingEffect : public CEffect {
public:
    void StartAt(const CVector3&) override { ++starts; active = true; }
    void StartAttached(CFrame* frame) override {
        ++starts;
        attachedTo = frame;
        active = true;
    }
    void Update() override { ++updates; }
    int32_t IsActive() const override { return active ? 1 : 0; }

    int starts = 0;
    int updates = 0;
    bool active = false;
    CFrame* attachedTo = nullptr;
};

// Headings turned at 300 angle units a frame for two frames: a plain i32 that runs on past the
// ends of its range as two's complement does.
struct HeadingCase {
    int32_t start;
    float turn;
    int32_t after;
};
inline constexpr HeadingCase kHeadingCases[] = {{1000, 1.0f, 1600},
                                                {-1000, -1.0f, -1600},
                                                {INT32_MAX - 600, 1.0f, INT32_MAX},
                                                {INT32_MIN + 600, -1.0f, INT32_MIN},
                                                {INT32_MAX - 100, 1.0f, INT32_MIN + 499},
                                                {INT32_MIN + 100, -1.0f, INT32_MAX - 499}};

}  // namespace unit_test
