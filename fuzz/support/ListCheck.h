#pragma once
// The data lists for the list targets: choosing a list by number, and the round trip every
// list must keep (load, save, load, save gives the same bytes twice).
#include "fuzz/support/FuzzFolder.h"
#include "game/data/AiData.h"
#include "game/data/BgmData.h"
#include "game/data/BulletData.h"
#include "game/data/CartridgeData.h"
#include "game/data/EffectData.h"
#include "game/data/MissionList.h"
#include "game/data/RecordFields.h"
#include "game/data/SmokeData.h"
#include "game/data/SoundData.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The definition lists in a fixed order (seed files are named by these numbers).
constexpr int kListKinds = 11;

// Calls f.template operator()<List>() for the list numbered kind (0 to kListKinds - 1).
template <class F>
void WithList(int kind, F&& f) {
    switch (kind) {
    case 0: f.template operator()<CUnitData>(); break;
    case 1: f.template operator()<CWeaponData>(); break;
    case 2: f.template operator()<CMissionList>(); break;
    case 3: f.template operator()<CAiData>(); break;
    case 4: f.template operator()<CBulletData>(); break;
    case 5: f.template operator()<CCartridgeData>(); break;
    case 6: f.template operator()<CEffectData>(); break;
    case 7: f.template operator()<CSoundData>(); break;
    case 8: f.template operator()<CBgmData>(); break;
    case 9: f.template operator()<CSmokeData>(); break;
    default: f.template operator()<CAmsData>(); break;
    }
}

// Every text field of every record ends within its field.
template <class List>
void CheckTextsEnd(const List& list) {
    auto check = [](const char*, char* field, size_t size) { FUZZ_CHECK(strnlen(field, size) < size); };
    CTextFieldVisitor<decltype(check)> visitor{check};
    for (int s = 0; s < List::kSectionCount; ++s) {
        for (const auto& record : list.GetSection(s)) {
            List::ListTraits::Fields(visitor, record);
        }
    }
}

// Loads the game path (whatever the result), then saves, loads the saved file and saves again:
// both saves must succeed and give the same bytes.
template <class List>
void CheckListRoundTrip(const char* path) {
    List loaded;
    loaded.Load(path);
    CheckTextsEnd(loaded);
    FUZZ_CHECK(loaded.Save("first.dat"));
    List reloaded;
    FUZZ_CHECK(reloaded.Load("first.dat"));
    CheckTextsEnd(reloaded);
    FUZZ_CHECK(reloaded.GetLoadState() == loaded.GetLoadState());
    for (int s = 0; s < List::kSectionCount; ++s) {
        FUZZ_CHECK(reloaded.GetSection(s).size() == loaded.GetSection(s).size());
    }
    FUZZ_CHECK(reloaded.Save("second.dat"));
    FUZZ_CHECK(FuzzFolder().Read("first.dat") == FuzzFolder().Read("second.dat"));
}
