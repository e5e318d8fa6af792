/*
 * Turns records of the unit and weapon lists into models the menus can pose and draw. A manager
 * looks a key up in its data, requests the model through the visual context and adds the finished
 * object to its own list. AttachWeapon then hands a machine's mount frame to a weapon, and SetTurn
 * poses the machine before its weapons copy those frames, so a newly attached weapon moves into
 * place at the next SetTurn or FollowMount call. Machine and weapons are drawn by separate calls.
 * Models go back through the same visual context, which therefore has to outlive the managers and
 * their objects.
 */
#include "game/menus/MenuDisplayModels.h"

#include <cstdio>
#include <cstring>

#include "engine/core/DebugLog.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/data/ByteCodec.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"

namespace {

constexpr int32_t kLeftShoulderId = 351, kRightShoulderId = 352;
// Slot minus 2 gives the side, 0 for left and 1 for right, that indexes the shoulder arrays.
constexpr int kLeftShoulderSlot = 2, kRightShoulderSlot = 3;
constexpr int kPreloadTypes = 16;
// Five pairs with a left and a right mount each make the ten entries of kMounts; a pair added here
// needs kMounts raised by two, or PreloadAll drops the surplus.
constexpr struct {
    int32_t type, reg;
} kMountPairs[] = {{6, 1}, {7, 1}, {7, 3}, {8, 0}, {9, 0}};

// Types 2 and 10 share a name, so a name does not lead back to a single type.
const char* const kCategoryNames[kPreloadTypes] = {
    SJIS("アサルトライフル"), SJIS("サブマシンガン"), SJIS("グレネードランチャー"), SJIS("センサー"),
    SJIS("スナイパーライフル"), SJIS("ハンドキャノン"), SJIS("キャノン"), SJIS("ミサイルランチャー"),
    SJIS("ロケットランチャー"), SJIS("マシンガン"), SJIS("グレネードランチャー"), SJIS("プローブ"),
    SJIS("パッシブセンサー"), SJIS("マルチセンサー"), SJIS("ハンドグレネード"), SJIS("マガジン"),
};

// The menus' model request: shared, one channel, no shadow. Null without a model manager,
// for a path that does not fit the request or a file that cannot be loaded.
CModel* RequestModel(CY3DVisualContext* visual, const std::string& path) {
    // The name buffer must also hold the terminator, so a path exactly as long as the buffer is
    // refused; the copy of size() + 1 bytes below relies on this.
    if (!visual || !visual->GetModelMgr() || path.size() >= sizeof(ModelDesc::name)) return nullptr;
    ModelDesc desc;
    std::memcpy(desc.name, path.c_str(), path.size() + 1);
    desc.animationChannels = 1;
    return visual->GetModelMgr()->CreateModel(desc);
}

// Clears the caller's pointer, so a second call on it does nothing, and arrays with null entries
// can be passed through element by element.
void GiveBack(CY3DVisualContext* visual, CModel*& model) {
    if (model && visual && visual->GetModelMgr()) visual->GetModelMgr()->ReleaseModel(model);
    model = nullptr;
}

// Country is not compared: type 0, record 0 of any country passes.
bool IsFirstLoader(const UnitKey& key) { return key.Type == 0 && key.Reg == 0; }

std::string Folder(const char* folder, const char* sub) { return std::string(folder ? folder : ".") + sub; }

}  // namespace

// ---- helpers

