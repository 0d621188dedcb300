// The first-run hint's pieces: a drawn hand with its ripple above the launchers, and on the HUD a tap card and a
// hold card, each a soft plate with the bird's pose, a hand and the ripple or the hold meter.
#include "content/Parts.h"
#include "engine/render/Art.h"
#include "engine/render/LineRenderer.h"
#include "game/ui/First_Run_Hint.h"

using fw::Vec2;

namespace content {

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
// The hand picture's fingertip, as a fraction of the picture from its bottom left.
constexpr Vec2 kFingertip{0.355f, 0.955f};
constexpr Vec2 kCard{300, 320};

// A card: a soft plate with a shadow, the bird's pose at the top, and a hand whose fingertip sits where the ripple
// or the meter shows what the finger does.
fw::UIGroup& Card(fw::World& w, fw::Transform& parent, const char* name, Vec2 at, const char* pose, bool tap,
                  First_Run_Hint& hint) {
    auto& poses = tap ? hint.Tap_Poses : hint.Hold_Poses;
    auto& box = UIObject(w, parent, name, {0, 0}, kCard, at);
    auto& group = box.Owner().AddComponent<fw::UIGroup>();
    group.blocksRaycasts = false;  // the hint never takes a tap meant for the bird
    fw::Transform& t = box.GetTransform();
    UIColour(w, t, "Shadow", fw::Color::Hex(0x3b2335, 0.3f), kCentre, kCard, {0, -8}, 44);
    UIColour(w, t, "Plate", fw::Color::Hex(0xfff4dc, 0.94f), kCentre, kCard, {}, 44);
    auto& bird = UIObject(w, t, "Bird", kCentre, {150, 125}, {0, 86});
    const char* bodies[] = {"feather", "wood"};  // in the order of PlayerSkinType
    for (size_t i = 0; i < poses.size(); ++i) {
        auto& picture = UIImage(w, bird.GetTransform(), bodies[i], std::string("bird_") + bodies[i] + "_" + pose,
                                kCentre, {150, 125});
        picture.preserveAspect = true;
        picture.Owner().SetActive(i == 0);
        poses[i] = &picture.Owner();
    }
    constexpr Vec2 kTip{-6, -22};
    if (tap) {
        hint.Tap_Ring = &UIImage(w, t, "Ripple", "hint_ring", kCentre, {110, 110}, kTip);
        hint.Tap_Bird = &bird;
    } else {
        auto& track = UIImage(w, t, "Meter", "ui_slider_track", kCentre, {220, 36}, {0, -132});
        track.type = fw::Image::Type::Sliced;
        track.border = {24, 24, 24, 24};
        auto& fill = UIImage(w, track.GetTransform(), "Fill", "ui_slider_fill", kCentre, {220, 36});
        fill.type = fw::Image::Type::Sliced;
        fill.border = {24, 24, 24, 24};
        fill.fillMethod = fw::Image::FillMethod::Horizontal;
        fill.fillAmount = 0;
        hint.Hold_Meter = &fill;
        hint.Hold_Bird = &bird;
    }
    auto& hand = UIImage(w, t, "Hand", "hint_hand", kCentre, {116, 144});
    hand.preserveAspect = true;
    auto* hr = hand.GetComponent<fw::UIRect>();
    hr->pivot = kFingertip;
    hr->anchoredPosition = kTip;
    (tap ? hint.Tap_Hand : hint.Hold_Hand) = hr;
    return group;
}

}  // namespace

void BuildFirstRunHint(fw::World& w, fw::Canvas& canvas) {
    fw::SceneObject& root = w.Create("First_Run_Hint");
    auto& hint = root.AddComponent<First_Run_Hint>();
    // Above the launchers and their preview line.
    auto& hand = AddSprite(w, &root.GetTransform(), "Hint_Hand", "hint_hand", {}, 21);
    auto& ring = AddSprite(w, &root.GetTransform(), "Hint_Ring", "hint_ring", {}, 20);
    hint.Hand = &hand;
    hint.Ring = &ring;
    auto& trail = Child(w, &root.GetTransform(), "Hint_Trail").AddComponent<fw::LineRenderer>();
    trail.SetWidth(0.2f, 0.2f);
    trail.SetColors(fw::Color::Hex(0xffe680), fw::Color::Hex(0xffc93a));
    trail.SetSprite(fw::Art::Get("arc_dot"));
    trail.SetTextureMode(fw::LineTextureMode::Tile);
    trail.SetTextureScale({3, 1});
    trail.SetSortingOrder(19);
    trail.SetPositionCount(0);
    hint.Trail = &trail;
    // The hand that asks for the take-over, over the flying bird and its trail.
    hint.Take_Hand = &AddSprite(w, &root.GetTransform(), "Take_Hand", "hint_hand", {}, 23);
    hint.Take_Ring = &AddSprite(w, &root.GetTransform(), "Take_Ring", "hint_ring", {}, 22);

    auto& cards = UIFill(w, canvas.GetTransform(), "Hint_Cards");
    fw::Transform& ct = cards.GetTransform();
    // Small, in the bottom left corner: behind the bird, never over the way ahead.
    hint.Card_Scale = 0.6f;
    hint.Tap_Card = &Card(w, ct, "Hint_Tap", {40, 40}, "rise", true, hint);
    hint.Hold_Card = &Card(w, ct, "Hint_Hold", {40 + kCard.x * hint.Card_Scale + 24, 40}, "glide", false, hint);
}

}  // namespace content
