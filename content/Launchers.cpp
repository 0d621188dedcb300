// The two launchers beside the slingshot: the crossbow, aimed and fired, and the bomb thrower, whose arm flings
// the projectile along a fixed line. Both carry the same projectile as the slingshot.
#include "content/Parts.h"
#include "engine/anim/Animator.h"
#include "engine/render/Art.h"
#include "engine/render/LineRenderer.h"
#include "game/launch/Shoot_Arrow.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shoot_Stone.h"

using fw::Color;
using fw::Keyframe;
using fw::Vec3;

namespace content {

namespace {

// Both machines are drawn a little larger than their pictures, to stand as tall as the slingshot.
constexpr float kArt = 1.3f;
constexpr Vec3 ArtScale() {
    return {kArt, kArt, 1};
}

// The crossbow's bow turns about its rear axle on top of the mount; the bolt rests on the rail ahead of it.
constexpr Vec3 kMount{0, 1.32f * kArt, 0};
constexpr Vec3 kBolt{1.2f, 0.32f, 0};

// The arm of the bomb thrower: its axle on the frame, its rest angle (the arm lies back, the cup behind the
// frame near the ground) and the angle at which it strikes the frame's crossbar and lets go, the end of the
// swing its preview draws (nine steps of 13.5°). The picture's cup is 2.07 units from its axle; the arm is drawn
// at the size that puts the cup `range` away.
constexpr Vec3 kAxle{0.09f * kArt, 0.56f * kArt, 0};
constexpr float kArmRest = 8, kArmStrike = kArmRest - 9 * 13.5f;
constexpr float kArmPictureReach = 2.07f;
// The stroke: a short wind back, the swing gathering speed up to the strike, a bounce off the crossbar.
constexpr float kWindEnd = 0.25f, kStrike = 0.6f;

}  // namespace

fw::LineRenderer& PreviewLine(fw::World& w, fw::Transform& parent, Vec3 at) {
    fw::SceneObject& o = Child(w, &parent, "Shoot_Line", at);
    auto& line = o.AddComponent<fw::LineRenderer>();
    line.SetUseWorldSpace(false);
    // Dark-ringed dots, large enough and opaque enough to read over the bright sky and the dark town alike.
    line.SetWidth(0.24f, 0.18f);
    line.SetColors(Color::Hex(0xffffff, 1), Color::Hex(0xffffff, 0.9f));
    line.SetSprite(fw::Art::Get("arc_dot"));
    line.SetTextureScale({28, 1});
    line.SetSortingOrder(13);
    line.SetPositionCount(0);
    return line;
}

Shoot_Arrow& CrossbowTemplate(fw::World& w, const Tuning& t) {
    fw::SceneObject& root = w.CreateTemplate("Crossbow");
    auto& sa = root.AddComponent<Shoot_Arrow>();
    fw::Transform& rt = root.GetTransform();
    sa.Velocity = t.crossbowVelocity;
    AddSprite(w, &rt, "Base", "crossbow_base", {}, 6).GetTransform().SetLocalScale(ArtScale());

    auto& crank = AddSprite(w, &rt, "Crank", "crossbow_crank", {0, 0.8f, 0}, 7);
    crank.GetTransform().SetLocalScale({0.8f, 0.8f, 1});
    sa.Link_root = &crank.Owner();

    fw::SceneObject& bow = Child(w, &rt, "Bow", kMount);
    AddSprite(w, &bow.GetTransform(), "Picture", "crossbow_bow", {}, 7).GetTransform().SetLocalScale(ArtScale());
    sa.Arrow_Body = &bow;
    sa.shoot_root = &Child(w, &bow.GetTransform(), "shoot_root", kBolt);

    auto& line = PreviewLine(w, rt, kMount + kBolt);
    sa.shoot_line = &line;
    sa.Shoot_line = &line;
    sa.Bird = &AddProjectile(w, rt, t, kMount + kBolt);

    // The shot: the bow draws back on its rail, snaps forward as the bolt leaves (0.2 s in) and settles, and
    // the carriage dips under the kick.
    auto& an = root.AddComponent<fw::Animator>();
    auto& clip = an.AddState("Arrow_anim", false);
    clip.Key("Bow/Picture", fw::AnimatedProperty::PositionX,
             fw::AnimationCurve::SmoothThrough({{0, 0}, {0.18f, -0.15f}, {0.23f, 0.1f}, {0.45f, 0}}));
    clip.Key("Base", fw::AnimatedProperty::ScaleY,
             fw::AnimationCurve::SmoothThrough({{0, kArt}, {0.2f, kArt}, {0.26f, kArt * 0.94f}, {0.45f, kArt}}));
    sa.AN = &an;
    return sa;
}

Shoot_Stone& BombThrowerTemplate(fw::World& w, const Tuning& t, Vec3 launchAt) {
    fw::SceneObject& root = w.CreateTemplate("BombThrower");
    auto& ss = root.AddComponent<Shoot_Stone>();
    fw::Transform& rt = root.GetTransform();
    ss.Velocity = t.bombVelocity;
    ss.range = t.bombArmRange;
    AddSprite(w, &rt, "Frame", "catapult_base", {}, 6).GetTransform().SetLocalScale(ArtScale());

    fw::SceneObject& pivot = Child(w, &rt, "Rotate_root", kAxle);
    pivot.GetTransform().SetLocalEulerZ(kArmRest);
    ss.Rotate_root = &pivot;
    // The picture points its cup to the right; mirrored, the arm lies back with the cup open to the sky.
    auto& arm = AddSprite(w, &pivot.GetTransform(), "Arm", "catapult_arm", {}, 7);
    arm.SetFlipX(true);
    float scale = ss.range / kArmPictureReach;
    arm.GetTransform().SetLocalScale({scale, scale, 1});
    // The projectile sits in the bowl, a little above the arm's line, `range` from the axle like the swing drawn.
    Vec3 cupLocal = Vec3{-ss.range, 0.33f * scale, 0}.Normalized() * ss.range;
    ss.bullet_slot = &Child(w, &pivot.GetTransform(), "bullet_slot", cupLocal);

    Vec3 cupAtRest = kAxle + fw::Quat::EulerZ(kArmRest) * cupLocal;
    ss.shoot_line = &PreviewLine(w, rt, cupAtRest);
    ss.Bird = &AddProjectile(w, rt, t, cupAtRest);
    // Presses land on the machine or the bird in its cup.
    ss.shoot_point = launchAt + Vec3{-0.7f, 1.1f, 0};

    auto& an = root.AddComponent<fw::Animator>();
    auto& clip = an.AddState("Stone_anim", false);
    // The swing ends at full speed (ease in) where the arm meets the crossbar.
    float swing = kArmStrike - (kArmRest + 7);
    clip.Key("Rotate_root", fw::AnimatedProperty::RotationZ,
             fw::AnimationCurve({Keyframe(0, kArmRest), Keyframe(kWindEnd, kArmRest + 7),
                                 Keyframe(kStrike, kArmStrike, 2 * swing / (kStrike - kWindEnd), 0),
                                 Keyframe(0.7f, kArmStrike + 9), Keyframe(0.85f, kArmStrike + 2),
                                 Keyframe(1.0f, kArmStrike + 4)}));
    clip.Key("Frame", fw::AnimatedProperty::ScaleY,
             fw::AnimationCurve::SmoothThrough(
                 {{0, kArt}, {kStrike, kArt}, {kStrike + 0.06f, kArt * 0.95f}, {0.85f, kArt}}));
    clip.AddEvent(kStrike, "Pull_Action");
    ss.an = &an;
    return ss;
}

}  // namespace content
