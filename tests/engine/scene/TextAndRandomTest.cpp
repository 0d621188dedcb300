/*
 * Checks how numbers are printed and parsed, how foreign text is cut and escaped, and how the
 * random generators repeat. Float printing is held against a reference built from the C library:
 * FewestDigits finds the shortest digits that read back as the same float, DigitsOf reduces the
 * printed text to comparable digits, and the sweep test compares the two over many bit patterns.
 * The random tests share one static generator, so each seeds it before drawing from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <limits>

#include "engine/scene/Random.h"
#include "engine/scene/Text.h"
#include "engine/scene/Object.h"

using namespace fw;

TEST(Text, FloatsPrintShortestRoundTrip) {
    struct Case {
        float v;
        const char* text;
    };
    for (Case c : {Case{5, "5"}, Case{2.5f, "2.5"}, Case{7.01f, "7.01"}, Case{-7.01f, "-7.01"}, Case{0, "0"},
                   Case{123.5f, "123.5"}, Case{120, "120"}, Case{0.1f, "0.1"}, Case{1e6f, "1000000"},
                   Case{0.0001f, "0.0001"}, Case{16777216.0f, "16777216"}, Case{1.0f / 3, "0.33333334"},
                   Case{17.777779f, "17.777779"}, Case{-0.5f, "-0.5"}}) {
        EXPECT_EQ(FormatFloat(c.v), c.text) << c.text;
        auto back = ParseFloat(FormatFloat(c.v));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.v);
    }
    // NaN is unequal to itself, and ParseFloat refuses the text "NaN", so it can't go through the
    // round-trip loop above.
    EXPECT_EQ(FormatFloat(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(FormatVec(1, 2.5f, -3), "(1, 2.5, -3)");
}

namespace {
// The digits a float must print with: the fewest that, correctly rounded, read back as it (trailing zeros dropped).
std::string FewestDigits(float v) {
    char buf[64];
    // Nine significant digits identify any finite float, so a match is found by then. %e puts one
    // digit before the point, hence precision - 1: 2.5f fails with one digit and matches as
    // "2.5e+00".
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    std::string d;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.push_back(*p);
    while (d.size() > 1 && d.back() == '0') d.pop_back();
    return d;
}
// The significant digits of a printed float.
std::string DigitsOf(const std::string& text) {
    std::string d;
    // Without an 'E', find gives npos and substr keeps the whole text. Leading zeros only place
    // the point, so "0.0001" becomes "1". Zero itself would come out empty while FewestDigits
    // gives "0", so it must stay out of the sweep.
    for (char c : text.substr(0, text.find('E')))
        if (c >= '0' && c <= '9' && !(d.empty() && c == '0')) d.push_back(c);
    while (d.size() > 1 && d.back() == '0') d.pop_back();
    return d;
}
// std::bit_cast is missing from the browser build's standard library.
float FloatOf(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
uint32_t BitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
}  // namespace

TEST(Text, FloatsPrintTheFewestCorrectlyRoundedDigitsAcrossTheRange) {
    std::vector<float> values;
    // 0x7f800000 is the bit pattern of infinity, so the sweep covers positive finite floats from
    // the smallest subnormal up. The odd step keeps the low mantissa bits changing and gives some
    // 32,600 values.
    for (uint32_t bits = 1; bits < 0x7f800000u; bits += 65521) values.push_back(FloatOf(bits));
    // Powers of two and their neighbours, where the gap below is half the gap above.
    for (uint32_t e = 1; e < 255; ++e)
        for (uint32_t bits : {e << 23, (e << 23) + 1, (e << 23) - 1}) values.push_back(FloatOf(bits));
    for (float v : {0.95105654f, 0.309017f, 10.28519f, 27.0f, 10.8f, 17.78f, 1234.0f, 3.4028235e38f, 1.17549435e-38f})
        values.push_back(v);
    int wrong = 0;
    for (float v : values) {
        std::string text = FormatFloat(v);
        // Both halves are needed: reading back alone would let surplus digits through, and the
        // digits alone would miss a misplaced point or a wrong exponent.
        bool ok = std::strtof(text.c_str(), nullptr) == v && DigitsOf(text) == FewestDigits(v);
        if (!ok && ++wrong <= 5) ADD_FAILURE() << BitsOf(v) << " printed as " << text;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Text, ParsingAcceptsWhatPeopleTypeAndRejectsTheRest) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // strtof alone would take "NaN", "Infinity" and "0x10"; here only finite decimal numbers pass,
    // with blanks around them allowed, and 1e999 fails because it overflows a float.
    for (Case c : {Case{"7.5", true, 7.5f}, Case{"-3", true, -3},   Case{" 2 ", true, 2},       Case{"0", true, 0},
                   Case{"+4", true, 4},     Case{".5", true, 0.5f}, Case{"5.", true, 5},        Case{"1e3", true, 1000},
                   Case{"abc", false, 0},   Case{"", false, 0},     Case{"  ", false, 0},       Case{"7.5x", false, 0},
                   Case{"1.2.3", false, 0}, Case{"NaN", false, 0},  Case{"Infinity", false, 0}, Case{"-inf", false, 0},
                   Case{"1e999", false, 0}, Case{"0x10", false, 0}, Case{"-", false, 0},        Case{"1e", false, 0}}) {
        auto v = ParseFloat(c.text);
        EXPECT_EQ(bool(v), c.ok) << "'" << c.text << "'";
        if (v && c.ok) {
            EXPECT_EQ(*v, c.value) << c.text;
        }
    }
}

TEST(Text, AnExcerptOfOutsideTextIsShortAndPrintable) {
    struct Case {
        std::string text;
        std::string excerpt;
    };
    // The limit counts characters, not bytes: 39 letters and one three-byte 返 make 40, and what
    // follows becomes "...". The length 14 is passed because a plain literal would end at its
    // embedded zero byte.
    const Case cases[] = {
        {"Button_返回游戏", "Button_返回游戏"},
        {std::string(5'000'000, 'x'), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."},  // 40 characters
        {std::string("key\0-down\ttab\x7f", 14), "key\\x00-down\\x09tab\\x7f"},
        {"bad \xff\xfe bytes", "bad \\xff\\xfe bytes"},
        {"overlong \xc0\xaf, surrogate \xed\xa0\x80", "overlong \\xc0\\xaf, surrogate \\xed\\xa0\\x80"},
        {"cut \xe8\xbf", "cut \\xe8\\xbf"},  // a sequence the end of the text cuts short
        // A terminal's escape in its C1 form, a line separator, a direction override and the byte-order mark.
        {"csi \xc2\x9b"
         "2J, \xe2\x80\xa8line, \xe2\x80\xaeleft, \xef\xbb\xbf"
         "mark, \xc2\xa0nbsp",
         "csi \\xc2\\x9b2J, \\xe2\\x80\\xa8line, \\xe2\\x80\\xaeleft, \\xef\\xbb\\xbfmark, \xc2\xa0nbsp"},
        {std::string(39, 'a') + "返回", std::string(39, 'a') + "返..."},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.excerpt);
        EXPECT_EQ(Excerpt(c.text), c.excerpt);
    }
    EXPECT_EQ(Excerpt("abcdef", 3), "abc...");
}

TEST(Text, ThousandsSeparators) {
    EXPECT_EQ(FormatThousands(1234), "1,234");
    EXPECT_EQ(FormatThousands(0), "0");
    EXPECT_EQ(FormatThousands(999), "999");
    EXPECT_EQ(FormatThousands(-1234567), "-1,234,567");
    EXPECT_EQ(FormatThousands(1000000), "1,000,000");
}

TEST(Random, SeededDrawsRepeatAndStayInRange) {
    Random::Seed(42);
    std::vector<float> a;
    for (int i = 0; i < 100; ++i) a.push_back(Random::Value());
    Random::Seed(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Value(), a[i]);
    for (int i = 0; i < 10000; ++i) {
        float v = Random::Range(-2, 3);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 3);
        int k = Random::Index(4);
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 4);
        Vec2 p = Random::InsideUnitCircle();
        EXPECT_LE(p.SqrLength(), 1.0f);
    }
    // With nothing to choose from the result is still 0, which is no valid index, so callers must
    // check for emptiness first.
    EXPECT_EQ(Random::Index(0), 0);
}

TEST(Random, AStreamOfOnesOwnRepeatsItsSeedAndLeavesTheSharedDrawsAlone) {
    Random::Seed(7);
    std::vector<float> shared;
    for (int i = 0; i < 20; ++i) shared.push_back(Random::Value());
    RandomStream a(2024), b(2024);
    // Puts the shared generator back where the reference was drawn. Its draws then alternate with
    // those of a and b, so a stream that drew from it would shift the sequence.
    Random::Seed(7);
    for (int i = 0; i < 20; ++i) {
        float va = a.Value();
        EXPECT_EQ(va, b.Value());
        EXPECT_GE(va, 0.0f);
        EXPECT_LE(va, 1.0f);
        EXPECT_EQ(Random::Value(), shared[size_t(i)]);
    }
    // The shared generator is such a stream: the same seed, the same numbers.
    RandomStream same(7);
    Random::Seed(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(same.NextU32(), Random::NextU32());
}

TEST(TypeNames, AreSimpleClassNames) {
    // A local type's full name includes the test it sits in, so "Local" shows that qualifiers are
    // dropped.
    struct Local {};
    EXPECT_EQ(TypeName<LifeToken>(), "LifeToken");
    EXPECT_EQ(TypeName<Local>(), "Local");
}
