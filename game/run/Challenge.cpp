/*
 * Packs a run's seed, loadout, score and ghost path into a short text, and reads it back with a
 * reason for each refusal. Writing lays out bytes, appends a checksum and turns them into Base64
 * behind a prefix and version; reading undoes this in reverse, checking each stage before the next
 * relies on it. Path points become whole quanta, and after the first point only the change of the
 * step is stored, in variable-length bit codes. Encode and Read_Challenge must agree on field
 * order and bit layout, so a change to one needs its match in the other.
 */
#include "game/run/Challenge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::string_view Prefix = "fw";
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Hundredths of a unit past this are no place a bird can be: such a text is damaged.
constexpr int64_t Max_Coordinate = 100000000;

// Rounds to whole quanta. NaN and infinity become 0, and the clamp comes before the cast so that
// the integer is in range.
int64_t Q(float v) {
    double q = std::nearbyint(double(v) / Ghost_Path::Quantum);
    if (!std::isfinite(q)) return 0;
    return int64_t(std::clamp(q, double(-Max_Coordinate), double(Max_Coordinate)));
}
float Unq(int64_t q) {
    return float(double(q) * Ghost_Path::Quantum);
}

// Folds the sign into the lowest bit so that small changes either way stay small: 0, -1, 1, -2
// become 0, 1, 2, 3. Unzig reverses it.
uint64_t Zig(int64_t n) {
    return (uint64_t(n) << 1) ^ uint64_t(n >> 63);
}
int64_t Unzig(uint64_t u) {
    return int64_t(u >> 1) ^ -int64_t(u & 1);
}

uint32_t Fnv1a(const uint8_t* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

struct Bytes {
    std::vector<uint8_t> out;
    // Byte sets this to 0, so whole bytes and bit runs never share a byte; Reader::Byte skips the
    // rest of a begun byte to match.
    int bitsFree = 0;  // in the last byte, while bits are written

    void Byte(uint8_t b) {
        out.push_back(b);
        bitsFree = 0;
    }
    // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
    // Zero still takes one byte.
    void Varint(uint64_t v) {
        do {
            uint8_t b = v & 0x7f;
            v >>= 7;
            Byte(uint8_t(b | (v ? 0x80 : 0)));
        } while (v);
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) Byte(uint8_t(v >> (8 * i)));
    }
    void Bits(uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bitsFree == 0) {
                out.push_back(0);
                bitsFree = 8;
            }
            --bitsFree;
            if ((v >> i) & 1) out.back() |= uint8_t(1u << bitsFree);
        }
    }
    // Exponential Golomb code: n + 2^k in binary, led by as many zeros as it has bits beyond k +
    // 1. For n = 5 and k = 1, m is 7 (111), so one zero goes first and 0111 is written. A larger k
    // makes big values shorter and small ones longer.
    void Golomb(uint64_t n, int k) {
        uint64_t m = n + (uint64_t(1) << k);
        int width = 64 - __builtin_clzll(m);
        Bits(0, width - 1 - k);
        Bits(m, width);
    }
};

// The length of what Bytes::Golomb writes, without writing it; n = 5 and k = 1 give 2 * 3 - 1 - 1
// = 4 bits. Best_Width compares widths with it, so it has to follow any change of the code.
int Golomb_Bits(uint64_t n, int k) {
    uint64_t m = n + (uint64_t(1) << k);
    int width = 64 - __builtin_clzll(m);
    return 2 * width - 1 - k;
}

struct Reader {
    const std::vector<uint8_t>& in;
    size_t end;  // the checksum is not read as data
    size_t at = 0;
    int bit = 0;  // bits already taken from in[at] while reading bits
    bool bad = false;

