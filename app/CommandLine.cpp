/*
 * Turns the argument list into an Options in one pass, then refuses options that do not go
 * together. Those combination checks wait until the loop has ended, so the order of the options
 * does not matter to them. The first problem ends the parse: `error` gets the message and the
 * result is empty, so a half-filled Options never leaves ParseCommandLine. Values are checked for
 * form and range, but no file is opened here. The help and version texts are built here as well.
 */
#include "app/CommandLine.h"

#include <charconv>

#include "content/Loadout.h"
#include "engine/platform/Script.h"
#include "engine/scene/Text.h"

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
    // A zero divisor is refused before the division. "1/120" gives about 0.00833; the caller
    // checks the range.
    if (!n || !d || *d == 0) return std::nullopt;
    return *n / *d;
}

// Frame times a test may want: from a 1000 Hz screen to a stall of a quarter second.
constexpr float kMinFrameTime = 0.001f, kMaxFrameTime = 0.25f;

}  // namespace

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the current one and moves `i` onto it, so the loop does not
        // read it again as an option. The returned pointer points into `args`. On nullptr `error`
        // is already set, and the caller only has to return. The next argument is taken whatever
        // it looks like, even with leading dashes.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        // A file name may not be empty: an empty one would quietly turn the option off.
        auto file = [&]() -> const std::string* {
            // If no argument is left, `value` has set the message already and its nullptr is
            // passed on.
            auto v = value("a file name");
            if (v && v->empty()) {
                error = a + " needs a file name, not an empty one";
                return nullptr;
            }
            return v;
        };
        if (a == "--help" || a == "-h") {
            // Only sets a flag: the arguments after it are still parsed, and a bad one among them
            // is still an error.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--scene") {
            auto v = value("a scene name");
            if (!v) return std::nullopt;
            o.scene = *v;
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            uint64_t s = 0;
            if (!fw::ParseWhole(*v, s)) {
                error = "--seed needs a whole number, not " + Quote(*v);
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--frames") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            // Signed, so that a negative number can be held and then refused by the range check. 0
            // is accepted here; --screenshot asks for at least 1 further down.
            long long f = 0;
            if (!fw::ParseWhole(*v, f) || f < 0 || f > fw::kMaxRunFrames) {
                error = "--frames needs a whole number from 0 to " + std::to_string(fw::kMaxRunFrames) +
                        " (24 hours at 60 frames a second), not " + Quote(*v);
                return std::nullopt;
            }
            o.frames = f;
        } else if (a == "--frame-time") {
            auto v = value("seconds, such as 1/120 or 0.0125");
            if (!v) return std::nullopt;
            auto t = ParseSeconds(*v);
            // Written as "not inside the range" so that a NaN is refused too: every comparison
            // with it is false, and testing for below or above the limits would let it through.
            // 1/120 passes, while 1/2 is over the limit of 0.25.
            if (!t || !(*t >= kMinFrameTime && *t <= kMaxFrameTime)) {
                error = "--frame-time needs seconds from 0.001 to 0.25, such as 1/120 or 0.0125, not " + Quote(*v);
                return std::nullopt;
            }
            o.frameTime = *t;
        } else if (a == "--dump-state") {
            auto v = file();
            if (!v) return std::nullopt;
            o.dumpState = *v;
        } else if (a == "--script") {
            auto v = file();
            if (!v) return std::nullopt;
            o.script = *v;
        } else if (a == "--screenshot") {
            auto v = file();
            if (!v) return std::nullopt;
            o.screenshot = *v;
        } else if (a == "--autoplay") {
            o.autoplay = true;
            // The word after --autoplay is optional, so it is looked at first and taken only if it
            // is "human" or "perfect". Anything else stays in place and is parsed as the next
            // option.
            if (i + 1 < args.size() && (args[i + 1] == "human" || args[i + 1] == "perfect"))
                o.humanPilot = args[++i] == "human";
        } else if (a == "--loadout") {
            auto v = value("body, hat and launcher, such as wooden,straw-hat,crossbow");
            if (!v) return std::nullopt;
            std::vector<std::string> words;
            // Splits at the commas and drops empty pieces, so "wooden,,crossbow" gives two words.
            // The last word has no comma after it, so the end of the text stands in for one; `at`
            // then becomes size + 1, which ends the loop.
            for (size_t at = 0; at <= v->size();) {
                size_t comma = v->find(',', at);
                if (comma == std::string::npos) comma = v->size();
                if (comma > at) words.push_back(v->substr(at, comma - at));
                at = comma + 1;
            }
            // Parsed here only to find mistakes early. The result is thrown away and the words
            // themselves are kept; RunBalance, for one, parses them again to see which parts were
            // named.
            content::Loadout check;
            std::string why;
            // `why` is filled in by ParseLoadout, which is not called for an empty list; that case
            // has its own message below.
            if (words.empty() || !content::ParseLoadout(words, false, check, why)) {
                error = "--loadout: " + (words.empty() ? std::string("needs a body, hat or launcher") : why);
                return std::nullopt;
            }
            o.loadout = words;
        } else if (a == "--record") {
            auto v = value("a file name");
            if (!v) return std::nullopt;
            o.record = *v;
        } else if (a == "--replay") {
            auto v = value("a replay file (made with --record)");
            if (!v) return std::nullopt;
            o.replay = *v;
        } else if (a == "--balance" || a == "--jobs") {
            // Both options take the same kind of number and share the check; the conditional at
            // the end picks the field that is assigned.
            auto v = value("a number");
            if (!v) return std::nullopt;
            int n = 0;
            // The lower bound matters beyond the message: the checks after the loop read `balance`
            // as a flag, and RunBalance takes a `jobs` of 0 or less as "use every core".
            if (!fw::ParseWhole(*v, n) || n < 1 || n > 100000) {
                error = a + " needs a whole number from 1 to 100000, not '" + *v + "'";
                return std::nullopt;
            }
            (a == "--balance" ? o.balance : o.jobs) = n;
        } else if (a == "--report") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            o.report = *v;
        } else if (a == "--list-sounds") {
            o.listSounds = true;
        } else if (a == "--play-sound") {
            auto v = value("a sound's name (see --list-sounds)");
            if (!v) return std::nullopt;
            o.playSound = *v;
        } else if (a == "--save") {
            auto v = file();
            if (!v) return std::nullopt;
            o.save = *v;
        } else if (a == "--size") {
            auto v = value("WIDTHxHEIGHT");
            if (!v) return std::nullopt;
            auto x = v->find('x');
            // Each half is parsed straight into the options, and the limits are tested only after
            // both have parsed. Values written before a failure do no harm, as the function then
            // returns no options at all.
            if (x == std::string::npos || !fw::ParseWhole(v->substr(0, x), o.width) ||
                !fw::ParseWhole(v->substr(x + 1), o.height) || o.width < 64 || o.height < 64) {
                error = "--size needs WIDTHxHEIGHT of at least 64x64, such as 1280x720, not " + Quote(*v);
                return std::nullopt;
            }
        } else {
            error = "unknown option " + Quote(a) + " (see --help)";
            return std::nullopt;
        }
    }
    if (o.frameTime && !o.headless && o.screenshot.empty()) {
        error = "--frame-time is for the headless runner and --screenshot; the window measures its frames";
        return std::nullopt;
    }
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
            return std::nullopt;
        }
    }
    if (!o.record.empty() && !o.save.empty()) {
        error = "--record starts from nothing kept, so that its replay goes the same way; it does not go with --save";
        return std::nullopt;
    }
    // The seeds are always 1 to N and each run is flown by a pilot in its own process, so there is
    // no single run to seed, script, record or picture. --replay with --balance has been refused
    // above.
    if (o.balance && (!o.record.empty() || !o.script.empty() || !o.screenshot.empty() || o.seed)) {
        error =
            "--balance runs its own seeds with the pilot; it takes --loadout, --autoplay [human], --jobs and "
            "--report";
        return std::nullopt;
    }
    if (!o.screenshot.empty()) {
        if (o.headless) {
            error = "--screenshot needs the desktop window: the headless runner draws nothing";
            return std::nullopt;
        }
        // Whether --frames was given is tested first, because reading the value of an empty
        // optional is undefined. The lower bound is needed here since --frames itself accepts 0,
        // which would leave no last frame to picture.
        if (!o.frames || *o.frames < 1) {
            error = "--screenshot needs --frames N (N of 1 or more): the picture is of the last frame";
            return std::nullopt;
        }
    }
    return o;
}

