// The battle world's set-up: squads, members, units, weapons, controllers, initial scans,
// the player and the music from the mission data; unit creation and the model preload.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/DebugLog.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/ai/AiBase.h"
#include "game/ai/AiMgr.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/ControllerSetup.h"
#include "game/battle/MissionData.h"
#include "game/battle/ModelPreload.h"
#include "game/battle/NullController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/RemoteController.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/battle/SquadMgr.h"
#include "game/data/UnitData.h"
#include "game/shell/Bgm.h"
#include "game/shell/BgmMgr.h"
#include "game/units/Unit.h"
#include "game/units/UnitMgr.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponMgr.h"

namespace {

constexpr int32_t kPreloadCountries = ModelPreload::kCountries;
constexpr int32_t kPreloadTypes = ModelPreload::kTypes;
constexpr int32_t kMusicMissionSection = 1;

bool IsFinite(const CVector3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Copies at most 63 characters, cutting longer names; the memset guarantees the zero at the end.
void CopyName(char (&to)[64], const char* from) {
    std::memset(to, 0, sizeof to);
    std::strncpy(to, from, sizeof to - 1);
}

}  // namespace

// The old script states are released before the data they came from is replaced, and the new ones
// start once m_missionData is set. The data is kept as a pointer, so it must stay alive as long as
// the world uses it. When a unit's position stops the building, the squads and units made so far
// remain, but no weapons or controllers have been created and the player search has not run.
bool CBattleWorld::SetupMission(CMissionData* data) {
    ReleaseScriptStates();
    m_missionData = data;
    m_missionType = data ? data->GetMissionType() : kMissionSingle;
    InitScriptStates();
    if (!data || data->GetSquadCount() == 0) {
        CreateDefaultSquads();
    } else {
        if (!CreateSquadsAndUnits()) {
            return false;
        }
        CreateWeaponsAndControllers();
        SetInitialScans();
    }
    // Needs the controllers of the pass above. After CreateDefaultSquads there are none, so the
    // player pointers end up null.
    FindPlayer();
    StartMissionMusic();
    return true;
}

// Squads with members but no units and no controllers.
void CBattleWorld::CreateDefaultSquads() {
    // The mission type decides the list: single and cooperative get one squad of country 0, versus
    // adds a second one of country 1 so that the two sides differ. An unknown type gets no squad
    // at all.
    auto create = [this](int32_t type, int32_t country, const char* name) {
        SquadDesc desc;
        desc.Type = type;
        desc.Country = country;
        CopyName(desc.Name, name);
        m_squadMgr->CreateSquad(desc);
    };
    switch (m_missionType) {
    case kMissionSingle:
        create(kSquadSingle, 0, "Fox");
        break;
    case kMissionCooperative:
        create(kSquadNetFox, 0, "Fox");
        break;
    case kMissionVersus:
        create(kSquadNetFox, 0, "Fox");
        create(kSquadNetHound, 1, "Hound");
        break;
    default:
        break;
    }
}

// Only a member whose unit is made needs a position: an empty slot or a unit the lists cannot
// build keeps whatever its record holds.
bool CBattleWorld::CreateSquadsAndUnits() {
    // Squads are created in the order of the records, and the later passes rely on that to find
    // squad s for record s.
    for (const MissionSquad& record : m_missionData->Squads()) {
        SquadDesc desc;
        desc.Type = record.Type;
        desc.Country = record.Country;
        std::memcpy(desc.Name, record.Name, sizeof desc.Name);
        // The record's name is copied as raw bytes and may fill the whole array, so the last byte
        // is forced to zero.
        desc.Name[sizeof desc.Name - 1] = 0;
        CSquad* squad = m_squadMgr->CreateSquad(desc);
        for (int32_t slot = 0; slot < kMissionSquadMembers; ++slot) {
            const MissionMember& m = record.Members[slot];
            CSquadMember* member = squad->GetMember(slot);
            member->SetName(m.Name);
            // A negative Reg marks a slot without a unit. The member still gets its name here and
            // a controller in the next pass.
            if (m.Unit.Reg < 0) {
                continue;
            }
            // The weapons come in the next pass, when every unit exists.
            UnitSetup setup{};
            std::memcpy(setup.Name, m.Unit.Name, sizeof setup.Name);
            setup.Country = m.Unit.Country;
            setup.Type = m.Unit.Type;
            setup.Reg = m.Unit.Reg;
            // Overwrites the zeroes left by setup{}, because ArmUnit's test shows that a weapon
            // type of 0 is a real entry while -1 means no weapon.
            for (MissionWeaponSlot& weapon : setup.Weapons) {
                weapon = MissionWeaponSlot{0, -1, 0};
            }
            setup.Damage = m.Unit.Damage;
            setup.Position = m.Unit.Position;
            setup.Yaw = m.Unit.Yaw;
            setup.Yaw2 = m.Unit.Yaw2;
            setup.Spare = m.Unit.Spare;
            // Creates asks the unit manager whether this setup would give a unit at all. A bad
            // position is fatal only then; for a unit that would not be made it is passed over.
            if (!IsFinite(setup.Position) && m_unitMgr->Creates(setup)) {
                DebugPrint("\nSetupMission: member %d of squad %s starts at a position that is not a number", slot,
                           desc.Name);
                return false;
            }
            if (CUnit* unit = CreateUnit(setup)) {
                // Links both directions: the unit learns its squad and member, the member its
                // unit. The country handed over is the squad's, not the one in the unit's record.
                // If CreateUnit gives null, the member stays without a unit and the later passes
                // allow for that.
                unit->SetSquad(squad, member, squad->GetCountry());
                member->SetUnit(unit);
            }
        }
    }
    return true;
}

void CBattleWorld::CreateWeaponsAndControllers() {
    const std::vector<MissionSquad>& squads = m_missionData->Squads();
    for (int32_t s = 0; s < int32_t(squads.size()); ++s) {
        // Record s and squad s match only if the squad manager was empty when CreateSquadsAndUnits
        // began; squads left from before would shift the numbers.
        CSquad* squad = GetSquadAt(s);
        for (int32_t slot = 0; slot < kMissionSquadMembers; ++slot) {
            const MissionMember& record = squads[size_t(s)].Members[slot];
            CSquadMember* member = squad->GetMember(slot);
            if (CUnit* unit = member->GetUnit()) {
                ArmUnit(unit, record);
            }
            // Done for members without a unit too, whose controller is then set up with a null
            // unit. Arming comes first, so a controller is created for a unit that already carries
            // its weapons.
            member->AttachController(CreateController(squad, member, record));
        }
    }
}

// Right-hand, right-shoulder and right-pocket slots take the record's right-hand model.
void CBattleWorld::ArmUnit(CUnit* unit, const MissionMember& record) {
    for (int32_t slot = 0; slot < kUnitWeaponSlots; ++slot) {
        const MissionWeaponSlot& entry = record.Unit.Weapons[slot];
        // An entry of -1 leaves the unit's slot as it is.
        if (entry.Type == -1) {
            continue;
        }
        WeaponSetup setup;
        setup.Country = record.Unit.Country;
        setup.Type = entry.Type;
        setup.Reg = entry.Reg;
        // Left is 0 for slots 1, 3 and 5 and 1 for the others: slot 3 gives 0, slot 4 gives 1.
        setup.Left = slot == 1 || slot == 3 || slot == 5 ? 0 : 1;
        setup.PowerFactor = 1.0f;
        unit->SetWeapon(slot, m_weaponMgr->CreateWeapon(setup));
    }
}

CUnitController* CBattleWorld::CreateController(CSquad* squad, CSquadMember* member, const MissionMember& record) {
    ControllerSetup setup;
    setup.Kind = record.ControllerKind;
    setup.Side = squad->GetCountry();
    setup.Squad = squad;
    setup.Member = member;
    setup.Unit = member->GetUnit();
    std::memcpy(setup.Name, record.ControllerName, sizeof setup.Name);
    // The name is copied as raw bytes, so the end is set by hand in case the record filled the
    // array.
    setup.Name[sizeof setup.Name - 1] = 0;
    setup.AiParam = record.AiParam;
    setup.AiNumber = record.AiNumber;
    setup.AiSetting = record.AiSetting;
    CUnitController* controller = m_aiMgr->CreateController(setup);
    // The static_cast relies on the AI manager making a CRemoteController for this kind. The
    // number stored here is what HandOverDepartedPlayers compares when a player leaves, so without
    // it the member could not be found again.
    if (setup.Kind == kControllerRemote && controller) {
        static_cast<CRemoteController*>(controller)->SetPlayer(record.NetSlot);
    }
    return controller;
}

// A member's InitialScan makes its unit scanned that far in every unit's table.
void CBattleWorld::SetInitialScans() {
    // Runs after the units are all made, because a unit created later would have a table without
    // these values. Only units are written to; members and controllers are not involved.
    const std::vector<MissionSquad>& squads = m_missionData->Squads();
    for (int32_t s = 0; s < int32_t(squads.size()); ++s) {
        CSquad* squad = GetSquadAt(s);
        for (int32_t slot = 0; slot < kMissionSquadMembers; ++slot) {
            const MissionMember& record = squads[size_t(s)].Members[slot];
            if (record.Unit.Reg < 0) {
                continue;
            }
            const int32_t i = GetUnitIndex(squad->GetMember(slot)->GetUnit());
            // The index is -1 when the member's unit was not made, and one of kMaxUnits or more
            // would write past the contact tables.
            if (i < 0 || i >= kMaxUnits) {
                continue;
            }
            const int32_t progress = InitialScanProgress(record.InitialScan);
            // For a unit at index 3 this sets entry 3 in the table of each unit in the list, its
            // own included.
            for (CUnit* unit = GetFirstUnit(); unit; unit = static_cast<CUnit*>(unit->GetNext())) {
                unit->GetContacts()[i].ScanProgress = progress;
            }
        }
    }
}

void CBattleWorld::StartMissionMusic() {
    // Mission data counts the tunes from 1 while the key counts from 0, so number 1 asks for 0.
    // Zero, a negative number or missing data means a battle without music.
    const int32_t number = m_missionData ? m_missionData->GetBgmNumber() : 0;
    if (number <= 0) {
        return;
    }
    m_missionMusic = m_bgmMgr->CreateBgm(BgmKey{kMusicMissionSection, number - 1, -1});
    // A tune that cannot be created leaves the battle silent and does not fail the set-up.
    if (m_missionMusic) {
        m_missionMusic->Play();
    }
}

CUnit* CBattleWorld::CreateUnit(const UnitSetup& setup) {
    CUnit* unit = m_unitMgr->CreateUnit(&setup);
    // Holds guards the unchecked indexing below. The count rises with each call and RemoveUnit
    // does not lower it, so it tells how often a model was asked for since the preload, not how
    // many units are still there.
    if (m_preload && m_preload->Holds(setup.Country, setup.Type, setup.Reg)) {
        ++m_preload->uses[setup.Country][setup.Type][size_t(setup.Reg)];
    }
    return unit;
}

void CBattleWorld::RemoveUnit(CUnit* unit) {
    // Every reference has to go before DeleteUnit at the end, because the pointer is still
    // compared and read until then.
    for (CUnit* other = GetFirstUnit(); other; other = static_cast<CUnit*>(other->GetNext())) {
        if (other->GetTarget() == unit) {
            other->SetTarget(nullptr);
        }
        // Contact entries are found by unit index. If unit 2 of five is deleted, the former unit 3
        // becomes 2 and old entries would describe the wrong unit, so the whole table is reset,
        // scan progress included.
        std::fill(other->GetContacts(), other->GetContacts() + kMaxUnits, UnitContact{});
    }
    // Nobody may keep driving or pointing at the deleted unit.
    for (int32_t s = 0; s < GetSquadCount(); ++s) {
        for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
            CSquadMember* member = GetMember(s, slot);
            // Only controllers derived from CAiBase are told to forget the unit; a missing member
            // or another class gives null here.
            if (auto* ai = member ? dynamic_cast<CAiBase*>(member->GetController()) : nullptr) {
                ai->ForgetUnit(unit);
            }
        }
    }
    if (CSquadMember* member = unit ? unit->GetMember() : nullptr) {
        // Member and controller are cleared only if they still refer to this unit, so one that has
        // moved on to another unit keeps it.
        if (member->GetUnit() == unit) {
            member->SetUnit(nullptr);
        }
        if (CUnitController* controller = member->GetController(); controller && controller->GetUnit() == unit) {
            controller->SetUnit(nullptr);
        }
    }
    // With this pointer null, the next CheckEndState counts a single-player battle as failed. The
    // player's member, squad and controller stay known.
    if (m_playerUnit == unit) {
        m_playerUnit = nullptr;
    }
    m_unitMgr->DeleteUnit(unit);
}

