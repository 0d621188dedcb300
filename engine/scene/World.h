// The live scene: objects, the frame loop, time, delayed calls, routines, scenes and searches.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"

namespace fw {

// An engine module that takes part in the frame (physics, tweens, animation, input, drawing).
class System {
  public:
    virtual ~System() = default;
    // Step 1 of a frame: platform events have reached the devices; input actions dispatch here.
    virtual void BeforeFrame(float /*unscaledDt*/) {}
    // Inside each fixed physics step, after every behaviour's OnPhysicsStep.
    virtual void PhysicsStep(float /*dt*/) {}
    // Step 5: tweens and animation players advance.
    virtual void Advance(float /*scaledDt*/, float /*unscaledDt*/) {}
    // Before a scene load destroys the old scene's objects, and after the new scene is built.
    virtual void SceneUnloading() {}
    virtual void SceneLoaded() {}
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    // --- objects -------------------------------------------------------------------------------------------
    // A new live object at the scene root (or under parent); a child of a template is part of that template.
    SceneObject& Create(std::string name, Transform* parent = nullptr);
    // A template: kept outside the scene, never ticked, copied with Instantiate.
    SceneObject& CreateTemplate(std::string name);
    // A deep copy of original (template or live object) as a live object. Its local pose is the original's,
    // relative to parent (or the root).
    SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
    // The same, placed at a world position and rotation.
    SceneObject& Instantiate(const SceneObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
    // Copies the tree of a component's object and returns the copy's matching component.
    template <class T>
    T& Instantiate(const T& component, Transform* parent = nullptr) {
        return static_cast<T&>(InstantiateComponent(component, parent, nullptr, nullptr));
    }
    template <class T>
    T& Instantiate(const T& component, Vec3 position, Quat rotation, Transform* parent = nullptr) {
        return static_cast<T&>(InstantiateComponent(component, parent, &position, &rotation));
    }
    // Destruction happens at the end of the frame; from now on the object is not found and its handles test false.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    void DontDestroyOnLoad(SceneObject& object);

    // While a batch is open, new objects get their creation moments only when the outermost batch closes,
    // so a builder can wire references between objects first.
    void BeginBatch();
    void EndBatch();

    // --- searches (live, not pending destruction) -----------------------------------------------------------
    SceneObject* FindWithTag(std::string_view tag) const;  // first active object with the tag
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    SceneObject* Find(std::string_view name) const;  // first active object with the name
    SceneObject* FindIncludingInactive(std::string_view name) const;
    template <class T>
    T* FindObjectOfType() const {
        for (Behaviour* b : behaviours_)
            if (b && b->IsAlive() && b->IsActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(b)) return t;
        return nullptr;
    }
    // Any live component (not just behaviours) of a class on an active object.
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (o && o->IsAlive() && o->ActiveInHierarchy())
                for (T* t : o->GetComponents<T>())
                    if (t->IsAlive()) out.push_back(t);
        return out;
    }
    std::vector<SceneObject*> Roots() const;
    size_t ObjectCount() const;

    // --- scenes --------------------------------------------------------------------------------------------
    void RegisterScene(std::string name, std::function<void(World&)> build);
    bool HasScene(std::string_view name) const;
    // Loads at the end of the current frame (step 7).
    void LoadScene(std::string name);
    // Loads at once (start-up, tests).
    void LoadSceneNow(const std::string& name);
    // Called with the scene's name once the old scene is gone and before the new one is built (one hook; an
    // empty function removes it).
    void SetSceneBuildHook(std::function<void(World&, const std::string&)> hook) { sceneBuildHook_ = std::move(hook); }
    const std::string& ActiveSceneName() const { return activeScene_; }
    std::vector<std::string> SceneNames() const;

    // --- time ----------------------------------------------------------------------------------------------
    double GameTime() const { return gameTime_; }
    float FrameTime() const { return frameTime_; }
    float UnscaledFrameTime() const { return unscaledFrameTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaxPhysicsPerFrame = 0.333f;
    // How far the time since the last physics step goes toward the next one (0 to 1): interpolated bodies are
    // drawn that far between their last two step poses.
    float InterpolationFraction() const { return interpolation_; }
    unsigned long long FrameCount() const { return frameCount_; }
    bool InPhysicsStep() const { return inPhysics_; }
    int FrameRateCap() const { return frameRateCap_; }
    void SetFrameRateCap(int fps) { frameRateCap_ = fps; }
    void Quit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }

    // One frame of steps 2 to 7 (the platform does events before and drawing after).
    void Frame(float realDeltaSeconds);

