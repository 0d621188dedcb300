// First cut of the GL backend: clears to the sky colour. The batched sprite shader replaces the body.
#if defined(__EMSCRIPTEN__)
#include <GLES2/gl2.h>
#else
#include <SDL_opengles2.h>
#endif

#include "engine/render/Renderer.h"

namespace fw {

namespace {
class GLRenderer final : public Renderer {
  public:
    bool Init(std::string&) override { return true; }
    void Render(World&, int w, int h) override {
        width_ = w;
        height_ = h;
        glViewport(0, 0, w, h);
        glClearColor(0.99f, 0.83f, 0.62f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) override {
        w = width_;
        h = height_;
        rgba.resize(size_t(w) * size_t(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // GL rows start at the bottom.
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w * 4; ++x) std::swap(rgba[size_t(y) * w * 4 + x], rgba[size_t(h - 1 - y) * w * 4 + x]);
        return w > 0 && h > 0;
    }

  private:
    int width_ = 0, height_ = 0;
};
}  // namespace

std::unique_ptr<Renderer> CreateGLRenderer() {
    return std::make_unique<GLRenderer>();
}

}  // namespace fw
