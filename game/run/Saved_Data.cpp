/*
 * Turns the saved document's JSON text into checked values, and values back into text. Reading
 * first quotes number tokens that JSON cannot hold, then parses without exceptions, then takes the
 * fields one by one through a Reader. The Reader shares the result's list of problems and writes
 * to a value only when its check passes, so a rejected field keeps the default that was there from
 * the start. The tables of best runs are rebuilt through Enter_Top, which also ranks newly
 * finished runs, so their order does not depend on the document.
 */
#include "game/run/Saved_Data.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/scene/Text.h"
#include "game/run/Challenge.h"
#include "game/run/Daily_Course.h"

using json = nlohmann::json;

namespace {

// Keeps the parser's message (the browser build has no exceptions to carry it).
struct Dom_Parser : nlohmann::detail::json_sax_dom_parser<json> {
    // The `false` turns exceptions off in the base parser: a syntax error is then recorded for
    // is_errored() instead of thrown.
    Dom_Parser(json& out) : json_sax_dom_parser(out, false) {}
    std::string error;
    template <class Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& ex) {
        error = ex.what();
        // "[json.exception.parse_error.101] parse error at line 1, ..." reads better without its tag.
        if (auto cut = error.find("] "); error.rfind("[json.", 0) == 0 && cut != std::string::npos)
            error.erase(0, cut + 2);
        // The base still has to see the error: it sets the flag behind is_errored() and returns
        // false, which ends the parse.
        return json_sax_dom_parser::parse_error(at, token, ex);
    }
};

// Takes in signs, the point and letters so that a token such as `-1.5e+10` or `-Infinity` is
// scanned in one piece.
bool Is_Word_Char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '+' ||
           c == '-' || c == '_';
}

// JSON has no NaN or infinity, and a number too large for a double is a parse error: either would lose the whole
// document for one field. Such a token becomes a string, which the field's check then names.
std::string Quote_Non_Finite(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (inString) {
            // Text inside a string is copied as it stands, so a "nan" there is left alone. A
            // backslash takes the next character with it, so an escaped quote does not end the
            // string.
            out += c;
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                inString = false;
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        if (!Is_Word_Char(c)) {
            out += c;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && Is_Word_Char(text[end])) ++end;
        std::string token(text.substr(i, end - i));
        bool keyword = token == "true" || token == "false" || token == "null";
        // The token has at least one character, since the scan began on a word character; only the
        // look at token[1] needs a length check.
        bool number = (token[0] >= '0' && token[0] <= '9') ||
                      (token[0] == '-' && token.size() > 1 && token[1] >= '0' && token[1] <= '9');
        bool nonFinite = false;
        if (number) {
            // strtod gives infinity for a number beyond a double, so `1e999` becomes the string
            // "1e999". It ignores what follows the number, so a malformed `1x` passes unchanged
            // and the parser reports it.
            double v = std::strtod(token.c_str(), nullptr);
            nonFinite = !std::isfinite(v);
        } else if (!keyword) {
            // One sign is dropped and the case folded, so `-Infinity`, `+inf` and `NaN` are all
            // recognised.
            std::string bare = token[0] == '-' || token[0] == '+' ? token.substr(1) : token;
            for (char& ch : bare) ch = char(std::tolower((unsigned char)ch));
            nonFinite = bare == "nan" || bare == "inf" || bare == "infinity";
        }
        // The quotes can go straight around the token: word characters include neither a quote nor
        // a backslash, so nothing needs escaping.
        out += nonFinite ? "\"" + token + "\"" : token;
        i = end;
    }
    return out;
}

// Recognises the strings Quote_Non_Finite makes, and the same words if the document already had
// them in quotes. The whole string must be used up by strtod, so "infinite" does not count.
bool Is_Non_Finite_Text(const json& v) {
    if (!v.is_string()) return false;
    std::string s = v.get<std::string>();
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    return end && *end == 0 && !s.empty() && !std::isfinite(d);
}

