/*
 * Places the battle camera once per Update according to m_mode, then moves the sound listener to
 * it. ProcessInput feeds that placement: it changes the orbit angles and distance from keys and
 * may record the result, or it overwrites mode, orbit, target and overlay flags from a stored
 * path. Recording and playback share m_records, m_recordIndex and m_cameraFrame, so one object
 * does one of them at a time. The buffer must be allocated before recording, or loaded before
 * playback.
 */
#include "game/battle/BattleCamera.h"

#include <algorithm>

#include "engine/core/InputBlocks.h"
#include "engine/core/Matrix.h"
#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/data/ByteCodec.h"
#include "game/shell/GameFile.h"
#include "platform/files/GamePath.h"
#include "game/units/Unit.h"
#include "platform/input/KeyCodes.h"

using namespace platform;

namespace {

constexpr float kFieldOfView = 60.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 500.0f;
constexpr int32_t kAngleStep = 100;
constexpr float kDistanceStep = 0.5f;
constexpr int32_t kFullTurn = 65536;
// The eye never goes below the ground plus this.
constexpr float kAboveGround = 1.0f;
// The most of a camera replay that is read: a 4-byte count and a million records (a path of
// 18000 records takes 504 KB); what follows the counted records is ignored.
constexpr size_t kMaxReplayFileBytes = 4 + 1000000 * kCameraRecordBytes;

bool Held(const KeyboardBlock& keys, int key) { return (keys.keys[key] & 0x80) != 0; }

// Corrects by one turn at most, which is enough for steps of 100: -50 becomes 65486 and 65600
// becomes 64. An angle more than a full turn out of range would stay out of range.
int32_t WrapAngle(int32_t angle) {
    if (angle < 0) angle += kFullTurn;
    if (angle >= kFullTurn) angle -= kFullTurn;
    return angle;
}

// Leaves out the frame number, which differs at each step and would make every record look like a
// change.
bool SameView(const CameraRecord& a, const CameraRecord& b) {
    return a.mode == b.mode && a.distance == b.distance && a.yaw == b.yaw && a.pitch == b.pitch &&
           a.target == b.target && a.consoleShown == b.consoleShown && a.hudShown == b.hudShown;
}

}  // namespace

CBattleCamera::CBattleCamera(CY3DVisualContext* visual, CY3DSoundContext* sound) : m_visual(visual), m_sound(sound) {}

CBattleCamera::~CBattleCamera() {
    if (m_camera) m_camera->Release();
}

bool CBattleCamera::Create() {
    if (!m_visual || !m_visual->GetCameraMgr()) return false;
    // A repeated Create gives back the earlier camera before taking a new one, so the object holds
    // one reference at most and the destructor releases it.
    if (m_camera) m_camera->Release();
    m_camera = m_visual->GetCameraMgr()->CreateCamera();
    m_camera->SetPerspective(kFieldOfView, kNear, kFar, 0.0f);
    m_camera->ResetOrientation();
    const CVector3 eye(0.0f, 30.0f, -150.0f), origin;
    m_camera->LookAt(&eye, &origin, nullptr);
    m_camera->Update();
    Activate();
    return true;
}

void CBattleCamera::Activate() {
    if (m_camera) m_visual->GetCameraMgr()->SetCamera(m_camera);
}

// ---- per frame

void CBattleCamera::Update(CBattleWorld* world) {
    if (!m_camera || !world) return;
    switch (m_mode) {
    case kCockpit: UpdateCockpit(world); break;
    case kFixed: Activate(); break;
    case kOrbitUnit: UpdateOrbit(world, true); break;
    case kOrbitWorld: UpdateOrbit(world, false); break;
    case kTrack: UpdateTrack(world); break;
    default: break;
    }
    SetListener();
}

void CBattleCamera::UpdateCockpit(CBattleWorld* world) {
    CUnit* unit = world->GetPlayerUnit();
    // Without a player unit there is no cockpit to sit in: the view stays where it is.
    if (!unit) {
        m_mode = kFixed;
        Activate();
        return;
    }
    // The new mode takes effect at the next Update; this frame still gets the unit's own view.
    if (!unit->IsAlive()) m_mode = kOrbitUnit;
    if (unit->IsZoomed())
        unit->SetupZoomCamera(m_camera);
    else
        unit->SetupViewCamera(m_camera);
    Activate();
}

CUnit* CBattleCamera::TargetOrPlayer(CBattleWorld* world) {
    // The player's unit is stored as the target, not just returned, so later frames keep following
    // it and the path records its index instead of -1.
    if (!m_target) m_target = world->GetPlayerUnit();
    return m_target;
}

// The centre of a unit's model, or its position when it has none.
static CVector3 UnitCentre(const CUnit* unit) {
    CVector3 centre = unit->GetPosition();
    if (unit->GetModel()) unit->GetModel()->GetCenter(&centre);
    return centre;
}

