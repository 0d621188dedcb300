#include "engine/physics/PhysicsWorld.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider2D.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/scene/Log.h"
#include "engine/scene/Text.h"

namespace fw {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Shapes thinner than this carry no mass (a zero-area polygon would give the body an undefined centre).
constexpr float kMinMassArea = 1e-6f;

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(Vec3 v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

bool Near(float a, float b) {
    return std::fabs(a - b) <= 1e-6f * (1.0f + std::max(std::fabs(a), std::fabs(b)));
}
bool Near(Vec2 a, Vec2 b) {
    return Near(a.x, b.x) && Near(a.y, b.y);
}

b2BodyType NativeType(BodyType t) {
    switch (t) {
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

Vec2 Rotate(Vec2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

float ZRadians(const Transform& t) {
    return t.Rotation().ZDegrees() * kDeg2Rad;
}

Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

// Whether two shapes overlap as they are placed now. Polygons are tested without Box2D's collision skin, so
// boxes that merely come within a centimetre of each other do not count.
bool Overlapping(const b2Fixture* fa, const b2Fixture* fb) {
    b2DistanceInput in;
    in.proxyA.Set(fa->GetShape(), 0);
    in.proxyB.Set(fb->GetShape(), 0);
    in.transformA = fa->GetBody()->GetTransform();
    in.transformB = fb->GetBody()->GetTransform();
    in.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    auto radius = [](const b2Fixture* f) { return f->GetType() == b2Shape::e_circle ? f->GetShape()->m_radius : 0.0f; };
    float reach = radius(fa) + radius(fb);
    return reach > 0 ? out.distance < reach : out.distance <= 10.0f * b2_epsilon;
}

}  // namespace

PhysicsWorld& EnsurePhysics(World& world) {
    if (auto* p = world.GetSystem<PhysicsWorld>()) return *p;
    return world.AddSystem<PhysicsWorld>();
}

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2(0.0f, kGravity))) {
    world_->SetAllowSleeping(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the system must not reach into the freed simulation.
    for (RigidBody2D* b : bodies_) {
        b->physics_ = nullptr;
        b->body_ = nullptr;
    }
    for (Collider2D* c : colliders_) {
        c->physics_ = nullptr;
        c->fixture_ = nullptr;
        c->ownBody_ = nullptr;
        c->body_ = nullptr;
    }
}

size_t PhysicsWorld::NativeBodyCount() const {
    return size_t(world_->GetBodyCount());
}

size_t PhysicsWorld::NativeShapeCount() const {
    size_t n = 0;
    for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
    return n;
}

// --- bodies ------------------------------------------------------------------------------------------------

void PhysicsWorld::AddBody(RigidBody2D& b) {
    if (b.body_) return;
    Transform& t = b.GetTransform();
    Vec3 p = t.Position();
    float angle = ZRadians(t);
    if (!Finite(p) || !Finite(angle)) {
        Log::Error("RigidBody2D on '" + b.Owner().Path() + "' has a non-finite pose; its body starts at the origin");
        p = {};
        angle = 0;
    }
    b2BodyDef def;
    def.type = NativeType(b.type_);
    def.position.Set(p.x, p.y);
    def.angle = angle;
    if (b.type_ != BodyType::Static) {
        def.linearVelocity.Set(b.velocity_.x, b.velocity_.y);
        def.angularVelocity = b.angularVelocity_;
    }
    def.gravityScale = b.gravityScale_;
    def.fixedRotation = b.freezeRotation_;
    def.allowSleep = false;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
    b.body_ = world_->CreateBody(&def);
    b.physics_ = this;
    b.index_ = bodies_.size();
    bodies_.push_back(&b);
    b.syncedPosition_ = {p.x, p.y};
    b.syncedAngle_ = angle;
    b.stamp_ = t.Stamp();
    ApplyMass(b);

    // Colliders on this object and below now belong to the new body (unless a nearer body carries them).
    for (Collider2D* c : b.Owner().GetComponentsInChildren<Collider2D>())
        if (c->physics_ == this) PlaceCollider(*c, false);
}

void PhysicsWorld::RemoveBody(RigidBody2D& b) {
    if (!b.body_) return;
    if (b.type_ != BodyType::Static) {
        b2Vec2 v = b.body_->GetLinearVelocity();
        b.velocity_ = {v.x, v.y};
        b.angularVelocity_ = b.body_->GetAngularVelocity();
    }
    std::vector<Ref<Collider2D>> carried;
    for (b2Fixture* f = b.body_->GetFixtureList(); f; f = f->GetNext()) {
        Collider2D* c = ColliderOf(f);
        c->fixture_ = nullptr;
        c->body_ = nullptr;
        carried.emplace_back(c);
    }
    world_->DestroyBody(b.body_);
    b.body_ = nullptr;
    b.physics_ = nullptr;
    b.GetTransform().ClearDrawnPose();
    bodies_[b.index_] = bodies_.back();
    bodies_[b.index_]->index_ = b.index_;
    bodies_.pop_back();
    // What the body carried falls back to the next body up, or to bodies of their own.
    for (auto& r : carried)
        if (r && r->physics_ == this) PlaceCollider(*r, true);
}

void PhysicsWorld::ApplyMass(RigidBody2D& b) {
    if (!b.body_ || b.type_ != BodyType::Dynamic) return;
    // The shapes give the centre and the spread of the mass; the body's own mass sets the amount.
    float m = 0, inertia = 0;
    b2Vec2 centre(0, 0);
    for (b2Fixture* f = b.body_->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetDensity() <= 0) continue;
        b2MassData md;
        f->GetMassData(&md);
        m += md.mass;
        centre += md.mass * md.center;
        inertia += md.I;
    }
    b2MassData out;
    out.mass = b.mass_;
    out.center.SetZero();
    out.I = 0;
    if (m > 0) {
        centre *= 1.0f / m;
        float k = b.mass_ / m;
        float aboutCentre = k * (inertia - m * b2Dot(centre, centre));
        out.center = centre;
        // Rounding can leave a sliver of inertia for shapes far from the body's origin: no turning then.
        if (aboutCentre > 1e-5f * (1.0f + b.mass_ * b2Dot(centre, centre)))
            out.I = aboutCentre + b.mass_ * b2Dot(centre, centre);
    }
    b.body_->SetMassData(&out);
}

// --- colliders ---------------------------------------------------------------------------------------------

std::vector<Collider2D*> PhysicsWorld::Colliders() {
    if (!madeKept_) {
        // By object as the world made them, then in the order of each object's components.
        std::vector<std::pair<std::pair<unsigned long long, size_t>, Collider2D*>> keyed;
        keyed.reserve(colliders_.size());
        for (Collider2D* c : colliders_) {
            const auto& parts = c->Owner().Components();
            size_t at = 0;
            while (at < parts.size() && parts[at].get() != c) ++at;
            keyed.push_back({{c->Owner().Made(), at}, c});
        }
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        made_.clear();
        for (const auto& k : keyed) made_.push_back(k.second);
        madeKept_ = true;
    }
    std::vector<Collider2D*> out;
    out.reserve(made_.size());
    // One destroyed during this frame stays in the simulation until the frame ends.
    for (Collider2D* c : made_)
        if (c->IsAlive()) out.push_back(c);
    return out;
}

void PhysicsWorld::AddCollider(Collider2D& c) {
    if (c.physics_) return;
    c.physics_ = this;
    c.index_ = colliders_.size();
    colliders_.push_back(&c);
    madeKept_ = false;
    PlaceCollider(c, true);
    c.stamp_ = c.GetTransform().Stamp();
}

void PhysicsWorld::RemoveCollider(Collider2D& c) {
    if (c.physics_ != this) return;
    DestroyShape(c);
    if (c.ownBody_) {
        world_->DestroyBody(c.ownBody_);
        c.ownBody_ = nullptr;
    }
    c.body_ = nullptr;
    c.physics_ = nullptr;
    colliders_[c.index_] = colliders_.back();
    colliders_[c.index_]->index_ = c.index_;
    colliders_.pop_back();
    madeKept_ = false;
    // Its overlaps are over; enabled again, it starts new contacts.
    for (auto it = touching_.begin(); it != touching_.end();) {
        if (uint32_t(*it >> 32) == c.id_ || uint32_t(*it) == c.id_)
            it = touching_.erase(it);
        else
            ++it;
    }
}

void PhysicsWorld::DestroyShape(Collider2D& c) {
    if (!c.fixture_) return;
    b2Body* host = c.fixture_->GetBody();
    host->DestroyFixture(c.fixture_);
    c.fixture_ = nullptr;
    if (auto* rb = reinterpret_cast<RigidBody2D*>(host->GetUserData().pointer)) ApplyMass(*rb);
}

void PhysicsWorld::PlaceCollider(Collider2D& c, bool force) {
    if (!c.IsAlive()) return;
    // The nearest simulated rigid body on the object or above it carries the shape.
    RigidBody2D* carrier = nullptr;
    for (Transform* t = &c.GetTransform(); t && !carrier; t = t->Parent())
        for (RigidBody2D* rb : t->Owner().GetComponents<RigidBody2D>())
            if (rb->body_ && rb->IsAlive()) {
                carrier = rb;
                break;
            }
    Transform& own = c.GetTransform();
    Transform& host = carrier ? carrier->GetTransform() : own;

    // The shape in the carrying body's frame: the offset is taken through the local transforms between the
    // collider's object and the body's, then turned into the body's unscaled, rotated frame.
    Collider2D::Shape s = c.LocalShape();
    Vec3 p{s.offset.x, s.offset.y, 0};
    for (Transform* t = &own; t && t != &host; t = t->Parent())
        p = t->LocalPosition() + t->LocalRotation() * Scale(t->LocalScale(), p);
    float hostAngle = ZRadians(host);
    Vec3 d = host.Rotation() * Scale(host.LossyScale(), p);
    Vec3 scale = own.LossyScale();
    Collider2D::Built g;
    g.circle = s.circle;
    g.sensor = c.trigger_;
    g.center = Rotate({d.x, d.y}, -hostAngle);
    g.angle = ZRadians(own) - hostAngle;
    g.half = {std::fabs(s.size.x * scale.x) * 0.5f, std::fabs(s.size.y * scale.y) * 0.5f};
    g.radius = s.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));

