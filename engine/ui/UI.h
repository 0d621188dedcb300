// The UI system: lays out and draws every canvas on top of the world, and routes the pointer to the topmost
// widget. It runs on unscaled time, so menus work while the game is paused.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace fw {

// A 2D affine map: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The axis-aligned box around the mapped rectangle.
    Rect Bounds(const Rect& r) const;
    Affine2 operator*(const Affine2& o) const;
    Affine2 Inverse() const;
    static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 ScaleRotate(Vec2 s, float degrees);
};

class UISystem final : public System, public ScreenLayer {
  public:
    // One laid-out UI object of this frame, in drawing order.
    struct Node {
        Ref<SceneObject> object;
        Rect rect;         // layout rectangle, canvas pixels
        Affine2 toCanvas;  // layout coordinates to canvas pixels (the Transform's effects)
        float scale = 1;   // screen pixels per canvas pixel
        float alpha = 1;   // group alpha
        bool blocks = true;
        bool raycast = false;  // a Graphic here catches the pointer
        bool hasClip = false;
        Rect clip;  // canvas pixels
        int canvas = 0;
        // The node's own components, found once when the tree is built: [first, first + count) of the system's
        // lists of graphics (in component order), texts and widgets; and the widget that takes a press here (its
        // own, or the nearest one above it on the canvas).
        uint32_t firstGraphic = 0, graphicCount = 0;
        uint32_t firstText = 0, textCount = 0;
        uint32_t firstWidget = 0, widgetCount = 0;
        Ref<Selectable> widget;
    };

    explicit UISystem(World& world) : world_(world) {}

    void BeforeFrame(float unscaledDt) override;
    void SceneUnloading() override;
    int LayerOrder() const override { return 100; }
    void DrawLayer(DrawList& list, int widthPx, int heightPx) override;

    void AddCanvas(Canvas& c);
    void RemoveCanvas(const Canvas& c);

    // --- queries -------------------------------------------------------------------------------------------------
    // The laid-out objects of the current frame, built again now.
    const std::vector<Node>& Nodes();
    // How many times the tree has been built (once a frame: drawing builds it, and the next frame's input uses it).
    unsigned long long Builds() const { return builds_; }
    // How many times an element's quads have been made. Each element keeps its quads and makes them again only
    // when something they are made of changed (a text, a colour, a rectangle, a tint, the screen).
    unsigned long long GeometryBuilds() const { return geometryBuilds_; }
    // Off, every element's quads are made afresh at every drawing and none is kept (what the kept ones must match).
    void KeepGeometry(bool on) { keepGeometry_ = on; }

    // An element's quads in screen pixels, in runs of one texture.
    struct Quads {
        struct Run {
            TextureId texture;
            uint32_t quads;
        };
        Ref<SceneObject> object;
        UILookBytes look;  // what they were made of
        std::vector<Vertex2D> vertices;
        std::vector<Run> runs;
    };
    // The object of the topmost element that catches the pointer at a screen point, or null.
    SceneObject* Raycast(Vec2 screen);
    // The widget that would take a press at a screen point (null when none, or when the element on top belongs to
    // no widget).
    Selectable* WidgetAt(Vec2 screen);
    bool PointerOverUI();
    bool PressStartedOnUI();
    // The centre of an object's laid-out rectangle in screen pixels; false when it is not laid out this frame.
    bool ScreenCentre(const SceneObject& o, Vec2& out);

    InputField* Focused() const { return focused_.Get(); }
    // Ends the edit of the field that had focus (its end-of-edit handlers run) and focuses this one (or none).
    void Focus(InputField* field);

    // A press and release at a screen point, handled at the start of the next frame as a real tap would be, but
    // without touching the pointer device (game input does not see it).
    void QueueTap(Vec2 screen);

    // Whether every label seen so far has its glyphs ready at this screen's scale.
    bool GlyphsWarm() const { return warming_.empty(); }

    // Screen size used for layout and hit tests (fw::Input's, in pointer coordinates).
    static Vec2 ScreenSize();

    // A pointer lifting at a screen point, told from inside the platform's input event (before the devices
    // hear of it): the gesture handlers of the button under it run there, with this frame's layout. A platform
    // that does this says so once; buttons then leave those handlers out of their click.
    void GestureRelease(Vec2 screen);
    static void HandOverGestureReleases(bool on);
    static bool GestureReleasesHandedOver();

