// The ghost of a course: it records the bird's path from the handover to the end of the run, ten samples a second,
// and flies the best run kept for this course (or the friend's run of a challenge) beside the bird: a translucent
// bird drawn behind the real one that touches nothing. The HUD's label tells how far ahead or behind it the bird is.
#pragma once

#include <optional>
#include <string>

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/core/SigleManger.h"
#include "game/run/Challenge.h"

class Ghost_Run : public SigleManger_Mono<Ghost_Run> {
    FW_COMPONENT(Ghost_Run)
    Ghost_Run() = default;

    // The ghost's looks: each body's rise and fall pictures (feathered first) and the hats, children of `Bird`.
    fw::Ref<fw::SceneObject> Bird;
    fw::Ref<fw::SpriteRenderer> Rise_羽身, Fall_羽身, Rise_木身, Fall_木身, Hat_机关帽_羽身, Hat_机关帽_木身, Hat_草帽;
    // "领先 2.4" / "落后 1.3" (ahead, behind) under the score, while a ghost flies.
    fw::Ref<fw::Text> Text_Gap;

    static constexpr float Alpha = 0.45f;

    void OnManagerCreate() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

    // The run to beat, if this course has one.
    const std::optional<Challenge>& Rival() const { return rival_; }
    // Flown against a friend's challenge rather than the device's own best.
    bool From_Friend() const { return friend_; }
    // The run as it has been flown so far: this course, the loadout, `score`, the path recorded.
    Challenge This_Run(float score) const;
    // Where the ghost is now (simulated), and whether it is shown.
    bool Shown() const { return shown_; }
    fw::Vec2 Position() const { return at_; }
    // The seconds after the handover that position is for.
    float Seconds() const { return atSeconds_; }
    // The bird's x minus the ghost's (positive: ahead), while it is shown.
    float Gap() const { return gap_; }
    // Physics steps since the handover (0 before it).
    long long Steps() const { return steps_; }
    // Keeps the finished run as this course's ghost when it beats the one kept. True when it did.
    bool Keep_If_Best(float score);

  private:
    void Dress(const Challenge& c);
    void Place(float simulatedSeconds, float drawnSeconds);

    std::optional<Challenge> rival_;
    bool friend_ = false;
    Ghost_Path recorded_;
    long long steps_ = 0;  // physics steps since the handover
    bool done_ = false;
    bool shown_ = false;
    fw::Vec2 at_{};
    float atSeconds_ = 0;
    float gap_ = 0;
};
