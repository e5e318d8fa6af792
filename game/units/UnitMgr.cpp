/*
 * Builds units from the unit list and keeps them in one list whose order gives each its index. A
 * set-up's type selects a Recipe, a table row naming the class to make and how its model, sounds
 * and list values are handled; its country, type and number select the record. Create then runs
 * the same steps for each type, with the recipe switching some of them off. The managers for
 * models, effects and sounds may be absent, in which case units are made without those parts.
 */
#include "game/units/UnitMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/DebugLog.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/data/UnitData.h"
#include "game/shell/SoundEffect.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/units/ContactTables.h"
#include "game/units/CargoPlane.h"
#include "game/units/CombatHeri.h"
#include "game/units/GunBattery.h"
#include "game/units/PowerLoader.h"
#include "game/units/StaticUnit.h"
#include "game/units/Tank.h"
#include "game/units/Train.h"
#include "game/units/Unit.h"
#include "game/units/UnitNumbers.h"
#include "game/units/WheelVehicle.h"
#include "game/weapons/EffectMgr.h"
#include "platform/encoding/Encoding.h"

namespace {

constexpr int32_t kSoundSection = 1;
constexpr int kMaxRecipeSounds = 12;
constexpr int32_t kGripFrameIds[2] = {351, 352};

// Keeps the low 32 bits of the address, to fit the eight hex digits of the log line.
uint32_t LogId(const void* object) { return uint32_t(reinterpret_cast<uintptr_t>(object)); }

// The frame-information file beside a model: everything after the last "." becomes "PRM".
std::string FrameInfoPath(const std::string& modelPath) {
    // TANK.MDL gives TANK.PRM; a path without a dot comes back unchanged.
    size_t dot = modelPath.find_last_of('.');
    return dot == std::string::npos ? modelPath : modelPath.substr(0, dot + 1) + "PRM";
}

// The power loaders whose models can show a shoulder weapon on their grip frames.
bool HasGripFrames(const UnitSetup& setup) {
    if (setup.Type != kUnitPowerLoader || setup.Reg < 0) {
        return false;
    }
    return (setup.Country == 0 && setup.Reg == 0) || (setup.Country == 1 && (setup.Reg == 0 || setup.Reg == 3));
}

template <class T>
CUnit* Make() {
    return new T;
}

// Takes over the caller's reference: handle 0 passes it to the unit, and for another handle it is
// released here, as nothing else would do so. The cast is unchecked, so only recipes that make a
// CStaticUnit may name this function.
void AttachStaticSound(CUnit* unit, int handle, CSoundEffect* sound) {
    if (handle == 0) {
        static_cast<CStaticUnit*>(unit)->SetDestroyedSound(sound);
    } else if (sound) {
        sound->Release();
    }
}

// Unchecked cast: a recipe naming this function has to make a class derived from CVehicleUnit.
void AttachVehicleSound(CUnit* unit, int handle, CSoundEffect* sound) {
    static_cast<CVehicleUnit*>(unit)->AttachSound(handle, sound);
}

// Needs a CTankBase, which is why only the tank and caterpillar recipes name it.
void FindTrackFrames(CUnit* unit) { static_cast<CTankBase*>(unit)->FindTrackFrames(); }

void AttachLoaderSound(CUnit* unit, int handle, CSoundEffect* sound) {
    static_cast<CPowerLoader*>(unit)->SetSound(handle, sound);
}

}  // namespace

// What one creator does differently from the others.
struct UnitMgr::Recipe {
    struct Sound {
        int slot;     // the record's sound slot
        int handle;   // the class's sound handle
        int32_t loop; // -1 loops, 0 plays once
    };

    // Used in log lines only.
    const char* creator;
    CUnit* (*make)();  // null while the class does not exist: no unit
    uint32_t userValue;
    uint32_t channels;
    bool shadow;    // the render context's shadow switch (false: never)
    bool fromList;  // spec values and destruction effect from the record
    void (*attachSound)(CUnit* unit, int handle, CSoundEffect* sound);
    // MakeSounds reads this many entries of sounds; the rest of the array is zero filler.
    int soundCount;
    Sound sounds[kMaxRecipeSounds];
    void (*findFrames)(CUnit* unit) = nullptr;  // frames the class keeps, once the model exists
};

