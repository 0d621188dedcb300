/*
 * Connects scene objects, their components and their transforms to the World that runs them. World
 * poses are worked out from local ones by walking up the parents, while a separate drawn pose can
 * differ from the simulated one. Changes of enabled state, activity and components are reported to
 * the World, except on templates, which only record them. Each touched transform takes a new
 * number from one shared counter, so that stamps can be compared between transforms.
 */
#include "engine/scene/SceneObject.h"

#include <cmath>

#include "engine/scene/World.h"

namespace fw {

namespace {
unsigned long long gTransformStamp = 1;
}

// --- Component ---------------------------------------------------------------------------------------------

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // A component without an owner, or on a template, only keeps the flag.
    if (owner_ && !owner_->template_) owner_->world_->RefreshObject(*owner_);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->ActiveInHierarchy();
}

// --- Behaviour ---------------------------------------------------------------------------------------------

void Behaviour::Created() {
    World& w = GetWorld();
    // The guard keeps the behaviour from being listed twice if this runs again; OnCreate is called
    // regardless. The execution order is read once here, and only a non-zero one adds an entry to
    // the ordered lists.
    if (!listed_) {
        listed_ = true;
        w.behaviours_.push_back(this);
        order_ = ExecutionOrder();
        if (order_ != 0) w.ordered_[order_].push_back(this);
    }
    OnCreate();
}

void Behaviour::Activated() {
    World& w = GetWorld();
    joinedPass_ = w.pass_;
    // Queued through a weak handle, which tests false if the behaviour is destroyed before its
    // first frame.
    if (!firstFrameDone_) w.pendingFirst_.push_back(Ref<Behaviour>(this));
    OnActivate();
}

void Behaviour::Deactivated() {
    OnDeactivate();
}
void Behaviour::Destroyed() {
    OnDestroyed();
}

void Behaviour::Invoke(std::string method, float seconds, std::function<void()> fn) {
    GetWorld().AddDelayedCall(*this, std::move(method), seconds, std::move(fn));
}
void Behaviour::CancelInvoke(const std::string& method) {
    GetWorld().CancelDelayedCalls(*this, method);
}
bool Behaviour::IsInvoking(const std::string& method) const {
    return GetWorld().HasDelayedCall(*this, method);
}
void Behaviour::StartRoutine(Routine routine) {
    GetWorld().AddRoutine(*this, std::move(routine));
}

// --- Transform ---------------------------------------------------------------------------------------------

void Transform::Touch() {
    stamp_ = ++gTransformStamp;
}

// The newest stamp among this transform and its ancestors: own 5 under a parent at 9 gives 9. A
// touched ancestor thus shows up here without its descendants being visited.
unsigned long long Transform::Stamp() const {
    unsigned long long s = stamp_;
    for (Transform* p = Parent(); p; p = p->Parent()) s = std::max(s, p->stamp_);
    return s;
}

Transform* Transform::Parent() const {
    SceneObject* p = Owner().parent_;
    return p ? &p->GetTransform() : nullptr;
}

Vec3 Transform::Position() const {
    Transform* p = Parent();
    if (!p) return localPosition_;
    // The parent's TransformPoint walks up again for position, rotation and scale, so the cost
    // grows faster than the depth.
    return p->TransformPoint(localPosition_);
}