// Turns pitch and yaw into a rotation, adds the unit's own axes if asked, and sets the eye along
// the third row of the result. With unitAxes the view swings round with the unit; without it the
// angles are relative to the world.
void CBattleCamera::UpdateOrbit(CBattleWorld* world, bool unitAxes) {
    CUnit* target = TargetOrPlayer(world);
    if (!target) {
        Activate();
        return;
    }
    const CVector3 centre = UnitCentre(target);
    CMatrix pitch, yaw;
    pitch.RotationX(m_pitch);
    yaw.RotationY(m_yaw);
    CMatrix rotation = pitch * yaw;
    CModel* model = target->GetModel();
    if (unitAxes && model && model->GetFirstFrame()) {
        CMatrix frame = model->GetFirstFrame()->GetWorldMatrix();
        // Clears the position row of the copied matrix so that only the unit's turn is combined;
        // the place comes from centre.
        for (int column = 1; column <= 3; ++column) frame.Set(4, column, 0.0f);
        rotation = rotation * frame;
    }
    // The distance is negative, so the eye lies behind the centre. With both angles 0, world axes
    // and distance -20, a centre at (100, 5, 100) puts the eye at (100, 5, 80).
    m_eye = CVector3(centre.x + m_distance * rotation.Get(3, 1), centre.y + m_distance * rotation.Get(3, 2),
                     centre.z + m_distance * rotation.Get(3, 3));
    if (CBattleMap* map = world->GetMap()) {
        const float floor = map->GetGroundHeight(m_eye.x, m_eye.z) + kAboveGround;
        // Only the height is raised: over ground at 10, an eye at 5 moves to 11. LookAt comes
        // afterwards, so the view still points at the centre.
        if (m_eye.y < floor) m_eye.y = floor;
    }
    // The projection is set afresh here, whereas UpdateTrack keeps the one the camera already has.
    m_camera->SetPerspective(kFieldOfView, kNear, kFar, 0.0f);
    m_camera->ResetOrientation();
    m_camera->LookAt(&m_eye, &centre, nullptr);
    m_camera->Update();
    Activate();
}

// The eye stays where SetEye or the last orbit frame left it, and only the direction follows the
// target. Without a target the view does not change.
void CBattleCamera::UpdateTrack(CBattleWorld* world) {
    CUnit* target = TargetOrPlayer(world);
    if (target) {
        const CVector3 centre = UnitCentre(target);
        m_camera->LookAt(&m_eye, &centre, nullptr);
        m_camera->Update();
    }
    Activate();
}

// Must run after the mode has placed the camera, since it reads position and axes from it.
void CBattleCamera::SetListener() {
    SoundMgr* sound = m_sound ? m_sound->GetSoundMgr() : nullptr;
    if (!sound) return;
    sound->SetListener(*m_camera->GetPosition(), CVector3(), *m_camera->GetFront(), *m_camera->GetUp());
}

void CBattleCamera::NextCameraTarget(CBattleWorld* world) {
    if (!world) return;
    CUnit* next = m_target ? world->GetUnitAt(world->GetUnitIndex(m_target) + 1) : nullptr;
    // A null from GetUnitAt sends the choice back to the first unit, so repeated calls go round
    // the list.
    m_target = next ? next : world->GetFirstUnit();
}

// ---- input

void CBattleCamera::ProcessInput(int32_t startMode, const KeyboardBlock& live, bool paused, CBattleWorld* world,
                                 OverlayFlags& overlays) {
    // Playback owns the view, so the numpad keys are not read. The shadow key still works, even
    // while paused.
    if (startMode == kPlayCamera) {
        if (WasKeyPressed(live, DIK_J) && m_visual) m_visual->SetShadowEnable(!m_visual->IsShadowOn());
        if (!paused) PlayStep(world, overlays);
        return;
    }
    if (m_mode == kOrbitUnit || m_mode == kOrbitWorld) TurnByKeys(live);
    // Recording follows the key step, so the record holds this step's angles. A pause stops the
    // frame counter in recording and playback alike, which keeps the two in step.
    if (startMode == kRecordCamera && !paused) RecordStep(world, overlays);
}

void CBattleCamera::TurnByKeys(const KeyboardBlock& live) {
    if (Held(live, DIK_NUMPAD4)) m_yaw -= kAngleStep;
    if (Held(live, DIK_NUMPAD6)) m_yaw += kAngleStep;
    if (Held(live, DIK_NUMPAD8)) m_pitch += kAngleStep;
    if (Held(live, DIK_NUMPAD2)) m_pitch -= kAngleStep;
    m_yaw = WrapAngle(m_yaw);
    m_pitch = WrapAngle(m_pitch);
    if (Held(live, DIK_SUBTRACT)) m_distance += kDistanceStep;
    if (Held(live, DIK_ADD)) m_distance -= kDistanceStep;
    // Distances are negative, so the upper limit is the nearest one: -0.3 plus a step gives 0.2
    // and is set back to -0.1. There is no limit outwards.
    if (m_distance > kNearestDistance) m_distance = kNearestDistance;
}