    Vec3 hostPos = host.Position();
    if (!Finite(g.center.x) || !Finite(g.center.y) || !Finite(g.angle) || !Finite(g.half.x) || !Finite(g.half.y) ||
        !Finite(g.radius) || (!carrier && !Finite(hostPos))) {
        if (!c.badPoseLogged_)
            Log::Error(std::string(c.ClassName()) + " on '" + c.Owner().Path() +
                       "' has a non-finite transform; its shape stays where it was");
        c.badPoseLogged_ = true;
        return;
    }
    c.badPoseLogged_ = false;

    b2Body* hostBody;
    if (carrier) {
        if (c.ownBody_) {
            DestroyShape(c);
            world_->DestroyBody(c.ownBody_);
            c.ownBody_ = nullptr;
        }
        hostBody = carrier->body_;
    } else {
        if (!c.ownBody_) {
            DestroyShape(c);
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position.Set(hostPos.x, hostPos.y);
            def.angle = hostAngle;
            c.ownBody_ = world_->CreateBody(&def);
        } else {
            b2Vec2 at = c.ownBody_->GetPosition();
            if (at.x != hostPos.x || at.y != hostPos.y || c.ownBody_->GetAngle() != hostAngle)
                c.ownBody_->SetTransform(b2Vec2(hostPos.x, hostPos.y), hostAngle);
        }
        hostBody = c.ownBody_;
    }
    c.body_ = carrier;

