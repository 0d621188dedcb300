/*
 * Builds the scene objects and UI widgets that the scene and screen code assembles, each call
 * creating an object in the given world, attaching its components and returning the main one for
 * further wiring. The UI builders are layered: UIObject makes the placed rectangle, UIImage,
 * UIColour and UILabel add one graphic to it, and the panel, buttons, slider, switch and input
 * field combine those. Pictures come from fw::Art by name, so the art has to be loaded before a
 * scene is built. Graphics start out ignoring taps, and the builder of an interactive widget turns
 * them on for the one part that should catch them.
 */
#include "content/SceneKit.h"

#include <algorithm>

#include "engine/render/Art.h"
#include "game/ui/Texts.h"

using fw::Vec2;

namespace content {

// The parent may be null, as for the launch point in the run scene. The object has no UIRect, so a
// caller using it for UI must add one itself.
fw::SceneObject& Child(fw::World& w, fw::Transform* parent, std::string name, fw::Vec3 localPosition) {
    fw::SceneObject& o = w.Create(std::move(name), parent);
    o.GetTransform().SetLocalPosition(localPosition);
    return o;
}

fw::SpriteRenderer& AddSprite(fw::World& w, fw::Transform* parent, std::string name, std::string_view art,
                              fw::Vec3 localPosition, int order) {
    fw::SceneObject& o = Child(w, parent, std::move(name), localPosition);
    auto& s = o.AddComponent<fw::SpriteRenderer>(fw::Art::Get(art));
    s.SetSortingOrder(order);
    return s;
}

fw::Canvas& AddCanvas(fw::World& w, std::string name, int sortingOrder) {
    fw::SceneObject& o = w.Create(std::move(name));
    auto& c = o.AddComponent<fw::Canvas>();
    c.sortingOrder = sortingOrder;
    // Runs for every canvas, and the scenes here add two each, so it has to tolerate repeated
    // calls on one world.
    fw::EnsureUI(w);
    return c;
}

// Takes size before position, while the button, slider, switch and input field builders take
// position before size. Both are Vec2, so a swapped pair still compiles and only shows as a
// misplaced widget.
fw::UIRect& UIObject(fw::World& w, fw::Transform& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 position) {
    fw::SceneObject& o = w.Create(std::move(name), &parent);
    auto& r = o.AddComponent<fw::UIRect>();
    r.Place(anchor, size, position);
    return r;
}

fw::UIRect& UIFill(fw::World& w, fw::Transform& parent, std::string name) {
    fw::SceneObject& o = w.Create(std::move(name), &parent);
    auto& r = o.AddComponent<fw::UIRect>();
    r.Stretch();
    return r;
}

fw::Image& UIImage(fw::World& w, fw::Transform& parent, std::string name, std::string_view art, Vec2 anchor, Vec2 size,
                   Vec2 position) {
    auto& r = UIObject(w, parent, std::move(name), anchor, size, position);
    auto& img = r.Owner().AddComponent<fw::Image>();
    img.sprite = fw::Art::Get(art);
    // Icons and decoration let taps through to the widget beneath them; builders that need the tap
    // set this back to true.
    img.raycastTarget = false;
    return img;
}

// A flat rectangle without a sprite. A radius of half the height rounds the ends fully, as on the
// main menu's 760 by 92 plate with radius 46.
fw::Image& UIColour(fw::World& w, fw::Transform& parent, std::string name, fw::Color colour, Vec2 anchor, Vec2 size,
                    Vec2 position, float cornerRadius) {
    auto& r = UIObject(w, parent, std::move(name), anchor, size, position);
    auto& img = r.Owner().AddComponent<fw::Image>();
    img.color = colour;
    img.cornerRadius = cornerRadius;
    img.raycastTarget = false;
    return img;
}

fw::Image& UIPanel(fw::World& w, fw::Transform& parent, std::string name, Vec2 size, Vec2 position) {
    auto& img = UIImage(w, parent, std::move(name), "ui_panel", {0.5f, 0.5f}, size, position);
    img.type = fw::Image::Type::Sliced;
    img.border = {110, 110, 110, 110};
    // A panel catches taps, so that presses on it never reach the game behind.
    img.raycastTarget = true;
    return img;
}

fw::Text& UILabel(fw::World& w, fw::Transform& parent, std::string name, std::string text, float fontSize, Vec2 anchor,
                  Vec2 size, Vec2 position, fw::Color colour, float outline) {
    auto& r = UIObject(w, parent, std::move(name), anchor, size, position);
    auto& t = r.Owner().AddComponent<fw::Text>();
    t.SetText(std::move(text));
    t.fontSize = fontSize;
    t.color = colour;
    t.outlineWidth = outline;
    t.outlineColor = palette::Ink;
    t.bestFit = true;
    // Text that does not fit its box shrinks to half the requested size at the least, for example
    // from 46 to 23.
    t.minFontSize = fontSize * 0.5f;
    return t;
}

fw::Text& UIWords(fw::World& w, fw::Transform& parent, std::string name, std::string key, float fontSize, Vec2 anchor,
                  Vec2 size, Vec2 position, fw::Color colour, float outline) {
    fw::Text& t = UILabel(w, parent, std::move(name), "", fontSize, anchor, size, position, colour, outline);
    // Both languages' letters are ready before play, so a switch of language never waits for the font.
    for (Language l : {Language::中文, Language::English}) t.extraGlyphs += Texts::Get(key, l);
    t.wrap = false;  // one line: longer words get smaller rather than break
    // Moves the key away, so it must stay after the loop above, which still reads it for each
    // language.
    Localize(t, std::move(key));
    return t;
}

fw::Button& UIWideButton(fw::World& w, fw::Transform& parent, std::string name, std::string key, Vec2 anchor,
                         Vec2 position, Vec2 size, std::string_view icon) {
    auto& img = UIImage(w, parent, name, "ui_button_wide", anchor, size, position);
    img.type = fw::Image::Type::Sliced;
    img.border = {100, 90, 100, 90};
    img.raycastTarget = true;
    auto& b = img.Owner().AddComponent<fw::Button>();
    // The icon says what the button does to a player who cannot read its words; the words take the rest.
    float iconSize = size.y * 0.56f;
    // Width kept free for the icon, zero without one. A button 132 high has an icon of about 74
    // and an inset of about 98.
    float inset = icon.empty() ? 0 : iconSize + 24;
    if (!icon.empty())
        UIImage(w, img.GetTransform(), "Icon", icon, {0, 0.5f}, {iconSize, iconSize}, {40, 2}).preserveAspect = true;
    // The label loses the whole inset in width and its centre moves right by half of it, so its
    // right edge stays put and only the left side makes room. At 360 by 132 with an icon it is
    // about 202 wide, shifted by about 49.
    Vec2 labelSize{size.x - 60 - inset, size.y - 24};
    Vec2 labelAt{inset * 0.5f, 4};
    // With an empty key the label stays blank for the caller to fill. The child must keep the name
    // "Label": the end panel looks it up by that name to change its button's words.
    fw::Text& label = key.empty() ? UILabel(w, img.GetTransform(), "Label", "", size.y * 0.42f, {0.5f, 0.5f}, labelSize,
                                            labelAt, palette::Ink, 0)
                                  : UIWords(w, img.GetTransform(), "Label", std::move(key), size.y * 0.42f,
                                            {0.5f, 0.5f}, labelSize, labelAt, palette::Ink, 0);
    label.wrap = false;
    return b;
}

fw::Button& UIRoundButton(fw::World& w, fw::Transform& parent, std::string name, std::string_view icon, Vec2 anchor,
                          Vec2 position, float size) {
    auto& img = UIImage(w, parent, name, "ui_button_round", anchor, {size, size}, position);
    img.raycastTarget = true;
    auto& b = img.Owner().AddComponent<fw::Button>();
    // An empty icon leaves a bare disc, which the tuning button uses to put a word there instead.
    if (!icon.empty()) UIImage(w, img.GetTransform(), "Icon", icon, {0.5f, 0.5f}, {size * 0.62f, size * 0.62f});
    return b;
}

fw::Slider& UISlider(fw::World& w, fw::Transform& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
    // The slider is a strip as tall as a finger's target; the track is drawn in its middle.
    auto& strip = UIObject(w, parent, std::move(name), anchor, {size.x, std::max(size.y, kFingerPixels)}, position);
    auto& catcher = strip.Owner().AddComponent<fw::Image>();
    // Fully transparent but still a raycast target, so the whole strip takes hold. With the
    // default 44 pixel track in a 132 pixel strip, presses up to 44 pixels above or below the
    // track count.
    catcher.color = {1, 1, 1, 0};
    catcher.raycastTarget = true;
    auto& slider = strip.Owner().AddComponent<fw::Slider>();
    auto& track = UIImage(w, strip.GetTransform(), "Track", "ui_slider_track", {0.5f, 0.5f}, size);
    track.type = fw::Image::Type::Sliced;
    track.border = {24, 24, 24, 24};
    auto* trackRect = track.GetComponent<fw::UIRect>();
    // Anchored to both sides of the strip, the track takes its width from there, so the horizontal
    // sizeDelta is zero and only the height is its own.
    trackRect->SetAnchors({0, 0.5f}, {1, 0.5f});
    trackRect->sizeDelta = {0, size.y};
    slider.targetGraphic = &track;
    auto& fill = UIImage(w, track.GetTransform(), "Fill", "ui_slider_fill", {0, 0.5f}, size);
    fill.type = fw::Image::Type::Sliced;
    fill.border = {24, 24, 24, 24};
    auto* fillRect = fill.GetComponent<fw::UIRect>();
    // Pinned to the track's left edge at full height with no width of its own; the slider receives
    // this rectangle below as its fillRect.
    fillRect->SetAnchors({0, 0}, {0, 1});
    fillRect->pivot = {0, 0.5f};
    fillRect->sizeDelta = {0, 0};
    // A child of the strip, not of the track, and larger than the track: 83.6 pixels for a height
    // of 44.
    auto& handle =
        UIImage(w, strip.GetTransform(), "Handle", "ui_slider_handle", {0, 0.5f}, {size.y * 1.9f, size.y * 1.9f});
    slider.fillRect = fillRect;
    slider.handleRect = handle.GetComponent<fw::UIRect>();
    return slider;
}

fw::Toggle& UISwitch(fw::World& w, fw::Transform& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                     fw::SceneObject* taker) {
    auto& track = UIImage(w, parent, std::move(name), "ui_switch_track", anchor, size, position);
    // Only one object should take the tap: with a taker the track lets it through to the larger
    // tile. The Toggle then sits on the taker, so the returned component's owner is the track only
    // when no taker is given.
    track.raycastTarget = !taker;
    auto& toggle = (taker ? *taker : track.Owner()).AddComponent<fw::Toggle>();
    auto& face = UIImage(w, track.GetTransform(), "On", "ui_switch_on", {0.5f, 0.5f}, size);
    auto& knob =
        UIImage(w, track.GetTransform(), "Knob", "ui_slider_handle", {0.25f, 0.5f}, {size.y * 0.86f, size.y * 0.86f});
    // The knob's centre travels between the centres of the pill's round ends.
    toggle.knobOff = 0.5f * size.y / size.x;
    // Mirrors the off position. At 176 by 88 the knob's centre goes from 0.25 to 0.75 of the
    // width; a wider pill moves both nearer the ends.
    toggle.knobOn = 1 - toggle.knobOff;
    toggle.knobRect = knob.GetComponent<fw::UIRect>();
    toggle.onGraphic = &face;
    toggle.SetIsOnWithoutNotify(false);
    return toggle;
}

fw::InputField& UIInputField(fw::World& w, fw::Transform& parent, std::string name, Vec2 anchor, Vec2 position,
                             Vec2 size) {
    auto& bg = UIColour(w, parent, std::move(name), palette::Cream, anchor, size, position, 18);
    bg.raycastTarget = true;
    auto& field = bg.Owner().AddComponent<fw::InputField>();
    // The text box is 14 pixels narrower on each side than the background, so left-aligned text
    // clears the rounded corners.
    auto& label = UILabel(w, bg.GetTransform(), "Text", "", size.y * 0.5f, {0.5f, 0.5f}, {size.x - 28, size.y - 8}, {},
                          palette::Ink, 0);
    label.alignment = fw::TextAnchor::MiddleLeft;
    field.textComponent = &label;
    return field;
}

}  // namespace content
