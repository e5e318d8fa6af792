#pragma once
// A program folder holding the sample unit, weapon and AI lists (compiled from the
// repository's text sources), and helpers to look at a player data's whole state.
#include "game/data/AiData.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"
#include "tests/game/shell/data/ShellDataFixture.h"

#include <string>

// List classes with write access to their records, to make short lists.
struct EditableUnitData : CUnitData {
    void Keep(int section, size_t count) { m_sections[section].resize(count); }
};
struct EditableWeaponData : CWeaponData {
    void Keep(int section, size_t count) { m_sections[section].resize(count); }
};

class PlayerDataTest : public ShellDataTest {
protected:
    void SetUp() override {
        ShellDataTest::SetUp();
        CompileSample<CUnitData>("ユニットリスト", "Unit");
        CompileSample<CWeaponData>("武器リスト", "Weapon");
        CompileSample<CAiData>("ＡＩリスト", "AI");
    }

    // The sample list's text to Data/<folder>/<name>.dat.
    template <class List>
    void CompileSample(const std::string& name, const std::string& folder) {
        const std::string text = CTempFolder::Read(std::filesystem::path(GM_SAMPLE_DATA_DIR) / "lists" / (name + ".txt"));
        const std::string base = "Data/" + folder + "/" + name;
        temp_.Write(base + ".txt", platform::Utf8ToCp932(text));
        List list;
        ASSERT_TRUE(list.LoadText(platform::Utf8ToCp932(base + ".txt").c_str()));
        ASSERT_TRUE(list.Save(platform::Utf8ToCp932(base + ".dat").c_str()));
    }

    // The whole state as a save image (slot 13 serves as scratch).
    static std::string Image(const CPlayerData& data) {
        PlayerState state;
        return SaveImage(data, state);
    }
    static std::string SaveImage(const CPlayerData& data, PlayerState& state) {
        const std::string name = CPlayerData::SlotFileName(13).substr(1);
        EXPECT_TRUE(data.Save(13));
        std::filesystem::path file = std::filesystem::path(platform::GetProgramFolder()) / name;
        const std::string bytes = CTempFolder::Read(file);
        std::filesystem::remove(file);
        EXPECT_TRUE(CPlayerData::DecodeSave(bytes, state));
        return bytes;
    }
    static PlayerState State(const CPlayerData& data) {
        PlayerState state;
        SaveImage(data, state);
        return state;
    }
};