namespace menu_models {

bool ParseFrameTable(std::string_view bytes, FrameTable& table) {
    CByteReader in(bytes);
    int32_t version = 0;
    // The table is 48 four-byte integers: the version, 17 starts, 17 ends, 2 extra frames and 11
    // mounts, 192 bytes in all. With the size checked here the reads below cannot run short, so
    // their results are ignored. On failure the caller's table is untouched.
    if (bytes.size() < kFrameTableBytes || !in.I32(version) || version != kFrameTableVersion) return false;
    FrameTable read;
    for (int32_t& v : read.motionStart) in.I32(v);
    for (int32_t& v : read.motionEnd) in.I32(v);
    for (int32_t& v : read.extraFrame) in.I32(v);
    for (int32_t& v : read.mountFrame) in.I32(v);
    table = read;
    return true;
}

std::string FrameTablePath(const std::string& modelPath) {
    const size_t dot = modelPath.find_last_of('.');
    // The dot itself is kept, so "a.YXF" becomes "a.PRM"; a path without a dot comes back
    // unchanged.
    return dot == std::string::npos ? modelPath : modelPath.substr(0, dot + 1) + "PRM";
}

bool IsMountPair(int32_t type, int32_t reg) {
    for (const auto& pair : kMountPairs) {
        if (pair.type == type && pair.reg == reg) return true;
    }
    return false;
}

std::string MountModelPath(const std::string& leftModelPath, bool left) {
    const size_t cut = leftModelPath.find_last_of('\\');
    // The cut keeps the backslash, so "Weapon\a\b.YXF" gives the folder "Weapon\a\"; a bare file
    // name gives an empty folder.
    const std::string folder = cut == std::string::npos ? std::string() : leftModelPath.substr(0, cut + 1);
    return folder + (left ? "351aX5+_L_WMaunterOn.YXF" : "351aX5+_R_WMaunterOn.YXF");
}

const char* WeaponCategoryName(int32_t type) {
    return type >= 0 && type < kPreloadTypes ? kCategoryNames[type] : "";
}

}  // namespace menu_models

// ---- CMenuUnit

CMenuUnit::CMenuUnit(CY3DVisualContext* visual) : m_visual(visual) { m_transform.Identity(); }

CMenuUnit::~CMenuUnit() { GiveBack(m_visual, m_model); }

// Needs m_model to be set already, since table positions are resolved to frame pointers here. On
// failure the table keeps its defaults and the frame pointers stay null.
bool CMenuUnit::ReadFrameTable(const std::string& path) {
    const auto resolved = platform::ResolveGamePath(path, platform::PathUse::Read);
    std::string bytes;
    menu_models::FrameTable table;
    if (!resolved || !platform::ReadFileStart(*resolved, menu_models::kFrameTableBytes, bytes) || !menu_models::ParseFrameTable(bytes, table))
        return false;
    m_table = table;
    auto frameAt = [&](int32_t position) { return position >= 0 ? m_model->GetFrame(position) : nullptr; };
    for (int i = 0; i < 2; ++i) m_extraFrame[size_t(i)] = frameAt(table.extraFrame[i]);
    for (int slot = 0; slot < menu_models::kSlots; ++slot) m_mountFrame[size_t(slot)] = frameAt(table.mountFrame[slot]);
    return true;
}

// The shoulder frames (ids 351 and 352) that carry a mesh; the last of each id wins.
void CMenuUnit::FindShoulderFrames() {
    const int32_t ids[2] = {kLeftShoulderId, kRightShoulderId};
    for (int side = 0; side < 2; ++side) {
        for (int32_t i = 0; i < m_model->GetFrameCount(); ++i) {
            CFrame* frame = m_model->GetFrame(i);
            if (frame && frame->GetId() == ids[side] && frame->GetMesh()) {
                // The mesh is remembered beside its frame because AttachWeapon replaces the
                // frame's mesh and needs this one to put back on detaching.
                m_shoulderFrame[size_t(side)] = frame;
                m_shoulderMesh[size_t(side)] = frame->GetMesh();
            }
        }
    }
}

bool CMenuUnit::SetTurn(int32_t angle) {
    if (!m_model) return false;
    // Resetting first makes the angle absolute: two calls with 16384 leave a quarter turn, not a
    // half. The matrices must be updated before the loop, since FollowMount copies the mount
    // frames' world matrices.
    m_model->ResetTransform();
    m_model->RotateY(angle);
    m_model->UpdateMatrix();
    for (CMenuWeapon* weapon : m_weapons) {
        if (weapon) weapon->FollowMount();
    }
    return true;
}

