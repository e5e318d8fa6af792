#pragma once
// What the vehicles (ground vehicles, gun battery, train, transport plane, combat helicopter)
// share: owning their model, destruction effect and sounds, the steps of a frame they have in
// common (radar switch, hull turn, body-weapon choice and trigger, ground, model placement,
// play-area and damage lamps, target check) and the operations they fill the same way.
#include <span>

#include "game/units/Unit.h"

class CSoundEffect;

class CVehicleUnit : public CUnit {
public:
    ~CVehicleUnit() override;

    bool SetControl(const ControlBlock* control) override;
    void SetVisible(bool visible) override { ShowModel(visible); }
    // The shared hit without armour: Alive cleared at once, kill credit, attacker marked.
    bool Damage(int32_t amount, const CVector3* point, CBullet* source) override;
    bool CollideMapObjects() override { return false; }
    bool SetWeapon(int32_t slot, CWeapon* weapon) override;
    // The next body slot (6-10) after the selected one that holds a weapon, or -1; it never
    // wraps round and never changes the selection.
    int32_t NextWeapon() override;
    bool SetTarget(CUnit* unit) override;

    // The creator's sound for one of the class's sound handles; the unit takes over the
    // reference (and releases a sound for a handle it does not use).
    virtual void AttachSound(int handle, CSoundEffect* sound);

    float GetTurretAngle() const { return TurretAngle; }

protected:
    static constexpr float kTwoPi = 6.2831855f;
    static constexpr float kTurretStep = 0.02f;

    // A channel number for none.
    static constexpr int32_t kNoChannel = -1;

    // Takes over the sound's reference into slot (releasing what was there).
    static void KeepSound(CSoundEffect*& slot, CSoundEffect* sound);
    static void ReleaseSound(CSoundEffect*& slot);
    // Plays the sound once on any free channel at the model's position.
    void PlayOnce(CSoundEffect* sound) const;
    // Starts the sound on any free channel at the model's position; its channel, or -1.
    int32_t StartAtModel(CSoundEffect* sound) const;
    // Stops the sound on its channel (when both are set) and clears the channel.
    static void StopSound(CSoundEffect* sound, int32_t& channel);
    // Moves the sound's playing channel to Position with zero velocity.
    void FollowSound(CSoundEffect* sound, int32_t channel) const;

    // Control.RadarToggle flips the radar when the unit has a radar range, else clears it.
    void ToggleRadar();
    // YawDelta = BodyTurnSpeed x Control.Turn truncated; Yaw += YawDelta.
    void TurnBody();
    // The first set WeaponSelect byte of slots 6-10 (or -1) becomes the selection; on a change
    // every weapon is raised (the selected one) or stowed.
    void SelectBodyWeapon();
    // The selected body weapon pulls its trigger while Control.Fire is set, else releases it.
    void FireSelectedWeapon();
    void ReleaseAllTriggers();
    void UpdateWeapons();
    // The model, then every weapon.
    void DrawCarried() override;
    // Channels 1 .. count back to the rest pose (start to end) where their state is not 0.
    void RestPose(int32_t* channelStates, int count, int32_t start, int32_t end);
    // TurretAngle += or -= the turret step by the sign of Control.Strafe, wrapped within +-2pi.
    void TurnTurretAngle();
    // The frame's local matrix becomes its base matrix turned about Y by the angle (radians).
    static void TurnFrameY(CFrame* frame, float radians);
    static void TurnFrameX(CFrame* frame, float radians);

    // Gravity, then the ground: below it the unit stands on it (VerticalSpeed 0, OnGround).
    void FallToGround();
    // The model reset, turned by Yaw, upright (tilted by tilt about its lateral axis), moved
    // to Position and advanced one frame; Front, Right and Up copied from it.
    void PlaceModel(const CVector3& up, int32_t tilt = 0, bool setUp = true);
    // Lamps 0 and 1 from the map's play-area check: 0 clears both; 1 lights lamp 0 and 2 lamp 1,
    // clearing the other one unless keepOther is set.
    void CheckPlayArea(bool keepOther = false);
    // Lamp 4 while less than 0.3 of the durability is left.
    void UpdateDamageLamp();
    // A target that the squad no longer knows is dropped; one without an entry stays.
    void DropUnknownTarget();

    // The model's world matrix, or the frame's when there is one.
    CMatrix* AimMatrixOf(CFrame* frame);

    // A destruction animation that plays once: the range's frames at a speed, and the State
    // and channel state values of a wreck.
    struct WreckAnimation {
        float start, end, speed;
        int32_t state;
        int32_t pose;
    };
    // One frame of a destroyed unit: Alive cleared, State set, the triggers released and a
    // running destruction effect advanced. The first such frame starts the range on animation
    // channel 1 (channels[0]), calls StartWreck, then starts it on the channels after (channel
    // c + 1 for channels[c]). False once channel 1 has ended: the wreck then only updates its
    // weapons and the frame ends there.
    bool PlayWreck(std::span<int32_t> channels, const WreckAnimation& animation);
    // The kill sound and effect of the first destroyed frame.
    virtual void StartWreck() {}
    // The destroyed frame of a class that opens its frames with OpenFrame (its PlayWreck).
    virtual bool WreckFrame() { return false; }
    // The opening of a frame: a destroyed unit plays its wreck (WreckFrame), a live one turns its
    // radar and body (live set). False when the frame ends here: a wreck whose animation has
    // ended, or a unit otherwise dead.
    bool OpenFrame(bool& live);

    float TurretAngle = 0.0f;
};
