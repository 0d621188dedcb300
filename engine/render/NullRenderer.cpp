#include "engine/render/Renderer.h"

namespace fw {

namespace {
class NullRenderer final : public Renderer {
public:
    bool Init(std::string&) override { return true; }
    void Render(World&, int, int) override {}
    bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};
}  // namespace

std::unique_ptr<Renderer> CreateNullRenderer() { return std::make_unique<NullRenderer>(); }

}  // namespace fw
