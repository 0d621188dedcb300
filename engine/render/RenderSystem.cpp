/*
 * Keeps the world's active renderers and cameras and turns them into draw lists each frame.
 * Components register through Add when they become active and leave through Remove; each holds a
 * pointer back to its system, and both sides clear that link when they go. BuildFrame stores the
 * screen size, draws the world through the main camera in DrawOrder, then lets each screen layer
 * fill a list of its own. Sorting is put off until DrawOrder is called, and sorted_ marks how much
 * of the list is already in order.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Renderable.h"
#include "engine/render/Renderer.h"

namespace fw {

namespace {
uint64_t gSerial = 0;
}

uint64_t NextRenderSerial() {
    return ++gSerial;
}

// --- Renderable ----------------------------------------------------------------------------------------------

Renderable::Renderable() : serial_(NextRenderSerial()) {}
// The system link is not copied, so a copy stays unregistered until its own activation.
Renderable::Renderable(const Renderable& o)
    : Component(o), sortingOrder_(o.sortingOrder_), serial_(NextRenderSerial()) {}

Renderable::~Renderable() {
    if (system_) system_->Remove(*this);
}

void Renderable::SetSortingOrder(int order) {
    if (order == sortingOrder_) return;
    sortingOrder_ = order;
    // An order change can move the renderer anywhere in the list, so the whole list is sorted
    // again at the next DrawOrder.
    if (system_) system_->OrderChanged();
}

void Renderable::Activated() {
    // Without a render system nothing is registered yet; EnsureRender gathers the active renderers
    // when it makes one.
    if (RenderSystem* rs = GetWorld().GetSystem<RenderSystem>()) rs->Add(*this);
    OnRenderActivated();
}

void Renderable::Deactivated() {
    if (system_) system_->Remove(*this);
}

// --- RenderSystem --------------------------------------------------------------------------------------------

RenderSystem::RenderSystem(World& world) : world_(world) {}

RenderSystem::~RenderSystem() {
    // Components may outlive the system, and their destructors would otherwise call Remove through
    // a dangling pointer.
    for (Renderable* r : renderables_) r->system_ = nullptr;
    for (Camera* c : cameras_) c->system_ = nullptr;
}

void RenderSystem::SetScreenSize(int w, int h) {
    if (w > 0 && h > 0) {
        width_ = w;
        height_ = h;
    }
}

void RenderSystem::Add(Renderable& r) {
    // Makes a repeated Add harmless; a second entry would be drawn twice and left dangling after
    // Remove.
    if (r.system_ == this) return;
    r.system_ = this;
    renderables_.push_back(&r);
}

void RenderSystem::Remove(Renderable& r) {
    if (r.system_ != this) return;
    r.system_ = nullptr;
    auto it = std::find(renderables_.begin(), renderables_.end(), &r);
    if (it == renderables_.end()) return;
    // Erasing from the sorted part leaves the rest of it in order but one shorter: with 10
    // renderers and sorted_ at 8, removing index 3 leaves 7 sorted and 2 waiting.
    if (size_t(it - renderables_.begin()) < sorted_) --sorted_;
    renderables_.erase(it);
}

void RenderSystem::Add(Camera& c) {
    if (c.system_ == this) return;
    c.system_ = this;
    // Inserting by serial keeps creation order even when cameras become active in another order.
    auto at = std::upper_bound(cameras_.begin(), cameras_.end(), &c,
                               [](Camera* a, Camera* b) { return a->CreationSerial() < b->CreationSerial(); });
    cameras_.insert(at, &c);
}

void RenderSystem::Remove(Camera& c) {
    if (c.system_ != this) return;
    c.system_ = nullptr;
    auto it = std::find(cameras_.begin(), cameras_.end(), &c);
    if (it != cameras_.end()) cameras_.erase(it);
}

const std::vector<Renderable*>& RenderSystem::DrawOrder() {
    // Removals keep the order and adjust sorted_, so equal counts mean that nothing is waiting to
    // be sorted.
    if (sorted_ == renderables_.size()) return renderables_;
    auto before = [](const Renderable* a, const Renderable* b) {
        if (a->sortingOrder_ != b->sortingOrder_) return a->sortingOrder_ < b->sortingOrder_;
        return a->serial_ < b->serial_;
    };
    // Only the renderers added since are sorted, then merged in: a segment of the course adds a few dozen to
    // several hundred.
    auto added = renderables_.begin() + std::ptrdiff_t(sorted_);
    std::sort(added, renderables_.end(), before);
    if (sorted_ > 0) {
        merged_.clear();
        // std::merge needs a destination apart from its inputs. The swap afterwards keeps both
        // buffers, so their room serves the next merge.
        std::merge(renderables_.begin(), added, added, renderables_.end(), std::back_inserter(merged_), before);
        renderables_.swap(merged_);
    }
    sorted_ = renderables_.size();
    return renderables_;
}

void RenderSystem::Advance(float scaledDt, float) {
    // A renderer's Advance never adds or removes renderers, so the list is stable here.
    for (Renderable* r : renderables_) r->Advance(scaledDt);
}

bool RenderSystem::BuildWorld(DrawList& list, Color& clearColor) {
    list.Clear();
    // Reset before the camera test, so a frame without a camera reports zero for both counts.
    culled_ = drawn_ = 0;
    Camera* cam = Camera::Main(world_);
    if (!cam) return false;
    clearColor = cam->BackgroundColor();
    list.view = cam->View();
    DrawContext ctx;
    ctx.view = cam->ViewRect();
    ctx.gameTime = world_.GameTime();
    for (Renderable* r : DrawOrder()) {
        // Destroyed this frame (its removal comes at the end of the frame) or culled.
        if (!r->IsAlive() || r->OutsideView(ctx.view)) {
            ++culled_;
            continue;
        }
        ++drawn_;
        r->Draw(list, ctx);
    }
    return true;
}

namespace {
// What a busy frame draws, with room to spare: a list that grows mid-game copies itself and makes the allocator
// tidy up in the frame that needed the room (the end panel's first frame, say).
constexpr size_t kFrameListQuads = 2048;
void KeepRoom(DrawList& list) {
    // Four vertices per quad make the threshold 8192. A list that already has that room is left
    // alone.
    if (list.Vertices().capacity() < kFrameListQuads * 4) list.Reserve(kFrameListQuads);
}
}  // namespace

void RenderSystem::BuildFrame(FrameLists& frame, int w, int h) {
    // A size of zero or less keeps the previous one, which is why the layers below get width_ and
    // height_ rather than w and h.
    SetScreenSize(w, h);
    KeepRoom(frame.world);
    frame.hasCamera = BuildWorld(frame.world, frame.clearColor);
    std::vector<ScreenLayer*> layers = world_.SystemsOf<ScreenLayer>();
    // The stable sort leaves layers of equal order in the sequence SystemsOf returned them.
    std::stable_sort(layers.begin(), layers.end(),
                     [](ScreenLayer* a, ScreenLayer* b) { return a->LayerOrder() < b->LayerOrder(); });
    // The vector grows but does not shrink, so unused lists keep their memory for later;
    // layerCount tells readers where this frame's lists end.
    if (frame.layers.size() < layers.size()) frame.layers.resize(layers.size());
    frame.layerCount = layers.size();
    for (size_t i = 0; i < layers.size(); ++i) {
        DrawList& l = frame.layers[i];
        l.Clear();
        KeepRoom(l);
        l.view = ViewMatrix::Ortho(0, float(width_), 0, float(height_));
        layers[i]->DrawLayer(l, width_, height_);
    }
}

RenderSystem& EnsureRender(World& world) {
    if (RenderSystem* rs = world.GetSystem<RenderSystem>()) return *rs;
    RenderSystem& rs = world.AddSystem<RenderSystem>(world);
    // Renderers and cameras that became active before the system existed join now.
    for (Camera* c : world.FindComponents<Camera>())
        if (c->IsActiveAndEnabled()) rs.Add(*c);
    // Inactive renderers are passed over here and join through Activated later.
    for (Renderable* r : world.FindComponents<Renderable>())
        if (r->IsActiveAndEnabled()) rs.Add(*r);
    return rs;
}

}  // namespace fw
