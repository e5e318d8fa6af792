#pragma once
// The automatic weapons that fire in bursts: the machine gun built into a vehicle's body,
// whose muzzles fire in turn, and the shoulder rotary gun, whose barrel spins up while it
// fires and runs down after. A burst sounds in three phases: the start sound, then a loop
// that follows the gun while the burst lasts, and the end sound when the trigger is let go.
// The flashes, the start sound and a case come only with the first shot of a burst.
#include "game/weapons/Weapon.h"

class CEffect;

// The sound of a burst.
enum BurstSoundPhase : int32_t {
    kBurstSilent = 0,
    kBurstStarting = 1,  // the start sound plays
    kBurstLooping = 2,   // the loop sound plays
};

class CWeaponMachinegun : public CWeapon {
public:
    explicit CWeaponMachinegun(CY3DVisualContext* visual);
    ~CWeaponMachinegun() override;

    // Reads the frame positions only: the guns have no ejection ports.
    bool LoadFrameInfo(const char* path) override;
    // The fire step, the model on its mount, the pools and flashes, then the aim point.
    bool Update() override;
    // The standard trigger; a new pull that finds rounds begins a burst.
    bool PullTrigger() override;
    // Ends the burst: the loop stops, the end sound plays, the flashes go out.
    bool ReleaseTrigger() override;

    // The gun takes over the one reference of each object it is given. Flash i lights on
    // frame i.
    void SetMuzzleFlash(int32_t frame, CEffect* flash);
    void SetSounds(CSoundEffect* start, CSoundEffect* loop, CSoundEffect* end, CSoundEffect* click);
    CEffect* GetMuzzleFlash(int32_t frame) const;

    int32_t GetShotCounter() const { return m_shotCounter; }
    int32_t GetSoundPhase() const { return m_soundPhase; }
    bool IsBursting() const { return m_burst != 0; }
    int32_t GetStartChannel() const { return m_startChannel; }
    int32_t GetLoopChannel() const { return m_loopChannel; }
    int32_t GetEndChannel() const { return m_endChannel; }

protected:
    // Firing, and the counter back at the fire interval.
    bool ShotDue() const;
    // One shot from the muzzle at the owner's target; the first of a burst also lights the
    // flashes, throws a case and starts the start sound. True when the pool took it.
    bool ShootFrom(CFrame* muzzle);
    // The end of every fire step: the counter, the loop sound once the start sound is over,
    // the loop following the gun, and the end of the cool-down.
    void FinishFireStep();

private:
    void StartBurst();

    CEffect* m_flashes[kWeaponFrames]{};
    int32_t m_shotCounter = 0;
    int32_t m_soundPhase = kBurstSilent;
    uint8_t m_burst = 0;
    int32_t m_startChannel = -1;
    int32_t m_loopChannel = -1;
    int32_t m_endChannel = -1;
    CSoundEffect* m_startSound = nullptr;
    CSoundEffect* m_loopSound = nullptr;
    CSoundEffect* m_endSound = nullptr;
    CSoundEffect* m_clickSound = nullptr;
};

// Fires its muzzle frames in turn, one projectile per shot.
class CWeaponBodyMachinegun : public CWeaponMachinegun {
public:
    explicit CWeaponBodyMachinegun(CY3DVisualContext* visual = nullptr) : CWeaponMachinegun(visual) {}

    void FireStep() override;
    // Which muzzle fires next, 0 up to the muzzle count.
    int32_t GetMuzzleIndex() const { return m_classState[kMuzzleIndex]; }

private:
    static constexpr int kMuzzleIndex = 0;  // the class-state word it is kept in
};

// Fires from frame 0 while its barrel frame spins.
class CWeaponShoulderMachinegun : public CWeaponMachinegun {
public:
    static constexpr int32_t kBarrelFrameId = 857;

    explicit CWeaponShoulderMachinegun(CY3DVisualContext* visual = nullptr) : CWeaponMachinegun(visual) {}

    void FireStep() override;
    // Stowing the gun ends its burst.
    void SetReady(int32_t ready) override;

    // The barrel is the model's frame numbered kBarrelFrameId; none without it.
    void FindBarrelFrame();
    CFrame* GetBarrelFrame() const { return m_barrelFrame; }
    // Angle units a frame (65536 a turn); negative on the left shoulder.
    int32_t GetBarrelSpeed() const { return m_barrelSpeed; }
    int32_t GetBarrelAngle() const { return m_barrelAngle; }

private:
    void SpinBarrel();

    CFrame* m_barrelFrame = nullptr;
    int32_t m_barrelSpeed = 0;
    int32_t m_barrelAngle = 0;
};
