#include "engine/scene/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fw {

namespace {
// No text with fewer digits than this reads back as v, so the search below can start there. The library's shortest
// form says at once (where it has one for floats); without it the search starts at 1 digit.
int FewestDigits(float v) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    if (r.ec == std::errc()) {
        int n = 0;
        for (const char* p = buf; p < r.ptr && *p != 'e'; ++p) n += *p >= '0' && *p <= '9';
        return std::clamp(n, 1, 9);
    }
#endif
    (void)v;
    return 1;
}

// Digits and decimal exponent of the shortest scientific form, correctly rounded, that reads back as v.
void ShortestDigits(float v, std::string& digits, int& exponent) {
    char buf[64];
    for (int precision = FewestDigits(v); precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    // buf is "d.ddde[+-]xx"
    const char* e = std::strchr(buf, 'e');
    exponent = std::atoi(e + 1);
    digits.clear();
    for (const char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}
}  // namespace

std::string FormatFloat(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";
    std::string out = v < 0 ? "-" : "";
    float a = std::fabs(v);
    std::string digits;
    int exp10 = 0;
    ShortestDigits(a, digits, exp10);
    if (exp10 >= 15 || exp10 < -5) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exp10 < 0 ? "E-" : "E+";
        char eb[16];
        std::snprintf(eb, sizeof eb, "%02d", std::abs(exp10));
        return out + eb;
    }
    int pointPos = exp10 + 1;  // digits before the decimal point
    if (pointPos <= 0) {
        out += "0.";
        out.append(size_t(-pointPos), '0');
        out += digits;
    } else if (size_t(pointPos) >= digits.size()) {
        out += digits;
        out.append(size_t(pointPos) - digits.size(), '0');
    } else {
        out += digits.substr(0, size_t(pointPos));
        out += ".";
        out += digits.substr(size_t(pointPos));
    }
    return out;
}

std::string FormatInt(long long v) {
    return std::to_string(v);
}

std::string FormatThousands(long long v) {
    std::string d = std::to_string(v < 0 ? -(unsigned long long)v : (unsigned long long)v);
    std::string out;
    int count = 0;
    for (auto it = d.rbegin(); it != d.rend(); ++it) {
        if (count && count % 3 == 0) out.push_back(',');
        out.push_back(*it);
        ++count;
    }
    if (v < 0) out.push_back('-');
    return {out.rbegin(), out.rend()};
}

std::optional<float> ParseFloat(std::string_view text) {
    size_t b = 0, e = text.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (b < e && space(text[b])) ++b;
    while (e > b && space(text[e - 1])) --e;
    std::string_view t = text.substr(b, e - b);
    if (t.empty()) return std::nullopt;
    // Only plain decimal forms: an optional sign, digits with at most one point, an optional exponent.
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    size_t mantissaDigits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            ++mantissaDigits;
        else if (t[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    std::string s(t);
    float v = std::strtof(s.c_str(), nullptr);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

namespace {
// The length of the UTF-8 sequence that starts at `i`, or 0 when the bytes there are not one.
size_t Utf8Length(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    unsigned c = byte(i);
    if (c < 0x80) return 1;
    size_t n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    // The second byte rules out overlong forms, surrogates and code points beyond U+10FFFF.
    unsigned lo = c == 0xe0 ? 0xa0 : c == 0xf0 ? 0x90 : 0x80;
    unsigned hi = c == 0xed ? 0x9f : c == 0xf4 ? 0x8f : 0xbf;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
    return n;
}

// Characters that steer a terminal or hide in a line without showing: the C1 controls (a terminal's escapes),
// line and paragraph separators, the direction overrides and the byte-order mark.
bool Invisible(std::string_view s, size_t i, size_t n) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (n == 2) return byte(0) == 0xc2 && byte(1) < 0xa0;
    if (n != 3) return false;
    unsigned cp = (byte(0) & 0x0fu) << 12 | (byte(1) & 0x3fu) << 6 | (byte(2) & 0x3fu);
    return cp == 0x2028 || cp == 0x2029 || (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069) ||
           cp == 0xfeff;
}
}  // namespace

std::string Excerpt(std::string_view text, size_t maxChars) {
    std::string out;
    size_t i = 0, chars = 0;
    for (; i < text.size() && chars < maxChars; ++chars) {
        size_t n = Utf8Length(text, i);
        auto c = static_cast<unsigned char>(text[i]);
        if (n == 0 || c < 0x20 || c == 0x7f || Invisible(text, i, n)) {
            // The whole character, so that it counts as one.
            for (size_t k = 0; k < std::max<size_t>(n, 1); ++k) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[i + k]));
                out += hex;
            }
            i += std::max<size_t>(n, 1);
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    if (i < text.size()) out += "...";
    return out;
}

std::string FormatVec(float x, float y, float z) {
    return "(" + FormatFloat(x) + ", " + FormatFloat(y) + ", " + FormatFloat(z) + ")";
}
std::string FormatVec(float x, float y) {
    return "(" + FormatFloat(x) + ", " + FormatFloat(y) + ")";
}

}  // namespace fw
