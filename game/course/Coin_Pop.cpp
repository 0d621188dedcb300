/*
 * Turns a taken coin into a short-lived display of its own: Show detaches the pop from the coin,
 * starts the sparkle and builds the value as a row of digit sprites. From then on OnFrame only
 * adds to the age, and Pose derives height, size and opacity from that age alone. When the age
 * reaches Life, the object destroys itself.
 */
#include "game/course/Coin_Pop.h"

#include <cmath>

#include "engine/render/Art.h"
#include "game/run/Temp_Data.h"

void Coin_Pop::Show(int value) {
    if (shown_) return;
    shown_ = true;
    // The coin is removed at the end of this frame: what it leaves must not go with it.
    GetTransform().SetParent(nullptr, true);
    Owner().SetActive(true);
    bool calm = Temp_Data::Reduced_Motion();
    if (sparkle) {
        // Integer halving would turn a count of 1 into 0, so the maximum keeps one particle.
        if (calm) sparkle->Config().count = std::max(1, sparkle->Config().count / 2);
        sparkle->Play();
    }
    fw::World& w = GetWorld();
    fw::SceneObject& shown = w.Create("Value", &GetTransform());
    value_ = &shown.GetTransform();
    text_ = "+" + std::to_string(value);
    // Centres the row on the pop: "+10" has three glyphs, so with the default Advance they sit at
    // -0.3, 0 and 0.3.
    float left = -0.5f * Advance * float(text_.size() - 1);
    for (size_t i = 0; i < text_.size(); ++i) {
        char c = text_[i];
        std::string art = c == '+' ? "digit_plus" : std::string("digit_") + c;
        fw::SceneObject& g = w.Create(std::string("Glyph_") + c, &shown.GetTransform());
        g.GetTransform().SetLocalPosition({left + Advance * float(i), 0, 0});
        auto& s = g.AddComponent<fw::SpriteRenderer>(fw::Art::Get(art));
        s.SetSortingOrder(Order);
        glyphs_.emplace_back(&s);
    }
    Pose();
}

fw::Vec3 Coin_Pop::Value_Position() const {
    return value_ ? value_->Position() : GetTransform().Position();
}

void Coin_Pop::OnFrame() {
    if (!shown_) return;
    age_ += GetWorld().FrameTime();
    if (age_ >= Life) {
        GetWorld().Destroy(Owner());
        return;
    }
    Pose();
}

void Coin_Pop::Pose() {
    float k = fw::Clamp01(age_ / Life);
    bool calm = Temp_Data::Reduced_Motion();
    // Springs up to full size, climbs easing out, and fades over its last half. Calmer motion: no spring, a
    // shorter climb.
    float grow = fw::Clamp01(age_ / 0.12f);
    // Halfway through the spring, grow is 0.5 and the size is 0.6 + 0.2 + 0.15 = 0.95; at grow 1
    // the sine is about zero and the size settles at 1.
    float size = calm ? 0.85f : 0.6f + 0.4f * grow + 0.15f * std::sin(grow * 3.14159265f);
    float climb = 1 - (1 - k) * (1 - k);
    alpha_ = k < 0.5f ? 1 : 1 - (k - 0.5f) / 0.5f;
    if (value_) {
        value_->SetLocalPosition({0, 0.45f + (calm ? 0.55f : 1.0f) * Rise * climb, 0});
        value_->SetLocalScale({size, size, 1});
    }
    for (const fw::Ref<fw::SpriteRenderer>& g : glyphs_)
        if (g) g->SetColor({1, 1, 1, alpha_});
}
