#include "engine/platform/web/WebStorage.h"

#include <emscripten/emscripten.h>

#include <vector>

#include "engine/platform/Accessibility.h"
#include "engine/scene/Text.h"

namespace fw {

namespace {

// Local storage throws where the page may not use it, so every use is guarded. (Kept from the formatter: it would
// split JavaScript's "===".)
// clang-format off

// The item's length in UTF-8 bytes; -1 when there is none, -2 when local storage cannot be used.
EM_JS(int, fw_storage_length, (const char* key), {
    try {
        var v = window.localStorage.getItem(UTF8ToString(key));
        return v === null ? -1 : lengthBytesUTF8(v);
    } catch (e) {
        return -2;
    }
});

EM_JS(void, fw_storage_copy, (const char* key, char* out, int size), {
    var v = null;
    try { v = window.localStorage.getItem(UTF8ToString(key)); } catch (e) {}
    stringToUTF8(v === null ? String() : v, out, size);
});

// 1, or 0 with the browser's reason in `why`. With `kept` set, the item's old value is first copied there: a full
// storage then refuses that copy and the old value stays where it was.
EM_JS(int, fw_storage_set, (const char* key, const char* text, const char* kept, char* why, int whySize), {
    try {
        var s = window.localStorage;
        var k = UTF8ToString(key);
        if (kept) {
            var old = s.getItem(k);
            if (old !== null) s.setItem(UTF8ToString(kept), old);
        }
        s.setItem(k, UTF8ToString(text));
        return 1;
    } catch (e) {
        stringToUTF8(String(e && e.message ? e.message : e), why, whySize);
        return 0;
    }
});

EM_JS(int, fw_prefers_reduced_motion, (), {
    try {
        return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

class WebStorage final : public DeviceStorage {
  public:
    explicit WebStorage(std::string prefix) : prefix_(std::move(prefix)) {}

    ReadResult Read(std::string_view name) override {
        std::string key = Key(name);
        int n = fw_storage_length(key.c_str());
        if (n == -1) return {};
        if (n < 0) return {Found::Unreadable, {}, "this page may not use the browser's local storage"};
        if (size_t(n) > kMaxDocumentBytes)
            return {Found::Unreadable, {}, key + " is larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MB"};
        std::vector<char> buf(size_t(n) + 1);
        fw_storage_copy(key.c_str(), buf.data(), n + 1);
        return {Found::Yes, std::string(buf.data(), size_t(n)), {}};
    }

    bool Write(std::string_view name, std::string_view text, std::string& error) override {
        std::string key = Key(name), body(text);
        return Set(key.c_str(), body.c_str(), nullptr, error);
    }

    bool ReplaceKeepingOld(std::string_view name, std::string_view text, std::string& kept,
                           std::string& error) override {
        std::string key = Key(name), body(text);
        kept = key + ".bad";
        return Set(key.c_str(), body.c_str(), kept.c_str(), error);
    }

    std::string Where(std::string_view name) const override {
        return "the browser's local storage (" + Key(name) + ")";
    }

  private:
    std::string Key(std::string_view name) const { return prefix_ + std::string(name); }

    static bool Set(const char* key, const char* text, const char* kept, std::string& error) {
        char why[256] = {0};
        if (fw_storage_set(key, text, kept, why, int(sizeof why))) return true;
        error = "the browser's local storage refused it: " + Excerpt(why, 120);
        return false;
    }

    std::string prefix_;
};

}  // namespace

std::unique_ptr<DeviceStorage> CreateWebStorage(std::string prefix) {
    return std::make_unique<WebStorage>(std::move(prefix));
}

bool SystemPrefersReducedMotion() {
    return fw_prefers_reduced_motion() != 0;
}

}  // namespace fw
