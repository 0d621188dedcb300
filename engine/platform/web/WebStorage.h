// The browser's device storage: documents in the page's local storage, under a key prefix.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/Storage.h"

namespace fw {

// Document NAME is the local-storage item `prefix`NAME. Where the page may not use local storage (a privacy
// setting), reads find nothing and writes fail with the browser's reason.
std::unique_ptr<DeviceStorage> CreateWebStorage(std::string prefix);

}  // namespace fw