    bool Byte(uint8_t& b) {
        if (bit) ++at, bit = 0;
        // The assignment makes this return false and set bad in one expression.
        if (at >= end) return !(bad = true);
        b = in[at++];
        return true;
    }
    bool Varint(uint64_t& v) {
        v = 0;
        // Ten bytes at most; if the tenth still announces another, the read fails.
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b;
            if (!Byte(b)) return false;
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return !(bad = true);
    }
    bool U32(uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(b)) return false;
            v |= uint32_t(b) << (8 * i);
        }
        return true;
    }
    bool Bit(int& b) {
        if (at >= end) return !(bad = true);
        b = (in[at] >> (7 - bit)) & 1;
        if (++bit == 8) bit = 0, ++at;
        return true;
    }
    bool Golomb(int k, uint64_t& n) {
        int zeros = 0, b = 0;
        for (;;) {
            if (!Bit(b)) return false;
            if (b) break;
            // No step of a bird needs more than 40 bits.
            if (++zeros > 40) return !(bad = true);
        }
        // The 1 that ended the zeros is the top bit of m. At most 40 zeros and a k of 15 make m 56
        // bits long, so it fits. Reading 0111 with k = 1 takes two more bits, giving m = 7 and n =
        // 5.
        uint64_t m = 1;
        for (int i = 0; i < zeros + k; ++i) {
            if (!Bit(b)) return false;
            m = (m << 1) | uint64_t(b);
        }
        n = m - (uint64_t(1) << k);
        return true;
    }
};

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string s;
    s.reserve((bytes.size() * 4 + 2) / 3);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        size_t n = std::min<size_t>(3, bytes.size() - i);
        if (n > 1) v |= uint32_t(bytes[i + 1]) << 8;
        if (n > 2) v |= bytes[i + 2];
        // A group of n bytes gives n + 1 characters and no padding: one left-over byte makes two
        // characters with four zero bits to spare, two make three with two to spare.
        for (size_t c = 0; c < n + 1; ++c) s += Alphabet[(v >> (18 - 6 * c)) & 63];
    }
    return s;
}

// The inverse of Alphabet, so both must change together; -1 marks a character outside it.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

std::string Shown_Char(unsigned char c) {
    if (c >= 0x21 && c < 0x7f) return std::string("'") + char(c) + "'";
    static const char hex[] = "0123456789ABCDEF";
    return std::string("\\x") + hex[c >> 4] + hex[c & 15];
}

// The axis's code width that spends the fewest bits on these values.
int Best_Width(const std::vector<uint64_t>& values) {
    // Widths stop at 15 because both axes share one byte, four bits each. Ties go to the smaller
    // width, and an empty list gives 0.
    int best = 0;
    long long bestBits = -1;
    for (int k = 0; k < 16; ++k) {
        long long bits = 0;
        for (uint64_t v : values) bits += Golomb_Bits(v, k);
        if (bestBits < 0 || bits < bestBits) best = k, bestBits = bits;
    }
    return best;
}

std::string Encode(const Challenge& c, size_t samples) {
    Bytes b;
    b.Byte(uint8_t(Challenge::Version));
    b.Varint(c.seed);
    // Bit 0 holds the skin, bit 1 the weapon and the bits above them the launcher: 1, 2 and
    // launcher 2 (8) add up to 11.
    b.Byte(uint8_t((c.skin == PlayerSkinType::S_木身 ? 1 : 0) | (c.weapon == PlayerWeaponryType::W_草帽 ? 2 : 0) |
                   (std::clamp(c.shooter_id, 0, 2) << 2)));
    uint32_t score;
    // A score that is negative or not finite is written as 0, since the reader refuses both.
    float s = std::isfinite(c.score) ? std::max(0.0f, c.score) : 0.0f;
    std::memcpy(&score, &s, 4);
    b.U32(score);
    b.Varint(samples);
    if (samples > 0) {
        std::vector<int64_t> x(samples), y(samples);
        for (size_t i = 0; i < samples; ++i) x[i] = Q(c.ghost.points[i].x), y[i] = Q(c.ghost.points[i].y);
        b.Varint(Zig(x[0]));
        b.Varint(Zig(y[0]));
        // A bird moves at an even speed most of the time: the change of its step is mostly nothing.
        std::vector<uint64_t> dx, dy;
        // Starting from a zero step stores the first step whole. For x = 100, 103, 106, 110 the
        // steps are 3, 3, 4 and their changes 3, 0, 1, written as 6, 0, 2.
        int64_t px = 0, py = 0;
        for (size_t i = 1; i < samples; ++i) {
            int64_t sx = x[i] - x[i - 1], sy = y[i] - y[i - 1];
            dx.push_back(Zig(sx - px));
            dy.push_back(Zig(sy - py));
            px = sx, py = sy;
        }
        int kx = Best_Width(dx), ky = Best_Width(dy);
        // Written even for a single point, because the reader expects it whenever there are
        // samples.
        b.Byte(uint8_t(kx | (ky << 4)));
        for (size_t i = 0; i < dx.size(); ++i) {
            b.Golomb(dx[i], kx);
            b.Golomb(dy[i], ky);
        }
    }
    // Covers every byte before it, and starts on a fresh byte after the path's bits.
    b.U32(Fnv1a(b.out.data(), b.out.size()));
    return std::string(Prefix) + std::to_string(Challenge::Version) + "." + Base64(b.out);
}

}  // namespace

