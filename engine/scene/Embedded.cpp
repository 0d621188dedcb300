/*
 * Keeps one process-wide table from file name to byte view. Register stores only the view, so the
 * bytes must outlive every later Find.
 */
#include "engine/scene/Embedded.h"

#include <map>
#include <string>

namespace fw {

namespace {
// Built on first use, so static initialisers elsewhere may register in any order.
std::map<std::string, std::string_view, std::less<>>& Files() {
    static std::map<std::string, std::string_view, std::less<>> files;
    return files;
}
}  // namespace

void Embedded::Register(std::string_view name, const unsigned char* data, size_t size) {
    Files()[std::string(name)] = std::string_view(reinterpret_cast<const char*>(data), size);
}

std::string_view Embedded::Find(std::string_view name) {
    auto it = Files().find(name);
    return it == Files().end() ? std::string_view{} : it->second;
}

}  // namespace fw