namespace {

using Recipe = UnitMgr::Recipe;

constexpr Recipe kPowerLoader{"CreatePowerLoader", Make<CPowerLoader>, 1, 12, true, true, AttachLoaderSound, 12,
                              {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}, {6, 6, 0},
                               {7, 7, 0}, {8, 8, 0}, {9, 9, 0}, {10, 10, 0}, {11, 11, 0}}};
// Ground vehicles: idle and driving sounds loop, the destruction sound plays once.
constexpr Recipe::Sound kEngineSounds[3] = {{0, 0, -1}, {1, 1, -1}, {2, 2, 0}};
constexpr Recipe kTank{"CreateTank", Make<CTank>, 2, 4, true, true, AttachVehicleSound, 3,
                       {kEngineSounds[0], kEngineSounds[1], kEngineSounds[2]}, FindTrackFrames};
constexpr Recipe kCaterpillar{"CreateCaterpillarVehicle", Make<CCaterpillarVehicle>, 2, 4, true, true,
                              AttachVehicleSound, 3, {kEngineSounds[0], kEngineSounds[1], kEngineSounds[2]},
                              FindTrackFrames};
constexpr Recipe kWheelVehicle{"CreateWheelVehicle", Make<CWheelVehicle>, 2, 4, true, true, AttachVehicleSound, 3,
                               {kEngineSounds[0], kEngineSounds[1], kEngineSounds[2]}};
// Makes the same class as kWheelVehicle, with 3 animation channels instead of 4.
constexpr Recipe kTrack{"CreateTrack", Make<CWheelVehicle>, 2, 3, true, true, AttachVehicleSound, 3,
                        {kEngineSounds[0], kEngineSounds[1], kEngineSounds[2]}};
constexpr Recipe kGunBattery{"CreateGGHoudai", Make<CGGHoudai>, 2, 4, true, true, AttachVehicleSound, 1, {{0, 0, 0}}};
// With fromList off, the spec stays as the class's own Init wrote it and no destruction effect is
// made, though the starting durability still comes from the record.
constexpr Recipe kTrain{"CreateTrain", Make<CTrain>, 7, 1, false, false, AttachVehicleSound, 2, {{0, 0, -1}, {1, 1, 0}}};
constexpr Recipe kCargoPlane{"CreateCargoPlane", Make<CCargoPlane>, 7, 1, false, false, AttachVehicleSound, 2,
                             {{0, 0, -1}, {4, 4, 0}}};
constexpr Recipe kCombatHeri{"CreateCombatHeri", Make<CCombatHeri>, 2, 4, false, true, AttachVehicleSound, 2,
                             {{0, 0, -1}, {1, 1, 0}}};
constexpr Recipe kSubmarine{"CreateSubmarine", Make<CSubmarine>, 2, 4, false, true, AttachStaticSound, 1, {{0, 0, 0}}};
constexpr Recipe kMapObject{"CreateMapObject", Make<CMapObjectUnit>, 2, 4, false, true, AttachStaticSound, 1, {{0, 0, 0}}};

// Types may share a recipe, and the unit still keeps its own type number from the set-up. A type
// without a case, such as 7, gives null and so no unit.
const Recipe* RecipeOf(int32_t type) {
    switch (type) {
        case kUnitPowerLoader: return &kPowerLoader;
        case kUnitTank: return &kTank;
        case kUnitCaterpillar:
        case kUnitTrackedCarrier: return &kCaterpillar;
        case kUnitWheelVehicle: return &kWheelVehicle;
        case kUnitTruck:
        case kUnitMlrs: return &kTrack;
        case kUnitGunBattery: return &kGunBattery;
        case kUnitTrain: return &kTrain;
        case kUnitCargoPlane: return &kCargoPlane;
        case kUnitCombatHeri: return &kCombatHeri;
        case kUnitSubmarine: return &kSubmarine;
        case kUnitMapObject: return &kMapObject;
        default: return nullptr;
    }
}

}  // namespace

