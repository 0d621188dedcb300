// The GL ES 2 / WebGL 1 backend: one shader (position, texture coordinate, colour), one dynamic vertex buffer and
// one index buffer, textures uploaded from the store with premultiplied alpha (so filtered edges never darken).
#if defined(__EMSCRIPTEN__)
#include <GLES2/gl2.h>
#else
#include <SDL_opengles2.h>
#endif

#include <cmath>
#include <cstddef>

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
        glUniform1i(locTex_, 0);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glEnableVertexAttribArray(kPos);
        glEnableVertexAttribArray(kUV);
        glEnableVertexAttribArray(kColor);
        if (frame_.hasCamera) Submit(frame_.world);
        for (size_t i = 0; i < frame_.layerCount; ++i) Submit(frame_.layers[i]);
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
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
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
        locTex_ = glGetUniformLocation(program_, "u_tex");
        linked_ = true;
        return true;
    }

    // With `deleteObjects` false the context is already gone: only forget the names.
    void Release(bool deleteObjects) {
        if (deleteObjects) {
            for (auto& t : textures_)
                if (t.id) glDeleteTextures(1, &t.id);
            if (vbo_) glDeleteBuffers(1, &vbo_);
            if (ibo_) glDeleteBuffers(1, &ibo_);
            if (vs_) glDeleteShader(vs_);
            if (fs_) glDeleteShader(fs_);
            if (program_) glDeleteProgram(program_);
        }
        textures_.clear();
        vbo_ = ibo_ = program_ = vs_ = fs_ = 0;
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

    void Submit(const DrawList& list) {
        const auto& verts = list.Vertices();
        const auto& idx = list.Indices();
        if (verts.empty() || idx.empty() || list.Commands().empty()) return;
        // A fresh buffer store for every list: the driver never waits for draws that still read the last one.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex2D)), verts.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(), GL_STREAM_DRAW);
        glUniformMatrix4fv(locView_, 1, GL_FALSE, list.view.m);

        uint32_t boundBase = ~0u;
        bool scissor = false;
        for (const auto& cmd : list.Commands()) {
            if (cmd.indexCount == 0) continue;
            if (cmd.baseVertex != boundBase) {
                boundBase = cmd.baseVertex;
                const char* base = reinterpret_cast<const char*>(size_t(boundBase) * sizeof(Vertex2D));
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
            glDrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(size_t(cmd.firstIndex) * sizeof(uint16_t)));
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
    GLuint program_ = 0, vbo_ = 0, ibo_ = 0, vs_ = 0, fs_ = 0;
    bool linked_ = false;
    GLint locView_ = -1, locTex_ = -1;
    int width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<Renderer> CreateGLRenderer() {
    return std::make_unique<GLRenderer>();
}

}  // namespace fw
