/*
 * Turns the argument list into an Options value, driven by one table of rows that also yields the
 * help text and the Markdown table. ParseCommandLine finds the row of an argument, settles whether
 * the next argument is its value, and calls the row's reader, which checks the value and stores
 * it. Readers judge one option alone; CheckTogether runs after the last of them and refuses
 * combinations that contradict each other, so it does not matter in which order the options came.
 * The first mistake ends the parse with a message and no Options.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>

#include "content/Loadout.h"
#include "engine/platform/Script.h"
#include "engine/scene/Text.h"
#include "game/run/Challenge.h"
#include "game/run/Daily_Course.h"

namespace app {

namespace {

// An argument as a message quotes it: short and printable, whatever was passed.
std::string Quote(const std::string& arg) {
    return "'" + fw::Excerpt(arg) + "'";
}
// Seconds as a number or a fraction ("0.0125", "1/120").
std::optional<float> ParseSeconds(const std::string& s) {
    auto slash = s.find('/');
    if (slash == std::string::npos) return fw::ParseFloat(s);
    auto n = fw::ParseFloat(std::string_view(s).substr(0, slash));
    auto d = fw::ParseFloat(std::string_view(s).substr(slash + 1));
    // A zero divisor is refused before the division. "1/120" splits into 1 and 120 and gives about
    // 0.00833; the caller checks the range.
    if (!n || !d || *d == 0) return std::nullopt;
    return *n / *d;
}

// Frame times a test may want: from a 1000 Hz screen to a stall of a quarter second.
constexpr float kMinFrameTime = 0.001f, kMaxFrameTime = 0.25f;
// A window from a thumbnail to the largest drawable GL ES 2 drivers offer (and the largest screen a replay names).
constexpr int kMinSide = 64, kMaxSide = 16384;
// Seeds of the balance report, and runs at once.
constexpr int kMostRuns = 100000;

std::string Name(std::string_view name) {
    // A string_view cannot be joined to a std::string with +, so the messages copy it first.
    return std::string(name);
}

// A file name may not be empty: an empty one would quietly turn the option off.
bool File(std::string_view name, const std::string& v, std::string& into, std::string& error) {
    if (v.empty()) {
        error = Name(name) + " needs a file name, not an empty one";
        return false;
    }
    into = v;
    return true;
}

// The field is written only on success, and 1 is the least value accepted. So 0 in balance,
// firstSeed or jobs keeps meaning "not given", which CheckTogether relies on.
bool Count(std::string_view name, const std::string& v, int& into, std::string& error) {
    int n = 0;
    if (!fw::ParseWhole(v, n) || n < 1 || n > kMostRuns) {
        error = Name(name) + " needs a whole number from 1 to " + std::to_string(kMostRuns) + ", not " + Quote(v);
        return false;
    }
    into = n;
    return true;
}

bool Size(std::string_view name, const std::string& v, Options& o, std::string& error) {
    auto x = v.find('x');
    int w = 0, h = 0;
    // The test for a missing x must come first: npos + 1 wraps to 0, so a plain "720" would
    // otherwise be read as both width and height. "1280x720" splits at index 4 into 1280 and 720.
    if (x == std::string::npos || !fw::ParseWhole(v.substr(0, x), w) || !fw::ParseWhole(v.substr(x + 1), h) ||
        w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) {
        // The limits are spelled out here and in the help of --size, so both texts must change
        // along with kMinSide and kMaxSide.
        error = Name(name) + " needs WIDTHxHEIGHT from 64x64 to 16384x16384, such as 1280x720, not " + Quote(v);
        return false;
    }
    o.width = w;
    o.height = h;
    return true;
}

// Splits the value at its commas, has content::ParseLoadout judge the words, and stores the words
// themselves. The parsed result is thrown away because Session::Start parses them again.
bool Loadout(std::string_view name, const std::string& v, Options& o, std::string& error) {
    std::vector<std::string> words;
    for (size_t at = 0; at <= v.size();) {
        size_t comma = v.find(',', at);
        if (comma == std::string::npos) comma = v.size();
        // Empty pieces are dropped: "wooden,,crossbow" gives a word at 0 to 6, nothing at 7, then
        // a word at 8 to 16, so two words in all.
        if (comma > at) words.push_back(v.substr(at, comma - at));
        at = comma + 1;
    }
    content::Loadout check;
    std::string why;
    // A value with no words, such as "" or ",", is refused here. An empty list in Options
    // therefore means that --loadout was not given, which is how CheckTogether and Session::Start
    // read it.
    if (words.empty() || !content::ParseLoadout(words, false, check, why)) {
        error = Name(name) + ": " + (words.empty() ? std::string("needs a body, hat or launcher") : why);
        return false;
    }
    o.loadout = words;
    return true;
}

// The readers of the common kinds of option, by the field they set.
template <auto Field>
bool Switch(std::string_view, const std::string*, Options& o, std::string&) {
    // The value pointer is null for a switch, so it must not be read here. The readers below may
    // dereference theirs, since their rows name a required value and ParseCommandLine supplies it
    // or stops.
    o.*Field = true;
    return true;
}
template <auto Field>
bool Text(std::string_view, const std::string* v, Options& o, std::string&) {
    // Stored unchecked: whether a scene of that name exists is known only once Session::Start has
    // registered the scenes.
    o.*Field = *v;
    return true;
}
template <auto Field>
bool FileName(std::string_view name, const std::string* v, Options& o, std::string& error) {
    return File(name, *v, o.*Field, error);
}
template <auto Field>
bool Runs(std::string_view name, const std::string* v, Options& o, std::string& error) {
    return Count(name, *v, o.*Field, error);
}

// A row's strings follow the order of OptionRow's fields: name, alias, value, needs, help. An
// empty value makes the option a switch, and a row without the final takes function must be given
// its value. The readers are plain function pointers, so a lambda here cannot capture anything.
std::vector<OptionRow> MakeTable() {
    // 24 hours x 3600 s x 60 frames is 5,184,000. The help of --frames holds that number as fixed
    // text, so changing the limit stops the build until the text is brought in line.
    static_assert(fw::kMaxRunFrames == 5'184'000, "the help below names the longest run");
    return {
        {"--help", "-h", "", "", "show this text", Switch<&Options::help>},
        {"--version", "", "", "", "show the version", Switch<&Options::version>},
        {"--headless", "", "", "", "run without a window or sound, at 1/60 s per frame", Switch<&Options::headless>},
        {"--scene", "", "NAME", "a scene name", "start scene (default MainMenu)", Text<&Options::scene>},
        {"--seed", "", "N", "a number", "seed the random generator (replays are exact for a seed)",
         [](std::string_view n, const std::string* v, Options& o, std::string& e) {
             uint64_t s = 0;
             if (!fw::ParseWhole(*v, s)) {
                 e = Name(n) + " needs a whole number, not " + Quote(*v);
                 return false;
             }
             // The field is optional, so seed 0 is a real seed and differs from none given.
             o.seed = s;
             return true;
         }},
        {"--frames", "", "N", "a number", "stop after N frames (at most 5184000: 24 hours at 60 a second)",
         [](std::string_view n, const std::string* v, Options& o, std::string& e) {
             long long f = 0;
             // 0 is accepted and ends the session before its first frame; only --screenshot asks
             // for at least 1, in CheckTogether.
             if (!fw::ParseWhole(*v, f) || f < 0 || f > fw::kMaxRunFrames) {
                 e = Name(n) + " needs a whole number from 0 to " + std::to_string(fw::kMaxRunFrames) +
                     " (24 hours at 60 frames a second), not " + Quote(*v);
                 return false;
             }
             o.frames = f;
             return true;
         }},
        {"--frame-time", "", "S", "seconds, such as 1/120 or 0.0125",
         "seconds per frame headless or for --screenshot (default 1/60; 1/120, 0.01)",
         [](std::string_view n, const std::string* v, Options& o, std::string& e) {
             auto t = ParseSeconds(*v);
             // Written as "not inside the range" rather than "outside it", so that a NaN, for
             // which both comparisons are false, is refused too. 1/120 passes; 1/2 is 0.5 and does
             // not.
             if (!t || !(*t >= kMinFrameTime && *t <= kMaxFrameTime)) {
                 e = Name(n) + " needs seconds from 0.001 to 0.25, such as 1/120 or 0.0125, not " + Quote(*v);
                 return false;
             }
             o.frameTime = *t;
             return true;
         }},
        {"--script", "", "FILE", "a file name", "feed scripted input, frame by frame (see README)",
         FileName<&Options::script>},
        {"--dump-state", "", "FILE", "a file name", "write the game's state as JSON when the run stops",
         FileName<&Options::dumpState>},
        {"--screenshot", "", "FILE", "a file name", "write a PNG of the last of --frames N frames (desktop window)",
         FileName<&Options::screenshot>},
        {"--size", "", "WxH", "WIDTHxHEIGHT", "window size (default 1280x720; 64x64 to 16384x16384)",
         [](std::string_view n, const std::string* v, Options& o, std::string& e) { return Size(n, *v, o, e); }},
        {"--fullscreen", "", "", "", "fill the screen", Switch<&Options::fullscreen>},
        {"--lang", "", "LANG", "zh or en", "the language of the game's words, zh or en (kept as the player's setting)",
         [](std::string_view n, const std::string* v, Options& o, std::string& e) {
             // The match is exact, so "EN" is refused.
             if (*v != "zh" && *v != "en") {
                 e = Name(n) + " takes zh (Chinese) or en (English), not " + Quote(*v);
                 return false;
             }
             o.lang = *v;
             return true;
         }},
        {"--save", "", "FILE", "a file name",
         "keep volumes, loadout, best scores and hints in FILE (the headless runner\n"
         "keeps them only in memory otherwise)",
         FileName<&Options::save>},
        {"--autoplay", "", "[human]", "",
         "a pilot plays the run (loadout, launch, flight, landing); \"human\" sees\n"
         "only the screen, reacts after 0.2 s and taps 40 ms off on average",
         [](std::string_view, const std::string* v, Options& o, std::string&) {
             o.autoplay = true;
             // Without a word the earlier choice stands: "--autoplay human --autoplay" still flies
             // the human-like pilot, while "--autoplay perfect" switches back.
             if (v) o.humanPilot = *v == "human";
             return true;
         },
         [](const std::string& next) { return next == "human" || next == "perfect"; }},
        {"--loadout", "", "WORDS", "body, hat and launcher, such as wooden,straw-hat,crossbow",
         "the loadout the run starts with, such as wooden,straw-hat,crossbow",
         [](std::string_view n, const std::string* v, Options& o, std::string& e) { return Loadout(n, *v, o, e); }},
        {"--record", "", "FILE", "a file name", "keep the run's input, with its seed and loadout, as a replay",
         FileName<&Options::record>},
        {"--replay", "", "FILE", "a replay file (made with --record)",
         "play a recorded run back, frame by frame (window or --headless)", FileName<&Options::replay>},
        {"--balance", "", "N", "a number",
         "the balance report: N seeds x every launcher x both bodies, flown by\n"
         "the pilot and the human-like pilot on every core (--jobs N to limit),\n"
         "written to --report DIR (default balance-report)",
         Runs<&Options::balance>},
        {"--first-seed", "", "S", "a number", "the first of the seeds --balance flies (default 1)",
         Runs<&Options::firstSeed>},
        {"--jobs", "", "N", "a number", "runs at once for --balance (default: one per core)", Runs<&Options::jobs>},
        {"--report", "", "DIR", "a folder", "where --balance writes its files (default balance-report)",
         Text<&Options::report>},
        {"--daily", "", "YYYY-MM-DD", "a date, YYYY-MM-DD",
         "fly that day's course (the same for everyone on that date)",
         [](std::string_view n, const std::string* v, Options& o, std::string& e) {
             // Only the text is kept. Session::Start parses it again and dereferences the result
             // without a test, so nothing that fails to parse may reach o.daily.
             if (!Parse_Course_Date(*v)) {
                 e = Name(n) + " needs a date written YYYY-MM-DD (from 2000), such as 2026-12-31, not " + Quote(*v);
                 return false;
             }
             o.daily = *v;
             return true;
         }},
        {"--challenge", "", "TEXT", "a challenge's text",
         "fly a friend's challenge: its course and loadout, against its ghost",
         [](std::string_view n, const std::string* v, Options& o, std::string& e) {
             // Read in full here so that a bad text is refused with its reason before anything
             // opens. As with the date, Session::Start reads the kept text again and counts on it
             // being valid.
             Challenge_Read read = Read_Challenge(*v);
             if (!read.challenge) {
                 e = Name(n) + " " + Quote(*v) + " is refused: " + read.error;
                 return false;
             }
             o.challenge = *v;
             return true;
         }},
        {"--print-challenge", "", "", "",
         "after the run, print its challenge text (for --challenge or the page's\n#challenge=)",
         Switch<&Options::printChallenge>},
        {"--list-sounds", "", "", "", "list every sound: name, category, length", Switch<&Options::listSounds>},
        {"--play-sound", "", "NAME", "a sound's name (see --list-sounds)", "play one sound through the sound device",
         Text<&Options::playSound>},
        {"--export-sounds", "", "DIR", "a folder", "write every sound into DIR as a WAV file named after it",
         [](std::string_view n, const std::string* v, Options& o, std::string& e) {
             // An empty name would look the same as the field's default, which stands for the
             // option not being given.
             if (!v->empty()) {
                 o.exportSounds = *v;
                 return true;
             }
             e = Name(n) + " needs a folder, not an empty name";
             return false;
         }},
    };
}

// What the options say together: the pairs that contradict each other.
bool CheckTogether(const Options& o, std::string& error) {
    // Session::Step uses frameTime only when its frames are fixed; an ordinary window passes the
    // measured time instead, so the option would have no effect there.
    if (o.frameTime && !o.headless && o.screenshot.empty()) {
        error = "--frame-time is for the headless runner and --screenshot; the window measures its frames";
        return false;
    }
    // The chain names the first clash it meets: "--replay r --save s --seed 0" reports --seed,
    // because the presence of the optional counts and not its value. --scene is not in the chain,
    // as PrepareReplay replaces the scene with the recorded one.
    if (!o.replay.empty()) {
        // The replay says what the run started from and carries all of its input.
        const char* clash = o.autoplay           ? "--autoplay"
                            : !o.script.empty()  ? "--script"
                            : o.seed             ? "--seed"
                            : !o.loadout.empty() ? "--loadout"
                            : !o.record.empty()  ? "--record"
                            : o.balance          ? "--balance"
                            : o.frameTime        ? "--frame-time"
                            : !o.save.empty()    ? "--save"
                                                 : nullptr;
        if (clash) {
            error = std::string("--replay plays a recorded run as it was; it does not go with ") + clash;
            return false;
        }
    }
    // --loadout clashes only with a challenge, which brings its own; a day's course can be flown
    // with a chosen one. When both courses are given, the message starts with --daily and names
    // --challenge as the clash.
    if (!o.daily.empty() || !o.challenge.empty()) {
        // Each names its course: a seed, another course or a replay's would contradict it.
        const char* clash = !o.daily.empty() && !o.challenge.empty()     ? "--challenge"
                            : o.seed                                     ? "--seed"
                            : !o.replay.empty()                          ? "--replay"
                            : o.balance                                  ? "--balance"
                            : !o.challenge.empty() && !o.loadout.empty() ? "--loadout"
                                                                         : nullptr;
        if (clash) {
            error = std::string(o.daily.empty() ? "--challenge" : "--daily") +
                    " names the course; it does not go with " + clash;
            return false;
        }
    }
    // InstallStorage gives a recording storage in memory before it looks at --save, so the file
    // would be neither read nor written.
    if (!o.record.empty() && !o.save.empty()) {
        error = "--record starts from nothing kept, so that its replay goes the same way; it does not go with --save";
        return false;
    }
    // A recording made at 1/120 s would play back at 1/60 s, since --replay refuses --frame-time
    // as well.
    if (!o.record.empty() && o.frameTime) {
        error = "--record keeps frames of 1/60 s, which its replay plays at; it does not go with --frame-time";
        return false;
    }
    // RunBalance passes none of these four on to the report. The clashes of --balance with
    // --replay, --daily and --challenge were already refused above, so they are not repeated here.
    if (o.balance && (!o.record.empty() || !o.script.empty() || !o.screenshot.empty() || o.seed)) {
        error =
            "--balance runs its own seeds with the pilot; it takes --loadout, --autoplay [human], --first-seed, "
            "--jobs and --report";
        return false;
    }
    if (o.firstSeed && !o.balance) {
        error = "--first-seed says where --balance starts its seeds; it needs --balance";
        return false;
    }
    if (!o.screenshot.empty()) {
        if (o.headless) {
            error = "--screenshot needs the desktop window: the headless runner draws nothing";
            return false;
        }
        // Session::Step saves the picture when its frame count reaches this number. Without a
        // number, or with 0, that moment never comes and no file would be written.
        if (!o.frames || *o.frames < 1) {
            error = "--screenshot needs --frames N (N of 1 or more): the picture is of the last frame";
            return false;
        }
    }
    return true;
}

// The option's name with what follows it, as --help and the README write it.
std::string Usage(const OptionRow& row) {
    return row.value.empty() ? Name(row.name) : Name(row.name) + " " + Name(row.value);
}

}  // namespace

const std::vector<OptionRow>& OptionTable() {
    // Built on the first call and kept until the program ends, so references to the table and its
    // rows stay valid.
    static const std::vector<OptionRow> table = MakeTable();
    return table;
}

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options o;
    const auto& table = OptionTable();
    // The index moves one further when a value is taken: in "--seed 7 --headless" the value is
    // read at 1 and the loop goes on at 2. A required value is taken as it stands, even if it
    // starts with dashes.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The whole argument is compared, so "--seed=7" is unknown. Without the test for an empty
        // alias, an empty argument would match the first row that has none, --version.
        auto row = std::find_if(table.begin(), table.end(),
                                [&](const OptionRow& s) { return a == s.name || (!s.alias.empty() && a == s.alias); });
        if (row == table.end()) {
            error = "unknown option " + Quote(a) + " (see --help)";
            return std::nullopt;
        }
        const std::string* value = nullptr;
        if (row->takes) {
            if (i + 1 < args.size() && row->takes(args[i + 1])) value = &args[++i];
        } else if (!row->value.empty()) {
            if (i + 1 >= args.size()) {
                error = a + " needs " + Name(row->needs);
                return std::nullopt;
            }
            value = &args[++i];
        }
        if (!row->read(row->name, value, o, error)) return std::nullopt;
    }
    if (!CheckTogether(o, error)) return std::nullopt;
    // The day's course and a challenge open the run scene unless a scene is named.
    if ((!o.daily.empty() || !o.challenge.empty()) && std::find(args.begin(), args.end(), "--scene") == args.end())
        o.scene = "Test_Game";
    return o;
}

std::string HelpText() {
    std::string text =
        "Usage: featherway [options]\n"
        "\n"
        "A side-scrolling flight game: pick a bird and a launcher, throw, then tap to flap and hold to glide.\n"
        "\n"
        "Options:\n";
    // The column where the help texts start; lines after a row's first are indented to it.
    const std::string indent(25, ' ');
    for (const OptionRow& row : OptionTable()) {
        std::string head = "  " + Usage(row);
        // "  --seed N" has 10 characters and gets 15 spaces. A head of 25 or more gets a single
        // space; subtracting then would wrap around, as the sizes are unsigned.
        head += std::string(head.size() < indent.size() ? indent.size() - head.size() : 1, ' ');
        std::string_view help = row.help;
        // Prints one line for each piece between line breaks. A row with an empty help would print
        // nothing, not even its name, so each row needs a text.
        for (bool first = true; !help.empty(); first = false) {
            size_t end = help.find('\n');
            text += (first ? head : indent) + Name(help.substr(0, end)) + "\n";
            // The last piece has no line break after it and must empty the view to end the loop:
            // npos + 1 is 0, which would start the same text over for ever.
            help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
        }
    }
    return text;
}

std::string OptionsMarkdown() {
    std::string md = "| option | what it does |\n|---|---|\n";
    for (const OptionRow& row : OptionTable()) {
        std::string help = Name(row.help);
        // A Markdown table row has to stay on one line, so the breaks meant for --help become
        // spaces. A help text must not contain "|", which would start another column.
        std::replace(help.begin(), help.end(), '\n', ' ');
        md +=
            "| `" + Usage(row) + "`" + (row.alias.empty() ? "" : ", `" + Name(row.alias) + "`") + " | " + help + " |\n";
    }
    return md;
}

std::string VersionText() {
    // FW_VERSION has to be a string literal, because it is joined to the text beside it at compile
    // time.
    return "featherway " FW_VERSION;
}

}  // namespace app