// Passes on the base directory alone; the other links keep their default values.
UnitMgr::UnitMgr(CBattleWorld* world) : UnitMgr(UnitMgrLinks{.baseDirectory = world ? world->GetBaseDirectory() : ""}) {}

// A model manager given directly wins over the visual context's own; with neither, m_models is
// null and LoadModel creates no model.
UnitMgr::UnitMgr(const UnitMgrLinks& links)
    : m_folder(std::string(links.baseDirectory ? links.baseDirectory : "") + "\\Data\\Unit\\"),
      m_visual(links.visual),
      m_models(links.models ? links.models : (links.visual ? links.visual->GetModelMgr() : nullptr)),
      m_effects(links.effects),
      m_sounds(links.sounds),
      m_unitData(std::make_unique<CUnitData>()) {
    DebugPrint("\n============================================== Initialize UnitMgr");
    m_unitData->Load((m_folder + SJIS("ユニットリスト.dat")).c_str());
}

UnitMgr::~UnitMgr() {
    DebugPrint("\n============================================== Release UnitMgr");
    m_units.ReleaseAllAndUnlink();
    m_unitData.reset();
}

// Remembers the map for units made later and hands it to those already in the list.
void UnitMgr::SetMap(CBattleMap* map) {
    m_map = map;
    for (CUnit* unit = GetHead(); unit; unit = static_cast<CUnit*>(unit->GetNext())) {
        unit->SetMap(map);
    }
}

// The limit is also the size of each unit's contact table, where entry i is about unit index i; a
// unit beyond it would have no entry.
bool UnitMgr::Full() const { return m_units.GetCount() >= kMaxUnits; }

// On -1 the list has not taken the unit, so it stays with the caller.
int32_t UnitMgr::AddUnit(CUnit* unit) {
    if (!unit || Full()) {
        return -1;
    }
    return m_units.AddTail(unit) - 1;
}

void UnitMgr::DeleteUnit(CUnit* unit) {
    if (unit) {
        delete unit;
    }
}

void UnitMgr::UpdateContacts() { ContactTables::Update(m_units, m_map, &m_sightPaths); }

CUnit* UnitMgr::GetHead() const { return static_cast<CUnit*>(m_units.GetHead()); }

CUnit* UnitMgr::GetAt(int32_t index) const { return static_cast<CUnit*>(m_units.GetAt(index)); }

int32_t UnitMgr::IndexOf(const CUnit* unit) const { return m_units.IndexOf(unit); }

// Rejects a missing set-up, an unknown type and a full list before anything is allocated. Create
// relies on this and does not check the limit again.
CUnit* UnitMgr::CreateUnit(const UnitSetup* setup) {
    const Recipe* recipe = setup ? RecipeOf(setup->Type) : nullptr;
    if (!recipe) {
        return nullptr;
    }
    if (Full()) {
        DebugPrint("○ %s(Type : %d, Reg : %d) エラー : ユニット数上限\n", recipe->creator, setup->Type, setup->Reg);
        return nullptr;
    }
    return Create(*setup, *recipe);
}

// Makes the same tests as CreateUnit and Create without building anything, so a condition added
// there belongs here too.
bool UnitMgr::Creates(const UnitSetup& setup) const {
    const Recipe* recipe = RecipeOf(setup.Type);
    const UnitKey key{setup.Country, setup.Type, setup.Reg};
    return recipe && recipe->make && !Full() && m_unitData->GetData(&key);
}

