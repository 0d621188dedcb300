/*
 * Runs a paper shower as a function of its age. Throw draws a set of random flight numbers for the
 * pieces and restarts the clock; OnFrame advances the clock and works out place, turn, scale and
 * alpha afresh from those numbers, so no error builds up from frame to frame.
 */
#include "game/ui/Confetti.h"

#include <cmath>

#include "game/run/Temp_Data.h"

void Confetti::Throw() {
    bool calm = Temp_Data::Reduced_Motion();
    flights_.clear();
    age_ = 0;
    thrown_ = true;
    // Rounds up, so calm motion still throws something from a short list: 10 pieces give 4, and 1
    // gives 1.
    size_t n = calm ? (pieces.size() + 2) / 3 : pieces.size();
    for (size_t i = 0; i < pieces.size(); ++i) {
        fw::Image* p = pieces[i].Get();
        if (!p) continue;
        p->Owner().SetActive(i < n);
        Flight f{};
        // Spread evenly across the width with a little jitter, so no stretch of the screen stays bare.
        f.x = (float(i % n) + draws_.Range(0.1f, 0.9f)) / float(n);
        f.delay = draws_.Range(0, calm ? 0.2f : 0.7f);
        f.fall = draws_.Range(Fall_Min, Fall_Max) * (calm ? 0.6f : 1);
        f.sway = calm ? 0 : draws_.Range(20, 70);
        f.swayRate = draws_.Range(2, 4.5f);
        f.phase = draws_.Range(0, 6.2831853f);
        f.spin = calm ? 0 : draws_.Range(-360, 360);
        f.flutter = calm ? 0 : draws_.Range(5, 11);
        flights_.push_back(f);
    }
    // Puts the pieces at their starting places now, not a frame after they were switched on.
    OnFrame();
}

// A piece still waiting out its delay is active but has alpha 0, so it is not counted.
int Confetti::Shown() const {
    int n = 0;
    for (const fw::Ref<fw::Image>& p : pieces)
        if (p && p->Owner().ActiveSelf() && p->color.a > 0) ++n;
    return n;
}

void Confetti::OnFrame() {
    if (!thrown_) return;
    auto* area = GetComponent<fw::UIRect>();
    if (!area) return;
    age_ += GetWorld().UnscaledFrameTime();
    fw::Rect r = area->CanvasRect();
    for (size_t i = 0; i < pieces.size() && i < flights_.size(); ++i) {
        fw::Image* p = pieces[i].Get();
        if (!p || !p->Owner().ActiveSelf()) continue;
        const Flight& f = flights_[i];
        auto* rect = p->GetComponent<fw::UIRect>();
        if (!rect) continue;
        float t = std::max(0.0f, age_ - f.delay);
        float y = r.height * 0.5f + 60 - f.fall * t;  // from just above the top edge
        float x = (f.x - 0.5f) * r.width + f.sway * std::sin(f.phase + f.swayRate * t);
        rect->anchoredPosition = {x, y};
        fw::Transform& tr = p->GetTransform();
        tr.SetLocalEulerZ(f.phase * 57.3f + f.spin * t);
        // Stays between 0.35 and 1, so a turning piece narrows without vanishing.
        float turnOver = f.flutter > 0 ? 0.35f + 0.65f * std::fabs(std::cos(f.phase + f.flutter * t)) : 1;
        tr.SetLocalScale({1, turnOver, 1});
        // Gone by the bottom edge or the shower's end, whichever comes first.
        float low = fw::Clamp01((y + r.height * 0.5f) / (r.height * 0.35f));
        // Drops from 1 to 0 over the last half second: with a Life of 2.8, from 2.3 seconds on.
        float late = fw::Clamp01((Life - age_) / 0.5f);
        p->color.a = age_ < f.delay ? 0 : std::min(low, late);
        if (age_ >= Life) p->Owner().SetActive(false);
    }
}
