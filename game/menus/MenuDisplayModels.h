#pragma once
// The squad screen's display models: a machine (CMenuUnit) turning on the screen with its
// weapons (CMenuWeapon) riding on the frames its frame table names, built on the engine's
// model manager by two managers that keep their own unit and weapon lists and preload the
// models of the player's machines and weapons, so that later requests share them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Matrix.h"
#include "engine/core/RefList.h"
#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"
#include "game/data/ListKey.h"

class CFrame;
class CMesh;
class CModel;
class CMenuFrontEnd;
class CMenuWeapon;
class CUnitData;
class CWeaponData;
class CY3DVisualContext;

namespace menu_models {

constexpr int kSlots = 11;  // LH, RH, LS, RS, LP, RP, B1-B5
constexpr int kMotions = 17;
constexpr int kMounts = 10;
constexpr int32_t kFrameTableVersion = 1;
constexpr size_t kFrameTableBytes = 192;

// The frame table beside a machine model ("PRM"): frame positions in the model, -1 none.
struct FrameTable {
    int32_t motionStart[kMotions] = {};
    int32_t motionEnd[kMotions] = {};
    int32_t extraFrame[2] = {-1, -1};
    int32_t mountFrame[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// False for bytes shorter than the table or of another version.
bool ParseFrameTable(std::string_view bytes, FrameTable& table);
// The model path with everything after the last "." replaced by "PRM".
std::string FrameTablePath(const std::string& modelPath);
// The five (type, record) pairs whose weapons bring a shoulder mount model.
bool IsMountPair(int32_t type, int32_t reg);
// The mount model's path: the folder of the left model file and the side's mount file.
std::string MountModelPath(const std::string& leftModelPath, bool left);
// Category names by weapon type code (CP932); "" outside 0-15.
const char* WeaponCategoryName(int32_t type);

}  // namespace menu_models

struct MenuWeaponKey {
    int32_t Country = 0;
    int32_t Type = 0;
    int32_t Reg = 0;
    uint8_t left = 0;
};

class CMenuUnit : public CRefObject {
public:
    explicit CMenuUnit(CY3DVisualContext* visual);
    ~CMenuUnit() override;

    // Turns the model about its vertical axis (65536 per turn) and carries the attached
    // weapons along; false without a model.
    bool SetTurn(int32_t angle);
    bool Draw();
    // Attaches (or with null detaches) the slot's weapon; on the first loader model a
    // shoulder weapon with a mount shows its mount on the shoulder frame instead.
    bool AttachWeapon(int32_t slot, CMenuWeapon* weapon);
    CMenuWeapon* GetWeapon(int32_t slot) const;
    void SetFramesVisible(bool visible);
    int32_t GetCountry() const { return m_key.Country; }
    int32_t GetType() const { return m_key.Type; }
    int32_t GetReg() const { return m_key.Reg; }

    CModel* GetModel() const { return m_model; }
    CFrame* GetMountFrame(int32_t slot) const;
    CFrame* GetShoulderFrame(int side) const { return m_shoulderFrame[side]; }
    const menu_models::FrameTable& GetFrameTable() const { return m_table; }

private:
    friend class MenuUnitMgr;
    bool ReadFrameTable(const std::string& path);
    void FindShoulderFrames();

    CY3DVisualContext* m_visual;
    UnitKey m_key{0, 0, -1};
    CModel* m_model = nullptr;
    CMatrix m_transform;
    CVector3 m_center;
    float m_radius = 0.0f;
    menu_models::FrameTable m_table;
    std::array<CFrame*, menu_models::kSlots> m_mountFrame{};
    std::array<CFrame*, 2> m_extraFrame{};
    std::array<CFrame*, 2> m_shoulderFrame{};
    std::array<CMesh*, 2> m_shoulderMesh{};
    std::array<CMenuWeapon*, menu_models::kSlots> m_weapons{};
};

class CMenuWeapon : public CRefObject {
public:
    explicit CMenuWeapon(CY3DVisualContext* visual);
    ~CMenuWeapon() override;

    // Places the model on the owner's frame; false without a model.
    bool FollowMount();
    bool Draw();
    void SetMountFrame(CFrame* frame) { m_mountFrame = frame; }
    void SetOwner(CMenuUnit* owner) { m_owner = owner; }
    CModel* GetMountModel() const { return m_mountModel; }
    CModel* GetModel() const { return m_model; }
    CFrame* GetMountFrame() const { return m_mountFrame; }
    const char* GetLabel() const { return m_label.c_str(); }
    void SetFramesVisible(bool visible);
    int32_t GetCountry() const { return m_key.Country; }
    int32_t GetType() const { return m_key.Type; }
    int32_t GetReg() const { return m_key.Reg; }
    bool IsLeft() const { return m_left != 0; }

private:
    friend class MenuWeaponMgr;

    CY3DVisualContext* m_visual;
    WeaponKey m_key{0, -1, -1};
    uint8_t m_left = 0;
    std::string m_label;
    CModel* m_model = nullptr;
    CMatrix m_transform;
    CVector3 m_center;
    float m_radius = 0.0f;
    CModel* m_mountModel = nullptr;
    CMenuUnit* m_owner = nullptr;
    CFrame* m_mountFrame = nullptr;
};

class MenuUnitMgr {
public:
    // visual may be null (no models are made then); folder is the program folder.
    MenuUnitMgr(CY3DVisualContext* visual, const char* folder);
    ~MenuUnitMgr();
    MenuUnitMgr(const MenuUnitMgr&) = delete;
    MenuUnitMgr& operator=(const MenuUnitMgr&) = delete;

    // Loads the models of the player's machines (country 0, unit type 0).
    bool PreloadAll();
    // A display unit with the caller's only reference, or null.
    CMenuUnit* CreateUnit(const UnitKey& key);
    void ReleaseUnit(CMenuUnit* unit);
    const CUnitData* GetUnitData() const { return m_unitData.get(); }
    int32_t GetPreloadCount() const { return m_preloadCount; }
    int32_t GetLiveCount() const { return m_list.GetCount(); }

private:
    CRefList m_list;
    std::string m_dir;
    CY3DVisualContext* m_visual;
    std::unique_ptr<CUnitData> m_unitData;
    int32_t m_preloadCount = 0;
    std::unique_ptr<CModel*[]> m_preloaded;
};

class MenuWeaponMgr {
public:
    MenuWeaponMgr(CY3DVisualContext* visual, const char* folder);
    ~MenuWeaponMgr();
    MenuWeaponMgr(const MenuWeaponMgr&) = delete;
    MenuWeaponMgr& operator=(const MenuWeaponMgr&) = delete;

    // Loads the weapon models of country 0 (each distinct left and right file once per
    // record) and the mount models of the mount pairs.
    bool PreloadAll();
    CMenuWeapon* CreateWeapon(const MenuWeaponKey& key);
    void ReleaseWeapon(CMenuWeapon* weapon);
    const CWeaponData* GetWeaponData() const { return m_weaponData.get(); }
    int32_t GetPreloadCount() const { return m_preloadCount; }
    int32_t GetMountCount() const { return m_mountCount; }
    CModel* GetMount(int32_t index) const;
    int32_t GetLiveCount() const { return m_list.GetCount(); }

private:
    CRefList m_list;
    std::string m_dir;
    CY3DVisualContext* m_visual;
    std::unique_ptr<CWeaponData> m_weaponData;
    int32_t m_preloadCount = 0;
    std::unique_ptr<CModel*[]> m_preloaded;
    int32_t m_mountCount = 0;
    std::unique_ptr<CModel*[]> m_mounts;
};
