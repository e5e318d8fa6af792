/*
 * Gives HUD elements their shared pointers to the system, visual context and world, and answers
 * null or false when there is no player, context or camera.
 */
#include "game/interface/HudElement.h"

#include "engine/core/Vector3.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/interface/HudSystem.h"

CHudElement::CHudElement(HudSystem* hud) : m_hud(hud), m_visual(hud->GetVisualContext()), m_world(hud->GetWorld()) {}

CUnit* CHudElement::PlayerUnit() const { return m_hud->GetPlayerUnit(); }

bool CHudElement::Project(const CVector3& world, CVector3& screen) const {
    const CameraMgr* cameras = m_visual ? m_visual->GetCameraMgr() : nullptr;
    return cameras && cameras->WorldToScreen(&world, &screen, nullptr);
}
