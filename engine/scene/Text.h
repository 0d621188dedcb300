// The text forms of numbers that the game prints and reads.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// The shortest text that reads back as the same float, without an exponent for ordinary magnitudes:
// 5 -> "5", 2.5 -> "2.5", 7.01 -> "7.01", -0.125 -> "-0.125". Not-a-number and infinities read "NaN", "Infinity".
std::string FormatFloat(float v);
std::string FormatInt(long long v);
// 1234 -> "1,234"; -1234567 -> "-1,234,567".
std::string FormatThousands(long long v);
// Reads what a person types ("7.5", "-3", " 2 ", "1e3"); rejects anything else, including text that only starts
// with a number, and numbers that are not finite.
std::optional<float> ParseFloat(std::string_view text);
// A whole number that is the whole text ("42", "-3"; not " 42", "4x" or one out of T's range).
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}
// "(x, y, z)" with each coordinate in the float text form.
std::string FormatVec(float x, float y, float z);
std::string FormatVec(float x, float y);
// A short quote of outside text for a message: at most `maxChars` characters, each control character (C0 and C1,
// and the invisible ones that break or turn a line: separators, direction overrides, the byte-order mark) or byte
// that is not UTF-8 written as \xNN, and "..." where the text was cut. A 5 MB line quotes as a few dozen bytes.
std::string Excerpt(std::string_view text, size_t maxChars = 40);

}  // namespace fw
