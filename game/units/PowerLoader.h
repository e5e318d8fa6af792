#pragma once
// The power loader (unit type 0): the armoured walking machine. Walks in eight directions,
// dashes sideways with a cool-down, turns, aims, follows the terrain, stands on and is pushed
// out of buildings and walls, animates its upper body and legs through two state machines,
// raises, fires and steps through its weapons, and takes damage through its armour.
//
// The implementation is spread over PowerLoader.cpp (life cycle, movement, damage and crew),
// PowerLoaderAnimation.cpp, PowerLoaderWeapons.cpp and PowerLoaderCollision.cpp.
#include <cstdint>

#include "game/units/Unit.h"

class CSoundEffect;

constexpr int kCrewSkills = 6;

class CPowerLoader : public CUnit {
public:
    static constexpr int kAnimRanges = 17;
    static constexpr int kStepFrames = 4;
    static constexpr int kSounds = 12;
    static constexpr uint32_t kDashCooldown = 180;
    // The motion state of a dash.
    static constexpr int32_t kDashState = 4;
    // How far a dash carries the loader sideways in a frame.
    static constexpr float kDashSpeed = 0.4f;

    // Sound handles, in the unit list's order of the twelve sound entries.
    enum SoundHandle : int32_t {
        kSoundLegDrive = 0,
        kSoundStepSoil = 1,
        kSoundDash = 4,
        kSoundWeaponRaised = 8,
        kSoundWeaponsLowered = 9,
        kSoundDestroyed = 11,
    };

    CPowerLoader() { Init(); }
    ~CPowerLoader() override;

    bool Init() override;
    // Reads the 192-byte frame-information file: version 1, 17 range starts, 17 range ends,
    // the upper-body and leg frames, the 11 mount frames (bytes after them are not read). A
    // file that ends early sets what it holds. False for a missing or other-version file
    // (nothing is changed then).
    bool LoadFrameInfo(const char* path) override;
    bool Update() override;
    void DrawCarried() override;
    bool SetControl(const ControlBlock* control) override;
    void SetVisible(bool visible) override { ShowModel(visible); }
    bool Damage(int32_t amount, const CVector3* point, CBullet* source) override;
    bool CollideMapObjects() override;
    int32_t SetupViewCamera(CCamera* camera) override;
    int32_t SetupZoomCamera(CCamera* camera) override;
    bool SetWeapon(int32_t slot, CWeapon* weapon) override;
    int32_t NextWeapon() override;
    CMatrix* GetAimMatrix() override;
    bool SetTarget(CUnit* unit) override;

    // Scales speeds, sniping power, durability and sensor ranges by the crew's six skill
    // factors (1.0 neutral). Run once, after the weapons are fitted.
    virtual bool ApplyCrewSkill(const float factors[kCrewSkills]);

    // The walking speeds from the unit values (the creator's copy).
    void CopySpeedsFromSpec();
    // Takes over the creator's reference; a handle outside 0-11 releases the sound.
    void SetSound(int32_t handle, CSoundEffect* sound);

    CFrame* GetUpperBodyFrame() const { return UpperBodyFrame; }
    CFrame* GetLegFrame() const { return LegFrame; }
    int32_t GetMoveDirection() const { return MoveDirection; }
    float GetWalkSpeed() const { return WalkSpeed; }
    float GetBackSpeed() const { return BackSpeed; }
    float GetAimPitch() const { return AimPitch; }
    float GetUpperTwist() const { return UpperTwist; }
    float GetLowerTwist() const { return LowerTwist; }
    int32_t GetUpperState() const { return UpperState; }
    int32_t GetLowerState() const { return LowerState; }
    bool IsCannonReady() const { return CannonReady != 0; }
    bool HasPassiveSensorFitted() const { return HasPassiveSensor != 0; }
    uint32_t GetDashCooldown() const { return DashCooldown; }
    bool IsOnGround() const { return OnGround != 0; }
    float GetVerticalSpeed() const { return VerticalSpeed; }
    float GetSpeed() const { return Speed; }
    const CVector3& GetMotion() const { return Motion; }

protected:
    // One animation group: the upper body (channels 3-6) or the legs (channels 1, 2, 7).
    struct AnimGroup;
    // How one state of a group is shown.
    struct AnimShow {
        int32_t state;
        int32_t range;
        float playSpeed;
        bool loop;
        float lead = 10.0f;
        float leadSpeed = 1.0f;
        int32_t skipChannel = -1;
    };

    // ---- Movement (PowerLoader.cpp)
    void ControlStep();
    void Walk(float& forward, float& side);
    void Displace(float forward, float side);
    void UpdateTwists();
    void Tail();
    void PlaceModel();
    void UpdateWeapons();
    float GroundAt(float x, float z, CVector3* normal) const;

    // ---- Animation (PowerLoaderAnimation.cpp)
    void Animate();
    // True once the upper-body death animation has finished.
    bool AnimateDeath();
    // Shows a state on a group; true in the frame its range starts playing (after the lead).
    bool Enter(const AnimGroup& group, const AnimShow& show);
    void AnimateUpperBody();
    void AnimateLegs();
    void ShowReadiness(int32_t slot, int32_t range, bool twoHanded);
    void TurnFrames();
    void PlayFootsteps();
    int32_t PlaySound(int32_t handle);
    float ChannelFrame(int32_t channel) const;
    bool ChannelPlaying(int32_t channel) const;

    // ---- Weapons and sensors (PowerLoaderWeapons.cpp)
    void ToggleRadar();
    void SelectWeapon();
    void Fire();
    void CheckTarget();
    void UpdateMissileLamp();
    void UpdateWatchedLamp();
    void AdvanceScan();
    void FeedMagazine(int32_t slot, CWeapon* magazine);
    void ShowGrip(int32_t slot, CWeapon* weapon);
    int32_t WeaponTypeAt(int32_t slot) const;

    int32_t MoveDirection = 0;
    float WalkSpeed = 0.0f;
    float BackSpeed = 0.0f;
    int32_t AnimStart[kAnimRanges]{};
    int32_t AnimEnd[kAnimRanges]{};
    int32_t StepFrames[kStepFrames]{};
    int32_t UpperState = 0;
    int32_t LowerState = 0;
    CFrame* UpperBodyFrame = nullptr;
    CFrame* LegFrame = nullptr;
    float UpperTwist = 0.0f;
    float AimPitch = 0.0f;
    float LowerTwist = 0.0f;
    uint8_t UpperLeadIn = 0;
    uint8_t LowerLeadIn = 0;
    uint8_t CannonReady = 0;
    uint8_t HasPassiveSensor = 0;
    uint32_t DashCooldown = 0;
    CSoundEffect* Sounds[kSounds]{};
};