bool CMenuUnit::Draw() {
    // A model can only have been requested through a visual context, so this check covers m_visual
    // as well.
    if (!m_model) return false;
    m_visual->SetRenderState(gfx::D3DRS_ZENABLE, 1);
    m_visual->SetRenderState(gfx::D3DRS_ALPHATESTENABLE, 1);
    m_model->Draw(true);
    // Both states are switched off rather than put back to their earlier values, so later drawing
    // that needs them must set them itself.
    m_visual->SetRenderState(gfx::D3DRS_ZENABLE, 0);
    m_visual->SetRenderState(gfx::D3DRS_ALPHATESTENABLE, 0);
    return true;
}

bool CMenuUnit::AttachWeapon(int32_t slot, CMenuWeapon* weapon) {
    // A slot outside 0-10 is ignored but still gives true, so the result does not tell whether a
    // weapon was attached.
    if (slot < 0 || slot >= menu_models::kSlots) return true;
    // Only the bare pointer is stored, without taking a reference, and SetTurn uses it later;
    // detach a weapon before it is destroyed.
    m_weapons[size_t(slot)] = weapon;
    const bool shoulder = slot == kLeftShoulderSlot || slot == kRightShoulderSlot;
    CFrame* frame = shoulder ? m_shoulderFrame[size_t(slot - kLeftShoulderSlot)] : nullptr;
    if (weapon) {
        weapon->SetMountFrame(m_mountFrame[size_t(slot)]);
        weapon->SetOwner(this);
        // The frame borrows a mesh of the weapon's mount model, which must live as long as the
        // frame shows it. For example, a weapon of type 7, record 3 in slot 3 puts its mount's
        // mesh on the frame with id 352.
        if (IsFirstLoader(m_key) && frame && menu_models::IsMountPair(weapon->GetType(), weapon->GetReg()) &&
            weapon->GetMountModel()) {
            frame->SetMesh(weapon->GetMountModel()->GetFirstMesh());
        }
    } else if (IsFirstLoader(m_key) && frame) {
        frame->SetMesh(m_shoulderMesh[size_t(slot - kLeftShoulderSlot)]);
    }
    return true;
}

CMenuWeapon* CMenuUnit::GetWeapon(int32_t slot) const {
    return slot >= 0 && slot < menu_models::kSlots ? m_weapons[size_t(slot)] : nullptr;
}

CFrame* CMenuUnit::GetMountFrame(int32_t slot) const {
    return slot >= 0 && slot < menu_models::kSlots ? m_mountFrame[size_t(slot)] : nullptr;
}

void CMenuUnit::SetFramesVisible(bool visible) {
    if (m_model) m_model->SetFrameDrawFlag(visible, -1);
}

// ---- CMenuWeapon

CMenuWeapon::CMenuWeapon(CY3DVisualContext* visual) : m_visual(visual) { m_transform.Identity(); }

CMenuWeapon::~CMenuWeapon() {
    GiveBack(m_visual, m_model);
    GiveBack(m_visual, m_mountModel);
}

bool CMenuWeapon::FollowMount() {
    if (!m_model) return false;
    // Without a mount frame the model keeps its place and the result is still true.
    if (m_mountFrame) {
        m_model->SetFromMatrix(&m_mountFrame->GetWorldMatrix());
        m_model->UpdateAnimation();
    }
    return true;
}

bool CMenuWeapon::Draw() {
    if (!m_model) return false;
    m_visual->SetRenderState(gfx::D3DRS_ZENABLE, 1);
    m_model->Draw(true);
    m_visual->SetRenderState(gfx::D3DRS_ZENABLE, 0);
    return true;
}

void CMenuWeapon::SetFramesVisible(bool visible) {
    if (m_model) m_model->SetFrameDrawFlag(visible, -1);
}

// ---- MenuUnitMgr

