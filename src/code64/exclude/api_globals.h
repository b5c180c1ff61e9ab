// The driver API's process-wide state: the interface version in force, the version of the model
// last read, and the two bitmaps of supported ids. One record per loaded library, shared by every
// handle and thread, written without a lock (one handle is used by one thread at a time).
#pragma once

#include "api_tables.h"

#include <cstdint>

namespace gryn::api {

struct DrvApiGlobals {
    std::int32_t versionInForce = kDefaultApiVersion;
    std::int32_t modelVersion = kMaxApiVersion;
    BYTE capabilityBits[kIdBitmapBytes] = {};
    BYTE statusBits[kIdBitmapBytes] = {};
};

DrvApiGlobals& ApiGlobals();
// Back to the state of a freshly loaded library (the tests' fixtures use it).
void ResetApiGlobals();

// The version in force (0 to 16) and the version of the model as last read (1 to 16).
std::int32_t GetDrvApiVersion();
std::int32_t GetDrvApiVersionAsked();

// Puts the version of the model in force for its life, then the previous version back.
class ModelVersionInForce {
  public:
    ModelVersionInForce() : previous_(ApiGlobals().versionInForce) {
        ApiGlobals().versionInForce = ApiGlobals().modelVersion;
    }
    ~ModelVersionInForce() { ApiGlobals().versionInForce = previous_; }
    ModelVersionInForce(const ModelVersionInForce&) = delete;
    ModelVersionInForce& operator=(const ModelVersionInForce&) = delete;

  private:
    std::int32_t previous_;
};

} // namespace gryn::api
