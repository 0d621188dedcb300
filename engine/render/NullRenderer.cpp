#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace fw {

namespace {
// Builds the frame's draw lists like the real backend (so the headless runner and tests exercise the same path)
// and submits nothing.
class NullRenderer final : public Renderer {
  public:
    bool Init(std::string&) override { return true; }
    void Render(World& world, int w, int h) override { EnsureRender(world).BuildFrame(frame_, w, h); }
    bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
    const FrameLists* LastFrame() const override { return &frame_; }

  private:
    FrameLists frame_;
};
}  // namespace

std::unique_ptr<Renderer> CreateNullRenderer() {
    return std::make_unique<NullRenderer>();
}

}  // namespace fw