    // --- systems -------------------------------------------------------------------------------------------
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        systemIndex_[std::type_index(typeid(T))] = s.get();
        systems_.push_back(std::move(s));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Every system that offers an interface (for example the layers the renderer draws).
    template <class I>
    std::vector<I*> SystemsOf() const {
        std::vector<I*> out;
        for (auto& s : systems_)
            if (auto* i = dynamic_cast<I*>(s.get())) out.push_back(i);
        return out;
    }

    // Delivers a trigger contact to the behaviours of `target` (called by the physics system).
    void DeliverTriggerContact(SceneObject& target, Collider2D& other);

    // --- delayed calls and routines (used through Behaviour) ------------------------------------------------
    void AddDelayedCall(Behaviour& owner, std::string method, float seconds, std::function<void()> fn);
    void CancelDelayedCalls(const Behaviour& owner, const std::string& method);
    bool HasDelayedCall(const Behaviour& owner, const std::string& method) const;
    void AddRoutine(Behaviour& owner, Routine routine);
    size_t RoutineCount() const { return routines_.size(); }
    struct DelayedCallInfo {
        std::string method;
        double due;
    };
    std::vector<DelayedCallInfo> PendingDelayedCalls() const;

  private:
    friend class SceneObject;
    friend class Transform;
    friend class Component;
    friend class Behaviour;

    struct DelayedCall {
        Ref<Behaviour> owner;
        std::string method;
        double due;
        std::function<void()> fn;
    };
    struct RoutineEntry {
        Ref<Behaviour> owner;
        Routine::Handle handle;
    };

    SceneObject& NewObject(std::string name, SceneObject* parent, bool isTemplate);
    SceneObject& InstantiateImpl(const SceneObject& original, Transform* parent, const Vec3* position,
                                 const Quat* rotation, const Component* want, Component** got);
    Component& InstantiateComponent(const Component& c, Transform* parent, const Vec3* position, const Quat* rotation);
    SceneObject& CloneTree(const SceneObject& src, SceneObject* parent, CloneContext& ctx);
    void Link(SceneObject& child, SceneObject* parent);
    void Unlink(SceneObject& child);
    void Attached(SceneObject& o, Component& c);
    void RefreshActivity(SceneObject& root);
    void RefreshObject(SceneObject& o);
    void MarkDestroy(SceneObject& o);
    void DestroyNow(SceneObject& o);
    void DestroyComponentNow(Component& c);
    void ProcessDestroyQueue();
    void Compact();
    void RunPendingFirstFrames();
    template <class F>
    void Pass(bool firstFrames, F&& call);
    void RunDelayedCalls();
    void RunRoutines();
    void ResumeRoutine(RoutineEntry& e);
    void UnloadScene();

    std::vector<std::unique_ptr<SceneObject>> objects_;    // live objects, in creation order
    std::vector<std::unique_ptr<SceneObject>> templates_;  // template trees (all their objects)
    std::vector<Behaviour*> behaviours_;                   // in creation order; null once destroyed
    std::map<int, std::vector<Behaviour*>> ordered_;       // those of an order other than 0, by order
    std::vector<Ref<Behaviour>> pendingFirst_;
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::vector<SceneObject*> batchObjects_;
    std::vector<Ref<SceneObject>> refreshKids_;
    int batchDepth_ = 0;
    unsigned long long made_ = 0;  // objects made so far
    bool needsCompact_ = false;

    std::vector<DelayedCall> delayed_;
    std::vector<RoutineEntry> routines_;

    std::map<std::string, std::function<void(World&)>, std::less<>> scenes_;
    std::function<void(World&, const std::string&)> sceneBuildHook_;
    std::string activeScene_;
    std::string requestedScene_;
    bool loadRequested_ = false;

    std::vector<std::unique_ptr<System>> systems_;
    std::map<std::type_index, System*> systemIndex_;

    double gameTime_ = 0;
    double physicsAccumulator_ = 0;
    float interpolation_ = 0;
    float frameTime_ = 0;
    float unscaledFrameTime_ = 0;
    float timeScale_ = 1;
    int frameRateCap_ = 60;
    unsigned long long frameCount_ = 0;
    unsigned long long pass_ = 1;
    bool inPhysics_ = false;
    bool quit_ = false;
    World* previous_ = nullptr;
};

// Shorthands for the current world's clock.
struct Time {
    static double GameTime() { return World::Current().GameTime(); }
    static float FrameTime() { return World::Current().FrameTime(); }
    static float TimeScale() { return World::Current().TimeScale(); }
    static void SetTimeScale(float s) { World::Current().SetTimeScale(s); }
};

}  // namespace fw