    const Collider2D::Built& b = c.built_;
    bool same = c.fixture_ && c.fixture_->GetBody() == hostBody && b.circle == g.circle && b.sensor == g.sensor &&
                Near(b.center, g.center) && Near(b.half, g.half) && Near(b.angle, g.angle) && Near(b.radius, g.radius);
    if (same && !force) return;

    DestroyShape(c);
    b2FixtureDef fd;
    fd.isSensor = g.sensor;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    b2PolygonShape box;
    b2CircleShape circle;
    float area;
    if (g.circle) {
        circle.m_p.Set(g.center.x, g.center.y);
        circle.m_radius = g.radius;
        fd.shape = &circle;
        area = kPi * g.radius * g.radius;
    } else {
        box.SetAsBox(g.half.x, g.half.y, b2Vec2(g.center.x, g.center.y), g.angle);
        fd.shape = &box;
        area = 4 * g.half.x * g.half.y;
    }
    fd.density = area > kMinMassArea ? 1.0f : 0.0f;
    c.fixture_ = hostBody->CreateFixture(&fd);
    c.built_ = g;
    if (carrier) ApplyMass(*carrier);
}

// --- the step ----------------------------------------------------------------------------------------------

void PhysicsWorld::DropDestroyed() {
    // Destroyed components keep their memory until the end of the frame, but they stop taking part at once.
    std::vector<RigidBody2D*> deadBodies;
    for (RigidBody2D* b : bodies_)
        if (!b->IsAlive()) deadBodies.push_back(b);
    for (RigidBody2D* b : deadBodies) RemoveBody(*b);
    std::vector<Collider2D*> deadColliders;
    for (Collider2D* c : colliders_)
        if (!c->IsAlive()) deadColliders.push_back(c);
    for (Collider2D* c : deadColliders) RemoveCollider(*c);
}

