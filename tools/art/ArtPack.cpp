// Packs the rasterised art into atlas pages with a JSON index:
//   fw_artpack --out DIR [--max-page N] [--bundle FILE] SOURCE.svg PICTURE.png [SOURCE.svg PICTURE.png ...]
// --bundle also writes the index with every packed picture's source beside it ({"index": ..., "sources": {name:
// SVG text}}), which the browser build rasterises into the atlas pages itself instead of downloading them.
// Each picture takes its name from its source's file name and its pixels per unit, pivot and tiling from the
// source's root <svg>. A source or picture that cannot be read is left out with a warning, so one broken drawing
// never stops the build; the index then simply lacks it.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Art.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Log.h"

namespace {

bool ReadAll(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

std::string Stem(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

int Usage() {
    std::cerr << "usage: fw_artpack --out DIR [--max-page N] [--bundle FILE] SOURCE.svg PICTURE.png ...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, bundlePath;
    int maxPage = 2048;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--bundle" && i + 1 < argc) {
            bundlePath = argv[++i];
        } else if (a == "--max-page" && i + 1 < argc) {
            maxPage = std::atoi(argv[++i]);
        } else {
            files.push_back(a);
        }
    }
    if (out.empty() || files.size() % 2 != 0) return Usage();

    std::vector<fw::ArtPicture> pictures;
    nlohmann::ordered_json sources = nlohmann::ordered_json::object();
    for (size_t i = 0; i < files.size(); i += 2) {
        const std::string &svgPath = files[i], &pngPath = files[i + 1];
        fw::ArtPicture p;
        std::string text, error, warning;
        if (!ReadAll(svgPath, text)) {
            fw::Log::Warning("art: " + svgPath + " can't be read; left out");
            continue;
        }
        if (!fw::ParseArtSource(text, p.info, error, warning)) {
            fw::Log::Warning("art: " + svgPath + ": " + error + "; left out");
            continue;
        }
        if (!warning.empty()) fw::Log::Warning("art: " + svgPath + ": " + warning);
        p.info.name = Stem(svgPath);
        std::string png;
        int w = 0, h = 0;
        if (!ReadAll(pngPath, png) || png.empty() ||
            !fw::DecodeImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), p.rgba, w, h, error)) {
            fw::Log::Warning("art: " + svgPath + " was not rasterised; left out");
            continue;
        }
        if (w != p.info.width || h != p.info.height) {
            // The rasteriser rounds odd sizes; keep the world size the source asks for.
            p.info.pixelsPerUnit *= float(w) / float(p.info.width);
            p.info.width = w;
            p.info.height = h;
        }
        sources[p.info.name] = text;
        pictures.push_back(std::move(p));
    }

    size_t count = pictures.size();
    fw::ArtAtlas atlas = fw::PackArt(std::move(pictures), maxPage);
    for (size_t i = 0; i < atlas.pages.size(); ++i) {
        const auto& pg = atlas.pages[i];
        std::string path = out + "/atlas" + std::to_string(i) + ".png";
        if (!fw::WritePng(path, pg.rgba, pg.width, pg.height)) {
            std::cerr << "fw_artpack: cannot write " << path << "\n";
            return 1;
        }
    }
    // Pages left over from a larger set of art would only confuse a reader of the folder.
    for (size_t i = atlas.pages.size(); i < 64; ++i) std::remove((out + "/atlas" + std::to_string(i) + ".png").c_str());
    std::string indexJson = fw::ArtIndexJson(atlas, "atlas");
    std::ofstream index(out + "/art.json", std::ios::binary);
    index << indexJson << "\n";
    if (!index) {
        std::cerr << "fw_artpack: cannot write " << out << "/art.json\n";
        return 1;
    }
    if (!bundlePath.empty()) {
        nlohmann::ordered_json bundle;
        bundle["index"] = nlohmann::ordered_json::parse(indexJson);
        bundle["sources"] = std::move(sources);
        std::ofstream b(bundlePath, std::ios::binary);
        b << bundle.dump() << "\n";
        if (!b) {
            std::cerr << "fw_artpack: cannot write " << bundlePath << "\n";
            return 1;
        }
    }
    std::cout << "art: " << count << " pictures in " << atlas.pages.size() << " atlas page(s)\n";
    return 0;
}
