#pragma once
// Projectile and cartridge pools on a flat battle map: a power loader to shoot at, a shooter
// unit with a weapon, a muzzle frame to fire from, buildings with collision faces, and a sound
// on a loopback device whose playing channels the tests count.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/battle/BuildingObject.h"
#include "game/shell/SoundEffect.h"
#include "game/weapons/ModelBullet.h"
#include "game/weapons/Weapon.h"
#include "platform/audio/AudioDevice.h"
#include "platform/encoding/Encoding.h"
#include "tests/game/units/LoaderTestSupport.h"
#include "tests/game/weapons/ToneSound.h"
#include "tests/platform/audio/NullAudioDriver.h"
#include "tests/platform/audio/TestWav.h"
#include "tests/support/TempFolder.h"

namespace projectile_test {

constexpr int32_t kSectorsPerRow = 256 / 4;
constexpr int kRate = 44100;

// A frame whose world matrix points its forward axis along dir (a unit vector in the x-z plane
// or straight along y) from position.
inline void Aim(CFrame& frame, const CVector3& position, const CVector3& dir) {
    CVector3 up(0, 1, 0);
    if (dir.y != 0.0f) up = CVector3(0, 0, 1);
    CVector3 right;
    right.Cross(up, dir);
    CMatrix m;
    m.Identity();
    m.Set(1, 1, right.x), m.Set(1, 2, right.y), m.Set(1, 3, right.z);
    m.Set(2, 1, up.x), m.Set(2, 2, up.y), m.Set(2, 3, up.z);
    m.Set(3, 1, dir.x), m.Set(3, 2, dir.y), m.Set(3, 3, dir.z);
    m.Set(4, 1, position.x), m.Set(4, 2, position.y), m.Set(4, 3, position.z);
    frame.SetWorldMatrix(m);
}

// Where a pool's entry is: the centre of its model, or its position for a rifle round or an
// entry without a model.
inline CVector3 EntryCentre(const CBullet& pool, int32_t index) {
    CVector3 centre = pool.GetCurrentPosition(index);
    if (pool.GetType() != kBulletRifle && pool.GetType() != kBulletProbe) {
        if (const CModel* model = static_cast<const CModelBullet&>(pool).GetModel(index)) model->GetCenter(&centre);
    }
    return centre;
}

class ProjectileFixture : public loader_test::LoaderFixture {
protected:
    // A new loader of the class (the caller holds its reference) with the loader model, of the
    // durability, standing at the place.
    template <class Loader>
    Loader* NewLoader(const CVector3& at, int32_t durability) {
        auto* unit = new Loader();
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "%s", kModel);
        desc.animationChannels = 12;
        unit->Attach(models.CreateModel(desc), map.get());
        EXPECT_TRUE(unit->LoadFrameInfo(kFrameInfo));
        unit->Spec.MaxDurability = durability;
        unit->SetDurability(durability);
        unit->SetPlace(at);
        return unit;
    }

    void SetUp() override {
        LoaderFixture::SetUp();
        mapData.SetGrid(kSide, kSide);
        mapData.SectorObjects().assign(size_t(mapData.GetSectorCount()), {});
        weapon.SetOwner(&shooter);
        CAudioDevice::SetDefaultOptions({.loopback = true, .deviceName = {}});
        Silence();
        tone_sound::WriteTone(folder, kRate);
    }
    void TearDown() override {
        sound.Release();
        CAudioDevice::SetDefaultOptions({});
        LoaderFixture::TearDown();
    }

    // The sample list text compiled to Data/<folder>/<name>.dat.
    template <class List>
    void CompileSample(const std::string& folderName, const std::string& name) {
        const std::string text = CTempFolder::Read(std::filesystem::path(GM_SAMPLE_DATA_DIR) / "lists" / (name + ".txt"));
        folder.Write("Data/" + folderName + "/list.txt", platform::Utf8ToCp932(text));
        List list;
        ASSERT_TRUE(list.Load(("Data\\" + folderName + "\\list.txt").c_str()));
        ASSERT_TRUE(list.Save(platform::Utf8ToCp932("Data\\" + folderName + "\\" + name + ".dat").c_str()));
    }

    // A new handle on a one-second tone (the caller takes its reference).
    CSoundEffect* Tone() { return tone_sound::MakeTone(sound); }
    // Sounds playing: channels are taken lowest first, and the loopback device never advances,
    // so a started sound plays on and the next free channel tells how many play.
    int Playing() {
        CSoundEffect* probe = Tone();
        const int handle = probe->Play(-1);
        EXPECT_GE(handle, 0);
        sound.GetSoundMgr()->GetDevice()->StopSound(handle);
        probe->Release();
        return handle & (kChannels - 1);
    }
    // Every sound stopped: a new sound context.
    void Silence() {
        sound.Release();
        ASSERT_TRUE(sound.Initialize(CSoundSettings{1, 0, 2, kRate, 255, kChannels, 50, 1000, 1.0f, 0}));
    }

    // A destructible box-shaped building of width x height x depth standing at (x, 0, z),
    // listed in the sectors around it.
    void AddBuilding(float width, float height, float depth, float x, float z) {
        CModelCache image;
        FillModelParts(image, {ModelPart{.name = "Root"},
                               ModelPart{.name = "Box", .parent = 0, .size = {width, height, depth}}});
        const std::string file = "box" + std::to_string(buildings++) + ".yxf";
        ASSERT_TRUE(WriteModelImage(folder.Path() / "Data" / "Map" / "Test" / "MapObject" / file, image));
        objectList += "(" + std::to_string(buildings) + ")\n名称       : building\nファイル名 : " + file + "\n";
        MapObjectPlacement p;
        std::strcpy(p.Name, "building");
        p.Type = 2;
        p.Reg = buildings - 1;
        p.Destructible = 1;
        p.Position = CVector3(x, 0.0f, z);
        const int32_t index = int32_t(mapData.Placements().size());
        mapData.Placements().push_back(p);
        for (int32_t row = int32_t((z - 32) / 16); row <= int32_t((z + 32) / 16); ++row)
            for (int32_t col = int32_t((x - 32) / 16); col <= int32_t((x + 32) / 16); ++col)
                mapData.SectorObjects()[size_t(row * kSectorsPerRow + col)].push_back(index);
    }
    void LoadWithBuildings() {
        const std::string list = "＜フリーオブジェクト＞\n総数 : 0\n＜木オブジェクト＞\n総数 : 0\n＜建物オブジェクト＞\n総数 : " +
                                 std::to_string(buildings) + "\n" + objectList + "＜橋オブジェクト＞\n総数 : 0\n";
        folder.Write("Data/Map/Test/MapObject/" + platform::Utf8ToCp932("マップオブジェクトリスト.txt"),
                     platform::Utf8ToCp932(list));
        LoadMap();
        ASSERT_EQ(map->GetMapObjectCount(), buildings);
    }
    // The ground kind (low 4 bits of the cell's first word) of the cell under (x, z).
    void SetGroundKind(float x, float z, uint32_t kind) {
        MapCell* cell = map->GetCellPtr(x, z);
        ASSERT_NE(cell, nullptr);
        cell->Flags = (cell->Flags & ~0xFu) | kind;
    }

    static constexpr int kChannels = 64;
    CY3DSoundContext sound;
    loader_test::TestLoader shooter;
    CWeapon weapon{0, 0};
    CFrame muzzle{nullptr, 0};
    int32_t buildings = 0;
    std::string objectList;
};

}  // namespace projectile_test