// The start of a value's JSON text, up to about `room` bytes (an object only as braces). It stops where the room
// ends, so a list nested a hundred thousand deep costs no more than a short one (serialising it whole would
// overflow the stack).
void Sketch(const json& v, std::string& out, size_t room) {
    // An array adds its bracket before going deeper, so the recursion cannot go further down than
    // `room` levels: 96 for the call in Shown.
    if (out.size() >= room) return;
    if (v.is_array()) {
        out += '[';
        for (size_t i = 0; i < v.size() && out.size() < room; ++i) {
            if (i) out += ',';
            Sketch(v[i], out, room);
        }
        // A list cut short by the room is left without its closing bracket.
        if (out.size() < room) out += ']';
    } else {
        out += v.is_object() ? (v.empty() ? "{}" : "{...}") : v.dump();
    }
}

// A value as it stood in the document, short and printable enough for a log line.
std::string Shown(const json& v) {
    // A UTF-8 character takes at most four bytes, so 4 * 24 = 96 bytes are enough for 24
    // characters, and a huge string is not copied whole just to be shortened.
    constexpr size_t kChars = 24;
    std::string s;
    if (v.is_string())
        s = v.get_ref<const std::string&>().substr(0, 4 * kChars);
    else
        Sketch(v, s, 4 * kChars);
    return fw::Excerpt(s, kChars);
}

// Holds references only, so the document and the list of problems must outlive it. Its methods are
// const yet still add problems, because the list is not part of the Reader itself.
struct Reader {
    const json& doc;
    std::vector<std::string>& problems;

    // Null stands for a missing field, which the callers pass over without a problem, except for
    // the version.
    const json* Field(const char* name) const {
        auto it = doc.find(name);
        return it == doc.end() ? nullptr : &*it;
    }

    void Whole(const char* name, int lo, int hi, int& out) const {
        const json* v = Field(name);
        if (!v) return;
        // A number written with a fraction or an exponent is parsed as floating point, so even 1.0
        // is refused here.
        if (!v->is_number_integer()) {
            problems.push_back(std::string(name) + " is not a whole number (" + Shown(*v) + ")");
        } else if (long long n = v->get<long long>(); n < lo || n > hi) {
            problems.push_back(std::string(name) + " is " + std::to_string(n) + ", not " + std::to_string(lo) + " to " +
                               std::to_string(hi));
        } else {
            // The range was checked as a long long before narrowing: 4294967296 is refused rather
            // than wrapping round to 0.
            out = int(n);
        }
    }

    // A finite number of at least `lo` (and at most `hi` when `hi` is above `lo`).
    bool Number(const std::string& name, const json& v, float lo, float hi, float& out) const {
        // Comes before the general type check, since a quoted NaN is a string by now and would
        // otherwise be reported as merely not a number.
        if (Is_Non_Finite_Text(v)) {
            problems.push_back(name + " is not a finite number (" + Shown(v) + ")");
            return false;
        }
        if (!v.is_number()) {
            problems.push_back(name + " is not a number (" + Shown(v) + ")");
            return false;
        }
        double d = v.get<double>();
        // Unit passes 0 and 1, which gives both limits; scores pass 0 and 0, which leaves only the
        // lower one.
        bool bounded = hi > lo;
        // The 3.0e38 limit lies just under the largest float (about 3.4e38), so the cast below
        // cannot turn a finite double into infinity.
        if (!std::isfinite(d) || d < lo || (bounded && d > hi) || std::fabs(d) > 3.0e38) {
            std::string range =
                bounded ? fw::FormatFloat(lo) + " to " + fw::FormatFloat(hi) : fw::FormatFloat(lo) + " or more";
            problems.push_back(name + " is " + Shown(v) + ", not " + range);
            return false;
        }
        out = float(d);
        return true;
    }

    // For the volumes, which run from 0 to 1; the result of Number can be dropped because a
    // failure leaves `out` as it was.
    void Unit(const char* name, float& out) const {
        if (const json* v = Field(name)) Number(name, *v, 0, 1, out);
    }

    void Flag(const char* name, bool& out) const {
        const json* v = Field(name);
        if (!v) return;
        if (v->is_boolean())
            out = v->get<bool>();
        else
            problems.push_back(std::string(name) + " is not true or false (" + Shown(*v) + ")");
    }
};

