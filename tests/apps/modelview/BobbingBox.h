#pragma once
// A small animated model for modelview's tests.
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "apps/mkdata/ModelSteps.h"
#include "engine/render/ModelCache.h"
#include "platform/files/GamePath.h"

// A white plate floating above the ground, bobbing through a ten-tick animation set.
inline void WriteBobbingBox(const std::filesystem::path& file) {
    BoxModelDesc desc;
    desc.name = "Box";
    desc.width = desc.depth = 2;
    desc.height = 0.2f;
    desc.colour = 0xFFFFFFFF;
    CModelCache image;
    FillBoxModel(image, desc);
    CModelCache::AnimationSet& set = image.animations.emplace_back();
    std::strcpy(set.name, "Box");
    set.positionKeys = {{0, 0, 2, 0}, {5, 0, 2.1f, 0}, {10, 0, 2, 0}};
    image.frames[1].animation = 0;
    platform::SetProgramFolder(file.parent_path());
    ASSERT_TRUE(image.Write(file.filename().string().c_str()));
    platform::SetProgramFolder({});
}

