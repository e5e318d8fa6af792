#pragma once
// What the vehicles that drive over the terrain share (tank, tracked and wheeled vehicle): an
// idle, a running and a destruction sound, a hull that turns on the spot and drives at the
// record's top speeds along its front axis with no run-up, rolling out of forward drive by
// 0.01 units per frame per frame and stopping at once out of reverse, and a drive animation
// on channel 1. The hull stays level.
#include "game/units/VehicleUnit.h"

class CGroundVehicle : public CVehicleUnit {
public:
    // The sound handles the creator fills.
    enum SoundHandle { kIdleSound = 0, kRunSound = 1, kKillSound = 2 };

    static constexpr int32_t kIdling = 0;
    static constexpr int32_t kDriving = 1;
    static constexpr int32_t kDestroyed = 2;

    // Each drive range: 0-60 starting off, 61-120 driving (looped), 121-180 coming to rest.
    static constexpr float kDriveStartEnd = 60.0f;
    static constexpr float kDriveLoopStart = 61.0f;
    static constexpr float kDriveLoopEnd = 120.0f;
    static constexpr float kDriveStopStart = 121.0f;
    static constexpr float kDriveStopEnd = 180.0f;
    static constexpr float kRollOut = 0.01f;

    ~CGroundVehicle() override;

    void AttachSound(int handle, CSoundEffect* sound) override;

    CSoundEffect* GetSound(int handle) const;
    int32_t GetIdleChannel() const { return IdleChannel; }
    int32_t GetRunChannel() const { return RunChannel; }
    CFrame* GetTurretFrame() const { return TurretFrame; }

protected:
    // The base defaults with the class's type; every own field zero, no sound channel.
    void InitVehicle(int32_t type);
    // The drive of one frame by the sign of Control.Forward: sounds, channel 1, State; returns
    // the frame's speed along Front. Coming to a stop from either direction plays that
    // direction's stop range; stopAtRest: the reverse range's stop also when it stood already.
    float Drive(const float forwardStart, const float reverseStart, bool stopAtRest);
    // The textures of the tracks follow the drive (direction +1 forward, -1 reverse).
    virtual void ScrollTracks(int direction) {}
    // The end of every frame, destroyed or not: Speed, gravity and ground, the model level at
    // Position, lamps, target check, weapons.
    void Tail(float speed);
    // Between the ground and the model's placement.
    virtual void AfterFall() {}
    // Moves Position by speed along Front.
    void MoveAlongFront(float speed);
    // Both engine sounds stop and their channels are cleared.
    void StopEngineSounds();

    CFrame* TurretFrame = nullptr;
    CSoundEffect* IdleSound = nullptr;
    CSoundEffect* RunSound = nullptr;
    CSoundEffect* KillSound = nullptr;
    int32_t IdleChannel = kNoChannel;
    int32_t RunChannel = kNoChannel;

private:
    void DriveOn(float rangeStart);
};