// A table of the best: a list of {score, date, seed, launcher}, each entry checked on its own.
void Read_Top(const Reader& in, const std::string& name, const json& v, std::vector<Top_Run>& out) {
    if (!v.is_array()) {
        in.problems.push_back(name + " is not a list (" + Shown(v) + ")");
        return;
    }
    // A bad entry is reported by its place in the list, such as top_runs[1][3], and skipped; the
    // ones after it are still read.
    for (size_t i = 0; i < v.size(); ++i) {
        std::string at = name + "[" + std::to_string(i) + "]";
        const json& e = v[i];
        Top_Run run;
        std::optional<Course_Date> date;
        if (!e.is_object()) {
            in.problems.push_back(at + " is not an entry (" + Shown(e) + ")");
            continue;
        }
        auto score = e.find("score"), when = e.find("date"), seed = e.find("seed"), launcher = e.find("launcher");
        // Number reports its own failures, so only a missing score needs a problem added here.
        if (score == e.end() || !in.Number(at + ".score", *score, 0, 0, run.score)) {
            if (score == e.end()) in.problems.push_back(at + " has no score");
            continue;
        }
        if (when == e.end() || !when->is_string() || !(date = Parse_Course_Date(when->get<std::string>()))) {
            in.problems.push_back(at + ".date is not a date");
            continue;
        }
        // The text date is kept as one whole number, such as 20261231, which Write_Top takes apart
        // again.
        run.date = date->Number();
        // The parser stores a whole number without a minus sign as unsigned, so this refuses
        // negatives and fractions while the full 64-bit range gets through.
        if (seed == e.end() || !seed->is_number_unsigned()) {
            in.problems.push_back(at + ".seed is not a seed");
            continue;
        }
        run.seed = seed->get<uint64_t>();
        // The launcher may be missing, and then stays 0: the per-launcher tables are written
        // without it, and Read_Saved fills it in from the table's index.
        if (launcher != e.end()) {
            if (!launcher->is_number_integer() || launcher->get<long long>() < 0 ||
                launcher->get<long long>() >= Saved_Values::Launcher_Count) {
                in.problems.push_back(at + ".launcher is not a launcher");
                continue;
            }
            run.launcher = launcher->get<int>();
        }
        // Only entries that passed their checks count towards the limit. The first good one beyond
        // it is reported once and ends the reading.
        if (out.size() >= size_t(Saved_Values::Top_Count)) {
            in.problems.push_back(name + " has more than " + std::to_string(Saved_Values::Top_Count) + " entries");
            break;
        }
        Enter_Top(out, run);
    }
}

nlohmann::ordered_json Write_Top(const std::vector<Top_Run>& list, bool withLauncher) {
    // Made an array from the start, so an empty table is written as [] and not as null.
    auto j = nlohmann::ordered_json::array();
    for (const Top_Run& r : list) {
        // Splits the packed date: 20261231 / 10000 is 2026, 20261231 / 100 % 100 is 12, and
        // 20261231 % 100 is 31.
        Course_Date d{r.date / 10000, r.date / 100 % 100, r.date % 100};
        nlohmann::ordered_json e;
        e["score"] = std::strtod(fw::FormatFloat(r.score).c_str(), nullptr);
        e["date"] = d.Text();
        e["seed"] = r.seed;
        if (withLauncher) e["launcher"] = r.launcher;
        j.push_back(e);
    }
    return j;
}

}  // namespace

// Relies on `list` being sorted already. With 90, 70, 70, 50, 30 and a new 70, the search stops at
// index 3; the run goes in there, the 30 falls off the end and 3 is returned.
int Enter_Top(std::vector<Top_Run>& list, const Top_Run& run) {
    // A NaN would compare false with every kept score and so land in first place.
    if (!std::isfinite(run.score)) return -1;
    size_t at = 0;
    while (at < list.size() && list[at].score >= run.score) ++at;
    // A full table with nothing to beat is turned away before the insert, so the list stays
    // untouched.
    if (at >= size_t(Saved_Values::Top_Count)) return -1;
    list.insert(list.begin() + long(at), run);
    if (list.size() > size_t(Saved_Values::Top_Count)) list.resize(size_t(Saved_Values::Top_Count));
    return int(at);
}

