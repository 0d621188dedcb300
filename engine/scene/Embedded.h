// Files compiled into the program (authored data that every platform needs), found by file name.
#pragma once

#include <string_view>

namespace fw {

class Embedded {
  public:
    static void Register(std::string_view name, const unsigned char* data, size_t size);
    // The file's bytes, or an empty view when no such file was embedded.
    static std::string_view Find(std::string_view name);
};

}  // namespace fw