bool CBattleWorld::PreloadUnitModels(const char* baseDirectory) {
    // Gives back the models of an earlier preload first; replacing the tables without this would
    // lose the pointers needed to release them. The use counts start again from zero.
    ReleaseUnitModels();
    m_preload = std::make_unique<ModelPreload>();
    const CUnitData* list = GetUnitData();
    CModelMgr* models = ModelMgr();
    const std::string folder = std::string(baseDirectory ? baseDirectory : "") + "\\Data\\Unit\\";
    for (int32_t c = 0; c < kPreloadCountries; ++c) {
        for (int32_t t = 0; t < kPreloadTypes; ++t) {
            // Without a unit list the count is 0 for every type, so the tables stay empty and the
            // function still returns true.
            const int32_t n = list ? list->GetCount(c, t) : 0;
            if (n <= 0) {
                continue;
            }
            // Both tables are sized before loading, so reg can index them directly. An entry whose
            // record or model is missing stays null while its use count still exists.
            m_preload->models[c][t].assign(size_t(n), nullptr);
            m_preload->uses[c][t].assign(size_t(n), 0);
            for (int32_t r = 0; r < n; ++r) {
                const UnitKey key{c, t, r};
                const UnitRecord* record = list->GetData(&key);
                if (!record || !models) {
                    continue;
                }
                ModelDesc desc;
                // strnlen stops at the size of the field, since a file name that fills it has no
                // terminating zero.
                const std::string name =
                    folder + std::string(record->FileName, strnlen(record->FileName, sizeof record->FileName));
                // Long paths are cut to leave the last byte of desc.name untouched. No zero is
                // copied, so this counts on a new ModelDesc starting with a cleared name.
                std::memcpy(desc.name, name.data(), std::min(name.size(), sizeof desc.name - 1));
                desc.userValue = t == kUnitPowerLoader ? 1 : 0;
                desc.animationChannels = t == kUnitPowerLoader ? 12 : 1;
                CModel* model = models->CreateModel(desc);
                if (model) {
                    model->SetFrameDrawFlag(false, -1);
                }
                // The table holds on to the model until ReleaseUnitModels calls Release on it.
                m_preload->models[c][t][size_t(r)] = model;
            }
        }
    }
    return true;
}