Saved_Read Read_Saved(std::string_view text) {
    Saved_Read r;
    // Blank text is caught here to get a plain message instead of the parser's complaint about
    // unexpected input.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        r.unusable = true;
        r.problems.push_back("it is empty");
        return r;
    }
    json doc;
    Dom_Parser parser(doc);
    std::string quoted = Quote_Non_Finite(text);
    if (!json::sax_parse(quoted, &parser) || parser.is_errored()) {
        r.unusable = true;
        r.problems.push_back("it is not JSON (" + (parser.error.empty() ? "unreadable" : parser.error) + ")");
        return r;
    }
    // A bare list or number is valid JSON but has no named fields for the Reader to look up.
    if (!doc.is_object()) {
        r.unusable = true;
        r.problems.push_back("it is not a JSON object");
        return r;
    }
    Reader in{doc, r.problems};
    // Problems with the version do not stop the reading; the count taken after them separates them
    // from problems with single fields.
    size_t wholeProblems = 0;
    if (const json* v = in.Field("version"); !v) {
        r.problems.push_back("it has no version");
    } else if (!v->is_number_integer()) {
        r.problems.push_back("its version is not a whole number (" + Shown(*v) + ")");
    } else if (long long n = v->get<long long>(); n > Saved_Version) {
        r.problems.push_back("it comes from a newer version of the game (version " + std::to_string(n) + ")");
    } else if (n < 1) {
        r.problems.push_back("its version " + std::to_string(n) + " is not one the game writes");
    }

    wholeProblems = r.problems.size();
    Saved_Values& s = r.values;
    // The enums go through plain ints starting at their defaults, so the cast back sees either the
    // default or a checked 0 or 1.
    int skin = int(s.skin), weapon = int(s.weapon);
    in.Whole("skin", 0, 1, skin);
    in.Whole("weapon", 0, 1, weapon);
    in.Whole("shooter_id", 0, Saved_Values::Launcher_Count - 1, s.shooter_id);
    s.skin = PlayerSkinType(skin);
    s.weapon = PlayerWeaponryType(weapon);
    in.Unit("bgm_volum", s.bgm_volum);
    in.Unit("sfx_volum", s.sfx_volum);
    // A shorter list leaves the remaining launchers at 0 without a problem; a longer one is
    // reported and its extra entries are not read.
    if (const json* best = in.Field("best_score")) {
        if (!best->is_array()) {
            r.problems.push_back("best_score is not a list (" + Shown(*best) + ")");
        } else {
            if (best->size() > size_t(Saved_Values::Launcher_Count))
                r.problems.push_back("best_score has " + std::to_string(best->size()) + " entries, not " +
                                     std::to_string(Saved_Values::Launcher_Count));
            for (size_t i = 0; i < best->size() && i < s.best_score.size(); ++i)
                in.Number("best_score[" + std::to_string(i) + "]", (*best)[i], 0, 0, s.best_score[i]);
        }
    }
    in.Flag("hint_seen", s.hint_seen);
    in.Flag("reduced_motion", s.reduced_motion);
    // A value that is not a string and a code that Texts does not know end in the same problem,
    // and the default language stays.
    if (const json* v = in.Field("language")) {
        std::optional<Language> l = v->is_string() ? Texts::From_Code(v->get<std::string>()) : std::nullopt;
        if (l)
            s.language = *l;
        else
            r.problems.push_back("language is not \"zh\" or \"en\" (" + Shown(*v) + ")");
    }
    in.Flag("developer", s.developer);
    if (const json* top = in.Field("top_runs")) {
        if (!top->is_array()) {
            r.problems.push_back("top_runs is not a list (" + Shown(*top) + ")");
        } else {
            for (size_t i = 0; i < top->size() && i < s.top_runs.size(); ++i) {
                Read_Top(in, "top_runs[" + std::to_string(i) + "]", (*top)[i], s.top_runs[i]);
                // The table's index decides the launcher, overriding whatever an entry may have
                // carried.
                for (Top_Run& run : s.top_runs[i]) run.launcher = int(i);
            }
        }
    }
    if (const json* daily = in.Field("daily")) {
        // Using end() for a value that is not an object gives `date` a valid iterator; the
        // condition below tests is_object() first, so it is not dereferenced then.
        auto date = daily->is_object() ? daily->find("date") : daily->end();
        std::optional<Course_Date> d;
        if (!daily->is_object() || date == daily->end() || !date->is_string() ||
            !(d = Parse_Course_Date(date->get<std::string>()))) {
            r.problems.push_back("daily is not a day's table (" + Shown(*daily) + ")");
        } else {
            // A table without a valid date belongs to no day and is dropped whole; a date without
            // a table is accepted and leaves the table empty.
            s.daily_date = d->Number();
            if (auto top = daily->find("top"); top != daily->end()) Read_Top(in, "daily.top", *top, s.daily_top);
        }
    }
    if (const json* ghosts = in.Field("ghosts")) {
        if (!ghosts->is_array()) {
            r.problems.push_back("ghosts is not a list (" + Shown(*ghosts) + ")");
        } else {
            for (size_t i = 0; i < ghosts->size(); ++i) {
                const json& g = (*ghosts)[i];
                std::string at = "ghosts[" + std::to_string(i) + "]";
                // Each ghost is decoded just to check it, and its original text is what gets
                // stored. A value that is not a string gets an empty result and is reported by the
                // first branch below.
                Challenge_Read read = g.is_string() ? Read_Challenge(g.get<std::string>()) : Challenge_Read{};
                if (!g.is_string())
                    r.problems.push_back(at + " is not a ghost (" + Shown(g) + "); it is dropped");
                else if (!read.challenge)
                    r.problems.push_back(at + " is dropped: " + read.error);
                else if (s.ghosts.size() < size_t(Saved_Values::Ghost_Count))
                    s.ghosts.push_back(g.get<std::string>());
            }
        }
    }
    // A document of version 2 with good fields has one problem before and after the fields, so
    // this stays false; one bad volume makes it true.
    r.fields_bad = r.problems.size() > wholeProblems;
    return r;
}