  private:
    enum Role : unsigned { kRect = 1, kGroup = 2, kMask = 4, kGraphic = 8, kText = 16, kWidget = 32, kSafe = 64 };
    // What a component is to the UI, by its class, found once per class rather than by casts on every lookup.
    unsigned RolesOf(const Component& c);
    // Builds the tree unless this frame's is there (or `force`).
    void Build(bool force);
    void Visit(Transform& t, const Node& parent, bool isRoot, Vec2 canvasSize);
    template <class F>
    void ForGraphics(const Node& n, F&& f) const {
        for (uint32_t i = 0; i < n.graphicCount; ++i) f(*graphics_[n.firstGraphic + i]);
    }
    template <class F>
    void ForWidgets(const Node& n, F&& f) const {
        for (uint32_t i = 0; i < n.widgetCount; ++i) f(*nodeWidgets_[n.firstWidget + i]);
    }
    int HitIndex(Vec2 screen);
    Selectable* WidgetFor(int nodeIndex);
    bool NodeOf(const SceneObject& o, Node& out);
    PointerEvent EventFor(const Node& n, Vec2 screen) const;
    void RoutePointer(Vec2 screen, bool down, bool held, bool up, Ref<Selectable>& pressed);
    void Typing(float unscaledDt);
    void TickWidgets(float unscaledDt);
    // Rasterises the glyphs every label of each canvas not seen yet (shown or hidden) will need at this screen's
    // scale; all of them again when the scale changes. A few labels' worth a frame, so that the first frames
    // (the first of all above all) rasterise little more than what they show.
    void WarmGlyphs(Vec2 screen, float dpi);
    static constexpr unsigned kWarmGlyphsPerFrame = 24;
    std::vector<Ref<Canvas>> warmed_;
    std::deque<std::pair<Ref<Text>, float>> warming_;  // labels still to warm, at their screen pixels per unit
    Vec2 warmedScreen_;
    float warmedDpi_ = 0;

    // Puts in `look_` what a node's quads are made of; makes them.
    void DescribeNode(const Node& n);
    void PopulateNode(const Node& n, float dpi, Quads& out);
    std::unordered_map<const SceneObject*, Quads> kept_;
    Quads scratch_;
    UILookBytes look_, layerLook_;
    bool keepGeometry_ = true;
    unsigned sinceTidy_ = 0;
    unsigned long long geometryBuilds_ = 0;
    // Tints of pressed and disabled widgets, by the graphic they colour (this frame's).
    std::vector<std::pair<const Graphic*, Color>> tints_;
    Color TintOf(const Graphic& g, float alpha) const;

    World& world_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Node> nodes_;
    std::vector<Graphic*> graphics_;
    std::vector<Text*> texts_;
    std::vector<Selectable*> nodeWidgets_;
    std::vector<std::pair<const std::type_info*, unsigned>> roles_;
    unsigned long long nodesFrame_ = ~0ull;
    Vec2 nodesScreen_;
    bool nodesDrawn_ = false;  // built for drawing: the next frame's input may use it as it is
    unsigned long long builds_ = 0;
    unsigned long long downFrame_ = ~0ull;
    bool pressOnUI_ = false;
    Ref<Selectable> pressed_;
    Ref<InputField> focused_;
    std::vector<Vec2> taps_;
    // Fingers other than the primary one: each presses widgets on its own (a skill button tapped while the
    // first finger holds the glide).
    struct ExtraTouch {
        int id;
        Vec2 last;
        Ref<Selectable> pressed;
    };
    std::vector<ExtraTouch> extraTouches_;
    void ExtraTouches();
    float backspaceHeld_ = 0, backspaceRepeat_ = 0;
    std::vector<Ref<Selectable>> widgets_;  // seen in the last layout, for their look animation
};

UISystem& EnsureUI(World& world);

// Queries and script hooks on the current world's UI.
class UI {
  public:
    // The primary pointer is over a UI element that catches it (a HUD button, a panel).
    static bool PointerOverUI();
    // The press of button 0 that is going on (or ended this frame) began on the UI: game input should leave it be.
    static bool PressStartedOnUI();
    // An input field has focus: keys and typed text are the field's.
    static bool WantsTextInput();
    static InputField* FocusedInputField();
    // Press and release the widget on the named object at its centre, at the start of the next frame (a button
    // clicks, an input field takes focus). False, with the reason in `error`, when there is no such active object,
    // it has no widget, the widget is not interactable or something else covers its centre.
    static bool ClickButton(World& world, std::string_view objectName, std::string& error);
    // The screen point (pixels, origin bottom-left) at the centre of the named object's rectangle.
    static bool ScreenCentre(World& world, std::string_view objectName, Vec2& out, std::string& error);
};

}  // namespace fw
