/*
 * Runs a scene: owns its objects, templates, systems, delayed calls and routines, and drives them
 * through Frame. An object's moments (created, activated, deactivated, destroyed) are settled by
 * RefreshObject, which compares the flags on its components with the object's activity; an open
 * batch holds this back until the objects are wired up. Destroying happens in two stages: objects
 * and components are first marked dead and queued, then ProcessDestroyQueue runs their last
 * moments and Compact frees the objects. Behaviours are called in numbered passes, and those
 * numbers decide whether one that joined or died midway still takes part.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <cassert>

#include "engine/scene/Log.h"

namespace fw {

namespace {
// The world made last. Each world remembers the one before it and puts it back when it goes, so
// nested worlds must be destroyed in the reverse order of their making.
World* gCurrent = nullptr;
// Slack in seconds for comparing summed times: a moment missed by no more than this counts as
// reached, so rounding doesn't delay a call, a wait or a physics step by a frame.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

World::World() : previous_(gCurrent) {
    gCurrent = this;
    Log::Clear();
}

World::~World() {
    // Everything goes, with its destruction moments, before the systems that components may still use.
    for (auto& o : objects_)
        if (o && !o->parent_) MarkDestroy(*o);
    ProcessDestroyQueue();
    // The list holds bare coroutine handles, so clearing it would not free the suspended frames;
    // they have to be destroyed by hand.
    for (auto& e : routines_)
        if (e.handle) e.handle.destroy();
    routines_.clear();
    delayed_.clear();
    objects_.clear();
    templates_.clear();
    systems_.clear();
    // Restored last, so moments and destructors that ask for the current world during the teardown
    // still get this one.
    gCurrent = previous_;
}

// A world must exist, which only the assert checks; code that may run without one uses
// CurrentOrNull.
World& World::Current() {
    assert(gCurrent && "no world");
    return *gCurrent;
}
World* World::CurrentOrNull() {
    return gCurrent;
}

// --- objects -----------------------------------------------------------------------------------------------

SceneObject& World::NewObject(std::string name, SceneObject* parent, bool isTemplate) {
    std::unique_ptr<SceneObject> o(new SceneObject(*this, std::move(name), isTemplate));
    SceneObject& ref = *o;
    // Numbers start at 1 and are shared by live objects and templates.
    ref.made_ = ++made_;
    if (isTemplate)
        templates_.push_back(std::move(o));
    else
        objects_.push_back(std::move(o));
    Link(ref, parent);
    // The flag makes RefreshObject skip the object until EndBatch clears it. Templates stay out,
    // as they get no moments at all.
    if (!isTemplate && batchDepth_ > 0) {
        ref.inBatch_ = true;
        batchObjects_.push_back(&ref);
    }
    return ref;
}

SceneObject& World::Create(std::string name, Transform* parent) {
    SceneObject* p = parent ? &parent->Owner() : nullptr;
    // Being a template is inherited from the parent, so a tree is never part template and part
    // live when built this way.
    return NewObject(std::move(name), p, p && p->template_);
}

SceneObject& World::CreateTemplate(std::string name) {
    return NewObject(std::move(name), nullptr, true);
}

// Adds the child last among its siblings. It doesn't take the child out of an earlier parent's
// list; that is Unlink's work and must come first.
void World::Link(SceneObject& child, SceneObject* parent) {
    child.parent_ = parent;
    if (parent) parent->children_.push_back(&child);
}

void World::Unlink(SceneObject& child) {
    if (SceneObject* p = child.parent_) {
        auto& c = p->children_;
        c.erase(std::remove(c.begin(), c.end(), &child), c.end());
    }
    child.parent_ = nullptr;
}

// Copies depth first, parent before children, and records each source object and component with
// its copy in ctx. References inside the copies are not adjusted here, since they may point to
// parts of the tree that are not copied yet.
SceneObject& World::CloneTree(const SceneObject& src, SceneObject* parent, CloneContext& ctx) {
    SceneObject& copy = NewObject(src.name_, parent, false);
    copy.components_.reserve(src.components_.size());
    copy.children_.reserve(src.children_.size());
    ctx.Map(&src, &copy);
    copy.tag_ = src.tag_;
    copy.active_ = src.active_;
    // The copy's own transform takes the original's local pose.
    {
        const Transform& st = *src.transform_;
        copy.transform_->localPosition_ = st.localPosition_;
        copy.transform_->localRotation_ = st.localRotation_;
        copy.transform_->localScale_ = st.localScale_;
        ctx.Map(&st, copy.transform_);
    }
    // Starts at 1 because component 0 is the transform, which the new object already has and which
    // was filled in above.
    for (size_t i = 1; i < src.components_.size(); ++i) {
        const Component& sc = *src.components_[i];
        if (!sc.IsAlive()) continue;
        std::unique_ptr<Component> cc = sc.Clone();
        cc->owner_ = &copy;
        // Cleared whatever state the original is in, so RefreshObject gives the copy a creation
        // moment and an activation of its own.
        cc->created_ = false;
        cc->effective_ = false;
        ctx.Map(&sc, cc.get());
        copy.components_.push_back(std::move(cc));
    }
    for (SceneObject* c : src.children_)
        if (!c->pendingDestroy_) CloneTree(*c, &copy, ctx);
    return copy;
}

// The batch keeps the copies' moments back until references are remapped and the pose is set, so a
// creation moment sees the finished object in its final place. If the caller has a batch open, the
// moments wait for that one.
SceneObject& World::InstantiateImpl(const SceneObject& original, Transform* parent, const Vec3* position,
                                    const Quat* rotation, const Component* want, Component** got) {
    BeginBatch();
    SceneObject* copy;
    {
        CloneContext ctx;
        copy = &CloneTree(original, parent ? &parent->Owner() : nullptr, ctx);
        // Possible only now that the whole tree is in the map: an early component may refer to an
        // object copied after it.
        ctx.Remap();
        if (want && got) *got = static_cast<Component*>(ctx.Lookup(want));
    }
    // Set after the copy has its parent, because a world position has to be turned into a local
    // one. Without a position or rotation the original's local pose stays.
    if (position) copy->transform_->SetPosition(*position);
    if (rotation) copy->transform_->SetRotation(*rotation);
    EndBatch();
    return *copy;
}

SceneObject& World::Instantiate(const SceneObject& original, Transform* parent) {
    return InstantiateImpl(original, parent, nullptr, nullptr, nullptr, nullptr);
}

SceneObject& World::Instantiate(const SceneObject& original, Vec3 position, Quat rotation, Transform* parent) {
    return InstantiateImpl(original, parent, &position, &rotation, nullptr, nullptr);
}

Component& World::InstantiateComponent(const Component& c, Transform* parent, const Vec3* position,
                                       const Quat* rotation) {
    // The matching copy is looked up through the clone map rather than by class, so the right one
    // is found even if the object holds several components of that class.
    Component* got = nullptr;
    SceneObject& copy = InstantiateImpl(c.Owner(), parent, position, rotation, &c, &got);
    return got ? *got : *copy.transform_;
}

void World::BeginBatch() {
    ++batchDepth_;
}

// Only the outermost batch refreshes: with two open, the first call takes the depth from 2 to 1
// and returns.
void World::EndBatch() {
    if (--batchDepth_ > 0) return;
    std::vector<SceneObject*> batch;
    // Emptied before any moment runs, since a moment may instantiate something and so open and
    // close a batch of its own on this same list.
    batch.swap(batchObjects_);
    // Handles, because a moment of one object may destroy another further on, which is then
    // skipped.
    std::vector<Ref<SceneObject>> refs(batch.begin(), batch.end());
    // All flags are cleared before the first refresh, so a moment that activates another object of
    // the batch takes effect at once.
    for (SceneObject* o : batch) o->inBatch_ = false;
    for (auto& r : refs)
        if (r) RefreshObject(*r);
}

// Refreshes the whole object; components that are already settled have matching flags and get no
// second moment.
void World::Attached(SceneObject& o, Component& c) {
    (void)c;
    RefreshObject(o);
}

// Brings every component of o in line with o's activity: creation moment once, then activation or deactivation.
void World::RefreshObject(SceneObject& o) {
    if (o.template_) return;
    if (o.inBatch_) return;
    // A moment may destroy the object it runs on; the loop then ends.
    Ref<SceneObject> keep(&o);
    // The object's activity is looked up again only after a moment ran (which may have changed it).
    bool active = o.ActiveInHierarchy() && !o.pendingDestroy_;
    // Goes by index and reads the size anew each time, because a moment may add components and
    // move the array.
    for (size_t i = 0; keep && i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        Ref<Component> cref(c);
        if (active && !c->created_) {
            // Set before the call, so a nested refresh, such as one caused by adding a component
            // in Created, doesn't run it twice. The same holds for effective_ below.
            c->created_ = true;
            c->Created();
            active = o.ActiveInHierarchy() && !o.pendingDestroy_;
            if (!cref || !keep) continue;
        }
        // On an inactive object nothing is created until it first becomes active. A disabled
        // component on an active object is created but not activated. A dead one that was
        // effective is deactivated here, and DestroyComponentNow then won't repeat it.
        bool should = c->created_ && c->enabled_ && active && c->IsAlive();
        if (should && !c->effective_) {
            c->effective_ = true;
            c->Activated();
            active = o.ActiveInHierarchy() && !o.pendingDestroy_;
        } else if (!should && c->effective_) {
            c->effective_ = false;
            c->Deactivated();
            active = o.ActiveInHierarchy() && !o.pendingDestroy_;
        }
    }
}

// Settles the object itself first, then its children, so parents get their moments before what
// hangs below them.
void World::RefreshActivity(SceneObject& root) {
    Ref<SceneObject> keep(&root);
    RefreshObject(root);
    if (!keep) return;
    // The children as they are now (a moment may add, move or destroy some), on one stack shared by the whole walk
    // rather than a list made for every object.
    size_t first = refreshKids_.size();
    refreshKids_.insert(refreshKids_.end(), root.children_.begin(), root.children_.end());
    size_t end = refreshKids_.size();
    for (size_t i = first; i < end; ++i) {
        Ref<SceneObject> k = refreshKids_[i];  // a copy: the walk below may move the stack
        // Skips a child that was destroyed or moved to another parent in the meantime.
        if (k && k->parent_ == &root) RefreshActivity(*k);
    }
    refreshKids_.resize(first);
}

// Templates are ignored; they go when a scene is unloaded or the world ends. A second call for the
// same object does nothing.
void World::Destroy(SceneObject& object) {
    if (object.template_ || object.pendingDestroy_) return;
    MarkDestroy(object);
}

void World::MarkDestroy(SceneObject& o) {
    // UnloadScene and the destructor come here without Destroy's check, so an object may be marked
    // already. It isn't queued again, but its children are still walked, which catches any added
    // since.
    if (!o.pendingDestroy_) {
        o.pendingDestroy_ = true;
        destroyObjects_.push_back(Ref<SceneObject>(&o));
    }
    for (SceneObject* c : o.children_) MarkDestroy(*c);
    // Handles test false from now on; the memory stays until the end of the frame.
    o.MarkDead();
    for (auto& c : o.components_) {
        // Remembers the pass in which the component died, for Pass to judge by. One that was dead
        // before keeps its earlier number.
        if (c->IsAlive()) c->destroyPass_ = pass_;
        c->MarkDead();
    }
}

void World::Destroy(Component& component) {
    if (!component.owner_ || component.owner_->template_) return;
    if (dynamic_cast<Transform*>(&component)) return;  // a transform goes with its object
    if (!component.IsAlive()) return;
    // A plain pointer is enough: the object owns the component until ProcessDestroyQueue erases
    // it, and that happens before any object is freed.
    destroyComponents_.push_back(&component);
    component.destroyPass_ = pass_;
    component.MarkDead();
}

// Runs only the moments that are still owed: deactivation if the component was effective, then
// destruction if it was ever created. The memory is released later by the caller or by Compact.
void World::DestroyComponentNow(Component& c) {
    if (c.effective_) {
        c.effective_ = false;
        c.Deactivated();
    }
    if (c.created_) c.Destroyed();
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        // A behaviour with an order other than 0 stands in two lists. Its slots are set to null
        // here and removed together in Compact, so anything reading these lists has to expect
        // nulls.
        if (b->listed_) {
            for (auto& p : behaviours_)
                if (p == b) p = nullptr;
            if (b->order_ != 0)
                for (auto& p : ordered_[b->order_])
                    if (p == b) p = nullptr;
        }
        needsCompact_ = true;
    }
}

void World::DestroyNow(SceneObject& o) {
    // An object can be reached both through its parent and through its own queue entry; the flag
    // makes its moments run once.
    if (o.destroyedNow_) return;
    o.destroyedNow_ = true;
    // Children first.
    std::vector<SceneObject*> kids = o.children_;
    for (SceneObject* k : kids) DestroyNow(*k);
    // Last added goes first, which leaves the transform at index 0 until the end, usable by the
    // other components' moments.
    for (size_t i = o.components_.size(); i-- > 0;) DestroyComponentNow(*o.components_[i]);
    Unlink(o);
    needsCompact_ = true;
}

void World::ProcessDestroyQueue() {
    // Repeats because a destruction moment may destroy further things; the queues are swapped out
    // first, so new entries land in the next round.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        // Components destroyed on their own; their objects are still there (objects are processed after).
        std::vector<Component*> comps;
        comps.swap(destroyComponents_);
        for (Component* c : comps) {
            SceneObject* o = c->owner_;
            // Went down with its object in an earlier round, moments included.
            if (o->destroyedNow_) continue;
            DestroyComponentNow(*c);
            auto& list = o->components_;
            list.erase(std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == c; }));
        }
        std::vector<Ref<SceneObject>> objs;
        objs.swap(destroyObjects_);
        for (auto& r : objs) {
            // The handle already tests false, since marking made the object dead, so the bare
            // target is used. Its memory is still held by objects_ until Compact.
            auto* o = static_cast<SceneObject*>(const_cast<Object*>(r.Target()));
            if (o->destroyedNow_) continue;
            // If a child was destroyed before its parent in the same frame, the queue holds child,
            // parent. The child is passed over here and torn down from the parent's DestroyNow,
            // keeping the tree's order.
            if (o->parent_ && o->parent_->pendingDestroy_ && !o->parent_->destroyedNow_) continue;  // goes with it
            DestroyNow(*o);
        }
    }
    Compact();
}

void World::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    // Objects are freed in place first and the empty slots removed afterwards, so the list isn't
    // being shifted while destructors run.
    for (auto& o : objects_)
        if (o && o->destroyedNow_) o.reset();
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    for (auto& [order, list] : ordered_) list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

// Marks the root, because UnloadScene looks at the flag on roots only. The whole tree therefore
// survives, not just the given object.
void World::DontDestroyOnLoad(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_) root = root->parent_;
    root->surviveLoads_ = true;
}

// --- searches ----------------------------------------------------------------------------------------------

SceneObject* World::FindWithTag(std::string_view tag) const {
    // The list is in creation order, so of several matches the oldest wins. Templates live in a
    // list of their own and are never found.
    for (auto& o : objects_)
        if (o && o->IsAlive() && o->tag_ == tag && o->ActiveInHierarchy()) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o && o->IsAlive() && o->tag_ == tag && o->ActiveInHierarchy()) out.push_back(o.get());
    return out;
}

SceneObject* World::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o && o->IsAlive() && o->name_ == name && o->ActiveInHierarchy()) return o.get();
    return nullptr;
}

SceneObject* World::FindIncludingInactive(std::string_view name) const {
    for (auto& o : objects_)
        if (o && o->IsAlive() && o->name_ == name) return o.get();
    return nullptr;
}

// Includes inactive roots, in creation order.
std::vector<SceneObject*> World::Roots() const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o && o->IsAlive() && !o->parent_) out.push_back(o.get());
    return out;
}

size_t World::ObjectCount() const {
    size_t n = 0;
    for (auto& o : objects_)
        if (o && o->IsAlive()) ++n;
    return n;
}

// --- scenes ------------------------------------------------------------------------------------------------

void World::RegisterScene(std::string name, std::function<void(World&)> build) {
    // Registering a name again replaces its builder.
    scenes_[std::move(name)] = std::move(build);
}

bool World::HasScene(std::string_view name) const {
    return scenes_.find(name) != scenes_.end();
}

std::vector<std::string> World::SceneNames() const {
    std::vector<std::string> out;
    for (auto& [n, _] : scenes_) out.push_back(n);
    return out;
}

// Only notes the request. Several calls in one frame leave just the last name to be loaded.
void World::LoadScene(std::string name) {
    requestedScene_ = std::move(name);
    loadRequested_ = true;
}

void World::UnloadScene() {
    // Systems hear of it while the old objects still exist. The index walk allows a handler to add
    // a system.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->SceneUnloading();
    for (auto& o : objects_)
        if (o && !o->parent_ && !o->surviveLoads_) MarkDestroy(*o);
    ProcessDestroyQueue();
    // Freed after the destruction moments have run, as those may still use them. All templates go,
    // so an object that survives loads must not hold on to one from the old scene.
    templates_.clear();
    // Calls and routines of destroyed owners are dropped lazily; clear them now to free their captures.
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](auto& d) { return !d.owner; }), delayed_.end());
    for (auto& e : routines_)
        if (!e.owner && e.handle) {
            e.handle.destroy();
            e.handle = nullptr;
        }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return !e.handle; }),
                    routines_.end());
    // Drops destroyed behaviours only; those of surviving objects still get their first frame.
    pendingFirst_.erase(std::remove_if(pendingFirst_.begin(), pendingFirst_.end(), [](auto& r) { return !r; }),
                        pendingFirst_.end());
}

void World::LoadSceneNow(const std::string& name) {
    auto it = scenes_.find(name);
    // Checked before anything is unloaded, so an unknown name leaves the current scene running.
    if (it == scenes_.end()) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return;
    }
    UnloadScene();
    activeScene_ = name;
    if (sceneBuildHook_) sceneBuildHook_(*this, name);
    // The builder can create objects in any order and link them; their creation moments run at
    // EndBatch, and systems are told only after that.
    BeginBatch();
    it->second(*this);
    EndBatch();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->SceneLoaded();
}

// --- delayed calls and routines ----------------------------------------------------------------------------

void World::AddDelayedCall(Behaviour& owner, std::string method, float seconds, std::function<void()> fn) {
    // Due in game time, so the wait stretches with the time scale and stands still at 0. With 0
    // seconds, a call made in OnFrame runs in the same frame, one made in AfterFrame in the next.
    delayed_.push_back({Ref<Behaviour>(&owner), std::move(method), gameTime_ + double(seconds), std::move(fn)});
}

void World::CancelDelayedCalls(const Behaviour& owner, const std::string& method) {
    // Compares the bare target, so entries match even when the owner is already marked dead.
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                  [&](auto& d) { return d.owner.Target() == &owner && d.method == method; }),
                   delayed_.end());
}

bool World::HasDelayedCall(const Behaviour& owner, const std::string& method) const {
    return std::any_of(delayed_.begin(), delayed_.end(),
                       [&](auto& d) { return d.owner.Target() == &owner && d.method == method && d.owner; });
}

std::vector<World::DelayedCallInfo> World::PendingDelayedCalls() const {
    std::vector<DelayedCallInfo> out;
    for (auto& d : delayed_)
        if (d.owner) out.push_back({d.method, d.due});
    return out;
}

void World::RunDelayedCalls() {
    // Calls scheduled while these run wait for a later frame.
    size_t n = delayed_.size();
    // Due calls are moved out before any of them runs, so a call may freely add to delayed_
    // without disturbing this loop.
    std::vector<DelayedCall> due;
    std::vector<DelayedCall> keep;
    for (size_t i = 0; i < n; ++i) {
        auto& d = delayed_[i];
        if (!d.owner) continue;
        if (gameTime_ + kTimeEpsilon >= d.due)
            due.push_back(std::move(d));
        else
            keep.push_back(std::move(d));
    }
    for (size_t i = n; i < delayed_.size(); ++i) keep.push_back(std::move(delayed_[i]));
    delayed_.swap(keep);
    // Runs them by due time, equal times in the order they were scheduled: dues of 1.5, 1.2 and
    // 1.2 run as second, third, first.
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.due < b.due; });
    // The owner is tested again because an earlier call may have destroyed it.
    for (auto& d : due)
        if (d.owner) d.fn();
}

void World::AddRoutine(Behaviour& owner, Routine routine) {
    // Release hands the coroutine over, and from here on the world must destroy it.
    RoutineEntry e{Ref<Behaviour>(&owner), routine.Release()};
    if (!e.handle) return;
    // Runs at once up to the first wait. A routine that ends without waiting is freed here and
    // never enters the list.
    ResumeRoutine(e);
    if (e.handle) routines_.push_back(std::move(e));
}

// Expects a suspended routine. A null handle afterwards means it has finished and its entry can be
// removed.
void World::ResumeRoutine(RoutineEntry& e) {
    e.handle.resume();
    if (e.handle.done()) {
        e.handle.destroy();
        e.handle = nullptr;
    }
}

void World::RunRoutines() {
    // Routines started while others resume lie beyond n and wait for the next frame.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (!e.handle) continue;
        if (!e.owner) {
            // The owner is gone: the routine isn't resumed, but destroying its frame still runs
            // the destructors of its locals.
            e.handle.destroy();
            e.handle = nullptr;
            continue;
        }
        auto& p = e.handle.promise();
        bool ready = false;
        switch (p.kind) {
            case Routine::promise_type::WaitKind::Seconds:
                ready = gameTime_ + kTimeEpsilon >= p.wakeAt;
                break;
            case Routine::promise_type::WaitKind::NextFrame:
                // A wait begun in frame 7 stores 7, so it isn't ready when this runs later in
                // frame 7, but is in frame 8.
                ready = frameCount_ > p.frame;
                break;
            case Routine::promise_type::WaitKind::None:
                ready = true;
                break;
        }
        if (!ready) continue;
        RoutineEntry copy = e;  // resuming may start routines and grow the list
        ResumeRoutine(copy);
        // Written through the index, since e may refer to memory the list has left.
        routines_[i].handle = copy.handle;
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return !e.handle; }),
                    routines_.end());
}

// Leaves the wake-up time in the promise, where RunRoutines reads it: a wait of 0.5 at game time
// 2.0 wakes at 2.5.
void Wait::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.kind = Routine::promise_type::WaitKind::Seconds;
    p.wakeAt = World::Current().GameTime() + double(seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.kind = Routine::promise_type::WaitKind::NextFrame;
    p.frame = World::Current().FrameCount();
}

// --- frame -------------------------------------------------------------------------------------------------

void World::RunPendingFirstFrames() {
    // The size is read each time, so behaviours queued by a first frame get theirs in this same
    // run.
    for (size_t i = 0; i < pendingFirst_.size(); ++i) {
        Ref<Behaviour> r = pendingFirst_[i];
        if (!r) continue;
        Behaviour* b = r.Get();
        // An inactive behaviour is passed over and then cleared from the queue with the rest, so
        // it has to be queued again to get its first frame.
        if (b->firstFrameDone_ || !b->effective_) continue;
        b->firstFrameDone_ = true;
        b->OnFirstFrame();
    }
    pendingFirst_.clear();
}

template <class F>
void World::Pass(bool firstFrames, F&& call) {
    // Comes before the number goes up, so a behaviour destroyed during a first frame counts as
    // dead before this pass and is left out.
    if (firstFrames) RunPendingFirstFrames();
    unsigned long long pass = ++pass_;
    // Lists are walked by index up to their size at the start: behaviours added during the pass wait for the next.
    auto walk = [&](const std::vector<Behaviour*>& list, bool skipOrdered) {
        size_t n = list.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = list[i];
            // Skips empty slots, inactive behaviours, those still owed a first frame and those
            // that joined during this pass: one with joinedPass_ 8 is first called in pass 9.
            if (!b || !b->effective_ || !b->firstFrameDone_ || b->joinedPass_ >= pass) continue;
            if (skipOrdered && b->order_ != 0) continue;
            // In pass 9, a behaviour marked dead in pass 8 is skipped, while one marked earlier in
            // pass 9 still gets its call.
            if (!b->IsAlive() && b->destroyPass_ < pass) continue;  // destroyed before this pass began
            call(*b);
        }
    };
    // Negative orders run first, lowest to highest, then order 0 from the main list, then positive
    // ones: -5, 0, 10. The main list also holds the ordered behaviours, so they are skipped there
    // to avoid a second call.
    auto it = ordered_.begin();
    for (; it != ordered_.end() && it->first < 0; ++it) walk(it->second, false);
    walk(behaviours_, !ordered_.empty());
    for (; it != ordered_.end(); ++it) walk(it->second, false);
}

void World::DeliverTriggerContact(SceneObject& target, Collider2D& other) {
    if (!target.IsAlive()) return;
    Ref<SceneObject> keep(&target);
    // Collected as handles first, because a handler may add or destroy components. Delivery stops
    // once the target itself is destroyed.
    std::vector<Ref<Behaviour>> list;
    for (auto& c : target.components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get()))
            if (b->effective_ && b->IsAlive()) list.push_back(Ref<Behaviour>(b));
    for (auto& r : list)
        if (r && keep) r->OnTriggerContact(other);
}

void World::Frame(float realDeltaSeconds) {
    if (realDeltaSeconds < 0) realDeltaSeconds = 0;
    ++frameCount_;
    unscaledFrameTime_ = realDeltaSeconds;
    float scaled = realDeltaSeconds * timeScale_;
    gameTime_ += scaled;

    // 1. Input actions dispatch (devices were fed by the platform).
    // Systems are walked by index: a handler may add one (say, physics on its first body).
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeforeFrame(realDeltaSeconds);

    // 2. Fixed physics steps.
    if (scaled > 0) {
        physicsAccumulator_ += scaled;
        // 0.333 / 0.02 is 16.65, so at most 16 steps a frame; the small addend keeps a quotient
        // just under a whole number from losing a step.
        int maxSteps = int(kMaxPhysicsPerFrame / kFixedStep + 1e-6);
        int steps = 0;
        while (physicsAccumulator_ + kTimeEpsilon >= kFixedStep && steps < maxSteps) {
            physicsAccumulator_ -= kFixedStep;
            ++steps;
            inPhysics_ = true;
            // During a step FrameTime gives the step's length; the frame's own value is put back
            // after the loop.
            frameTime_ = kFixedStep;
            Pass(true, [](Behaviour& b) { b.OnPhysicsStep(); });
            for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PhysicsStep(kFixedStep);
            inPhysics_ = false;
        }
        // After a long frame the backlog is dropped rather than carried along: 0.5 seconds gives
        // 16 steps, and the 0.18 left over becomes 0.
        if (steps == maxSteps && physicsAccumulator_ > kFixedStep) physicsAccumulator_ = 0;
        // The tolerance in the loop can start a step a hair early and leave a tiny negative rest.
        if (physicsAccumulator_ < 0) physicsAccumulator_ = 0;
        // A frame of 0.05 from an empty accumulator runs two steps and leaves 0.01, a fraction of
        // 0.5.
        interpolation_ = Clamp01(float(physicsAccumulator_ / kFixedStep));
    }
    frameTime_ = scaled;

    // 3. Frame steps.
    Pass(true, [](Behaviour& b) { b.OnFrame(); });
    // 4. Delayed calls and routines.
    RunDelayedCalls();
    RunRoutines();
    // 5. Tweens and animation.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Advance(scaled, realDeltaSeconds);
    // 6. After-frame steps.
    Pass(false, [](Behaviour& b) { b.AfterFrame(); });
    // 7. Destruction, then a requested scene load.
    ProcessDestroyQueue();
    if (loadRequested_) {
        // Cleared before loading, so a LoadScene call made by the new scene's creation moments
        // stands for the next frame.
        loadRequested_ = false;
        LoadSceneNow(requestedScene_);
    }
}

}  // namespace fw
