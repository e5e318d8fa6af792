/*
 * Logs the particle manager's start and end, and releases whatever its list holds when it is
 * destroyed.
 */
#include "engine/render/ParticleMgr.h"

#include "engine/core/DebugLog.h"

ParticleMgr::ParticleMgr(CY3DVisualContext* context) : m_context(context) { DebugPrint("%s", "\n============================================== Initialize ParticleMgr"); }

ParticleMgr::~ParticleMgr() {
    DebugPrint("%s", "\n============================================== Destroy ParticleMgr");
    m_particles.ReleaseAllAndUnlink();
}
