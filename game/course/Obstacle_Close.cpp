/*
 * Runs a crusher whose two halves repeatedly close on a drawn meeting height. It sleeps until the
 * bird is within Enbale_distance, then a countdown starts a close every 3 seconds, moving each
 * unbroken head and stretching its rod by tweens. A smash reaches it through Obstacle_Close_son,
 * which tells its owner which half to break; the flag set there keeps later closes off that half.
 */
#include "game/course/Obstacle_Close.h"

#include "engine/physics/RigidBody2D.h"
#include "engine/scene/Log.h"
#include "engine/tween/Tween.h"
#include "game/audio/Audio_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/run/Game_Manager.h"

void Obstacle_Close::OnFirstFrame() {
    ObstacleController::OnFirstFrame();
    Close_time = aim_time * 0.3f;
    Game_Manager* gm = Game_Manager::Instance.Get();
    float speed = gm && gm->Player ? gm->Player->ForwardSpeed : 0.0f;
    // Adds the distance the bird covers in one 3-second cycle plus Close_time: with a lead of 10,
    // a speed of 5 and the default aim_time, 10 + 3.6 * 5 = 28.
    Enbale_distance = enable_lead_ + (Close_time + 3) * speed;
}

void Obstacle_Close::Take_Course_Draws(fw::RandomStream& course) {
    // Only the lead is stored here, since the generator makes this call at placement, while the
    // bird's speed is read in the first frame.
    enable_lead_ = course.Range(8, 12);
    height = course.Range(-5, 5);
}

void Obstacle_Close::OnFrame() {
    ObstacleController::OnFrame();
    if (Recycled()) return;
    if (!On_Eebale) {
        // Once set, this stays set. Cur_time starts at 0, so the first close comes on the
        // following frame.
        if (player && GetTransform().Position().x - player->Position().x <= Enbale_distance) On_Eebale = true;
        return;
    }
    Cur_time -= GetWorld().FrameTime();
    if (Cur_time <= 0) {
        Cur_time = 3;
        Clost_action();
    }
}

void Obstacle_Close::Close_Half(const fw::Ref<fw::Transform>& head, const fw::Ref<fw::Transform>& rod, float rodScale) {
    fw::TweenSystem& tweens = fw::EnsureTweens(GetWorld());
    bool eased = !Cuver.Empty();
    if (head) {
        // Finishes a close still in progress, so that two tweens never drive the same part.
        tweens.Complete(*head);
        fw::Tween& t = tweens.MoveY(*head, height, aim_time);
        if (eased) t.SetEase(Cuver);
    }
    if (rod) {
        tweens.Complete(*rod);
        fw::Tween& t = tweens.ScaleY(*rod, rodScale, aim_time);
        if (eased) t.SetEase(Cuver);
    }
}

void Obstacle_Close::Clost_action() {
    // The crush needs both halves, so its sound and effect are scheduled only while neither is
    // broken.
    if (!Top_hit && !down_hit) Invoke("Play_auido_hit", Close_time, [this] { Play_auido_hit(); });
    // The rods share the 14 units between y = -7 and 7: a meeting height of 2 gives 9 to the lower
    // one and 5 to the upper.
    if (!down_hit) Close_Half(Top_Hummer_bottom, Bottom_obstacle, height + 7);
    if (!Top_hit) Close_Half(Top_Hummer_top, top_obstacle, 7 - height);
}

void Obstacle_Close::Play_auido_hit() {
    if (pars) pars->GetTransform().SetLocalPosition({0, height, 0});
    if (Audio_Manager* audio = Audio_Manager::Instance.Get()) audio->Play_vxf_audio(Audio_Type::其它, "活塞挤压");
    if (pars) pars->Play();
}

void Obstacle_Close::Break_Half(const fw::Ref<fw::Transform>& head, const fw::Ref<fw::Transform>& rod) {
    fw::TweenSystem& tweens = fw::EnsureTweens(GetWorld());
    // Both stop where the smash found them: the head falls from there, the rod stays at its length.
    for (const fw::Ref<fw::Transform>& part : {head, rod}) {
        if (!part) continue;
        tweens.Kill(*part);
        // The half is broken: neither its head nor its rod kills or takes a hit any more.
        for (fw::Collider2D* collider : part->Owner().GetComponents<fw::Collider2D>()) collider->SetEnabled(false);
    }
    // A second smash of the same half must not stack bodies on the falling head.
    if (head && !head->Owner().GetComponent<fw::RigidBody2D>()) head->Owner().AddComponent<fw::RigidBody2D>();
}

void Obstacle_Close::HIT_Top_obstacle() {
    Top_hit = true;
    Break_Half(Top_Hummer_top, top_obstacle);
}

void Obstacle_Close::HIT_down_obstacle() {
    fw::Log::Info("HIT_down_obstacle");
    down_hit = true;
    Break_Half(Top_Hummer_bottom, Bottom_obstacle);
}

void Obstacle_Close_son::Hit_Obstacle(fw::Vec3 point) {
    fw::Log::Info("Obstacle_Close_son");
    // The owner stops the half's motion first; the base call below then shatters this half's own
    // picture and plays the sound.
    if (owner) {
        if (is_top)
            owner->HIT_Top_obstacle();
        else
            owner->HIT_down_obstacle();
    }
    ObstacleController::Hit_Obstacle(point);
}
