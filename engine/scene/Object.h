// The base of everything that lives in a scene, and weak handles to it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace fw {

// The simple (unqualified) name of a class, taken from the compiler's function signature.
template <class T>
constexpr std::string_view TypeName() {
#if defined(__clang__)
    std::string_view p = __PRETTY_FUNCTION__;  // "... TypeName() [T = ns::Name]"
    auto start = p.find("T = ") + 4;
    auto end = p.find_last_of(']');
#else
    std::string_view p = __PRETTY_FUNCTION__;  // "... TypeName() [with T = ns::Name; ...]"
    auto start = p.find("T = ") + 4;
    auto end = p.find_first_of(";]", start);
#endif
    std::string_view full = p.substr(start, end - start);
    auto colon = full.rfind("::");
    return colon == std::string_view::npos ? full : full.substr(colon + 2);
}

struct LifeToken {
    bool alive = true;
};

class Object {
  public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    // A copy is a new object with a life of its own.
    Object(const Object&) : life_(std::make_shared<LifeToken>()) {}
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<LifeToken>& Life() const { return life_; }
    // Marks the object as gone for every handle; the memory is released later by its owner.
    void MarkDead() { life_->alive = false; }

  private:
    std::shared_ptr<LifeToken> life_;
};

class RefBase;

// While a tree is being copied, every handle copied along with it is recorded so that handles pointing inside
// the original tree can be turned to the matching objects of the copy.
class CloneContext {
  public:
    CloneContext();
    ~CloneContext();
    CloneContext(const CloneContext&) = delete;
    CloneContext& operator=(const CloneContext&) = delete;

    void Map(const Object* original, Object* copy) { map_[original] = copy; }
    Object* Lookup(const Object* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }
    // Points every recorded handle whose target was copied at the copy.
    void Remap();

    static CloneContext* Current();
    void Record(RefBase* r) { refs_.insert(r); }
    void Forget(RefBase* r) { refs_.erase(r); }

  private:
    std::unordered_map<const Object*, Object*> map_;
    std::unordered_set<RefBase*> refs_;
    CloneContext* previous_;
};

class RefBase {
  public:
    RefBase() = default;
    RefBase(const RefBase& o) : obj_(o.obj_), life_(o.life_) {
        if (auto* c = CloneContext::Current()) c->Record(this);
    }
    RefBase& operator=(const RefBase& o) {
        obj_ = o.obj_;
        life_ = o.life_;
        return *this;
    }
    ~RefBase() {
        if (auto* c = CloneContext::Current()) c->Forget(this);
    }

    bool Alive() const { return life_ && life_->alive; }
    explicit operator bool() const { return Alive(); }
    void Reset() {
        obj_ = nullptr;
        life_.reset();
    }
    // The raw target, whether alive or not (for identity comparisons only).
    const Object* Target() const { return obj_; }

  protected:
    void Set(Object* o) {
        obj_ = o;
        life_ = o ? o->Life() : nullptr;
    }
    Object* obj_ = nullptr;
    std::shared_ptr<LifeToken> life_;
    friend class CloneContext;
};

// A weak handle to a scene object or component: it tests false once its target is destroyed.
template <class T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Set(p); }
    Ref(T& p) { Set(&p); }
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) Ref(const Ref<U>& o) { Set(o.Get()); }
    Ref(const Ref&) = default;
    Ref& operator=(const Ref&) = default;
    Ref& operator=(T* p) {
        Set(p);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    // The target, or null once it is gone.
    T* Get() const { return Alive() ? static_cast<T*>(obj_) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
};

}  // namespace fw