MenuUnitMgr::MenuUnitMgr(CY3DVisualContext* visual, const char* folder)
    : m_dir(Folder(folder, "\\Data\\Unit\\")), m_visual(visual), m_unitData(std::make_unique<CUnitData>()) {
    m_unitData->Load((m_dir + SJIS("ユニットリスト.dat")).c_str());
}

MenuUnitMgr::~MenuUnitMgr() {
    m_list.ReleaseAllAndUnlink();
    for (int32_t i = 0; i < m_preloadCount; ++i) GiveBack(m_visual, m_preloaded[size_t(i)]);
}

bool MenuUnitMgr::PreloadAll() {
    // Gives back an earlier preload while m_preloadCount still matches the length of the old
    // array.
    for (int32_t i = 0; i < m_preloadCount; ++i) GiveBack(m_visual, m_preloaded[size_t(i)]);
    m_preloadCount = m_unitData->GetCount(0, 0);
    m_preloaded = std::make_unique<CModel*[]>(size_t(m_preloadCount));
    for (int32_t i = 0; i < m_preloadCount; ++i) {
        const UnitKey key{0, 0, i};
        const UnitRecord* record = m_unitData->GetData(&key);
        // A missing record or a failed load leaves null in its place, so m_preloadCount counts
        // records, not loaded models.
        m_preloaded[size_t(i)] = record ? RequestModel(m_visual, m_dir + record->FileName) : nullptr;
    }
    return true;
}

CMenuUnit* MenuUnitMgr::CreateUnit(const UnitKey& key) {
    const UnitRecord* record = m_unitData->GetData(&key);
    if (!record) return nullptr;
    auto* unit = new CMenuUnit(m_visual);
    unit->m_key = key;
    const std::string path = m_dir + record->FileName;
    unit->m_model = RequestModel(m_visual, path);
    if (!unit->m_model) {
        unit->Release();
        return nullptr;
    }
    unit->m_model->SetCullingEnabled(true);
    // A missing table is not fatal: the mount frames stay null and attached weapons are not
    // carried along.
    if (!unit->ReadFrameTable(menu_models::FrameTablePath(path))) DebugPrint("menu unit: no frame table beside its model");
    unit->m_model->GetCenter(&unit->m_center);
    unit->m_radius = unit->m_model->GetRadius();
    unit->m_model->UpdateMatrix();
    if (IsFirstLoader(key)) unit->FindShoulderFrames();
    m_list.AddTail(unit);
    return unit;
}

// Deletes directly instead of counting down, so no other holder may still keep a reference.
void MenuUnitMgr::ReleaseUnit(CMenuUnit* unit) {
    if (unit) delete unit;
}

// ---- MenuWeaponMgr

MenuWeaponMgr::MenuWeaponMgr(CY3DVisualContext* visual, const char* folder)
    : m_dir(Folder(folder, "\\Data\\Weapon\\")), m_visual(visual), m_weaponData(std::make_unique<CWeaponData>()) {
    m_weaponData->Load((m_dir + SJIS("武器リスト.dat")).c_str());
}

MenuWeaponMgr::~MenuWeaponMgr() {
    m_list.ReleaseAllAndUnlink();
    for (int32_t i = 0; i < m_preloadCount; ++i) GiveBack(m_visual, m_preloaded[size_t(i)]);
    for (int32_t i = 0; i < m_mountCount; ++i) GiveBack(m_visual, m_mounts[size_t(i)]);
}

