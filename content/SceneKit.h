// Small builders the scenes are authored with: sprites from the art, UI panels, buttons, labels and sliders in
// one look (rounded wood-and-cream buttons, parchment panels, outlined labels).
#pragma once

#include <string>
#include <string_view>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/UI.h"

namespace content {

// The smallest a finger's target is, in canvas pixels: 44 CSS pixels on a 640 × 360 phone, where the
// 1080-pixel canvas shows at a third of its size. Every button is at least this in both directions.
inline constexpr float kFingerPixels = 132;

// Colours of the interface.
namespace palette {
constexpr fw::Color Ink = fw::Color::Hex(0x3d2438);    // outlines and dark text
constexpr fw::Color Cream = fw::Color::Hex(0xfff4dc);  // light text
constexpr fw::Color Gold = fw::Color::Hex(0xffc93c);   // score and highlights
constexpr fw::Color Mask = fw::Color::Hex(0x1d1230, 0.55f);
constexpr fw::Color Wood = fw::Color::Hex(0x8a5a36);
}  // namespace palette

// A sprite of the art named `art` on a new object.
fw::SpriteRenderer& AddSprite(fw::World& w, fw::Transform* parent, std::string name, std::string_view art,
                              fw::Vec3 localPosition = {}, int order = 0);
fw::SceneObject& Child(fw::World& w, fw::Transform* parent, std::string name, fw::Vec3 localPosition = {});

// --- UI ----------------------------------------------------------------------------------------------------
fw::Canvas& AddCanvas(fw::World& w, std::string name, int sortingOrder = 0);
// A UI object with a layout rectangle placed at an anchor of its parent.
fw::UIRect& UIObject(fw::World& w, fw::Transform& parent, std::string name, fw::Vec2 anchor, fw::Vec2 size,
                     fw::Vec2 position = {});
// A full-parent object (stretched).
fw::UIRect& UIFill(fw::World& w, fw::Transform& parent, std::string name);
fw::Image& UIImage(fw::World& w, fw::Transform& parent, std::string name, std::string_view art, fw::Vec2 anchor,
                   fw::Vec2 size, fw::Vec2 position = {});
fw::Image& UIColour(fw::World& w, fw::Transform& parent, std::string name, fw::Color colour, fw::Vec2 anchor,
                    fw::Vec2 size, fw::Vec2 position = {}, float cornerRadius = 0);
// A parchment panel (nine-sliced).
fw::Image& UIPanel(fw::World& w, fw::Transform& parent, std::string name, fw::Vec2 size, fw::Vec2 position = {});
fw::Text& UILabel(fw::World& w, fw::Transform& parent, std::string name, std::string text, float fontSize,
                  fw::Vec2 anchor, fw::Vec2 size, fw::Vec2 position = {}, fw::Color colour = palette::Cream,
                  float outline = 5);
// A label showing the text table's words for `key`, in the language in play.
fw::Text& UIWords(fw::World& w, fw::Transform& parent, std::string name, std::string key, float fontSize,
                  fw::Vec2 anchor, fw::Vec2 size, fw::Vec2 position = {}, fw::Color colour = palette::Cream,
                  float outline = 5);
// A wide pill button with an icon at its left and the text table's words for `key` (none when empty).
fw::Button& UIWideButton(fw::World& w, fw::Transform& parent, std::string name, std::string key, fw::Vec2 anchor,
                         fw::Vec2 position, fw::Vec2 size = {360, 100}, std::string_view icon = {});
// A round button with an icon from the art.
fw::Button& UIRoundButton(fw::World& w, fw::Transform& parent, std::string name, std::string_view icon, fw::Vec2 anchor,
                          fw::Vec2 position, float size = kFingerPixels);
// A horizontal slider with track, fill and handle, on a strip a finger can take hold of.
fw::Slider& UISlider(fw::World& w, fw::Transform& parent, std::string name, fw::Vec2 anchor, fw::Vec2 position,
                     fw::Vec2 size = {560, 44});
// An on/off switch: a wooden track, a green face that fades in when on, a brass knob that slides across. The
// switch's behaviour goes on `taker` when given (a larger tile around it that takes the taps), else on the track.
fw::Toggle& UISwitch(fw::World& w, fw::Transform& parent, std::string name, fw::Vec2 anchor, fw::Vec2 position,
                     fw::Vec2 size = {176, 88}, fw::SceneObject* taker = nullptr);
fw::InputField& UIInputField(fw::World& w, fw::Transform& parent, std::string name, fw::Vec2 anchor, fw::Vec2 position,
                             fw::Vec2 size = {260, 72});

}  // namespace content
