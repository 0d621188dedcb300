// Markers on the view's top and bottom edges for what flies out of sight: the bird while it is beyond the view, and
// every lethal part above or below the view that the bird will reach within the next 1.5 s (a crusher's open
// jaws, a hammer swung low), so that nothing kills from where the player cannot see.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

class Edge_Markers : public fw::Behaviour {
    FW_COMPONENT(Edge_Markers)
    Edge_Markers() = default;

    // How far ahead, in seconds of the bird's flight, a part out of sight is marked.
    static constexpr float kLookAhead = 1.5f;

    struct Marker {
        std::string kind;  // "bird", or the obstacle's kind
        bool top = false;
        float x = 0;  // world x, inside the view
        // The lethal parts this marker stands for (none for the bird).
        std::vector<fw::Ref<fw::Collider2D>> parts;
    };

    // The pictures: a warning sign, the pointer toward the edge, the bird's face.
    fw::Sprite Warning, Pointer, Bird_Icon;

    // The markers shown this frame.
    const std::vector<Marker>& Shown() const { return shown_; }
    bool Marks(const fw::Collider2D& part) const;

    // What the main camera shows, in world units, around the camera rig's simulated position; false before the
    // run manager and its camera exist.
    static bool View(fw::Rect& out);

    // After the run manager has moved the rig.
    int ExecutionOrder() const override { return 110; }
    void AfterFrame() override;

  private:
    void Find_Markers(const fw::Rect& view);
    void Draw_Markers(const fw::Rect& view);

    std::vector<Marker> shown_;
    struct Look {
        fw::Ref<fw::SpriteRenderer> icon, pointer;
    };
    std::vector<Look> looks_;
    float clock_ = 0;
};
