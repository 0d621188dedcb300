// Drawing a world: the backends behind one interface. The GL ES 2 / WebGL 1 backend draws the world's lists
// with one batched shader; the null backend builds the same lists and draws nothing, so tests and the headless
// runner need no GPU.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fw {

class World;
class DrawList;
struct FrameLists;

// A system that draws a layer on top of the world (the UI canvas): the renderer asks every system of the
// world that offers this, by LayerOrder, after drawing the world. The list starts with a view of the drawable's
// pixels (origin bottom-left); a layer that works in canvas units sets list.view itself.
class ScreenLayer {
  public:
    virtual ~ScreenLayer() = default;
    virtual int LayerOrder() const { return 0; }
    virtual void DrawLayer(DrawList& list, int widthPx, int heightPx) = 0;
};

class Renderer {
  public:
    virtual ~Renderer() = default;
    // Needs a current GL context for the GL backend; on failure says why in `error`.
    virtual bool Init(std::string& error) = 0;
    // Draws one frame of the world (world view through the main camera, then the screen layers on top) into a
    // drawable of that many pixels (the drawable's real pixels, on high-DPI screens too). Also tells the world's
    // render system the screen size.
    virtual void Render(World& world, int widthPx, int heightPx) = 0;
    // Reads back the last frame as top-row-first RGBA (screenshots); false for the null backend.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& widthPx, int& heightPx) = 0;
    // The GL context was lost and came back: textures and buffers are made again.
    virtual void ContextRestored() {}
    // The backend's own handle of a texture (a GL texture name), made if it is not there yet; 0 for the null
    // backend. A painter outside the engine fills painted textures through it.
    virtual unsigned NativeTexture(uint32_t /*textureId*/) { return 0; }
    // The lists of the last Render (inspection and tests); null when the backend keeps none.
    virtual const FrameLists* LastFrame() const { return nullptr; }
};

std::unique_ptr<Renderer> CreateGLRenderer();
std::unique_ptr<Renderer> CreateNullRenderer();

// Writes top-row-first RGBA pixels as a PNG file.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
// The same as PNG bytes in memory (empty on failure).
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace fw