void PhysicsWorld::PushMoved() {
    for (RigidBody2D* b : bodies_) {
        Transform& t = b->GetTransform();
        unsigned long long stamp = t.Stamp();
        if (stamp == b->stamp_) continue;
        b->stamp_ = stamp;
        Vec3 p = t.Position();
        float angle = ZRadians(t);
        if (!Finite(p) || !Finite(angle)) {
            if (!b->badPoseLogged_)
                Log::Error("RigidBody2D on '" + b->Owner().Path() +
                           "' was moved to a non-finite pose; its body stays where it was");
            b->badPoseLogged_ = true;
            continue;
        }
        b->badPoseLogged_ = false;
        // Keep the simulation's own count of turns when only the position changed.
        if (std::fabs(std::remainder(angle - b->syncedAngle_, 2 * kPi)) < 1e-4f) angle = b->syncedAngle_;
        b->body_->SetTransform(b2Vec2(p.x, p.y), angle);
        b->syncedPosition_ = {p.x, p.y};
        b->syncedAngle_ = angle;
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider2D* c = colliders_[i];
        unsigned long long stamp = c->GetTransform().Stamp();
        if (stamp == c->stamp_ && c->fixture_) continue;
        c->stamp_ = stamp;
        PlaceCollider(*c, false);
    }
}

void PhysicsWorld::WriteBack() {
    for (RigidBody2D* b : bodies_) {
        if (b->type_ == BodyType::Static) continue;
        b2Vec2 p = b->body_->GetPosition();
        float angle = b->body_->GetAngle();
        bool moved = p.x != b->syncedPosition_.x || p.y != b->syncedPosition_.y;
        bool turned = angle != b->syncedAngle_;
        Transform& t = b->GetTransform();
        // A body that stood still keeps its old stamp: if a parent body carries its object along in this
        // write-back, the next step pushes the new place to it.
        if (!moved && !turned) {
            t.ClearDrawnPose();
            continue;
        }
        Vec2 move{p.x - b->syncedPosition_.x, p.y - b->syncedPosition_.y};
        Quat turn = turned ? Quat::EulerZ((angle - b->syncedAngle_) * kRad2Deg) : Quat{};
        if (moved) t.SetPosition({p.x, p.y, t.Position().z});
        if (turned) t.SetRotation((turn * t.Rotation()).Normalized());
        b->syncedPosition_ = {p.x, p.y};
        b->syncedAngle_ = angle;
        // Taken per body: a parent written after this one moves it again, and the next step pushes that.
        b->stamp_ = t.Stamp();
        // Drawn from where the step began (where it was placed, if code placed it) toward where it ended.
        if (b->interpolate_) t.SetStepBlend(move, turn);
    }
}

void PhysicsWorld::CollectContacts() {
    next_.clear();
    begun_.clear();
    for (b2Contact* k = world_->GetContactList(); k; k = k->GetNext()) {
        const b2Fixture* fa = k->GetFixtureA();
        const b2Fixture* fb = k->GetFixtureB();
        if (!fa->IsSensor() && !fb->IsSensor()) continue;
        Collider2D* a = ColliderOf(fa);
        Collider2D* b = ColliderOf(fb);
        if (!a || !b || !Overlapping(fa, fb)) continue;
        uint64_t key = PairKey(a->id_, b->id_);
        if (!next_.insert(key).second) continue;
        if (!touching_.count(key)) begun_.emplace_back(a, b);
    }
    touching_.swap(next_);
}

void PhysicsWorld::DeliverContacts() {
    if (begun_.empty()) return;
    std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> list;
    list.swap(begun_);
    // A handler may disable, destroy or deactivate either side; a side that left the simulation gets nothing.
    auto live = [this](const Ref<Collider2D>& r) { return r && r->physics_ == this; };
    for (auto& [a, b] : list) {
        if (!live(a) || !live(b)) continue;
        a->GetWorld().DeliverTriggerContact(a->Owner(), *b);
        if (!live(a) || !live(b)) continue;
        b->GetWorld().DeliverTriggerContact(b->Owner(), *a);
    }
}

void PhysicsWorld::PhysicsStep(float dt) {
    DropDestroyed();
    PushMoved();
    world_->Step(dt, kVelocityIterations, kPositionIterations);
    WriteBack();
    CollectContacts();
    DeliverContacts();
}

}  // namespace fw