Quat Transform::Rotation() const {
    Transform* p = Parent();
    return p ? p->Rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::LossyScale() const {
    Transform* p = Parent();
    // Multiplied axis by axis, so the skew that a turned child gets under an unevenly scaled
    // parent is not represented.
    return p ? Scale(p->LossyScale(), localScale_) : localScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    // Scale, then turn, then move; InverseTransformPoint undoes these in the opposite order.
    return Position() + Rotation() * Scale(LossyScale(), local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 d = Rotation().Inverse() * (world - Position());
    Vec3 s = LossyScale();
    // An axis scaled to zero cannot be undone, so it yields 0 instead of infinity or NaN.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void Transform::SetPosition(Vec3 world) {
    Transform* p = Parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quat world) {
    Transform* p = Parent();
    // Normalised so that rounding in the product does not change the rotation's length.
    SetLocalRotation(p ? (p->Rotation().Inverse() * world).Normalized() : world);
}

void Transform::WorldPose(bool drawn, Vec3& position, Quat& rotation, Vec3& scale) const {
    if (drawn) return DrawnWorld(position, rotation, scale);
    position = Position();
    rotation = Rotation();
    scale = LossyScale();
}

void Transform::DrawnWorld(Vec3& position, Quat& rotation, Vec3& scale) const {
    Transform* p = Parent();
    if (HasOwnDrawnPose()) {
        if (p) {
            position = Position();
            rotation = Rotation();
            scale = LossyScale();
        } else {
            position = localPosition_;
            rotation = localRotation_;
            scale = localScale_;
        }
        // A placed pose replaces the position alone; rotation and scale stay the simulated ones.
        if (drawnKind_ == DrawnKind::Placed) {
            position = {drawn_[0], drawn_[1], drawn_[2]};
            return;
        }
        // The share of the last step not yet shown. At fraction 0.25 back is 0.75, so an object
        // now at x = 10 that moved 4 is drawn at x = 7.
        float back = 1 - Owner().GetWorld().InterpolationFraction();
        position.x -= drawn_[0] * back;
        position.y -= drawn_[1] * back;
        if (drawn_[2] != 0) {
            // Turned back by that share of the step's turn: a step turns little, so the normalised blend of no turn
            // and the whole turn back is as good as an exact one, and needs no sine.
            float z = drawn_[2] * back, w = 1 - back + drawn_[3] * back;
            float n = 1 / std::sqrt(z * z + w * w);
            // Multiplied from the left, so the turn back is about the world's z axis.
            rotation = Quat{0, 0, z * n, w * n} * rotation;
        }
        return;
    }
    if (!p) {
        position = localPosition_;
        rotation = localRotation_;
        scale = localScale_;
        return;
    }
    Vec3 pp, ps;
    Quat pr;
    // Without a drawn pose of its own, a child builds on its parent's drawn pose and so stays
    // attached to it on screen. Position, rotation and scale come up in one walk.
    p->DrawnWorld(pp, pr, ps);
    position = pp + pr * Scale(ps, localPosition_);
    rotation = pr * localRotation_;
    scale = Scale(ps, localScale_);
}

Vec3 Transform::DrawnPosition() const {
    Vec3 p, s;
    Quat r;
    DrawnWorld(p, r, s);
    return p;
}

Quat Transform::DrawnRotation() const {
    Vec3 p, s;
    Quat r;
    DrawnWorld(p, r, s);
    return r;
}

Vec3 Transform::DrawnTransformPoint(Vec3 local) const {
    Vec3 p, s;
    Quat r;
    DrawnWorld(p, r, s);
    return p + r * Scale(s, local);
}

void Transform::SetDrawnPosition(Vec3 world) {
    drawnKind_ = DrawnKind::Placed;
    drawn_[0] = world.x;
    drawn_[1] = world.y;
    drawn_[2] = world.z;
    // Taken over the whole parent chain, so a later touch of this transform or an ancestor makes
    // Stamp() differ from the value kept.
    drawnStamp_ = Stamp();
}

// Takes the last step's move and turn in world terms. Just z and w of the turn are kept, so it has
// to be a turn about z.
void Transform::SetStepBlend(Vec2 move, Quat turn) {
    drawnKind_ = DrawnKind::Blend;
    drawn_[0] = move.x;
    drawn_[1] = move.y;
    // The turn back: the inverse of a turn about z.
    drawn_[2] = -turn.z;
    drawn_[3] = turn.w;
    drawnStamp_ = Stamp();
}

void Transform::SetRight(Vec3 v) {
    // A vector this short gives no usable direction, so the rotation is left alone.
    if (v.SqrLength() < 1e-12f) return;
    SetRotation(Quat::FromToRotation({1, 0, 0}, v));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    SceneObject& me = Owner();
    SceneObject* np = parent ? &parent->Owner() : nullptr;
    if (np == me.parent_) return;
    // The walk starts at the new parent itself, so parenting an object to itself is refused as
    // well.
    for (SceneObject* a = np; a; a = a->parent_)
        if (a == &me) return;  // would make a cycle
    // Read before relinking, because the world pose and the activity both depend on the old
    // parents.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    bool wasActive = me.ActiveInHierarchy();
    me.world_->Unlink(me);
    me.world_->Link(me, np);
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent ? parent->LossyScale() : Vec3{1, 1, 1};
        auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
        // World scale 2 under a parent of scale 4 becomes local 0.5. Without keepWorld the local
        // values stay and the object moves with its new parent.
        SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    // The world pose can change even when no local value did, so the stamp has to be renewed here.
    Touch();
    if (wasActive != me.ActiveInHierarchy()) me.world_->RefreshActivity(me);
}

size_t Transform::ChildCount() const {
    return Owner().children_.size();
}
Transform& Transform::Child(size_t i) const {
    // The index is checked: at() throws when i is out of range.
    return Owner().children_.at(i)->GetTransform();
}

// Descends one name per step: "Arm/Hand" looks for Arm among the children, then Hand among Arm's.
// An empty path gives this transform, and a trailing slash is ignored. The first live match is
// final; if the rest of the path fails below it, a sibling of the same name is not tried.
Transform* Transform::Find(std::string_view path) const {
    const SceneObject* cur = &Owner();
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* c : cur->children_)
            if (c->Name() == part && !c->PendingDestroy()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return &cur->GetTransform();
}

// --- SceneObject -------------------------------------------------------------------------------------------

SceneObject::SceneObject(World& world, std::string name, bool isTemplate)
    : world_(&world), name_(std::move(name)), template_(isTemplate) {
    // The transform is the first component, so the destructor, which removes from the back,
    // destroys it last. transform_ is a plain pointer to what components_ owns.
    auto t = std::make_unique<Transform>();
    t->owner_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Components go before the object, each marking its handles dead.
    while (!components_.empty()) components_.pop_back();
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void SceneObject::SetActive(bool on) {
    if (active_ == on) return;
    // Compared across the change, so that switching an object under an inactive parent reports
    // nothing.
    bool before = ActiveInHierarchy();
    active_ = on;
    if (!template_ && before != ActiveInHierarchy()) world_->RefreshActivity(*this);
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    // The owner is set before the World hears of the component. The reference is taken first
    // because c is empty after the move.
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (!template_) world_->Attached(*this, ref);
}

std::string SceneObject::Path() const {
    std::string p = name_;
    // Starts with the root's own name, as in "Root/Arm/Hand", whereas Find starts at the children;
    // drop that first name before passing the path to the root's Find.
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

}  // namespace fw