void CBattleWorld::ReleaseUnitModels() {
    // Makes repeated calls harmless, which PreloadUnitModels and the destructor rely on as both
    // call this without knowing whether a preload took place.
    if (!m_preload) {
        return;
    }
    for (auto& byType : m_preload->models) {
        for (std::vector<CModel*>& models : byType) {
            for (CModel*& model : models) {
                if (model) {
                    model->Release();
                    model = nullptr;
                }
            }
        }
    }
    // From here on GetPreloadedModel gives null, GetModelUseCount gives -1 and CreateUnit stops
    // counting.
    m_preload.reset();
}

const UnitRecord* CBattleWorld::GetUnitRecord(int32_t country, int32_t type, int32_t reg) const {
    const CUnitData* list = GetUnitData();
    const UnitKey key{country, type, reg};
    return list ? list->GetData(&key) : nullptr;
}

CModel* CBattleWorld::GetPreloadedModel(int32_t country, int32_t type, int32_t reg) const {
    // Null can also mean that the key is covered but its model could not be loaded.
    return m_preload && m_preload->Holds(country, type, reg) ? m_preload->models[country][type][size_t(reg)]
                                                             : nullptr;
}

int32_t CBattleWorld::GetModelUseCount(int32_t country, int32_t type, int32_t reg) const {
    // 0 means the tables cover the model but no unit has asked for it yet, which differs from the
    // -1 for an unknown key.
    return m_preload && m_preload->Holds(country, type, reg) ? m_preload->uses[country][type][size_t(reg)] : -1;
}
