// The GL ES 2 / WebGL 1 backend: one shader (position, texture coordinate, colour), one vertex buffer and one index
// buffer that each frame fills once for all its lists, textures uploaded from the store with premultiplied alpha
// (so filtered edges never darken).
#if defined(__EMSCRIPTEN__)
#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#else
#include <SDL_opengles2.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Log.h"

namespace fw {

namespace {

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform mat4 u_view;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    gl_Position = u_view * vec4(a_pos, 0.0, 1.0);
}
)";

// Atlas coordinates need more than mediump's precision on large pages.
const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_tex, v_uv) * v_color;
}
)";

constexpr GLuint kPos = 0, kUV = 1, kColor = 2;

#if defined(__EMSCRIPTEN__)
// WebGL 1 takes an upload only as a view of the module's memory: the library's glBufferSubData makes a new view for
// every call, garbage the page collects later in a pause. A view is kept per slot and made again only when the
// range it covers moves (or the memory grew), which the power-of-two sizes below make rare.
// clang-format off
EM_JS(void, fw_gl_upload, (int slot, int target, const void* data, int bytes), {
    var views = Module.fwUploadViews || (Module.fwUploadViews = []);
    var v = views[slot];
    if (!v || v.buffer !== HEAPU8.buffer || v.byteOffset !== data || v.byteLength !== bytes)
        views[slot] = v = new Uint8Array(HEAPU8.buffer, data, bytes);
    GLctx.bufferSubData(target, 0, v);
});
// The view matrix from the renderer's own copy, through a view kept on it (the library's glUniformMatrix4fv copies
// the sixteen numbers one by one into a scratch array, boxing each).
EM_JS(void, fw_gl_view, (int location, const float* m), {
    var u = Module.fwView, p = GLctx.currentProgram;
    if (!u || u.program !== p || u.matrix.buffer !== HEAPF32.buffer || u.matrix.byteOffset !== m)
        u = Module.fwView = { program: p, location: webglGetUniformLocation(location),
                              matrix: new Float32Array(HEAPF32.buffer, m, 16) };
    GLctx.uniformMatrix4fv(u.location, false, u.matrix);
});
// A page's context can be lost at any moment (a phone takes the GPU back); until it is restored every call does
// nothing and every status reads false.
EM_JS(int, fw_gl_lost, (), { return GLctx && GLctx.isContextLost() ? 1 : 0; });
// clang-format on
bool ContextLost() {
    return fw_gl_lost() != 0;
}
#else
bool ContextLost() {
    return false;
}
#endif

// A frame's vertices (or indices) of every list, one after another, uploaded into one buffer. Sizes go by powers
// of two, so the buffer's store and the upload's range stay the same from one frame to the next.
template <class T>
class StagedBuffer {
  public:
    GLuint name = 0;

    void Clear() { items_.clear(); }
    // Where the next list's items start.
    size_t Append(const std::vector<T>& items) {
        size_t at = items_.size();
        items_.insert(items_.end(), items.begin(), items.end());
        return at;
    }
    void Upload(GLenum target, [[maybe_unused]] int slot) {
        size_t count = std::bit_ceil(std::max<size_t>(items_.size(), 256));
        if (items_.capacity() < count) items_.reserve(count);
        glBindBuffer(target, name);
        if (count > capacity_) {
            capacity_ = count;
            glBufferData(target, GLsizeiptr(count * sizeof(T)), nullptr, GL_DYNAMIC_DRAW);
        }
        if (items_.empty()) return;
#if defined(__EMSCRIPTEN__)
        // The whole power-of-two range, within the staging vector's own storage: the view stays the same.
        fw_gl_upload(slot, int(target), items_.data(), int(count * sizeof(T)));
#else
        glBufferSubData(target, 0, GLsizeiptr(items_.size() * sizeof(T)), items_.data());
#endif
    }
    // The context is gone (or going): the next upload makes a new store.
    void Forget() {
        name = 0;
        capacity_ = 0;
    }

  private:
    std::vector<T> items_;
    size_t capacity_ = 0;  // items the GL store holds
};

bool PowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

GLuint Compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

// The compile log of a shader that did not compile, or empty.
std::string CompileError(GLuint s) {
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    return std::string("shader did not compile: ") + log;
}

class GLRenderer final : public Renderer {
  public:
    ~GLRenderer() override { Release(true); }

