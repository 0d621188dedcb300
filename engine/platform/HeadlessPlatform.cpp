/*
 * Runs the game without a window: frames go to a null renderer, and pacing returns a fixed 1/60 s
 * at once instead of waiting, so the time a frame stands for does not depend on the machine. The
 * two process-wide hooks at the end pass a gesture or a pointer release on to whatever was
 * registered for it, and do nothing until then.
 */
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"

namespace fw {

namespace {

class HeadlessPlatform final : public Platform {
  public:
    HeadlessPlatform(int w, int h) : width_(w), height_(h), renderer_(CreateNullRenderer()) {}

    bool Open(const WindowOptions& o, std::string& error) override {
        // The screen a run is played on: positions in pixels mean what they meant when it was recorded.
        if (o.width > 0 && o.height > 0) {
            width_ = o.width;
            height_ = o.height;
        }
        // When either option is zero or less, both sizes stay as the constructor set them; one is
        // not replaced alone.
        Input::SetScreenSize(width_, height_);
        return renderer_->Init(error);
    }
    bool PumpEvents(World&) override { return true; }
    void Draw(World& world) override { renderer_->Render(world, width_, height_); }
    bool SaveScreenshot(const std::string&, std::string& error) override {
        error = "the headless runner draws nothing; screenshots come from the desktop build's window";
        return false;
    }
    void Show() override {}
    float PaceFrame(int) override { return 1.0f / 60.0f; }

  private:
    int width_, height_;
    std::unique_ptr<Renderer> renderer_;
};

// Built on first use, so registering a hook does not depend on the order in which files initialise
// their statics.
std::function<void()>& GestureHook() {
    static std::function<void()> h;
    return h;
}

std::function<void(Vec2)>& ReleaseHook() {
    static std::function<void(Vec2)> h;
    return h;
}

}  // namespace

std::unique_ptr<Platform> CreateHeadlessPlatform(int w, int h) {
    return std::make_unique<HeadlessPlatform>(w, h);
}

void SetUserGestureHook(std::function<void()> hook) {
    GestureHook() = std::move(hook);
}
void UserGesture() {
    if (GestureHook()) GestureHook()();
}

void SetGestureReleaseHook(std::function<void(Vec2)> hook) {
    ReleaseHook() = std::move(hook);
}
void GestureRelease(Vec2 screen) {
    if (ReleaseHook()) ReleaseHook()(screen);
}

}  // namespace fw