fw::Vec2 Ghost_Path::At(float seconds) const {
    if (points.empty()) return {};
    // Written as a negation so that NaN also gives the first point.
    if (!(seconds > 0)) return points.front();
    float f = seconds / Interval;
    size_t i = size_t(f);
    if (i + 1 >= points.size()) return points.back();
    // An f of 2.25 gives the point a quarter of the way from points[2] to points[3].
    float t = f - float(i);
    return points[i] + (points[i + 1] - points[i]) * t;
}

void Ghost_Path::Quantise() {
    // The same rounding that writing and reading apply, so the path in memory matches the one a
    // reader gets.
    for (fw::Vec2& p : points) p = {Unq(Q(p.x)), Unq(Q(p.y))};
}

std::string Write_Challenge(const Challenge& c) {
    size_t samples = std::min(c.ghost.points.size(), size_t(Ghost_Path::Max_Samples));
    std::string text = Encode(c, samples);
    // A text that is too long loses the end of its path, a tenth at a time (1000, 900, 810).
    // Integer division takes 1 to 0, so the loop ends.
    while (text.size() > Challenge::Max_Text && samples > 0) {
        samples = samples * 9 / 10;
        text = Encode(c, samples);
    }
    return text;
}

Challenge_Read Read_Challenge(std::string_view text) {
    Challenge_Read r;
    using F = Challenge_Read::Fault;
    auto fail = [&r](std::string why, F fault = F::Damaged) {
        r.error = std::move(why);
        r.fault = fault;
        return r;
    };
    if (text.empty()) return fail("it is empty", F::Empty);
    if (text.size() > Challenge::Max_Text)
        return fail("it is too long (" + std::to_string(text.size()) + " characters, a challenge has at most " +
                        std::to_string(Challenge::Max_Text) + ")",
                    F::Too_Long);
    size_t dot = text.find('.');
    if (text.substr(0, Prefix.size()) != Prefix || dot == std::string_view::npos)
        return fail("it is not a challenge", F::Not_A_Challenge);
    std::string_view version = text.substr(Prefix.size(), dot - Prefix.size());
    // Tested before the body is decoded, so another version is reported as such and not as damage.
    if (version != std::to_string(Challenge::Version))
        return fail("it comes from another version of the game (" +
                        std::string(text.substr(0, std::min(dot, size_t(12)))) + ")",
                    F::Other_Version);
    std::string_view body = text.substr(dot + 1);
    std::vector<uint8_t> bytes;
    bytes.reserve(body.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        int v = Sextet(body[i]);
        if (v < 0)
            return fail("it has a character no challenge has (" + Shown_Char((unsigned char)body[i]) + " at " +
                            std::to_string(dot + 2 + i) + ")",
                        F::Bad_Character);
        // Old bits fall off the top of acc; only the lowest `bits` of them are still pending. Four
        // characters leave 6, 4, 2 and 0 bits pending in turn, yielding three bytes.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(uint8_t(acc >> bits));
        }
    }
    // Whole bytes leave 0, 2 or 4 bits over, and nothing in them.
    if (bits == 6 || (acc & ((1u << bits) - 1)) != 0 || bytes.size() < 5)
        return fail("it is damaged (cut short or changed)");
    uint32_t check = 0;
    // Lowest byte first, as Bytes::U32 wrote it. At least five bytes are present here, so the
    // index cannot run below zero.
    for (int i = 0; i < 4; ++i) check |= uint32_t(bytes[bytes.size() - 4 + size_t(i)]) << (8 * i);
    if (check != Fnv1a(bytes.data(), bytes.size() - 4)) return fail("it is damaged (cut short or changed)");

    Reader in{bytes, bytes.size() - 4};
    Challenge c;
    uint8_t version_byte = 0, loadout = 0;
    uint64_t samples = 0;
    uint32_t scoreBits = 0;
    if (!in.Byte(version_byte) || version_byte != Challenge::Version || !in.Varint(c.seed) || !in.Byte(loadout) ||
        !in.U32(scoreBits) || !in.Varint(samples))
        return fail("it is damaged (its header)");
    // Shifting keeps all the upper bits, so this refuses launcher 3 and any stray higher bit
    // alike.
    if ((loadout >> 2) > 2) return fail("it is damaged (its loadout)");
    c.skin = loadout & 1 ? PlayerSkinType::S_木身 : PlayerSkinType::S_羽身;
    c.weapon = loadout & 2 ? PlayerWeaponryType::W_草帽 : PlayerWeaponryType::W_机关帽;
    c.shooter_id = loadout >> 2;
    std::memcpy(&c.score, &scoreBits, 4);
    if (!std::isfinite(c.score) || c.score < 0 || c.score > 1e9f) return fail("it is damaged (its score)");
    // Checked before the reserve below, so a wrong count cannot ask for a huge allocation.
    if (samples > uint64_t(Ghost_Path::Max_Samples)) return fail("it is damaged (its path is too long)");
    if (samples > 0) {
        uint64_t zx, zy;
        uint8_t widths;
        if (!in.Varint(zx) || !in.Varint(zy) || !in.Byte(widths)) return fail("it is damaged (its path)");
        auto sane = [](int64_t v) { return v >= -Max_Coordinate && v <= Max_Coordinate; };
        int64_t x = Unzig(zx), y = Unzig(zy), sx = 0, sy = 0;
        if (!sane(x) || !sane(y)) return fail("it is damaged (its path)");
        int kx = widths & 15, ky = widths >> 4;
        c.ghost.points.reserve(size_t(samples));
        c.ghost.points.push_back({Unq(x), Unq(y)});
        for (uint64_t i = 1; i < samples; ++i) {
            uint64_t ux, uy;
            if (!in.Golomb(kx, ux) || !in.Golomb(ky, uy)) return fail("it is damaged (its path)");
            // Undoes the two differences: changes 3, 0, 1 give steps 3, 3, 4, and from 100 the
            // points 103, 106, 110. Checking the step and then the point each round keeps the sums
            // far from overflow.
            sx += Unzig(ux), sy += Unzig(uy);
            if (!sane(sx) || !sane(sy)) return fail("it is damaged (its path)");
            x += sx, y += sy;
            if (!sane(x) || !sane(y)) return fail("it is damaged (its path)");
            c.ghost.points.push_back({Unq(x), Unq(y)});
        }
    }
    // The bits end in the last byte before the check.
    if (in.bit) ++in.at;
    if (in.at != in.end) return fail("it is damaged (it runs on past its path)");
    // The decoded values stay in a local until every check has passed, so a refused text never
    // hands over a half-filled challenge.
    r.challenge = std::move(c);
    return r;
}
