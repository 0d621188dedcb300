/*
 * Encodes RGBA pixels, four bytes each, as a PNG in memory through stb_image_write, and optionally
 * writes the result to a file. An empty vector from EncodePng means failure, and WritePng relies
 * on that to leave the file untouched.
 */
#include <cstdio>

#include "engine/render/Renderer.h"

// Kept private to this file so that another library's copy of stb_image_write cannot clash with ours.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace fw {

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> out;
    // The factors are widened before multiplying, so a large picture cannot overflow int in the
    // size check.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return out;
    auto sink = [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<uint8_t>*>(ctx);
        auto* b = static_cast<uint8_t*>(data);
        o->insert(o->end(), b, b + size);
    };
    // A failed encode may have left partial output, so it is dropped.
    if (!stbi_write_png_to_func(sink, &out, width, height, 4, rgba.data(), width * 4)) out.clear();
    return out;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> png = EncodePng(rgba, width, height);
    if (png.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose comes first in the expression so that the file is closed even after a short write; it
    // can also report buffered data that failed to reach the disk.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace fw
