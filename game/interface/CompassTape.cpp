/*
 * Turns the player unit's facing into two tape pieces that sit side by side in the window. Update
 * fetches the unit, Heading makes an angle of its forward vector, StripsAt cuts the tape at that
 * angle, and Place writes the cuts to the batch that Draw paints. Init has to run first, since it
 * fills the offsets and sprite indices Place uses.
 */
#include "game/interface/CompassTape.h"

#include <cmath>

#include "engine/core/Vector3.h"
#include "game/battle/BattleWorld.h"
#include "game/interface/ConsoleLayout.h"
#include "game/interface/ConsoleSystem.h"
#include "game/units/Unit.h"

namespace {

constexpr float kPi = 3.1415927f, kTwoPi = 6.2831855f;
constexpr int32_t kTapeWidth = 178;  // pixels per pi radians, and the window's width
constexpr int32_t kWindowLeft = 232, kWindowRight = 410;
constexpr int32_t kTapeY = 9;
constexpr int32_t kRowsA[2] = {193, 213}, kRowsB[2] = {213, 233};
constexpr SpriteRect kScaleRect = {0, 233, 178, 239};
constexpr SpriteRect kStartA = {154, 193, 178, 213};
constexpr SpriteRect kStartB = {0, 213, 154, 233};

}  // namespace

bool CCompassTape::Init(int32_t layout) {
    const LayoutOffset o = PickLayout(kTopCentreLayouts, layout);
    m_offsetX = o.x, m_offsetY = o.y;
    if (m_batch.Create(m_console, 3, "Keiki01.tga")) {
        m_scale = m_batch.Add(kScaleRect, kWindowLeft + o.x, 29 + o.y, true);
        m_stripA = m_batch.Add(kStartA, kWindowLeft + o.x, kTapeY + o.y, true);
        m_stripB = m_batch.Add(kStartB, 254 + o.x, kTapeY + o.y, true);
    }
    return Reset();
}

void CCompassTape::Release() {
    m_batch.Release();
    m_scale = m_stripA = m_stripB = -1;
}

float CCompassTape::Heading(const CVector3& front) {
    CVector3 f(front.x, 0.0f, front.z);
    if (f.x == 0.0f && f.z == 0.0f) f = CVector3(0.0f, 0.0f, 1.0f);
    else f.Normalize();
    // Snapping near 1 and -1 keeps acos from an argument that rounding in Normalize left just
    // outside its range, which would give NaN.
    if (f.z > 0.9999f && f.z < 1.0001f) return 0.0f;
    if (f.z > -1.0001f && f.z < -0.9999f) return kPi;
    const float angle = std::acos(f.z);
    // acos cannot tell left from right: facing -x gives pi / 2, mirrored here to 3 pi / 2.
    return f.x < 0.0f ? kTwoPi - angle : angle;
}

CCompassTape::Strips CCompassTape::StripsAt(float h) {
    constexpr float kLow = 0.3927f, kHigh = 3.5343f;  // pi / 8 and 9 pi / 8
    if (h >= kLow && h < kHigh) {
        // At h = pi / 2, n = int(178 x 0.375) = 66: strip B covers x 232-344 and strip A 344-410.
        const int32_t n = int32_t(float(kTapeWidth) * ((h - kLow) / kPi));
        return {{0, n, kWindowRight - n}, {n, kTapeWidth, kWindowLeft}};
    }
    const float r = h < kLow ? (h + 2.7488854f) / kPi : (h - kHigh) / kPi;
    // At h = 0, r = 0.875 and n = 155: strip A covers x 232-255 and strip B 255-410.
    const int32_t n = int32_t(float(kTapeWidth) * r);
    return {{n, kTapeWidth, kWindowLeft}, {0, n, kWindowRight - n}};
}

void CCompassTape::Place(int32_t sprite, const Strip& strip, int32_t top, int32_t bottom) {
    m_batch.SetRect(sprite, {strip.left, top, strip.right, bottom});
    m_batch.Move(sprite, strip.x + m_offsetX, kTapeY + m_offsetY);
}

bool CCompassTape::Update() {
    const CUnit* unit = PlayerUnit();
    if (!unit) return true;
    const Strips strips = StripsAt(Heading(unit->GetFront()));
    Place(m_stripA, strips.a, kRowsA[0], kRowsA[1]);
    Place(m_stripB, strips.b, kRowsB[0], kRowsB[1]);
    return true;
}

bool CCompassTape::Draw() {
    m_batch.Draw();
    return true;
}
