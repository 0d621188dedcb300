/*
 * Flattens the canvases into a list of laid-out nodes, and uses that list both to route pointer,
 * touch and typing input and to draw. Build walks each root canvas depth first, so list order is
 * drawing order and hit tests search it from the back. BeforeFrame sends input to the tree drawn
 * last frame when that still applies, then ticks the widgets; DrawLayer rebuilds the tree, lays
 * out the labels and replays kept quads for elements whose look has not changed. Nodes refer to
 * the shared graphic, text and widget arrays by index range, so all of these are cleared and
 * filled together. Handlers called along the way may destroy or refocus widgets, which is why Refs
 * are tested again after calls.
 */
#include "engine/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/input/Input.h"
#include "engine/scene/Text.h"
#include "engine/ui/Font.h"

namespace fw {

// --- Affine2 ---------------------------------------------------------------------------------------------------

Affine2 Affine2::operator*(const Affine2& o) const {
    // The product applies `o` first and this transform second; Visit depends on that order when it
    // chains a parent with its child.
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Rect Affine2::Bounds(const Rect& r) const {
    // All four corners are needed, since under rotation any of them can be the extreme one. The
    // result is the upright box around the shape: a unit square turned 45 degrees gives a box
    // about 1.41 wide.
    Vec2 p[4] = {Apply({r.x, r.y}), Apply({r.XMax(), r.y}), Apply({r.XMax(), r.YMax()}), Apply({r.x, r.YMax()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2 Affine2::ScaleRotate(Vec2 s, float degrees) {
    float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    // Scales along the element's own axes first and then rotates, counterclockwise for positive
    // degrees with y up.
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, 0, 0};
}

// --- the system ------------------------------------------------------------------------------------------------

namespace {

// Both in seconds: a held backspace waits 0.45 s and then deletes about 25 times a second.
constexpr float kRepeatDelay = 0.45f;
constexpr float kRepeatEvery = 0.04f;

// A rectangle of canvas pixels cut back to the part of the canvas that no covered screen edge overlaps.
Rect Inside(const Rect& r, Vec2 canvasSize, float scale) {
    // The insets are in screen units and are divided by the canvas scale: a left inset of 60 at
    // scale 2 cuts 30 canvas pixels.
    Input::Insets in = Input::SafeArea();
    float s = scale > 0 ? scale : 1.0f;
    float x0 = std::max(r.x, in.left / s), x1 = std::min(r.XMax(), canvasSize.x - in.right / s);
    float y0 = std::max(r.y, in.bottom / s), y1 = std::min(r.YMax(), canvasSize.y - in.top / s);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Rectangles that do not meet give a width or height of zero, never a negative one.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), x1 = std::min(a.XMax(), b.XMax());
    float y0 = std::max(a.y, b.y), y1 = std::min(a.YMax(), b.YMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Keeps an element's quads in screen pixels, in runs of one texture, for the draw list.
class QuadRecorder final : public UIQuadSink {
  public:
    explicit QuadRecorder(UISystem::Quads& out) : out_(out) {}
    void Quad(TextureId texture, const Rect& p, const Rect& uv, Color color) override {
        if (color.a <= 0.0f) return;
        Vec2 corners[4] = {Map({p.x, p.y}), Map({p.XMax(), p.y}), Map({p.XMax(), p.YMax()}), Map({p.x, p.YMax()})};
        // The corners run from bottom-left counterclockwise, while v grows downwards in the
        // texture, so the two bottom corners take uv.y + uv.height.
        Vec2 uvs[4] = {
            {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y}, {uv.x, uv.y}};
        Vertex2D packed{};
        DrawList::PackColor(color, packed);
        for (int i = 0; i < 4; ++i) {
            packed.x = corners[i].x;
            packed.y = corners[i].y;
            packed.u = uvs[i].x;
            packed.v = uvs[i].y;
            out_.vertices.push_back(packed);
        }
        // Only neighbouring quads of one texture share a run, because the drawing order must hold:
        // textures A, B, A make three runs.
        if (out_.runs.empty() || out_.runs.back().texture != texture) out_.runs.push_back({texture, 0});
        ++out_.runs.back().quads;
    }
    Affine2 toCanvas;
    float scale = 1;

  private:
    Vec2 Map(Vec2 p) const { return toCanvas.Apply(p) * scale; }
    UISystem::Quads& out_;
};

}  // namespace

Vec2 UISystem::ScreenSize() {
    // At least 1 by 1, so that the divisions by the screen size elsewhere stay defined.
    return {float(std::max(1, Input::ScreenWidth())), float(std::max(1, Input::ScreenHeight()))};
}

void UISystem::AddCanvas(Canvas& c) {
    for (auto& r : canvases_)
        if (r.Get() == &c) return;
    canvases_.push_back(Ref<Canvas>(&c));
    // Not the number of any real frame, so the next Build(false) cannot mistake the old tree for a
    // current one.
    nodesFrame_ = ~0ull;
}

// Queues the labels of each root canvas once per screen size and dpi, then works the queue off
// over several frames. A change of either starts again, since the raster sizes depend on both.
void UISystem::WarmGlyphs(Vec2 screen, float dpi) {
    if (warmedScreen_ != screen || warmedDpi_ != dpi) {
        warmed_.clear();
        warming_.clear();
    }
    warmedScreen_ = screen;
    warmedDpi_ = dpi;
    std::erase_if(warmed_, [](const Ref<Canvas>& r) { return !r; });
    for (auto& r : canvases_) {
        if (!r || !r->IsRoot()) continue;
        if (std::any_of(warmed_.begin(), warmed_.end(), [&](const Ref<Canvas>& w) { return w.Get() == r.Get(); }))
            continue;
        warmed_.push_back(r);
        // Has to equal the n.scale * dpi that DrawLayer lays text out with, or the glyphs would be
        // warmed at a size that is never shown.
        float ppc = Canvas::ScaleFor(r->referenceResolution, screen.x, screen.y) * dpi;
        for (Text* t : r->Owner().GetComponentsInChildren<Text>(true)) warming_.emplace_back(Ref<Text>(t), ppc);
    }
    // Whole labels, until this frame's share of new glyphs is used (what the labels on screen need is rasterised
    // anyway when they are laid out).
    UIFont& font = UIFont::Default();
    // The share is checked between labels, so the last label taken may go over it; nothing is left
    // half done.
    const unsigned long long from = font.Rasterised();
    while (!warming_.empty() && font.Rasterised() - from < kWarmGlyphsPerFrame) {
        // Copied out of the queue, as pop_front destroys the entry.
        auto [text, ppc] = warming_.front();
        warming_.pop_front();
        if (text) text->WarmGlyphs(ppc);
    }
}

void UISystem::RemoveCanvas(const Canvas& c) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.Get() == &c; });
    nodesFrame_ = ~0ull;
}

// The dynamic casts run once per concrete type and the answer is remembered, including 0 for types
// the UI ignores. Visit's static_casts are valid only because of these bits, so a new role needs
// its cast test here.
unsigned UISystem::RolesOf(const Component& c) {
    const std::type_info* type = &typeid(c);
    for (auto& [t, roles] : roles_)
        if (t == type) return roles;
    unsigned r = 0;
    if (dynamic_cast<const UIRect*>(&c)) r |= kRect;
    if (dynamic_cast<const UIGroup*>(&c)) r |= kGroup;
    if (dynamic_cast<const RectMask*>(&c)) r |= kMask;
    if (dynamic_cast<const Graphic*>(&c)) r |= kGraphic;
    if (dynamic_cast<const Text*>(&c)) r |= kText;
    if (dynamic_cast<const Selectable*>(&c)) r |= kWidget;
    if (dynamic_cast<const SafeArea*>(&c)) r |= kSafe;
    roles_.push_back({type, r});
    return r;
}

void UISystem::Build(bool force) {
    Vec2 screen = ScreenSize();
    // Without `force`, a tree already built for this frame and screen size is reused, so changes
    // made since then in the same frame are not seen. Callers that need the present state pass
    // true.
    if (!force && nodesFrame_ == world_.FrameCount() && nodesScreen_ == screen) return;
    nodesFrame_ = world_.FrameCount();
    nodesScreen_ = screen;
    // Only DrawLayer sets this again. It lets BeforeFrame tell a tree the player has seen from one
    // built for a query.
    nodesDrawn_ = false;
    ++builds_;
    nodes_.clear();
    graphics_.clear();
    texts_.clear();
    nodeWidgets_.clear();
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    std::vector<Canvas*> order;
    for (auto& r : canvases_)
        if (r->IsActiveAndEnabled() && r->IsRoot()) order.push_back(r.Get());
    // Higher sorting orders come later, so they are drawn on top and hit first. The stable sort
    // keeps canvases of equal order in the order they were added.
    std::stable_sort(order.begin(), order.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (size_t i = 0; i < order.size(); ++i) {
        Canvas* c = order[i];
        Node root;
        root.scale = Canvas::ScaleFor(c->referenceResolution, screen.x, screen.y);
        root.canvas = int(i);
        // The canvas size is the screen in canvas pixels: 1920 x 1080 at scale 1.5 is laid out as
        // 1280 x 720.
        Visit(c->GetTransform(), root, true, {screen.x / root.scale, screen.y / root.scale});
    }
}

void UISystem::Visit(Transform& t, const Node& parent, bool isRoot, Vec2 canvasSize) {
    SceneObject& o = t.Owner();
    // Returning here drops the whole subtree, so a hidden parent hides its children from both
    // drawing and input.
    if (!o.ActiveSelf() || o.PendingDestroy()) return;
    // Starts as a copy of the parent, which is how alpha, clip, transform, scale and the widget
    // that takes presses are inherited. Whatever must not be inherited is reset below.
    Node n = parent;
    n.object = &o;
    n.firstGraphic = uint32_t(graphics_.size());
    n.firstText = uint32_t(texts_.size());
    n.firstWidget = uint32_t(nodeWidgets_.size());
    // One look at each component; the first layout rectangle, group and mask count, as lookups would find them.
    UIRect* r = nullptr;
    UIGroup* group = nullptr;
    RectMask* mask = nullptr;
    Selectable* own = nullptr;
    SafeArea* safe = nullptr;
    n.raycast = false;
    for (const auto& up : o.Components()) {
        Component* c = up.get();
        unsigned roles = RolesOf(*c);
        if (!roles) continue;
        if ((roles & kRect) && !r) r = static_cast<UIRect*>(c);
        if ((roles & kGroup) && !group) group = static_cast<UIGroup*>(c);
        if ((roles & kMask) && !mask) mask = static_cast<RectMask*>(c);
        if ((roles & kSafe) && !safe) safe = static_cast<SafeArea*>(c);
        if (roles & kGraphic) {
            auto* g = static_cast<Graphic*>(c);
            graphics_.push_back(g);
            if (g->Enabled() && g->raycastTarget) n.raycast = true;
            if (roles & kText) texts_.push_back(static_cast<Text*>(c));
        }
        if (roles & kWidget) {
            auto* w = static_cast<Selectable*>(c);
            nodeWidgets_.push_back(w);
            if (w->Enabled()) {
                // Called before any child is visited, so the anchors a slider sets on its fill and
                // handle below it take effect in this same layout.
                w->BeforeLayout();
                if (!own) own = w;
            }
        }
    }
    n.graphicCount = uint32_t(graphics_.size()) - n.firstGraphic;
    n.textCount = uint32_t(texts_.size()) - n.firstText;
    n.widgetCount = uint32_t(nodeWidgets_.size()) - n.firstWidget;
    // A press here goes to this object's widget, else to the nearest one above it on the same root canvas.
    if (own)
        n.widget = own;
    else if (isRoot)
        n.widget = nullptr;
    // A root canvas fills the screen: its own position, scale and layout rectangle are ignored,
    // while its group and mask still count.
    if (isRoot) {
        n.rect = {0, 0, canvasSize.x, canvasSize.y};
        n.toCanvas = {};
    } else {
        if (r && !r->Enabled()) r = nullptr;
        // An object without an enabled UIRect takes over its parent's rectangle unchanged.
        n.rect = r ? r->Compute(parent.rect) : parent.rect;
        if (safe && safe->Enabled())
            n.rect = Inside(n.rect, canvasSize, n.scale);
        Vec2 pivot = r ? r->pivot : Vec2{0.5f, 0.5f};
        Vec2 at{n.rect.x + pivot.x * n.rect.width, n.rect.y + pivot.y * n.rect.height};
        Vec3 lp = t.LocalPosition(), ls = t.LocalScale();
        float angle = t.LocalRotation() == Quat{} ? 0.0f : t.LocalEulerZ();
        float look = 1;
        ForWidgets(n, [&](Selectable& s) {
            if (s.Enabled()) look *= s.LookScale();
        });
        // Read from right to left: the pivot moves to the origin, the element is scaled and
        // rotated there, then put back with its local offset. Scale 2 about (50, 50) takes (60,
        // 50) to (70, 50). The rectangle itself stays untransformed, and with nothing to apply the
        // parent's transform is kept as it is.
        if (lp.x != 0 || lp.y != 0 || ls.x != 1 || ls.y != 1 || angle != 0 || look != 1)
            n.toCanvas = parent.toCanvas * Affine2::Translate(at + lp.XY()) *
                         Affine2::ScaleRotate({ls.x * look, ls.y * look}, angle) * Affine2::Translate(-at);
    }
    if (group && group->Enabled()) {
        // Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25. Once a group stops blocking
        // raycasts, no group below it can turn that on again.
        n.alpha *= std::isfinite(group->alpha) ? Clamp01(group->alpha) : 1.0f;
        n.blocks = n.blocks && group->blocksRaycasts;
    }
    if (mask && mask->Enabled()) {
        // The clip is an upright box in canvas pixels, so a rotated mask clips to its bounds and
        // not to its slanted edges. Nested masks can only narrow it, and it applies to the mask's
        // own object too.
        Rect b = n.toCanvas.Bounds(n.rect);
        n.clip = n.hasClip ? Intersect(n.clip, b) : b;
        n.hasClip = true;
    }
    // Stored before its children, so parents draw beneath them. The recursion gets the local `n`,
    // not the stored copy, which moves when nodes_ grows.
    nodes_.push_back(n);
    for (size_t i = 0; i < t.ChildCount(); ++i) Visit(t.Child(i), n, false, canvasSize);
}

const std::vector<UISystem::Node>& UISystem::Nodes() {
    Build(true);
    return nodes_;
}

int UISystem::HitIndex(Vec2 screen) {
    // From the last drawn to the first, so the topmost element wins.
    for (size_t i = nodes_.size(); i-- > 0;) {
        const Node& n = nodes_[i];
        if (!n.raycast || !n.blocks || !n.object) continue;
        Vec2 q = screen / n.scale;
        // The clip is already in canvas pixels and is compared directly, while the rectangle is in
        // layout coordinates and needs the transform undone first.
        if (n.hasClip && !n.clip.Contains(q)) continue;
        if (n.rect.Contains(n.toCanvas.Inverse().Apply(q))) return int(i);
    }
    return -1;
}

Selectable* UISystem::WidgetFor(int index) {
    // A hit node may have no widget. Null is then the answer, and widgets underneath are not
    // tried, so a plain panel that catches raycasts shields what it covers.
    if (index < 0 || size_t(index) >= nodes_.size()) return nullptr;
    const Node& n = nodes_[size_t(index)];
    // The tree may be the one drawn last frame: a widget destroyed or switched off since takes nothing.
    Selectable* w = n.object ? n.widget.Get() : nullptr;
    return w && w->Enabled() ? w : nullptr;
}

SceneObject* UISystem::Raycast(Vec2 screen) {
    Build(true);
    int i = HitIndex(screen);
    return i < 0 ? nullptr : nodes_[size_t(i)].object.Get();
}

Selectable* UISystem::WidgetAt(Vec2 screen) {
    Build(true);
    return WidgetFor(HitIndex(screen));
}

bool UISystem::PointerOverUI() {
    Build(false);
    return HitIndex(Input::MousePosition()) >= 0;
}

bool UISystem::PressStartedOnUI() {
    // Input actions may ask before this system's own step of the frame: the press is judged on first asking.
    if (Input::GetMouseButtonDown(0) && downFrame_ != world_.FrameCount()) {
        downFrame_ = world_.FrameCount();
        Build(false);
        pressOnUI_ = HitIndex(Input::MousePosition()) >= 0;
    }
    // The verdict of the press holds while the button is down and through the frame of its
    // release, wherever the pointer has moved since.
    return pressOnUI_ && (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0) || Input::GetMouseButtonDown(0));
}

bool UISystem::NodeOf(const SceneObject& o, Node& out) {
    for (const Node& n : nodes_)
        if (n.object.Get() == &o) {
            // Copied, because a handler called afterwards may ask for a rebuild, which replaces
            // the nodes.
            out = n;
            return true;
        }
    return false;
}

bool UISystem::ScreenCentre(const SceneObject& o, Vec2& out) {
    Build(true);
    Node n;
    if (!NodeOf(o, n)) return false;
    Vec2 c{n.rect.x + n.rect.width * 0.5f, n.rect.y + n.rect.height * 0.5f};
    // From layout coordinates through the element's transform to canvas pixels, then by the scale
    // to screen pixels. EventFor goes the opposite way.
    out = n.toCanvas.Apply(c) * n.scale;
    return true;
}

PointerEvent UISystem::EventFor(const Node& n, Vec2 screen) const {
    PointerEvent e;
    e.screen = screen;
    e.local = n.toCanvas.Inverse().Apply(screen / n.scale);
    e.rect = n.rect;
    e.over = true;
    return e;
}

void UISystem::Focus(InputField* field) {
    if (focused_.Get() == field) {
        if (field) field->BeginEdit();
        return;
    }
    // The new field is recorded before the old edit ends, so end-of-edit handlers already see the
    // new focus. They may also destroy the new field, hence the check that it is alive before its
    // edit begins.
    Ref<InputField> old = focused_;
    focused_ = field;
    if (old) old->EndEdit();
    if (field && field->IsAlive()) field->BeginEdit();
}

namespace {
// One flag for the whole process, not one per world. It is only stored and reported here.
bool gGestureReleases = false;
}  // namespace

void UISystem::HandOverGestureReleases(bool on) {
    gGestureReleases = on;
}
bool UISystem::GestureReleasesHandedOver() {
    return gGestureReleases;
}

// Hits against the tree as it stands, without a rebuild, and calls the handlers at once instead of
// waiting for BeforeFrame.
void UISystem::GestureRelease(Vec2 screen) {
    if (nodes_.empty()) return;  // nothing laid out yet: no button is on the screen
    auto* button = dynamic_cast<Button*>(WidgetFor(HitIndex(screen)));
    if (!button || !button->IsInteractable()) return;
    // The press began on this button (or began and ended between two frames, before any frame saw it).
    if (pressed_ && pressed_.Get() != button) return;
    button->onGestureClick.Invoke();
}

void UISystem::QueueTap(Vec2 screen) {
    taps_.push_back(screen);
}

// `pressed` is the caller's own slot for the widget being held. The mouse, each extra finger and
// each queued tap bring their own, so several widgets can be held at the same time.
void UISystem::RoutePointer(Vec2 p, bool down, bool held, bool up, Ref<Selectable>& pressed) {
    auto press = [&] {
        Selectable* w = WidgetFor(HitIndex(p));
        // Held by Ref, since ending another field's edit next runs handlers that may destroy this
        // widget.
        Ref<Selectable> target(w);
        // A press anywhere but on the field being edited ends its edit.
        if (focused_ && focused_.Get() != w) Focus(nullptr);
        if (!target || !target->IsInteractable()) return;
        Node n;
        if (!NodeOf(target->Owner(), n)) return;
        pressed = target;
        target->PointerDown(EventFor(n, p));
    };
    auto release = [&] {
        if (!pressed) return;
        Ref<Selectable> target = pressed;
        // Emptied before the widget is told, so the slot is already free while the handlers run.
        pressed = nullptr;
        Node n;
        if (!NodeOf(target->Owner(), n) || !target->IsActiveAndEnabled()) {
            // The qualified call runs only the base class's release. A slider's override would
            // otherwise read a value out of this blank event.
            target->Selectable::PointerUp(PointerEvent{});
            return;
        }
        PointerEvent e = EventFor(n, p);
        // The release counts as a click only if the widget is still the topmost one under the
        // pointer.
        e.over = WidgetFor(HitIndex(p)) == target.Get();
        target->PointerUp(e);
    };
    auto drag = [&] {
        if (!pressed) return;
        Node n;
        // A widget that was hidden, removed or made non-interactable during the drag is let go
        // here instead of staying pressed.
        if (!NodeOf(pressed->Owner(), n) || !pressed->IsInteractable()) {
            Ref<Selectable> gone = pressed;
            pressed = nullptr;
            gone->Selectable::PointerUp(PointerEvent{});
            return;
        }
        PointerEvent e = EventFor(n, p);
        e.over = WidgetFor(HitIndex(p)) == pressed.Get();
        pressed->PointerDrag(e);
    };

    if (down && up && held) {
        // Released and pressed again within one frame.
        drag();
        release();
        press();
        return;
    }
    // A tap that starts and ends within one frame has down and up but not held: it is pressed,
    // dragged once and released, in that order. Queued taps take this path.
    if (down) press();
    if (held || down) drag();
    if (up) release();
}

void UISystem::Typing(float dt) {
    InputField* f = focused_.Get();
    if (!f) return;
    if (!f->IsActiveAndEnabled() || !f->IsFocused()) {
        // Hidden or disabled while being edited: the edit ends with what was typed.
        Ref<InputField> keep = focused_;
        // Cleared first, so that an end-of-edit handler which focuses another field does not have
        // its choice wiped out.
        focused_ = nullptr;
        if (keep) keep->EndEdit();
        return;
    }
    Ref<InputField> keep = focused_;
    if (!Input::TypedText().empty()) keep->Type(Input::TypedText());
    // Typed text may contain a line break that ends the edit, and the handlers may have destroyed
    // the field.
    if (!keep || !keep->IsFocused()) return;
    if (Input::GetKeyDown(Key::Backspace)) {
        keep->Backspace();
        backspaceHeld_ = 0;
        backspaceRepeat_ = 0;
    } else if (Input::GetKey(Key::Backspace)) {
        backspaceHeld_ += dt;
        if (backspaceHeld_ >= kRepeatDelay) {
            // Time left over is kept between frames, so the rate does not depend on the frame
            // rate. A frame of 0.1 s adds 0.1, deletes twice and leaves 0.02.
            backspaceRepeat_ += dt;
            while (backspaceRepeat_ >= kRepeatEvery && keep) {
                backspaceRepeat_ -= kRepeatEvery;
                keep->Backspace();
            }
        }
    }
    if (!keep) return;
    if (Input::GetKeyDown(Key::Left)) keep->MoveCaret(-1);
    if (Input::GetKeyDown(Key::Right)) keep->MoveCaret(1);
    if (Input::GetKeyDown(Key::Enter)) keep->EndEdit();
    // Gives up the focus only if it still belongs to this field, since a handler may have moved
    // it.
    if (keep && !keep->IsFocused() && focused_.Get() == keep.Get()) focused_ = nullptr;
}

void UISystem::TickWidgets(float dt) {
    // The widgets are gathered as Refs before any is ticked, because a tick may change the scene
    // or rebuild the nodes this loop reads.
    widgets_.clear();
    for (const Node& n : nodes_)
        if (n.object)
            ForWidgets(n, [&](Selectable& s) {
                if (s.IsAlive()) widgets_.push_back(Ref<Selectable>(&s));
            });
    for (auto& w : widgets_)
        if (w) w->Tick(dt);
}

// Runs one frame of input in a fixed order: pointer, other fingers, queued taps, typing, then
// widget animation. Stamping the drawn tree with the current frame also keeps PointerOverUI from
// rebuilding it later in the frame.
void UISystem::BeforeFrame(float unscaledDt) {
    // The tree drawn at the end of the last frame is what the player saw and touched: input uses it as it is.
    if (nodesDrawn_ && nodesFrame_ + 1 == world_.FrameCount() && nodesScreen_ == ScreenSize())
        nodesFrame_ = world_.FrameCount();
    else
        Build(true);
    Vec2 p = Input::MousePosition();
    bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0), held = Input::GetMouseButton(0);
    // Called for its effect: the press is judged before its handlers can hide or move what was
    // pressed.
    if (down) PressStartedOnUI();
    RoutePointer(p, down, held, up, pressed_);
    ExtraTouches();
    std::vector<Vec2> taps;
    // Swapped out, so a tap queued by a handler waits for the next frame and does not change the
    // list being walked.
    taps.swap(taps_);
    for (Vec2 t : taps) {
        Ref<Selectable> tapped;
        RoutePointer(t, true, false, true, tapped);
    }
    Typing(unscaledDt);
    TickWidgets(unscaledDt);
}

void UISystem::ExtraTouches() {
    std::vector<Input::TouchPoint> now = Input::Touches();
    // The primary touch is the pointer of button 0; the others are seen only as positions, so their presses and
    // releases are found by comparing the fingers of this frame with the last one's.
    bool primaryHeld = Input::GetMouseButton(0) && Input::TouchActive();
    Vec2 primaryAt = Input::MousePosition();
    std::vector<ExtraTouch> next;
    for (const auto& t : now) {
        // The primary finger is recognised by its position being exactly the pointer's.
        if (primaryHeld && t.position == primaryAt) continue;
        auto it =
            std::find_if(extraTouches_.begin(), extraTouches_.end(), [&](const ExtraTouch& e) { return e.id == t.id; });
        // An id not seen last frame is a new press; a known one is a drag.
        if (it == extraTouches_.end()) {
            ExtraTouch e{t.id, t.position, {}};
            RoutePointer(t.position, true, true, false, e.pressed);
            next.push_back(e);
        } else {
            it->last = t.position;
            RoutePointer(t.position, false, true, false, it->pressed);
            next.push_back(*it);
            // Marks the old entry as carried over, so the release loop below skips it. The copy in
            // `next` is made first and keeps the real id.
            it->id = -1;
        }
    }
    for (auto& e : extraTouches_)
        if (e.id != -1 && std::none_of(next.begin(), next.end(), [&](const ExtraTouch& n) { return n.id == e.id; }))
            RoutePointer(e.last, false, false, true, e.pressed);
    extraTouches_ = std::move(next);
}

// Forgets everything that refers to the scene's objects, including the plain pointers in the
// graphic and text arrays. An edit or press under way is dropped silently: no end-of-edit handler
// or release is called.
void UISystem::SceneUnloading() {
    extraTouches_.clear();
    pressed_ = nullptr;
    focused_ = nullptr;
    taps_.clear();
    nodes_.clear();
    graphics_.clear();
    texts_.clear();
    nodeWidgets_.clear();
    nodesFrame_ = ~0ull;
    nodesDrawn_ = false;
    warming_.clear();
    kept_.clear();
    layerLook_.Clear();
}

// A graphic that no widget tints gets white at the node's alpha, so group fading works with or
// without a widget.
Color UISystem::TintOf(const Graphic& g, float alpha) const {
    for (const auto& [graphic, tint] : tints_)
        if (graphic == &g) return {tint.r, tint.g, tint.b, tint.a * alpha};
    return {1, 1, 1, alpha};
}

// Collects what PopulateNode's quads depend on, and the two must stay in step: an input read there
// but not added here would leave old quads on the screen.
void UISystem::DescribeNode(const Node& n) {
    look_.Clear();
    look_.Add(n.rect);
    look_.Add(n.toCanvas);
    look_.Add(n.scale);
    look_.Add(n.alpha);
    ForGraphics(n, [&](Graphic& g) {
        look_.Add(&g);
        look_.Add(g.Enabled());
        // Nothing more is recorded for a disabled graphic, so changing it while it is off does not
        // rebuild the element.
        if (!g.Enabled()) return;
        look_.Add(TintOf(g, n.alpha));
        g.DescribeLook(look_);
    });
    InputField* editing = focused_.Get();
    if (editing && editing->textComponent && &editing->textComponent->Owner() == n.object.Get()) {
        bool caret = editing->CaretVisible();
        // The caret belongs to the label's element, so each blink rebuilds that element's quads
        // and no others.
        look_.Add(caret);
        if (caret) {
            look_.Add(editing->CaretByte());
            look_.Add(editing->caretWidth);
            look_.Add(editing->caretColor);
        }
    }
}

void UISystem::PopulateNode(const Node& n, float dpi, Quads& out) {
    out.vertices.clear();
    out.runs.clear();
    QuadRecorder sink(out);
    sink.toCanvas = n.toCanvas;
    sink.scale = n.scale;
    ForGraphics(n, [&](Graphic& g) {
        // The scale is the one the labels were laid out with in DrawLayer, so Text::Layout answers
        // from its cache.
        if (g.Enabled()) g.Populate(sink, n.rect, TintOf(g, n.alpha), n.scale * dpi);
    });
    // The caret of the field being edited, over its label.
    InputField* editing = focused_.Get();
    if (editing && editing->CaretVisible() && editing->textComponent &&
        &editing->textComponent->Owner() == n.object.Get()) {
        Text& t = *editing->textComponent;
        const TextLayout& L = t.Layout(n.rect, n.scale * dpi);
        const TextLayout::Caret* at = nullptr;
        // The last caret at or before the edit position wins. In "ab\ncd" position 3 finds the 'c'
        // on the second line, and at a wrapped break the start of the next line is taken.
        for (const auto& c : L.carets)
            if (c.byte <= editing->CaretByte()) at = &c;
        float x = at ? at->x : 0;
        float base = at && size_t(at->line) < L.baselines.size() ? L.baselines[size_t(at->line)]
                                                                 : (n.rect.height - L.ascent + L.descent) * 0.5f;
        float cw = editing->caretWidth;
        Color cc = editing->caretColor;
        cc.a *= n.alpha;
        // The bar is centred on the character's left edge and reaches from the descent below the
        // baseline to the ascent above it.
        sink.Quad(kWhiteTexture, {n.rect.x + x - cw * 0.5f, n.rect.y + base + L.descent, cw, L.ascent - L.descent},
                  {0, 0, 1, 1}, cc);
    }
}

namespace {

// An element's kept quads into the list, in as few pieces as its textures and the list's index ranges allow.
void Replay(const UISystem::Quads& q, DrawList& list) {
    constexpr uint32_t kPiece = DrawList::kMaxBatchVertices / 4;
    const Vertex2D* from = q.vertices.data();
    for (const auto& run : q.runs)
        for (uint32_t done = 0; done < run.quads;) {
            uint32_t n = std::min(kPiece, run.quads - done);
            // The source pointer advances even when the list gives no room, so the runs that
            // follow still match their own vertices.
            if (Vertex2D* v = list.AddQuads(run.texture, n)) std::copy(from, from + size_t(n) * 4, v);
            from += size_t(n) * 4;
            done += n;
        }
}

}  // namespace

void UISystem::DrawLayer(DrawList& list, int widthPx, int heightPx) {
    // Rebuilt although BeforeFrame had a tree, because ticks, handlers and game code may have
    // changed the scene since.
    Build(true);
    nodesDrawn_ = true;
    Vec2 screen = ScreenSize();
    list.view = ViewMatrix::Ortho(0, screen.x, 0, screen.y);
    if (nodes_.empty()) return;
    (void)heightPx;
    // Text is rasterised for the drawable's pixels, which may be finer than pointer units (high-DPI screens).
    float dpi = widthPx > 0 ? float(widthPx) / screen.x : 1.0f;

    tints_.clear();
    for (const Node& n : nodes_)
        if (n.object)
            ForWidgets(n, [&](Selectable& s) {
                if (!s.Enabled()) return;
                // Unless it names one, a widget tints the first graphic on its object.
                Graphic* g = s.targetGraphic ? s.targetGraphic.Get()
                                             : (n.graphicCount > 0 ? graphics_[n.firstGraphic] : nullptr);
                if (!g) return;
                // When two widgets tint the same graphic, the later one in drawing order replaces
                // the earlier tint; they do not multiply.
                auto it = std::find_if(tints_.begin(), tints_.end(), [&](const auto& t) { return t.first == g; });
                if (it != tints_.end())
                    it->second = s.LookTint();
                else
                    tints_.emplace_back(g, s.LookTint());
            });

    WarmGlyphs(screen, dpi);
    // Lay out every label first, so a font atlas that fills up and starts over does so before anything is drawn.
    UIFont& font = UIFont::Default();
    // If the atlas started over during the first pass, labels laid out before that hold places of
    // the old generation. Their cache keys no longer match, so a second pass lays them out again;
    // there is no third.
    for (int pass = 0; pass < 2; ++pass) {
        unsigned gen = font.Generation();
        for (const Node& n : nodes_)
            if (n.object)
                for (uint32_t i = 0; i < n.textCount; ++i)
                    if (Text* t = texts_[n.firstText + i]; t->Enabled()) t->Layout(n.rect, n.scale * dpi);
        if (font.Generation() == gen) break;
    }
    font.Flush();

    // Every element shows the quads it made before unless something they are made of changed; what the whole
    // layer depends on (the drawable's scale, where the font's glyphs are) changes all of them.
    look_.Clear();
    look_.Add(dpi);
    look_.Add(font.Loaded());
    look_.Add(font.Atlas());
    look_.Add(font.AtlasWidth());
    look_.Add(font.AtlasHeight());
    look_.Add(font.Generation());
    if (!(look_ == layerLook_)) {
        kept_.clear();
        // Swapped, not copied: look_ is only scratch space, and DescribeNode clears it before each
        // use.
        layerLook_.Swap(look_);
    }
    if (++sinceTidy_ >= 120) {
        sinceTidy_ = 0;
        // Entries of destroyed objects are dropped every 120 draws, so the map does not grow with
        // each object ever shown.
        std::erase_if(kept_, [](const auto& k) { return !k.second.object; });
    }
    for (const Node& n : nodes_) {
        SceneObject* o = n.object.Get();
        if (!o || n.alpha <= 0) continue;
        // The clip is set on the list and is not part of an element's look, so moving a mask over
        // a still element does not rebuild its quads.
        if (n.hasClip)
            list.SetClip({n.clip.x * n.scale, n.clip.y * n.scale, n.clip.width * n.scale, n.clip.height * n.scale});
        else
            list.NoClip();
        if (!keepGeometry_) {
            PopulateNode(n, dpi, scratch_);
            Replay(scratch_, list);
            continue;
        }
        DescribeNode(n);
        Quads& q = kept_[o];
        // The map is keyed by address, and a new object may get the address of a destroyed one.
        // Checking the Ref as well keeps it from showing the old object's quads.
        if (q.object.Get() != o || !(q.look == look_)) {
            q.object = o;
            q.look.Swap(look_);
            PopulateNode(n, dpi, q);
            ++geometryBuilds_;
        }
        Replay(q, list);
    }
    // The last element's clip must not carry over to whatever is added to the list next.
    list.NoClip();
}

UISystem& EnsureUI(World& world) {
    if (auto* s = world.GetSystem<UISystem>()) return *s;
    return world.AddSystem<UISystem>(world);
}

// --- script and game queries -------------------------------------------------------------------------------

namespace {
UISystem* CurrentUI() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<UISystem>() : nullptr;
}
}  // namespace

bool UI::PointerOverUI() {
    UISystem* ui = CurrentUI();
    return ui && ui->PointerOverUI();
}

bool UI::PressStartedOnUI() {
    UISystem* ui = CurrentUI();
    return ui && ui->PressStartedOnUI();
}

InputField* UI::FocusedInputField() {
    UISystem* ui = CurrentUI();
    InputField* f = ui ? ui->Focused() : nullptr;
    // The system notices a hidden field only at its next typing step, so the field's state is
    // tested here as well.
    return f && f->IsFocused() && f->IsActiveAndEnabled() ? f : nullptr;
}

bool UI::WantsTextInput() {
    return FocusedInputField() != nullptr;
}

bool UI::ScreenCentre(World& world, std::string_view name, Vec2& out, std::string& error) {
    std::string quoted = "\"" + Excerpt(name) + "\"";  // the name may be a script's own text
    SceneObject* o = world.Find(name);
    if (!o) {
        // Looks a second time among inactive objects, only to tell a hidden object from a misspelt
        // name in the message.
        error = world.FindIncludingInactive(name) ? quoted + " is hidden" : "no object named " + quoted;
        return false;
    }
    UISystem* ui = world.GetSystem<UISystem>();
    if (!ui || !ui->ScreenCentre(*o, out)) {
        error = quoted + " is not on a canvas";
        return false;
    }
    return true;
}

// Checks what would stop a player's tap, then queues a real one at the object's centre. True means
// the tap is queued; the button's handlers run in a later BeforeFrame.
bool UI::ClickButton(World& world, std::string_view name, std::string& error) {
    Vec2 at;
    if (!ScreenCentre(world, name, at, error)) return false;
    std::string quoted = "\"" + Excerpt(name) + "\"";  // the name may be a script's own text
    SceneObject* o = world.Find(name);
    Selectable* s = nullptr;
    for (Selectable* c : o->GetComponents<Selectable>())
        if (c->Enabled()) s = c;
    if (!s) {
        error = quoted + " has no button";
        return false;
    }
    if (!s->IsInteractable()) {
        error = quoted + " is not interactable";
        return false;
    }
    Vec2 screen = UISystem::ScreenSize();
    if (at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y) {
        error = quoted + " is off the screen";
        return false;
    }
    UISystem& ui = *world.GetSystem<UISystem>();
    // The same hit test a press uses, so covering elements, masks and groups that let the pointer
    // through all count.
    if (ui.WidgetAt(at) != s) {
        SceneObject* top = ui.Raycast(at);
        error = top ? quoted + " is covered by \"" + top->Name() + "\"" : quoted + " has nothing that catches a tap";
        return false;
    }
    ui.QueueTap(at);
    return true;
}

}  // namespace fw
