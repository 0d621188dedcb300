#include "engine/scene/Object.h"

#include <algorithm>
#include <functional>

namespace fw {

namespace {
thread_local CloneContext* gCurrent = nullptr;
}

CloneContext::CloneContext() : previous_(gCurrent) {
    gCurrent = this;
}
CloneContext::~CloneContext() {
    gCurrent = previous_;
}
CloneContext* CloneContext::Current() {
    return gCurrent;
}

Object* CloneContext::Lookup(const Object* original) const {
    if (!sorted_) {
        std::sort(map_.begin(), map_.end(),
                  [](const auto& a, const auto& b) { return std::less<const Object*>()(a.first, b.first); });
        sorted_ = true;
    }
    auto it = std::lower_bound(map_.begin(), map_.end(), original,
                               [](const auto& e, const Object* o) { return std::less<const Object*>()(e.first, o); });
    return it != map_.end() && it->first == original ? it->second : nullptr;
}

void CloneContext::Remap() {
    for (RefBase* r : refs_) {
        if (Object* copy = Lookup(r->obj_)) r->Set(copy);
    }
    refs_.clear();
}

}  // namespace fw