std::string HelpText() {
    // The help text spells the limit out as a plain number. If the constant changes, the build
    // stops here until the text is brought in line; 24 * 60 * 60 * 60 = 5,184,000 frames.
    static_assert(fw::kMaxRunFrames == 5'184'000, "the text below names the longest run");
    return "Usage: featherway [options]\n"
           "\n"
           "A side-scrolling flight game: pick a bird and a launcher, throw, then tap to flap and hold to glide.\n"
           "\n"
           "Options:\n"
           "  --help                 show this text\n"
           "  --version              show the version\n"
           "  --headless             run without a window or sound, at 1/60 s per frame\n"
           "  --scene NAME           start scene (default MainMenu)\n"
           "  --seed N               seed the random generator (replays are exact for a seed)\n"
           "  --frames N             stop after N frames (at most 5184000: 24 hours at 60 a second)\n"
           "  --frame-time S         seconds per frame headless or for --screenshot (default 1/60; 1/120, 0.01)\n"
           "  --script FILE          feed scripted input, frame by frame (see README)\n"
           "  --dump-state FILE      write the game's state as JSON when the run stops\n"
           "  --screenshot FILE      write a PNG of the last of --frames N frames (desktop window)\n"
           "  --size WxH             window size (default 1280x720)\n"
           "  --fullscreen           fill the screen\n"
           "  --save FILE            keep volumes, loadout, best scores and hints in FILE (the headless runner\n"
           "                         keeps them only in memory otherwise)\n"
           "  --autoplay [human]     a pilot plays the run (loadout, launch, flight, landing); \"human\" sees\n"
           "                         only the screen, reacts after 0.2 s and taps 40 ms off on average\n"
           "  --loadout WORDS        the loadout the run starts with, such as wooden,straw-hat,crossbow\n"
           "  --record FILE          keep the run's input, with its seed and loadout, as a replay\n"
           "  --replay FILE          play a recorded run back, frame by frame (window or --headless)\n"
           "  --balance N            the balance report: N seeds x every launcher x both bodies, flown by\n"
           "                         the pilot and the human-like pilot on every core (--jobs N to limit),\n"
           "                         written to --report DIR (default balance-report)\n"
           "  --list-sounds          list every sound: name, category, length\n"
           "  --play-sound NAME      play one sound through the sound device\n";
}

std::string VersionText() {
    // The two strings are joined at compile time, so FW_VERSION has to be a macro that expands to
    // a string literal.
    return "featherway " FW_VERSION;
}

}  // namespace app
