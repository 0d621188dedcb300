// A canvas world for UI tests: widgets are placed in canvas pixels and poked with the real pointer device.
#pragma once

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/UI.h"

namespace uitest {

inline void Frame(fw::World& w, float dt = 1.0f / 60) {
    fw::Input::BeginFrame();
    w.Frame(dt);
}

// A child of `parent` with a rectangle of `size` pinned at `anchor` (its pivot there too) plus an offset.
inline fw::SceneObject& Box(fw::World& w, fw::SceneObject& parent, const char* name, fw::Vec2 anchor, fw::Vec2 size,
                            fw::Vec2 offset = {}) {
    fw::SceneObject& o = w.Create(name, &parent.GetTransform());
    o.AddComponent<fw::UIRect>().Place(anchor, size, offset);
    return o;
}

inline fw::Button& AddButton(fw::World& w, fw::SceneObject& parent, const char* name, fw::Vec2 centre, fw::Vec2 size) {
    fw::SceneObject& o = Box(w, parent, name, {0, 0}, size, centre);
    o.GetComponent<fw::UIRect>()->pivot = {0.5f, 0.5f};
    o.AddComponent<fw::Image>();
    return o.AddComponent<fw::Button>();
}

struct Canvas {
    explicit Canvas(fw::World& w, int width = 1920, int height = 1080) {
        fw::Input::Reset();
        fw::Input::SetScreenSize(width, height);
        root = &w.Create("Canvas");
        root->AddComponent<fw::Canvas>();
    }
    fw::SceneObject* root;
};

inline void Press(fw::Vec2 p) {
    fw::Input::MouseButton(0, true, p);
}
inline void Release(fw::Vec2 p) {
    fw::Input::MouseButton(0, false, p);
}
inline void Tap(fw::World& w, fw::Vec2 p) {
    Press(p);
    Release(p);
    Frame(w);
}

}  // namespace uitest
