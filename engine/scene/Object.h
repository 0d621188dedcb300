// The base of everything that lives in a scene, and weak handles to it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <cstddef>
#include <utility>
#include <vector>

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

// Whether an object still lives, shared by the object and every handle to it. The count is not atomic: scene objects
// and their handles live on the frame's one thread, and copying a handle (which every copied tree does for each
// reference it holds) stays a plain increment.
struct LifeToken {
    bool alive = true;
    unsigned holders = 0;
    // From a list of spare tokens: every object and component made takes one, and most go again with them.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);
};

// A counted hold on a LifeToken; the last holder frees it.
class LifeHold {
  public:
    LifeHold() = default;
    explicit LifeHold(LifeToken* t) : token_(t) {
        if (token_) ++token_->holders;
    }
    LifeHold(const LifeHold& o) : LifeHold(o.token_) {}
    LifeHold(LifeHold&& o) noexcept : token_(o.token_) { o.token_ = nullptr; }
    LifeHold& operator=(const LifeHold& o) {
        if (o.token_) ++o.token_->holders;  // first, so that assigning a hold to itself keeps the token
        Release();
        token_ = o.token_;
        return *this;
    }
    LifeHold& operator=(LifeHold&& o) noexcept {
        if (this != &o) {
            Release();
            token_ = o.token_;
            o.token_ = nullptr;
        }
        return *this;
    }
    ~LifeHold() { Release(); }

    LifeToken* get() const { return token_; }
    LifeToken* operator->() const { return token_; }
    explicit operator bool() const { return token_ != nullptr; }
    void reset() { Release(); }

  private:
    void Release() {
        if (token_ && --token_->holders == 0) delete token_;
        token_ = nullptr;
    }
    LifeToken* token_ = nullptr;
};

class Object {
  public:
    Object() : life_(new LifeToken) {}
    // A copy is a new object with a life of its own.
    Object(const Object&) : life_(new LifeToken) {}
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    bool IsAlive() const { return life_->alive; }
    const LifeHold& Life() const { return life_; }
    // Marks the object as gone for every handle; the memory is released later by its owner.
    void MarkDead() { life_->alive = false; }

  private:
    LifeHold life_;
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

    // Originals are mapped once each, in the order the copy meets them.
    void Map(const Object* original, Object* copy) {
        map_.push_back({original, copy});
        sorted_ = false;
    }
    Object* Lookup(const Object* original) const;
    // Points every recorded handle whose target was copied at the copy.
    void Remap();

    static CloneContext* Current() { return current_; }
    void Record(RefBase* r) { refs_.push_back(r); }
    // A handle that goes while the copy is made (a temporary): usually the last one recorded.
    void Forget(RefBase* r) {
        for (size_t i = refs_.size(); i-- > 0;)
            if (refs_[i] == r) {
                refs_.erase(refs_.begin() + std::ptrdiff_t(i));
                return;
            }
    }

  private:
    // Flat lists rather than hash tables: a copy maps a few hundred objects at most, and each node of a table
    // would be an allocation of its own.
    mutable std::vector<std::pair<const Object*, Object*>> map_;
    mutable bool sorted_ = true;
    std::vector<RefBase*> refs_;
    CloneContext* previous_;
    static inline thread_local CloneContext* current_ = nullptr;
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
        if (o)
            life_ = o->Life();
        else
            life_.reset();
    }
    Object* obj_ = nullptr;
    LifeHold life_;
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
