/*
 * Swings an arm back and forth on a timer through tweens, and lets the separate head component
 * freeze it when smashed. Each cycle lasts the drawn swing time plus half a second: a 3 s swing
 * repeats every 3.5 s, and the first one starts only after a full cycle.
 */
#include "game/course/hummer_rotate.h"

#include "engine/tween/Tween.h"
#include "game/slicing/Boom_Action.h"

void hummer_rotate::OnFirstFrame() {
    ObstacleController::OnFirstFrame();
}

void hummer_rotate::Take_Course_Draws(fw::RandomStream& course) {
    Rotate_speed = course.Range(2, 4);
    CD = Rotate_speed + 0.5f;
}

void hummer_rotate::Set_Obstacle_Height(float /*height*/) {}

void hummer_rotate::OnFrame() {
    ObstacleController::OnFrame();
    if (Recycled()) return;
    curCD += GetWorld().FrameTime();
    if (curCD < CD) return;
    curCD = 0;
    if (!modle) return;
    fw::TweenSystem& tweens = fw::EnsureTweens(GetWorld());
    tweens.Complete(*modle);
    fw::Tween& swing = tweens.RotateBy(*modle, is_right ? -180.0f : 180.0f, Rotate_speed);
    if (!curver.Empty()) swing.SetEase(curver);
    is_right = !is_right;
}

void hummer_rotate::on_hit() {
    if (!modle) return;
    // Completing a tween can move the arm to its end pose, so the current rotation is saved first
    // and put back afterwards.
    fw::Quat held = modle->LocalRotation();
    fw::EnsureTweens(GetWorld()).Complete(*modle);
    modle->SetLocalRotation(held);
}

void Obstacle_Humer::Hit_Obstacle(fw::Vec3 point) {
    if (owenr) owenr->on_hit();
    // The shatter leaves the head so that its pieces do not swing on with the arm.
    if (boom) boom->GetTransform().SetParent(GetTransform().Parent(), true);
    ObstacleController::Hit_Obstacle(point);
}
