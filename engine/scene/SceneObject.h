// Scene objects, their transforms and components, and behaviours with their moments.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/Math.h"
#include "engine/scene/Object.h"

namespace fw {

class SceneObject;
class Transform;
class World;
class Collider2D;
class Routine;

class Component;

// dynamic_cast<T*> of a component. Whether a component is a T depends only on its class, and the runtime's cast
// compares class names to find out; so the answer is kept by class (a few per T), and a yes is a static_cast.
template <class T>
T* ComponentCast(Component* c);

// Every concrete component class names itself with this, which gives it copying and its class name.
#define FW_COMPONENT(Class)                                   \
  public:                                                     \
    std::unique_ptr<::fw::Component> Clone() const override { \
        return std::make_unique<Class>(*this);                \
    }                                                         \
    std::string_view ClassName() const override {             \
        return ::fw::TypeName<Class>();                       \
    }                                                         \
                                                              \
  public:

class Component : public Object {
  public:
    ~Component() override = default;
    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual std::string_view ClassName() const = 0;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    template <class T>
    T* GetComponent() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Engine-level lifecycle, in order: Created once (when it first lives on an object that is active in a live
    // scene), then Activated/Deactivated as it becomes effective or stops being so, then Destroyed.
    virtual void Created() {}
    virtual void Activated() {}
    virtual void Deactivated() {}
    virtual void Destroyed() {}

  protected:
    Component() = default;
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}

  private:
    friend class SceneObject;
    friend class World;
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool effective_ = false;  // Activated() has been called and Deactivated() not since
    unsigned long long destroyPass_ = 0;
};

// A game class attached to a scene object. The runtime calls its moments; all are empty by default.
class Behaviour : public Component {
  public:
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnFirstFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void AfterFrame() {}
    virtual void OnTriggerContact(Collider2D& /*other*/) {}
    virtual void OnDestroyed() {}

    // Calls fn after `seconds` of game time; `method` names the call for inspection and logs.
    void Invoke(std::string method, float seconds, std::function<void()> fn);
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;
    // Starts a routine owned by this behaviour; it runs until its first wait at once, and ends with the behaviour.
    void StartRoutine(Routine routine);

    bool HadFirstFrame() const { return firstFrameDone_; }

    // Where the behaviour takes its turn in each pass (physics, frame and after-frame steps): lower orders go
    // first, and behaviours of one order go in creation order. Read once, when the behaviour is created; 0 for most.
    virtual int ExecutionOrder() const { return 0; }

    void Created() final;
    void Activated() final;
    void Deactivated() final;
    void Destroyed() final;

  protected:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o) {}

  private:
    friend class World;
    bool firstFrameDone_ = false;
    bool listed_ = false;
    int order_ = 0;
    unsigned long long joinedPass_ = 0;
};

