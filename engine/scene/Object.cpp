#include "engine/scene/Object.h"

#include <algorithm>
#include <functional>

namespace fw {

namespace {
// Spare tokens, linked through their own memory, carved from blocks of a page: the tokens of objects made together
// lie together, so that walking a new tree touches few cache lines for them. As many as objects that lived at once.
union SpareToken {
    SpareToken* next;
    alignas(LifeToken) unsigned char bytes[sizeof(LifeToken)];
};
constexpr size_t kTokensPerBlock = 4096 / sizeof(SpareToken);
thread_local SpareToken* gSpare = nullptr;
}  // namespace

void* LifeToken::operator new(size_t size) {
    if (size != sizeof(LifeToken)) return ::operator new(size);
    if (!gSpare) {
        auto* block = static_cast<SpareToken*>(::operator new(sizeof(SpareToken) * kTokensPerBlock));
        for (size_t i = kTokensPerBlock; i-- > 0;) {
            block[i].next = gSpare;
            gSpare = &block[i];
        }
    }
    SpareToken* s = gSpare;
    gSpare = s->next;
    return s;
}

void LifeToken::operator delete(void* p, size_t size) {
    if (!p) return;
    if (size != sizeof(LifeToken)) return ::operator delete(p);
    auto* s = static_cast<SpareToken*>(p);
    s->next = gSpare;
    gSpare = s;
}

CloneContext::CloneContext() : previous_(current_) {
    current_ = this;
}
CloneContext::~CloneContext() {
    current_ = previous_;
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