// The order matters: the constructor resets the fields, so identity and spec are written after it;
// the model must exist before it is placed or searched for frames. A missing record returns null
// before anything is made, while a missing model still gives a unit.
CUnit* UnitMgr::Create(const UnitSetup& setup, const Recipe& recipe) {
    DebugPrint("\n○ %s / (Country : %d, Type : %d, Reg : %d) Start", recipe.creator, setup.Country, setup.Type,
               setup.Reg);
    const UnitKey key{setup.Country, setup.Type, setup.Reg};
    const UnitRecord* record = m_unitData->GetData(&key);
    if (!record || !recipe.make) {
        DebugPrint("○ %s(Type : %d, Reg : %d) エラー\n", recipe.creator, setup.Type, setup.Reg);
        return nullptr;
    }
    CUnit* unit = recipe.make();
    FillIdentity(unit, setup, *record);
    if (recipe.fromList) {
        CopySpec(unit, *record);
    }
    if (setup.Type == kUnitPowerLoader) {
        static_cast<CPowerLoader*>(unit)->CopySpeedsFromSpec();
    }
    LoadModel(unit, *record, recipe);
    if (unit->Model) {
        PlaceModel(unit);
        if (recipe.findFrames) {
            recipe.findFrames(unit);
        }
        if (HasGripFrames(setup)) {
            FindGripFrames(unit);
        }
    }
    if (recipe.fromList) {
        MakeKillEffect(unit, *record);
    }
    MakeSounds(unit, *record, recipe);
    // Joined last, so the list does not hold a half-built unit.
    m_units.AddTail(unit);
    DebugPrint("○ %s / ID [0x%08X] (Type : %d, Reg : %d) Finish\n", recipe.creator, LogId(unit), unit->Type,
               unit->Reg);
    return unit;
}

void UnitMgr::FillIdentity(CUnit* unit, const UnitSetup& setup, const UnitRecord& record) const {
    std::memcpy(unit->TypeName, record.TypeName, sizeof unit->TypeName);
    // The copied text may fill the whole field, so the last byte is forced to end it.
    unit->TypeName[sizeof unit->TypeName - 1] = '\0';
    unit->Country = setup.Country;
    unit->Type = setup.Type;
    unit->Reg = setup.Reg;
    // The country serves as the side until SetSquad gives another.
    unit->Side = setup.Country;
    unit->Squad = nullptr;
    unit->Member = nullptr;
    unit->Map = m_map;
    // The set-up comes from a file: a damage fraction that is not a number counts as none, and
    // one outside 0 to 1 as the nearest end.
    unit->LifeRatio = 1.0f - (std::isfinite(setup.Damage) ? std::clamp(setup.Damage, 0.0f, 1.0f) : 0.0f);
    // Damage 0.25 leaves a ratio of 0.75, so a record with 800 points starts at 600.
    unit->Durability = TruncateToInt(double(record.Durability) * double(unit->LifeRatio));
    unit->Position = setup.Position;
    unit->Yaw = setup.Yaw;
    unit->Yaw2 = setup.Yaw2;
    // Only the ground normal is wanted: the returned height is dropped and the unit keeps the
    // height of its set-up.
    if (m_map) {
        m_map->GetGroundHeight(unit->Position.x, unit->Position.z, &unit->GroundNormal);
    }
}

void UnitMgr::CopySpec(CUnit* unit, const UnitRecord& record) const {
    UnitSpec& spec = unit->Spec;
    std::memcpy(spec.Name, record.Name, sizeof spec.Name);
    spec.Name[sizeof spec.Name - 1] = '\0';
    spec.Weight = record.Weight;
    spec.RadarRange = record.RadarRange;
    spec.SensorRange = record.SensorRange;
    spec.SensorAngle = record.SensorAngle;
    // One constant for every unit, not a list value.
    spec.Gravity = kUnitGravity;
    spec.MaxDurability = record.Durability;
    spec.Armour[0] = record.FrontArmor;
    spec.Armour[1] = record.RearArmor;
    spec.Armour[2] = record.SideArmor;
    spec.Armour[3] = record.TopArmor;
    spec.Armour[4] = record.BottomArmor;
    spec.ForwardSpeed = record.ForwardSpeed;
    spec.ReverseSpeed = record.ReverseSpeed;
    spec.DriveForce = record.DriveForce;
    spec.BodyTurnSpeed = TruncateToInt(record.BodyTurnSpeed);
    spec.WaistTurnSpeed = TruncateToInt(record.WaistTurnSpeed);
    spec.Decoy = record.Decoy;
    spec.Smoke = record.Smoke;
    spec.Concealment = record.Concealment;
    spec.Load = record.Load;
    // Copies as many modes as the record holds, so SlotMode must be at least that long.
    std::copy(std::begin(record.SlotModes), std::end(record.SlotModes), spec.SlotMode);
}

