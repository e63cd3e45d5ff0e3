// What the engine opens at start-up and releases at shut-down, besides its
// state record: databases, the file layer, the walker.
#pragma once

#include "engine/main/walker.h"

#include <memory>

namespace veltrane::engine {

class EngineResources {
public:
    std::unique_ptr<Walker> walker;
};

}  // namespace veltrane::engine
