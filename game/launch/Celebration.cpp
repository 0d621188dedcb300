/*
 * Plays a limited series of firework bursts over the camera's view once a run is won or Fire is
 * called. OnFrame counts down to the next burst, picks its emitter and its place from the number
 * already fired, and stops at the limit. Reduced motion halves the number of bursts and doubles
 * the gap.
 */
#include "game/launch/Celebration.h"

#include <iterator>

#include "engine/render/Camera.h"
#include "game/audio/Audio_Manager.h"
#include "game/run/Game_Manager.h"
#include "game/run/Temp_Data.h"

namespace {
// Where the bursts go, as fractions of the half view from its middle: over the roofs, spread across the sky and
// never twice running in the same place.
constexpr float kFireworkAt[][2] = {{-0.45f, 0.35f}, {0.4f, 0.5f},  {-0.05f, 0.62f}, {0.62f, 0.22f}, {-0.68f, 0.58f},
                                    {0.18f, 0.3f},   {-0.3f, 0.7f}, {0.75f, 0.62f},  {-0.2f, 0.18f}, {0.5f, 0.05f}};
}  // namespace

void Celebration::Fire() {
    if (started_) return;
    started_ = true;
    untilNext_ = 0;
}

size_t Celebration::Sparks() const {
    size_t n = 0;
    for (const fw::Ref<fw::ParticleBurst>& f : fireworks)
        if (f) n += f->AliveCount();
    return n;
}

void Celebration::OnFrame() {
    Game_Manager* gm = Game_Manager::Instance.Get();
    if (!started_ && gm && gm->Ended == "win") Fire();
    bool calm = Temp_Data::Reduced_Motion();
    if (!started_ || fireworks.empty() || fired_ >= (calm ? Bursts / 2 : Bursts)) return;
    untilNext_ -= GetWorld().FrameTime();
    if (untilNext_ > 0) return;
    // The timer restarts before the camera test, so a missing camera delays the burst by one
    // interval without using it up. A missing emitter, in contrast, still counts as fired.
    untilNext_ = calm ? 2 * Interval : Interval;
    fw::Camera* cam = gm ? gm->MainCamera() : fw::Camera::Main(GetWorld());
    if (!cam) return;
    fw::Vec3 middle = cam->GetTransform().DrawnPosition();
    float halfH = cam->OrthographicSize();
    float halfW = halfH * cam->Aspect();
    size_t i = size_t(fired_);
    if (fw::ParticleBurst* f = fireworks[i % fireworks.size()].Get()) {
        const float* at = kFireworkAt[i % std::size(kFireworkAt)];
        // With a half height of 5 and a 16:9 view the half width is about 8.9, so the first spot
        // lands 4 units left of the middle and 1.75 above it.
        f->GetTransform().SetPosition({middle.x + at[0] * halfW, middle.y + at[1] * halfH, 0});
        // Calmer motion: smaller, slower bursts.
        if (calm) {
            f->Config().speedMin = 1.8f;
            f->Config().speedMax = 2.8f;
        }
        f->Play();
        PlayEffect(Audio_Type::其它, "烟花");
    }
    ++fired_;
}