void UnitMgr::LoadModel(CUnit* unit, const UnitRecord& record, const Recipe& recipe) const {
    // strnlen bounds the read, because a name that fills its field has no terminator.
    std::string path = m_folder + std::string(record.FileName, strnlen(record.FileName, sizeof record.FileName));
    if (m_models) {
        ModelDesc desc;
        // A path too long for the field is cut, leaving the last byte for the terminator; the
        // frame-information path below is built from the uncut one.
        std::memcpy(desc.name, path.data(), std::min(path.size(), sizeof desc.name - 1));
        desc.userValue = recipe.userValue;
        desc.unique = false;
        desc.animationChannels = recipe.channels;
        // A shadow needs both the recipe's consent and the context's switch; without a visual
        // context there is none.
        desc.shadow = recipe.shadow && m_visual && m_visual->IsShadowOn();
        unit->Model = m_models->CreateModel(desc);
    }
    // Called even without a model, and only after Model is set, because mount frames are resolved
    // through it.
    unit->LoadFrameInfo(FrameInfoPath(path).c_str());
}

void UnitMgr::PlaceModel(CUnit* unit) const {
    CModel* model = unit->Model;
    model->SetFog(true, -1);
    model->SetCullingEnabled(true);
    // Yaw and position are absolute here, so the transform is cleared first; CUnit::MoveTo applies
    // differences to the existing one instead. The axes are taken last, from the updated matrix.
    model->ResetTransform();
    model->RotateY(unit->Yaw);
    model->Move(unit->Position.x, unit->Position.y, unit->Position.z);
    model->UpdateMatrix(0);
    unit->TakeModelAxes();
}

void UnitMgr::FindGripFrames(CUnit* unit) const {
    CModel* model = unit->Model;
    for (int32_t i = 0; i < model->GetFrameCount(); ++i) {
        CFrame* frame = model->GetFrame(i);
        for (int grip = 0; grip < 2; ++grip) {
            // A frame counts only if it has a mesh. The scan does not stop at a match, so the last
            // frame with an id wins.
            if (frame && frame->GetId() == kGripFrameIds[grip] && frame->GetMesh()) {
                unit->GripFrames[grip] = frame;
                unit->GripFrameData[grip] = frame->GetMesh();
            }
        }
    }
}

void UnitMgr::MakeKillEffect(CUnit* unit, const UnitRecord& record) const {
    // A negative number means no effect, and KillEffect stays null as InitBase left it.
    if (m_effects && record.KillEffect >= 0) {
        unit->KillEffect = m_effects->CreateEffect({EffectMgr::kExplosion, record.KillEffect});
    }
}

void UnitMgr::MakeSounds(CUnit* unit, const UnitRecord& record, const Recipe& recipe) const {
    if (!m_sounds || !recipe.attachSound) {
        return;
    }
    for (int i = 0; i < recipe.soundCount; ++i) {
        const Recipe::Sound& s = recipe.sounds[i];
        // Slot and handle are separate numbers: the slot picks the sound from the record, the
        // handle tells the class what it is for. The cargo plane's second entry takes Sounds[4],
        // played once, as handle 4.
        CSoundEffect* sound = m_sounds->CreateSoundEffect({kSoundSection, record.Sounds[s.slot], s.loop});
        // Passed on without a null check, so the attach functions have to accept a null sound.
        recipe.attachSound(unit, s.handle, sound);
    }
}