std::string Write_Saved(const Saved_Values& v) {
    // Floats go in their shortest form (0.3, not 0.30000001192092896), which reads back as the same float.
    auto number = [](float f) { return std::strtod(fw::FormatFloat(f).c_str(), nullptr); };
    // The ordered kind keeps the keys in the order they are added here, where plain json would
    // sort them by name.
    nlohmann::ordered_json j;
    j["version"] = Saved_Version;
    j["skin"] = int(v.skin);
    j["weapon"] = int(v.weapon);
    j["shooter_id"] = v.shooter_id;
    j["bgm_volum"] = number(v.bgm_volum);
    j["sfx_volum"] = number(v.sfx_volum);
    // The first push_back turns the still null value into an array, and the array's fixed size
    // makes sure there is one.
    for (float b : v.best_score) j["best_score"].push_back(number(b));
    j["hint_seen"] = v.hint_seen;
    j["reduced_motion"] = v.reduced_motion;
    j["language"] = Texts::Code(v.language);
    j["developer"] = v.developer;
    // Written without launchers, since a table's position already tells which one it belongs to;
    // the daily table mixes launchers and so names them.
    for (const auto& list : v.top_runs) j["top_runs"].push_back(Write_Top(list, false));
    // A daily_date of 0 means no day's course is on record; the whole key is then left out, and
    // reading falls back to the same defaults.
    if (v.daily_date) {
        Course_Date d{v.daily_date / 10000, v.daily_date / 100 % 100, v.daily_date % 100};
        j["daily"]["date"] = d.Text();
        j["daily"]["top"] = Write_Top(v.daily_top, true);
    }
    j["ghosts"] = v.ghosts;
    return j.dump(2) + "\n";
}
