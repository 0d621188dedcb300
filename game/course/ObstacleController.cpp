/*
 * Gives the obstacles their shared life on the course: chance draws at placement, sizing, smashing
 * and recycling behind the bird. The generator is expected to call Place_On_Course before the
 * first frame; OnFirstFrame makes the draws itself only when that did not happen. Subclasses hook
 * in through Take_Course_Draws and Hit_Obstacle, and check Recycled after the base frame step.
 */
#include "game/course/ObstacleController.h"

#include <cmath>

#include "engine/input/Device.h"
#include "engine/scene/Log.h"
#include "engine/scene/Random.h"
#include "game/audio/Audio_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/course/ObstacleManager.h"
#include "game/run/Game_Manager.h"
#include "game/slicing/Boom_Action.h"

void ObstacleController::OnFirstFrame() {
    Game_Manager* gm = Game_Manager::Instance.Get();
    if (gm && gm->Player) player = &gm->Player->GetTransform();
    if (!drawn_) Place_On_Course(fw::Random::Shared());
}

ObstacleController* ObstacleController::Whole_Of(const fw::Transform& part) {
    // The walk goes on to the root and overwrites its result at each match, so the last one found,
    // the outermost, wins.
    ObstacleController* whole = nullptr;
    for (const fw::Transform* t = &part; t; t = t->Parent())
        if (auto* o = t->Owner().GetComponent<ObstacleController>()) whole = o;
    return whole;
}

void ObstacleController::Place_On_Course(fw::RandomStream& course) {
    drawn_ = true;
    Take_Course_Draws(course);
}

void ObstacleController::OnFrame() {
    if (Recycled()) return;
    if (player && GetTransform().Position().x < player->Position().x - recycleOffset) GetWorld().Destroy(Owner());
}

namespace {
// A smash is a shorter knock in the hand than a crash.
constexpr int kSmashPulseMs = 25;
}  // namespace

void ObstacleController::Hit_Obstacle(fw::Vec3 point) {
    if (auto* collider = GetComponent<fw::Collider2D>()) collider->SetEnabled(false);
    // Read before Hit_Action runs, so Last_Shatter is replaced only when onhit was still false on
    // entry.
    bool shatters = boom && !boom->onhit;
    if (boom) boom->Hit_Action(point);
    if (ObstacleManager* course = ObstacleManager::Instance.Get(); course && shatters)
        course->Last_Shatter = Shatter_Record{Kind(), boom->report};
    fw::Device::Vibrate(kSmashPulseMs);
    // Uses the shared generator, not the course stream, so a smash does not shift later
    // placements.
    int pick = fw::Random::Index(2);
    if (Audio_Manager* audio = Audio_Manager::Instance.Get())
        audio->Play_vxf_audio(Audio_Type::场景, pick == 1 ? "障碍物-碎裂1" : "障碍物-碎裂2");
}

void ObstacleController::Set_Obstacle_Height(float h) {
    if (!std::isfinite(h)) {
        fw::Log::Error("ObstacleController: height is not a number; " + Owner().Name() + " keeps its size");
        return;
    }
    Height = h;
    if (auto* box = dynamic_cast<fw::BoxCollider2D*>(colide.Get())) {
        // Half the height as offset makes the box span 0 to h in local y, with its foot on the
        // origin.
        box->SetSize({1, h});
        box->SetOffset({0, h / 2});
    } else if (colide) {
        fw::Log::Error("ObstacleController: the collider of " + Owner().Name() + " is not a box");
    }
    if (boom) boom->GetTransform().SetLocalPosition({0, h / 2, 0});
    // The two branches meet without a jump: at h = 5 both give a scale of 5 and an offset of 0.
    if (model) {
        // Shorter obstacles keep a body of 5 with its middle at h/2; the surplus sinks below the base.
        if (h > 5) {
            model->SetLocalScale({1, h, 1});
            model->SetLocalPosition({0, 0, 0});
        } else {
            model->SetLocalScale({1, 5, 1});
            model->SetLocalPosition({0, h / 2 - 2.5f, 0});
        }
    }
}
