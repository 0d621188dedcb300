// Markers on the view's edges for what flies out of sight: the bird while it is above or below the view, and every
// lethal part beyond the view that the bird will reach within the next 1.5 s (a crusher's open jaws, a hammer swung
// low, a pillar still beyond the right edge while the projectile races the bird toward it), so that nothing kills
// from where the player cannot see.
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

    enum class Edge { Top, Bottom, Right };
    static const char* Edge_Name(Edge e);

    struct Marker {
        std::string kind;  // "bird", or the obstacle's kind
        Edge edge = Edge::Bottom;
        float x = 0;  // world x, inside the view (the top and bottom edges)
        float y = 0;  // world y, inside the view (the right edge)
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

    // How far the bird will fly forward in the next `seconds`: riding the projectile, as the ride slows toward the
    // flight's speed and hands over when its time runs out; flying, at the larger of its speed and its forward
    // speed. Negative while nothing is in flight.
    static float Reach_Ahead(float seconds);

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
