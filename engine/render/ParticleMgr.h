#pragma once
// Particle manager: a shell; nothing adds objects to it.
#include "engine/core/RefList.h"

class CY3DVisualContext;

class ParticleMgr {
public:
    explicit ParticleMgr(CY3DVisualContext* context);
    virtual ~ParticleMgr();
    ParticleMgr(const ParticleMgr&) = delete;
    ParticleMgr& operator=(const ParticleMgr&) = delete;

private:
    [[maybe_unused]] CY3DVisualContext* m_context;
    CRefList m_particles;
};
