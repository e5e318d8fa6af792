#pragma once
// The combat helicopter (unit type 18): spins its rotors up on the ground before it can take
// off, climbs and sinks with the pitch input, flies forward and backward with its nose tilted,
// turns, turns its turret with the strafe input and fires its five body weapons while airborne.
#include "game/units/VehicleUnit.h"

class CCombatHeri : public CVehicleUnit {
public:
    enum SoundHandle { kFlightSound = 0, kKillSound = 1 };
    static constexpr int32_t kLanded = 0;
    static constexpr int32_t kHovering = 1;
    static constexpr int32_t kAirborne = 2;
    static constexpr int32_t kDestroyed = 3;
    // Frames of rotor spin-up on the ground before the climb input lifts it off.
    static constexpr int32_t kFullSpin = 300;
    static constexpr float kClimbRate = 0.5f;
    static constexpr int32_t kTiltStep = 100;
    static constexpr int32_t kMaxTilt = 3000;
    static constexpr float kTurretLimit = 1.5707964f;

    CCombatHeri() { Init(); }
    ~CCombatHeri() override;

    bool Init() override;
    // Version 1, two unused values, the aim, hidden, main rotor, hidden, tail rotor, turret and
    // one further frame, 11 mount frames.
    bool LoadFrameInfo(const char* path) override;
    bool Update() override;
    int32_t SetupViewCamera(CCamera* camera) override;
    int32_t SetupZoomCamera(CCamera* camera) override;
    // The aim frame's world matrix, or the model's.
    CMatrix* GetAimMatrix() override { return AimMatrixOf(AimFrame); }
    void AttachSound(int handle, CSoundEffect* sound) override;

    int32_t GetRotorSpin() const { return RotorSpin; }
    int32_t GetFlightChannel() const { return FlightChannel; }
    float GetMainRotorAngle() const { return MainRotorAngle; }

private:
    void Wreck();
    // On the ground: spin-up or run-down, lift-off at full spin; returns nothing moved.
    void Landed();
    // Off the ground: turn, climb, fly, weapons, rotors, turret; returns the horizontal speed.
    float Airborne();
    // The rotors turn by the angles given and their frames follow.
    void TurnRotors(float main, float tail);
    void StartRotorSound();
    void Tail(float horizontalSpeed);

    CFrame* AimFrame = nullptr;
    CFrame* FlightHiddenFrames[2]{};
    CFrame* MainRotorFrame = nullptr;
    CFrame* TailRotorFrame = nullptr;
    CFrame* TurretFrame = nullptr;
    int32_t RotorSpin = 0;
    float MainRotorAngle = 0.0f;
    float TailRotorAngle = 0.0f;
    CSoundEffect* FlightSound = nullptr;
    CSoundEffect* DestroyedSound = nullptr;
    int32_t FlightChannel = kNoChannel;
};