CameraRecord CBattleCamera::CurrentRecord(CBattleWorld* world, const OverlayFlags& overlays) const {
    CameraRecord record{};
    record.frame = m_cameraFrame;
    record.mode = m_mode;
    record.distance = m_distance;
    record.yaw = m_yaw;
    record.pitch = m_pitch;
    record.target = m_target && world ? world->GetUnitIndex(m_target) : -1;
    record.consoleShown = overlays.consoleShown;
    record.hudShown = overlays.hudShown;
    return record;
}

// Stores a record only when the view differs from the last one stored, but counts every step.
// Changes at frames 0 and 40 give two records, and playback holds the first for 40 steps.
void CBattleCamera::RecordStep(CBattleWorld* world, const OverlayFlags& overlays) {
    const CameraRecord record = CurrentRecord(world, overlays);
    // A full buffer records nothing more.
    if (m_recordIndex < GetCapacity() && (m_recordIndex == 0 || !SameView(record, m_records[m_recordIndex - 1])))
        m_records[m_recordIndex++] = record;
    ++m_cameraFrame;
}

void CBattleCamera::PlayStep(CBattleWorld* world, OverlayFlags& overlays) {
    // Uses one record at most per step and waits for an exact frame match, so frame numbers must
    // rise from record to record. After the last record the view stays as it is.
    if (m_recordIndex < GetCapacity() && m_records[m_recordIndex].frame == m_cameraFrame) {
        const CameraRecord& record = m_records[m_recordIndex];
        if (record.mode != m_mode) SetCameraMode(record.mode);
        m_distance = record.distance;
        m_yaw = record.yaw;
        m_pitch = record.pitch;
        // The index is looked up in the unit list as it stands now, so it names the recorded unit
        // only if the battle has the same list at this frame.
        m_target = record.target < 0 || !world ? nullptr : world->GetUnitAt(record.target);
        overlays.consoleShown = record.consoleShown;
        overlays.hudShown = record.hudShown;
        ++m_recordIndex;
    }
    ++m_cameraFrame;
}

// ---- the path file

bool CBattleCamera::AllocCameraReplay(int32_t n) {
    // A negative n gives an empty buffer; cast directly to size_t it would become a huge size.
    m_records.assign(n > 0 ? size_t(n) : 0, CameraRecord{});
    m_cameraFrame = 0;
    m_recordIndex = 0;
    return true;
}

void CBattleCamera::FreeCameraReplay() {
    // The counters stay as they are; with a capacity of 0, recording and playback no longer touch
    // the buffer.
    m_records.clear();
    m_records.shrink_to_fit();
}

bool CBattleCamera::ReadCameraReplay(const char* path) {
    m_recordIndex = 0;
    std::string bytes;
    int32_t count = 0;
    // Decodes into a local list, so a failed read leaves the present records in place, though the
    // index has already restarted.
    std::vector<CameraRecord> records;
    if (!path || !ReadGameFileStart(path, kMaxReplayFileBytes, bytes) || !DecodeReplay(bytes, count, records)) return false;
    // Only the records the file holds are kept: a count beyond the file's end allocates
    // nothing for records that are not there.
    m_records = std::move(records);
    return true;
}

bool CBattleCamera::WriteCameraReplay(const char* path) const {
    if (!path || m_records.empty()) return false;
    // Takes only the filled part; the zeroed records behind m_recordIndex are not written.
    const std::vector<CameraRecord> written(m_records.begin(), m_records.begin() + m_recordIndex);
    return platform::WriteGameFile(path, EncodeReplay(written));
}

// Field order and sizes must match DecodeReplay. Two records give 4 + 2 * 28 = 60 bytes.
std::string CBattleCamera::EncodeReplay(const std::vector<CameraRecord>& records) {
    CByteWriter out;
    out.I32(int32_t(records.size()));
    for (const CameraRecord& r : records) {
        out.I32(r.frame);
        out.I32(r.mode);
        out.F32(r.distance);
        out.I32(r.yaw);
        out.I32(r.pitch);
        out.I32(r.target);
        // Two zero bytes fill the record up to kCameraRecordBytes.
        const uint8_t tail[4] = {r.consoleShown, r.hudShown, 0, 0};
        out.Bytes(tail, sizeof(tail));
    }
    return out.Data();
}

bool CBattleCamera::DecodeReplay(std::string_view bytes, int32_t& count, std::vector<CameraRecord>& records) {
    CByteReader in(bytes);
    records.clear();
    if (!in.I32(count) || count < 0) return false;
    // Whole records only: a count of 10 with 70 bytes left gives 2 records and skips the last 14
    // bytes. This bound also means the reads below cannot run out of data. The count handed back
    // stays the announced one.
    const size_t present = std::min<size_t>(size_t(count), in.Remaining() / kCameraRecordBytes);
    records.resize(present);
    for (CameraRecord& r : records) {
        uint8_t tail[4];
        in.I32(r.frame);
        in.I32(r.mode);
        in.F32(r.distance);
        in.I32(r.yaw);
        in.I32(r.pitch);
        in.I32(r.target);
        in.Bytes(tail, sizeof(tail));
        r.consoleShown = tail[0];
        r.hudShown = tail[1];
    }
    return true;
}