class Transform final : public Component {
    friend class World;
    FW_COMPONENT(Transform)
    Transform() = default;
    Transform(const Transform& o)
        : Component(o),
          localPosition_(o.localPosition_),
          localRotation_(o.localRotation_),
          localScale_(o.localScale_) {}

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Touch();
    }
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) {
        localRotation_ = q;
        Touch();
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Touch();
    }
    float LocalEulerZ() const { return localRotation_.ZDegrees(); }
    void SetLocalEulerZ(float degrees) { SetLocalRotation(Quat::EulerZ(degrees)); }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);
    float EulerZ() const { return Rotation().ZDegrees(); }
    // The product of the scales up the hierarchy.
    Vec3 LossyScale() const;

    Vec3 Right() const { return Rotation() * Vec3{1, 0, 0}; }
    Vec3 Up() const { return Rotation() * Vec3{0, 1, 0}; }
    // Turns the object so that its local +x points along v (nothing happens for a zero vector).
    void SetRight(Vec3 v);
    // Turns by `degrees` about the object's own z axis.
    void RotateZ(float degrees) { SetLocalRotation(localRotation_ * Quat::EulerZ(degrees)); }
    void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }

    Transform* Parent() const;
    // Re-parents; with keepWorld the world pose stays as it was. A null parent means the scene root.
    void SetParent(Transform* parent, bool keepWorld = true);
    size_t ChildCount() const;
    Transform& Child(size_t i) const;
    // A descendant by a path of names separated by '/', or null.
    Transform* Find(std::string_view path) const;

    // Increases whenever this transform or one of its ancestors moves; lets systems notice movement.
    unsigned long long Stamp() const;

    // --- the drawn pose ---------------------------------------------------------------------------------------
    // Rules work on the simulated pose above; drawing shows the drawn pose. It is the simulated one unless this
    // transform or one above it was given another for the eye: an interpolated body is drawn between its last two
    // physics steps, a follower where it follows a drawn pose. Moving the transform (or one above it) in any
    // other way ends that, so a pose set by code is drawn where it was set, without a slide.
    Vec3 DrawnPosition() const;
    Quat DrawnRotation() const;
    Vec3 DrawnTransformPoint(Vec3 local) const;
    // The drawn position and rotation with the world scale, in one walk up the hierarchy (what renderers need).
    void DrawnWorld(Vec3& position, Quat& rotation, Vec3& scale) const;
    // The drawn pose, or the current one where `drawn` is false.
    void WorldPose(bool drawn, Vec3& position, Quat& rotation, Vec3& scale) const;
    // Drawn at `world` until the transform is moved again (a camera rig that follows a drawn pose).
    void SetDrawnPosition(Vec3 world);
    // The last physics step moved the transform by `move` and turned it by `turn` (about z): it is drawn that far
    // back along the step by the part of the next step that has not come yet (the world's interpolation fraction).
    void SetStepBlend(Vec2 move, Quat turn);
    void ClearDrawnPose() { drawnKind_ = DrawnKind::Simulated; }
    // This transform itself (not one above it) is drawn elsewhere than it is simulated.
    bool HasOwnDrawnPose() const { return drawnKind_ != DrawnKind::Simulated && Stamp() == drawnStamp_; }

  private:
    enum class DrawnKind : unsigned char { Simulated, Blend, Placed };
    void Touch();
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    unsigned long long stamp_ = 1;
    // Blend: the step's movement (x, y) and the z and w of the quaternion that turns back the step's turn;
    // Placed: the drawn world position (x, y, z).
    float drawn_[4] = {0, 0, 0, 1};
    unsigned long long drawnStamp_ = 0;  // Stamp() when the drawn pose was given; valid while it is unchanged
    DrawnKind drawnKind_ = DrawnKind::Simulated;
};

class SceneObject final : public Object {
  public:
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }

    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool on);

    Transform& GetTransform() const { return *transform_; }
    World& GetWorld() const { return *world_; }
    bool IsTemplate() const { return template_; }
    bool PendingDestroy() const { return pendingDestroy_; }
    // Where it stands in the order its world made objects (a later object has a larger number).
    unsigned long long Made() const { return made_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    // This object and its descendants, depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // A path of names from the root, for logs and scripts.
    std::string Path() const;

  private:
    friend class World;
    friend class Transform;
    friend class Component;
    SceneObject(World& world, std::string name, bool isTemplate);
    void Attach(std::unique_ptr<Component> c);
    template <class F>
    void VisitTree(bool includeInactive, F&& f) const;

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool template_ = false;
    bool pendingDestroy_ = false;
    unsigned long long made_ = 0;
    bool surviveLoads_ = false;
    bool destroyedNow_ = false;
    bool inBatch_ = false;
    Transform* transform_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class F>
void SceneObject::VisitTree(bool includeInactive, F&& f) const {
    if (!includeInactive && !active_) return;
    f(*this);
    for (SceneObject* c : children_) c->VisitTree(includeInactive, f);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    T* found = nullptr;
    VisitTree(includeInactive, [&](const SceneObject& o) {
        if (!found) found = o.GetComponent<T>();
    });
    return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    VisitTree(includeInactive, [&](const SceneObject& o) {
        for (T* t : o.GetComponents<T>()) out.push_back(t);
    });
    return out;
}

template <class T>
T* ComponentCast(Component* c) {
    if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(c);  // an interface beside Component: a cross cast
    } else {
        if (!c) return nullptr;
        struct Known {
            const std::type_info* type;
            bool is;
        };
        static std::vector<Known> known;  // the frame's one thread asks
        const std::type_info* type = &typeid(*c);
        for (const Known& k : known)
            if (k.type == type) return k.is ? static_cast<T*>(c) : nullptr;
        T* t = dynamic_cast<T*>(c);
        known.push_back({type, t != nullptr});
        return t;
    }
}

inline Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}
inline World& Component::GetWorld() const {
    return owner_->GetWorld();
}
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

}  // namespace fw