    bool Init(std::string& error) override { return Create(error); }

    void ContextRestored() override {
        // Everything of the old context is gone with it; make it all again.
        Release(false);
        std::string error;
        if (!Create(error)) Log::Error("Drawing couldn't start again after the GL context came back: " + error);
    }

    void Render(World& world, int w, int h) override {
        width_ = w;
        height_ = h;
        EnsureRender(world).BuildFrame(frame_, w, h);
        if (!Linked() || w <= 0 || h <= 0) return;
        DropStaleTextures();
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        Color c = frame_.hasCamera ? frame_.clearColor : Color{0.08f, 0.08f, 0.1f, 1};
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Every list of the frame in one upload of vertices and one of indices.
        vertices_.Clear();
        indices_.Clear();
        lists_.clear();
        auto stage = [&](const DrawList& l) {
            if (l.Vertices().empty() || l.Indices().empty() || l.Commands().empty()) return;
            lists_.push_back({&l, vertices_.Append(l.Vertices()), indices_.Append(l.Indices())});
        };
        if (frame_.hasCamera) stage(frame_.world);
        for (size_t i = 0; i < frame_.layerCount; ++i) stage(frame_.layers[i]);
        vertices_.Upload(GL_ARRAY_BUFFER, 0);
        indices_.Upload(GL_ELEMENT_ARRAY_BUFFER, 1);
        glEnableVertexAttribArray(kPos);
        glEnableVertexAttribArray(kUV);
        glEnableVertexAttribArray(kColor);
        pointedAt_ = ~size_t(0);
        for (const Staged& l : lists_) Submit(l);
        glDisable(GL_SCISSOR_TEST);
    }

    bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) override {
        w = width_;
        h = height_;
        if (w <= 0 || h <= 0) return false;
        rgba.resize(size_t(w) * size_t(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // GL rows start at the bottom.
        size_t row = size_t(w) * 4;
        std::vector<uint8_t> tmp(row);
        for (int y = 0; y < h / 2; ++y) {
            uint8_t* a = rgba.data() + size_t(y) * row;
            uint8_t* b = rgba.data() + size_t(h - 1 - y) * row;
            std::copy(a, a + row, tmp.data());
            std::copy(b, b + row, a);
            std::copy(tmp.data(), tmp.data() + row, b);
        }
        return true;
    }

    const FrameLists* LastFrame() const override { return &frame_; }

    unsigned NativeTexture(TextureId id) override {
        if (!program_ || !TextureStore::Info(id)) return 0;
        glActiveTexture(GL_TEXTURE0);
        Bind(id);
        return textures_[id].id;
    }

  private:
    struct GLTexture {
        GLuint id = 0;
        uint32_t version = 0;
        int width = 0, height = 0;
        uint32_t paints = 0;
    };

    // Compiling and linking run on while the game goes on starting (a browser does them in its GPU process): the
    // outcome is asked for only when the first frame is drawn (Linked), so nothing waits for them before then.
    bool Create(std::string& error) {
        GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
        GLuint p = glCreateProgram();
        if (!vs || !fs || !p) {
            error = "no shader could be made";
            return false;
        }
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glBindAttribLocation(p, kPos, "a_pos");
        glBindAttribLocation(p, kUV, "a_uv");
        glBindAttribLocation(p, kColor, "a_color");
        glLinkProgram(p);
        program_ = p;
        vs_ = vs;
        fs_ = fs;
        linked_ = false;
        glGenBuffers(1, &vertices_.name);
        glGenBuffers(1, &indices_.name);
        return true;
    }

    // Whether the program is ready to draw with; the first time, what became of compiling and linking.
    bool Linked() {
        if (linked_ || !program_) return linked_;
        std::string error = CompileError(vs_);
        if (error.empty()) error = CompileError(fs_);
        GLint ok = 0;
        if (error.empty()) glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (error.empty() && !ok) {
            char log[1024] = {};
            glGetProgramInfoLog(program_, sizeof log - 1, nullptr, log);
            error = std::string("shader did not link: ") + log;
        }
        // A context lost before or while these were read says every shader failed: it is waited out, and the
        // restore compiles them again.
        if (!error.empty() && ContextLost()) return false;
        glDeleteShader(vs_);
        glDeleteShader(fs_);
        vs_ = fs_ = 0;
        if (!error.empty()) {
            Log::Error("Nothing can be drawn: " + error);
            glDeleteProgram(program_);
            program_ = 0;
            return false;
        }
        locView_ = glGetUniformLocation(program_, "u_view");
        GLint locTex = glGetUniformLocation(program_, "u_tex");
        glUseProgram(program_);
        glUniform1i(locTex, 0);
        viewSet_ = false;
        linked_ = true;
        return true;
    }

    // With `deleteObjects` false the context is already gone: only forget the names.
    void Release(bool deleteObjects) {
        if (deleteObjects) {
            for (auto& t : textures_)
                if (t.id) glDeleteTextures(1, &t.id);
            if (vertices_.name) glDeleteBuffers(1, &vertices_.name);
            if (indices_.name) glDeleteBuffers(1, &indices_.name);
            if (vs_) glDeleteShader(vs_);
            if (fs_) glDeleteShader(fs_);
            if (program_) glDeleteProgram(program_);
        }
        textures_.clear();
        vertices_.Forget();
        indices_.Forget();
        program_ = vs_ = fs_ = 0;
        linked_ = false;
    }

    void DropStaleTextures() {
        size_t n = TextureStore::Count();
        while (textures_.size() > n) {
            if (textures_.back().id) glDeleteTextures(1, &textures_.back().id);
            textures_.pop_back();
        }
    }

    void Bind(TextureId id) {
        const TextureInfo* info = TextureStore::Info(id);
        if (!info) {
            id = kWhiteTexture;
            info = TextureStore::Info(id);
        }
        if (textures_.size() <= id) textures_.resize(size_t(id) + 1);
        GLTexture& t = textures_[id];
        if (!t.id) glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        if (t.version != info->version) {
            // Only the rectangles that changed since what the GPU has, when the store still lists them all.
            bool partial = !info->painted && t.version != 0 && t.version >= info->changesFrom &&
                           t.width == info->width && t.height == info->height && !Mipmapped(*info);
            if (partial) {
                for (const TextureChange& c : info->changes)
                    if (c.version > t.version) UploadRegion(*info, c);
            } else if (info->painted) {
                Allocate(*info);
            } else {
                Upload(*info);
            }
            t.version = info->version;
            t.width = info->width;
            t.height = info->height;
            t.paints = info->paints;
        }
        // What a painter filled since: the smaller levels are made again from it, once per frame at most.
        if (info->painted && t.paints != info->paints) {
            t.paints = info->paints;
            if (Mipmapped(*info)) glGenerateMipmap(GL_TEXTURE_2D);
        }
    }

    static bool Mipmapped(const TextureInfo& info) {
        // WebGL 1 allows mipmaps (and repeat) only for power-of-two sizes; sprites never rely on repeat.
        return info.smooth && info.mipmaps && PowerOfTwo(info.width) && PowerOfTwo(info.height) && info.width > 1;
    }

    // Premultiplied pixels filter cleanly: a transparent texel adds nothing, whatever colour it had.
    void Premultiply(const TextureInfo& info, int x, int y, int w, int h) {
        premultiplied_.resize(size_t(w) * size_t(h) * 4);
        uint8_t* out = premultiplied_.data();
        for (int row = 0; row < h; ++row) {
            const uint8_t* in = &info.rgba[(size_t(y + row) * size_t(info.width) + size_t(x)) * 4];
            for (int i = 0; i < w * 4; i += 4, out += 4) {
                unsigned a = in[i + 3];
                out[0] = uint8_t((in[i] * a + 127) / 255);
                out[1] = uint8_t((in[i + 1] * a + 127) / 255);
                out[2] = uint8_t((in[i + 2] * a + 127) / 255);
                out[3] = uint8_t(a);
            }
        }
    }

    void UploadRegion(const TextureInfo& info, const TextureChange& c) {
        Premultiply(info, c.x, c.y, c.width, c.height);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, c.x, c.y, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        premultiplied_.data());
    }

    void Filters(const TextureInfo& info) {
        GLint mag = info.smooth ? GL_LINEAR : GL_NEAREST;
        GLint min = Mipmapped(info) ? GL_LINEAR_MIPMAP_LINEAR : mag;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // A painted texture starts transparent, with every level, so it draws (as nothing) before it is painted.
    void Allocate(const TextureInfo& info) {
#ifdef __EMSCRIPTEN__
        const void* zeros = nullptr;  // WebGL clears a texture made without pixels
#else
        std::vector<uint8_t> blank(size_t(info.width) * size_t(info.height) * 4, 0);
        const void* zeros = blank.data();
#endif
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, info.width, info.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
        if (Mipmapped(info)) glGenerateMipmap(GL_TEXTURE_2D);
        Filters(info);
    }

    void Upload(const TextureInfo& info) {
        Premultiply(info, 0, 0, info.width, info.height);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, info.width, info.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     premultiplied_.data());
        if (Mipmapped(info)) glGenerateMipmap(GL_TEXTURE_2D);
        Filters(info);
        // The pixels' copy for the upload is only needed again for the next one.
        if (premultiplied_.size() > kKeptScratch) std::vector<uint8_t>().swap(premultiplied_);
    }

    // A list of this frame, where its vertices and indices start in the frame's buffers.
    struct Staged {
        const DrawList* list;
        size_t firstVertex, firstIndex;
    };

    void SetView(const ViewMatrix& view) {
        // The UI's view rarely changes, the world's once per frame at most.
        if (viewSet_ && std::memcmp(view.m, view_.m, sizeof view.m) == 0) return;
        view_ = view;
        viewSet_ = true;
#if defined(__EMSCRIPTEN__)
        fw_gl_view(locView_, view_.m);
#else
        glUniformMatrix4fv(locView_, 1, GL_FALSE, view_.m);
#endif
    }

    void Submit(const Staged& staged) {
        const DrawList& list = *staged.list;
        SetView(list.view);
        bool scissor = false;
        for (const auto& cmd : list.Commands()) {
            if (cmd.indexCount == 0) continue;
            // The attributes point at a range of vertices, which the list's commands share while they can.
            size_t first = staged.firstVertex + cmd.baseVertex;
            if (first != pointedAt_) {
                pointedAt_ = first;
                const char* base = reinterpret_cast<const char*>(first * sizeof(Vertex2D));
                glVertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), base + offsetof(Vertex2D, x));
                glVertexAttribPointer(kUV, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), base + offsetof(Vertex2D, u));
                glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D),
                                      base + offsetof(Vertex2D, r));
            }
            if (cmd.hasClip) {
                if (!scissor) glEnable(GL_SCISSOR_TEST);
                scissor = true;
                Scissor(list.view, cmd.clip);
            } else if (scissor) {
                glDisable(GL_SCISSOR_TEST);
                scissor = false;
            }
            Bind(cmd.texture);
            glDrawElements(
                GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_SHORT,
                reinterpret_cast<const void*>((staged.firstIndex + size_t(cmd.firstIndex)) * sizeof(uint16_t)));
        }
        if (scissor) glDisable(GL_SCISSOR_TEST);
    }

    // A clip rectangle of the list's space as drawable pixels.
    void Scissor(const ViewMatrix& view, const Rect& r) {
        Vec2 a = view.Apply({r.x, r.y}), b = view.Apply({r.XMax(), r.YMax()});
        auto px = [](float ndc, int size) { return (ndc + 1) * 0.5f * float(size); };
        float x0 = px(std::fmin(a.x, b.x), width_), x1 = px(std::fmax(a.x, b.x), width_);
        float y0 = px(std::fmin(a.y, b.y), height_), y1 = px(std::fmax(a.y, b.y), height_);
        GLint ix = GLint(std::floor(x0)), iy = GLint(std::floor(y0));
        glScissor(ix, iy, std::max(0, GLint(std::ceil(x1)) - ix), std::max(0, GLint(std::ceil(y1)) - iy));
    }

    FrameLists frame_;
    std::vector<GLTexture> textures_;
    std::vector<uint8_t> premultiplied_;
    static constexpr size_t kKeptScratch = 256 * 1024;
    StagedBuffer<Vertex2D> vertices_;
    StagedBuffer<uint16_t> indices_;
    std::vector<Staged> lists_;
    size_t pointedAt_ = ~size_t(0);  // the first vertex the attributes point at
    ViewMatrix view_;
    bool viewSet_ = false;
    GLuint program_ = 0, vs_ = 0, fs_ = 0;
    bool linked_ = false;
    GLint locView_ = -1;
    int width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<Renderer> CreateGLRenderer() {
    return std::make_unique<GLRenderer>();
}

}  // namespace fw