bool MenuWeaponMgr::PreloadAll() {
    for (int32_t i = 0; i < m_preloadCount; ++i) GiveBack(m_visual, m_preloaded[size_t(i)]);
    for (int32_t i = 0; i < m_mountCount; ++i) GiveBack(m_visual, m_mounts[size_t(i)]);
    // Both passes below use this one visitor and so meet the same records in the same order.
    auto eachRecord = [&](auto visit) {
        for (int32_t t = 0; t < kPreloadTypes; ++t) {
            for (int32_t r = 0; r < m_weaponData->GetCount(0, t); ++r) {
                if (const WeaponRecord* record = m_weaponData->GetData(WeaponKey{0, t, r})) visit(t, r, *record);
            }
        }
    };
    int32_t count = 0;
    eachRecord([&](int32_t, int32_t, const WeaponRecord& w) {
        // These two conditions must match those of the filling pass, or it would overrun the
        // array. Left "a" with right "a" counts 1, "a" with "b" counts 2, and two empty names
        // count 0.
        count += (w.FileLeft[0] != '\0') + (std::strcmp(w.FileLeft, w.FileRight) != 0);
    });
    m_preloadCount = count;
    m_preloaded = std::make_unique<CModel*[]>(size_t(count));
    m_mountCount = menu_models::kMounts;
    // The array starts out all null, so a pair without a record leaves null entries at the end
    // while m_mountCount is still 10.
    m_mounts = std::make_unique<CModel*[]>(menu_models::kMounts);
    int32_t next = 0, nextMount = 0;
    eachRecord([&](int32_t t, int32_t r, const WeaponRecord& w) {
        if (w.FileLeft[0] != '\0') m_preloaded[size_t(next++)] = RequestModel(m_visual, m_dir + w.FileLeft);
        if (std::strcmp(w.FileLeft, w.FileRight) != 0)
            m_preloaded[size_t(next++)] = RequestModel(m_visual, m_dir + w.FileRight);
        if (menu_models::IsMountPair(t, r)) {
            for (bool left : {true, false}) {
                if (nextMount < menu_models::kMounts)
                    m_mounts[size_t(nextMount++)] = RequestModel(m_visual, menu_models::MountModelPath(m_dir + w.FileLeft, left));
            }
        }
    });
    return true;
}

// Indices follow the order in which pairs were found, left before right. With all five present,
// type 7, record 3 comes third and has its left mount at 4 and its right at 5; a missing pair
// shifts the later ones down.
CModel* MenuWeaponMgr::GetMount(int32_t index) const {
    return index >= 0 && index < m_mountCount ? m_mounts[size_t(index)] : nullptr;
}

CMenuWeapon* MenuWeaponMgr::CreateWeapon(const MenuWeaponKey& key) {
    const WeaponKey weaponKey{key.Country, key.Type, key.Reg};
    const WeaponRecord* record = m_weaponData->GetData(weaponKey);
    if (!record) return nullptr;
    auto* weapon = new CMenuWeapon(m_visual);
    weapon->m_key = weaponKey;
    weapon->m_left = key.left;
    weapon->m_model = RequestModel(m_visual, m_dir + (key.left ? record->FileLeft : record->FileRight));
    // Unlike CreateUnit, a failed load does not end the call: the weapon is still returned, and
    // its Draw and FollowMount give false.
    if (weapon->m_model) {
        weapon->m_model->SetCullingEnabled(true);
        weapon->m_model->GetCenter(&weapon->m_center);
        weapon->m_radius = weapon->m_model->GetRadius();
        weapon->m_model->UpdateMatrix();
    }
    if (menu_models::IsMountPair(key.Type, key.Reg)) {
        // The folder comes from the left file even for a right-hand weapon; the side only picks
        // the mount's file name.
        weapon->m_mountModel = RequestModel(m_visual, menu_models::MountModelPath(m_dir + record->FileLeft, key.left != 0));
        if (weapon->m_mountModel) weapon->m_mountModel->SetCullingEnabled(true);
    }
    m_list.AddTail(weapon);
    // The category follows the name in full-width brackets, which stay empty for a type outside
    // 0-15.
    weapon->m_label = std::string(record->Name) + SJIS("（") + menu_models::WeaponCategoryName(key.Type) + SJIS("）");
    return weapon;
}

void MenuWeaponMgr::ReleaseWeapon(CMenuWeapon* weapon) {
    if (weapon) delete weapon;
}
