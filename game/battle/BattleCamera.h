#pragma once
// The battle scene's camera: places the view every frame by its mode (cockpit, fixed, orbit
// about a unit, track from a fixed eye), moves the sound listener with it, takes the numpad
// camera keys, and records the spectator camera of a replayed battle or plays such a path
// back (the file CameraReplay.dat: i32 record count, then 28-byte records).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector3.h"

class CBattleWorld;
class CCamera;
class CUnit;
class CY3DSoundContext;
class CY3DVisualContext;
struct KeyboardBlock;

// One change of the camera, applied at its camera frame.
struct CameraRecord {
    int32_t frame;
    int32_t mode;
    float distance;
    int32_t yaw;
    int32_t pitch;
    int32_t target;  // unit-list index, -1 = none (the player's unit)
    uint8_t consoleShown;
    uint8_t hudShown;
};
constexpr size_t kCameraRecordBytes = 28;

// The scene's overlay switches, which the camera path records and replays.
struct OverlayFlags {
    uint8_t consoleShown = 1;
    uint8_t hudShown = 1;
};

class CBattleCamera {
public:
    enum Mode : int32_t { kCockpit = 0, kFixed = 1, kOrbitUnit = 2, kOrbitWorld = 3, kTrack = 4 };
    // The scene's start modes that concern the camera.
    enum StartMode : int32_t { kRecordCamera = 2, kPlayCamera = 3 };
    static constexpr float kDefaultDistance = -20.0f;
    static constexpr int32_t kDefaultAngle = 8192;
    static constexpr float kNearestDistance = -0.1f;

    CBattleCamera(CY3DVisualContext* visual, CY3DSoundContext* sound);
    ~CBattleCamera();
    CBattleCamera(const CBattleCamera&) = delete;
    CBattleCamera& operator=(const CBattleCamera&) = delete;

    // The scene's opening view: 60 degrees, near 1, far 500, looking from (0, 30, -150) at the
    // origin, made the active camera. False without a render context.
    bool Create();
    // Places the camera by the mode, after the world step; then the sound listener.
    void Update(CBattleWorld* world);
    // The camera part of the scene's input step: numpad keys (orbit modes), then recording
    // (start mode 2) or playback (start mode 3) of the camera path.
    void ProcessInput(int32_t startMode, const KeyboardBlock& live, bool paused, CBattleWorld* world,
                      OverlayFlags& overlays);

    void SetCameraMode(int32_t mode) { m_mode = mode; }
    // The unit after the current target, or the first unit.
    void NextCameraTarget(CBattleWorld* world);

    // A zeroed path buffer of n records; the counters restart.
    bool AllocCameraReplay(int32_t n);
    // False when the file cannot be read or holds no count.
    bool ReadCameraReplay(const char* path);
    // The records written so far; false without a buffer or when the file cannot be written.
    bool WriteCameraReplay(const char* path) const;
    void FreeCameraReplay();

    // The file image of records, and back. Decoding fails for a file without a whole count or
    // with a negative count; records the count announces beyond the file's end are left out.
    static std::string EncodeReplay(const std::vector<CameraRecord>& records);
    static bool DecodeReplay(std::string_view bytes, int32_t& count, std::vector<CameraRecord>& records);

    CCamera* GetCamera() const { return m_camera; }
    int32_t GetMode() const { return m_mode; }
    float GetDistance() const { return m_distance; }
    int32_t GetYaw() const { return m_yaw; }
    int32_t GetPitch() const { return m_pitch; }
    CUnit* GetTarget() const { return m_target; }
    const CVector3& GetEye() const { return m_eye; }
    void SetEye(const CVector3& eye) { m_eye = eye; }
    void SetOrbit(float distance, int32_t yaw, int32_t pitch) {
        m_distance = distance, m_yaw = yaw, m_pitch = pitch;
    }
    void SetTarget(CUnit* target) { m_target = target; }
    int32_t GetCameraFrame() const { return m_cameraFrame; }
    int32_t GetCapacity() const { return int32_t(m_records.size()); }
    int32_t GetRecordIndex() const { return m_recordIndex; }
    const std::vector<CameraRecord>& GetRecords() const { return m_records; }

private:
    void UpdateCockpit(CBattleWorld* world);
    void UpdateOrbit(CBattleWorld* world, bool unitAxes);
    void UpdateTrack(CBattleWorld* world);
    // The target, taking the player's unit when there is none; null when neither exists.
    CUnit* TargetOrPlayer(CBattleWorld* world);
    void Activate();
    void SetListener();
    void TurnByKeys(const KeyboardBlock& live);
    void RecordStep(CBattleWorld* world, const OverlayFlags& overlays);
    void PlayStep(CBattleWorld* world, OverlayFlags& overlays);
    CameraRecord CurrentRecord(CBattleWorld* world, const OverlayFlags& overlays) const;

    CY3DVisualContext* m_visual;
    CY3DSoundContext* m_sound;
    CCamera* m_camera = nullptr;
    int32_t m_mode = kCockpit;
    CVector3 m_eye;
    CUnit* m_target = nullptr;
    float m_distance = kDefaultDistance;
    int32_t m_yaw = kDefaultAngle;
    int32_t m_pitch = kDefaultAngle;
    std::vector<CameraRecord> m_records;
    int32_t m_cameraFrame = 0;
    int32_t m_recordIndex = 0;
};
