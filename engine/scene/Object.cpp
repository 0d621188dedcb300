#include "engine/scene/Object.h"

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

void CloneContext::Remap() {
    for (RefBase* r : refs_) {
        if (Object* copy = Lookup(r->obj_)) r->Set(copy);
    }
    refs_.clear();
}

}  // namespace fw
