/*
 * Turns the flown runs into three outputs: a text table, a JSON report and an SVG picture.
 * MakeBalanceReport groups the runs by pilot, launcher, body and hat, hands the groups to Figures
 * and passes the resulting object both to TableRow and to the JSON rows, so the two show the same
 * numbers. Fairness and Picture walk the full list of runs again on their own. Most fields of a
 * run's report are read with a default, so a missing number counts as zero. The JSON keeps its
 * keys in the order they are added, because ordered_json is used.
 */
#include "pilot/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

using json = nlohmann::ordered_json;

namespace pilot {

namespace {

// These words are more than labels: they key the fairness object, and the difficulty line finds
// its launcher rows by comparing with them. The longer one has 10 characters and the table's first
// column 11, so a longer word would run into the launcher.
const char* PilotName(bool human) {
    return human ? "human-like" : "pilot";
}

}  // namespace

// `v` must be in ascending order; nothing here sorts it. The rank p * (size - 1) is split into an
// index and a fraction that mixes two neighbours: for 10, 20, 30, 40, 50 and p = 0.1 the rank is
// 0.4, so the result is 10 * 0.6 + 20 * 0.4 = 14. An empty list gives 0.
double Percentile(const std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    double at = p * double(v.size() - 1);
    size_t i = size_t(at);
    double f = at - double(i);
    // At p = 1, or with a single value, the index is the last one and there is no neighbour to mix
    // in.
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Text as wide as the column or wider comes back whole, with no space after it, so a column has to
// be wider than its longest word. `right` puts the spaces in front, which lines numbers up at
// their last digit.
std::string Pad(const std::string& s, size_t width, bool right = false) {
    // Widths count characters, not bytes (the causes are plain ASCII; the words are too).
    if (s.size() >= width) return s;
    std::string fill(width - s.size(), ' ');
    return right ? fill + s : s + fill;
}

// Every cause a run can end by, in the picture's stacking order, with its colour there.
struct CauseLook {
    std::string cause, colour;
};
// A cause gets bars and a legend line only through an entry here, and Picture matches these words
// exactly against what CauseOf returns. The first entry lies at the bottom of a bar.
const std::vector<CauseLook>& Causes() {
    static const std::vector<CauseLook> c = {
        {"pillar", "#8c6d46"},          {"hammer", "#c0504d"},     {"crusher", "#4f6d8f"},
        {"water wheel", "#3a9a8c"},     {"top edge", "#e8a33c"},   {"bottom edge", "#7d5ba6"},
        {"projectile lost", "#6b8e23"}, {"missed car", "#d4b000"}, {"stuck", "#888888"}};
    return c;
}

// Stuck and error runs are named by their outcome, whatever their cause field says. The callers
// sort out the wins before asking.
std::string CauseOf(const json& r) {
    std::string outcome = r.value("outcome", "");
    if (outcome == "stuck" || outcome == "error") return outcome;
    return r.value("cause", "");
}

// The figures of one group of runs.
json Figures(const std::vector<const BalanceResult*>& runs) {
    std::vector<double> seconds, scores, distances;
    int wins = 0, lantern = 0, rampage = 0, lanternItems = 0, rampageItems = 0;
    double projectileSmashes = 0, birdSmashes = 0;
    // A sorted map, so the causes come out alphabetically in each row, whatever the order of the
    // runs.
    std::map<std::string, int> causes;
    for (const BalanceResult* t : runs) {
        const json& r = t->report;
        // Whatever is not a win counts as a loss, a missing outcome included, so the causes add up
        // to runs minus wins.
        if (r.value("outcome", "") == "win")
            ++wins;
        else
            causes[CauseOf(r)]++;
        seconds.push_back(r.value("seconds", 0.0));
        scores.push_back(r.value("score", 0.0));
        distances.push_back(r.value("distance", 0.0));
        // These nested objects are optional. On a const json, operator[] must not be given a
        // missing key, so contains is asked first.
        if (r.contains("smashes")) {
            projectileSmashes += r["smashes"].value("projectile", 0);
            birdSmashes += r["smashes"].value("bird", 0);
        }
        if (r.contains("skills")) {
            lantern += r["skills"].value("lantern", 0);
            rampage += r["skills"].value("rampage", 0);
        }
        if (r.contains("items")) {
            lanternItems += r["items"].value("lantern", 0);
            rampageItems += r["items"].value("rampage", 0);
        }
    }
    // At least 1, so that an empty group gives zeros instead of a division by zero.
    double n = std::max<double>(1, double(runs.size()));
    // Sorts the caller's vector in place, which Percentile needs and which puts the smallest and
    // largest values at the ends.
    auto spread = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return json{{"p10", Percentile(v, 0.1)},
                    {"median", Percentile(v, 0.5)},
                    {"p90", Percentile(v, 0.9)},
                    {"min", v.empty() ? 0 : v.front()},
                    {"max", v.empty() ? 0 : v.back()}};
    };
    json losses = json::object();
    for (auto& [cause, count] : causes) losses[cause] = count;
    // TableRow and MakeBalanceReport read these keys by name, so a renamed key has to change there
    // too. Smashes are averages per run, while items and skills are totals over the group.
    return json{{"runs", runs.size()},
                {"wins", wins},
                {"win_rate", double(wins) / n},
                {"seconds", spread(seconds)},
                {"distance", spread(distances)},
                {"score", spread(scores)},
                {"smashes_per_run", {{"projectile", projectileSmashes / n}, {"bird", birdSmashes / n}}},
                {"items_taken", {{"lantern", lanternItems}, {"rampage", rampageItems}}},
                {"skills_used", {{"lantern", lantern}, {"rampage", rampage}}},
                {"losses", losses}};
}

// The column widths repeat those of the heading in MakeBalanceReport and have to change together
// with it.
std::string TableRow(const std::string& pilot, const std::string& launcher, const std::string& body, const json& f) {
    // One spread as p10 / median / p90: with one decimal, "12.3 / 40.0 / 71.9" takes 18 of the
    // column's 20 characters.
    auto s = [&](const char* k, int d) {
        const json& v = f[k];
        return Fixed(v["p10"], d) + " / " + Fixed(v["median"], d) + " / " + Fixed(v["p90"], d);
    };
    std::string losses;
    for (auto& [cause, count] : f["losses"].items())
        losses += (losses.empty() ? "" : ", ") + cause + " " + std::to_string(count.get<int>());
    return Pad(pilot, 11) + Pad(launcher, 13) + Pad(body, 10) + Pad(std::to_string(f["runs"].get<int>()), 5, true) +
           Pad(Fixed(100 * f["win_rate"].get<double>(), 1) + " %", 9, true) + "  " + Pad(s("seconds", 1), 20) +
           Pad(s("score", 0), 20) +
           Pad(Fixed(f["smashes_per_run"]["projectile"], 1) + " + " + Fixed(f["smashes_per_run"]["bird"], 1), 12) +
           Pad(std::to_string(f["skills_used"]["lantern"].get<int>()) + " / " +
                   std::to_string(f["skills_used"]["rampage"].get<int>()),
               17) +
           (losses.empty() ? "-" : losses);
}

// Meant for text between tags: quotes pass unchanged, so an attribute value would need more.
// Working on single characters of the input, it does not escape the & of an entity it has just
// written.
std::string Escape(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch == '&')
            out += "&amp;";
        else if (ch == '<')
            out += "&lt;";
        else if (ch == '>')
            out += "&gt;";
        else
            out += ch;
    }
    return out;
}

// Where runs end along the course, by cause: for each pilot, a stacked bar per ten units of course.
std::string Picture(const std::vector<BalanceResult>& tasks, int seeds, float length) {
    // The plot is 1100 - 70 - 190 = 840 wide. The right margin holds the legend, and `gap` leaves
    // room under a panel for the position labels and the next panel's title.
    const double width = 1100, left = 70, right = 190, panel = 230, top = 70, gap = 70;
    const double plotW = width - left - right;
    // One bin more than the course fills, for runs that end at its very end or beyond: a length of
    // 400 gives 41 bins, the last covering 400 to 410.
    const int bin = 10, bins = int(std::ceil(length / bin)) + 1;
    std::vector<bool> pilots;
    for (bool human : {false, true})
        if (std::any_of(tasks.begin(), tasks.end(), [&](const BalanceResult& t) { return t.human == human; }))
            pilots.push_back(human);
    double height = top + double(pilots.size()) * (panel + gap) + 20;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Fixed(width, 0) + "\" height=\"" +
                      Fixed(height, 0) + "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fffaf2\"/>\n";
    svg += "<text x=\"" + Fixed(left, 0) + "\" y=\"32\" font-size=\"20\" fill=\"#3b2a1a\">Where runs end along the " +
           "course, by cause</text>\n";
    svg += "<text x=\"" + Fixed(left, 0) + "\" y=\"52\" fill=\"#6d5a45\">" + std::to_string(seeds) +
           " seeds × 3 launchers × 2 bodies per pilot; one bar per " + std::to_string(bin) +
           " units of course; wins are not drawn</text>\n";
    for (size_t pi = 0; pi < pilots.size(); ++pi) {
        bool human = pilots[pi];
        // The extra 30 is for the panel's title: the first panel starts at 100, the second at 400.
        double y0 = top + double(pi) * (panel + gap) + 30;
        std::vector<std::map<std::string, int>> counts(static_cast<size_t>(bins));
        int runs = 0, losses = 0;
        for (const BalanceResult& t : tasks) {
            if (t.human != human) continue;
            ++runs;
            if (t.report.value("outcome", "") == "win") continue;
            ++losses;
            // The clamp keeps stray positions inside the array: x = 137 falls in bin 13, x = -4 in
            // bin 0 and, with 41 bins, x = 455 in bin 40.
            int b = std::clamp(int(t.report.value("x", 0.0) / bin), 0, bins - 1);
            counts[size_t(b)][CauseOf(t.report)]++;
        }
        // Starts at 1 so that `most` stays above zero and can be divided by, even for a pilot who
        // lost no run.
        int tallest = 1;
        for (auto& c : counts) {
            int sum = 0;
            for (auto& [k, v] : c) sum += v;
            tallest = std::max(tallest, sum);
        }
        // A round step between the count lines, and the top on one of them.
        int stepCount = 1;
        // Takes the first step that reaches the tallest bar within four lines above zero: for 37
        // that is 10, since 5 * 4 = 20 falls short.
        for (int nice : {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000})
            if (nice * 4 >= tallest) {
                stepCount = nice;
                break;
            }
        // Integer arithmetic rounds up to a whole step: 37 with a step of 10 gives 46 / 10 * 10 =
        // 40.
        int most = (tallest + stepCount - 1) / stepCount * stepCount;
        svg += "<text x=\"" + Fixed(left, 0) + "\" y=\"" + Fixed(y0 - 10, 0) + "\" font-size=\"15\" fill=\"#3b2a1a\">" +
               Escape(std::string(human ? "Human-like pilot" : "Pilot")) + ": " + std::to_string(losses) + " of " +
               std::to_string(runs) + " runs lost</text>\n";
        svg += "<rect x=\"" + Fixed(left, 0) + "\" y=\"" + Fixed(y0, 0) + "\" width=\"" + Fixed(plotW, 0) +
               "\" height=\"" + Fixed(panel, 0) + "\" fill=\"#ffffff\" stroke=\"#d8c8b0\"/>\n";
        // Count lines.
        for (int c = 0; c <= most; c += stepCount) {
            // In SVG y grows downwards, so count 0 lies at the panel's bottom and `most` at its
            // top.
            double y = y0 + panel - panel * c / most;
            svg += "<line x1=\"" + Fixed(left, 0) + "\" x2=\"" + Fixed(left + plotW, 0) + "\" y1=\"" + Fixed(y, 1) +
                   "\" y2=\"" + Fixed(y, 1) + "\" stroke=\"#efe4d4\"/>\n";
            svg += "<text x=\"" + Fixed(left - 8, 0) + "\" y=\"" + Fixed(y + 4, 1) +
                   "\" text-anchor=\"end\" fill=\"#6d5a45\">" + std::to_string(c) + "</text>\n";
        }
        double bw = plotW / bins;
        for (int b = 0; b < bins; ++b) {
            // `y` is the top of the stack so far. A rect is placed by its upper corner, so `y`
            // moves up by the new height before drawing. With `most` at 40, six runs are 230 * 6 /
            // 40 = 34.5 high.
            double y = y0 + panel;
            for (const auto& [cause, colour] : Causes()) {
                auto it = counts[size_t(b)].find(cause);
                if (it == counts[size_t(b)].end()) continue;
                double h = panel * it->second / most;
                y -= h;
                svg += "<rect x=\"" + Fixed(left + b * bw + 1, 1) + "\" y=\"" + Fixed(y, 1) + "\" width=\"" +
                       Fixed(bw - 2, 1) + "\" height=\"" + Fixed(h, 1) + "\" fill=\"" + colour + "\"><title>" +
                       Escape(cause) + ": " + std::to_string(it->second) + " at " + std::to_string(b * bin) + "–" +
                       std::to_string((b + 1) * bin) + "</title></rect>\n";
            }
        }
        // Course positions.
        for (int x = 0; x <= int(length); x += 50) {
            // Scaled by the span of all bins, not by the course length, so that a label stands at
            // the left edge of its bin: with 41 bins, x = 200 lies at 70 + 840 * 200 / 410 =
            // 479.8.
            double px = left + plotW * x / (bins * bin);
            svg += "<text x=\"" + Fixed(px, 1) + "\" y=\"" + Fixed(y0 + panel + 18, 0) +
                   "\" text-anchor=\"middle\" fill=\"#6d5a45\">" + std::to_string(x) + "</text>\n";
        }
        svg += "<text x=\"" + Fixed(left + plotW / 2, 0) + "\" y=\"" + Fixed(y0 + panel + 36, 0) +
               "\" text-anchor=\"middle\" fill=\"#6d5a45\">course position (units from the start; the car waits at " +
               Fixed(length, 0) + ")</text>\n";
    }
    // The legend.
    double ly = top + 40;
    for (const auto& [cause, colour] : Causes()) {
        svg += "<rect x=\"" + Fixed(width - right + 20, 0) + "\" y=\"" + Fixed(ly, 0) +
               "\" width=\"14\" height=\"14\" fill=\"" + colour + "\"/>\n";
        svg += "<text x=\"" + Fixed(width - right + 42, 0) + "\" y=\"" + Fixed(ly + 12, 0) + "\" fill=\"#3b2a1a\">" +
               Escape(cause) + "</text>\n";
        ly += 24;
    }
    svg += "</svg>\n";
    return svg;
}

// What the game owes the player, for one pilot: runs that never end, how long the part that killed was on screen
// or marked before the contact, and losses that scored more than a win of the same seed and loadout.
json Fairness(const std::vector<BalanceResult>& tasks, bool human) {
    int stuck = 0, aboveBest = 0;
    std::vector<double> warnings;
    std::map<std::string, double> bestWin;
    // Runs are compared by seed, launcher and body; the pilot and the hat take no part in the key.
    auto key = [](const BalanceResult& t) {
        return std::to_string(t.seed) + content::LauncherWord(t.loadout.launcher) + content::SkinWord(t.loadout.skin);
    };
    // There is no filter by pilot here, so a loss is measured against the best win that either
    // pilot had. A new key starts at 0.
    for (const BalanceResult& t : tasks)
        if (t.report.value("outcome", "") == "win") {
            double& best = bestWin[key(t)];
            best = std::max(best, t.report.value("score", 0.0));
        }
    for (const BalanceResult& t : tasks) {
        if (t.human != human) continue;
        const json& r = t.report;
        std::string outcome = r.value("outcome", "");
        if (outcome == "stuck") ++stuck;
        // Stuck and error runs go no further: warnings and score comparisons are for outcome
        // "loss" alone.
        if (outcome != "loss") continue;
        // A loss whose warning is missing or not a number is left out, so "losses" beside the
        // warnings counts the values gathered here.
        if (r.contains("warning") && r["warning"].is_number()) warnings.push_back(r["warning"].get<double>());
        // Where nobody won there is nothing to compare with, and the loss is not counted.
        auto best = bestWin.find(key(t));
        if (best != bestWin.end() && r.value("score", 0.0) > best->second) ++aboveBest;
    }
    std::sort(warnings.begin(), warnings.end());
    return json{{"stuck", stuck},
                {"warning",
                 {{"losses", warnings.size()},
                  {"min", warnings.empty() ? 0.0 : warnings.front()},
                  {"p10", Percentile(warnings, 0.1)}}},
                {"losses_above_best_win", aboveBest}};
}

BalanceReport MakeBalanceReport(const std::vector<BalanceResult>& tasks, const std::vector<bool>& pilots, int seeds,
                                const std::string& version, int firstSeed) {
    // Stands when no run reports a course length; otherwise the last run that has one decides.
    float length = 400;
    for (const BalanceResult& t : tasks)
        if (t.report.contains("course_length")) length = t.report["course_length"].get<float>();
    json rows = json::array(), launchers = json::array(), hats = json::array(), runs = json::array();
    std::string table;
    table += Pad("pilot", 11) + Pad("launcher", 13) + Pad("body", 10) + Pad("runs", 5, true) + Pad("wins", 9, true) +
             "  " + Pad("seconds p10/med/p90", 20) + Pad("score p10/med/p90", 20) + Pad("smashes", 12) +
             Pad("lantern/rampage", 17) + "losses by cause\n";
    // The pointers lead into `tasks`, which does not change while the groups are in use.
    auto select = [&](auto keep) {
        std::vector<const BalanceResult*> v;
        for (const BalanceResult& t : tasks)
            if (keep(t)) v.push_back(&t);
        return v;
    };
    // A row of the table and of `into` for the runs `keep` picks, named by `row` (the launcher and body columns
    // show `launcher` and `body`).
    auto addRow = [&](json& into, json row, const std::string& launcher, const std::string& body, auto keep) {
        auto group = select(keep);
        // A combination without runs leaves no row, rather than a row of zeros.
        if (group.empty()) return;
        json f = Figures(group);
        // `row` has to carry "pilot" already, as the table takes its first column from it.
        table += TableRow(row["pilot"].get<std::string>(), launcher, body, f) + "\n";
        row.update(f);
        into.push_back(row);
    };
    for (bool human : pilots) {
        const std::string pilot = PilotName(human);
        for (int launcher = 0; launcher < content::kLauncherCount; ++launcher) {
            const std::string word = content::LauncherWord(launcher);
            for (PlayerSkinType skin : {PlayerSkinType::S_羽身, PlayerSkinType::S_木身})
                addRow(rows, {{"pilot", pilot}, {"launcher", word}, {"body", content::SkinWord(skin)}}, word,
                       content::SkinWord(skin), [&](const BalanceResult& t) {
                           return t.human == human && t.loadout.launcher == launcher && t.loadout.skin == skin;
                       });
            // The same launcher over both bodies; the difficulty line below is made from these
            // rows.
            addRow(launchers, {{"pilot", pilot}, {"launcher", word}}, word, "both",
                   [&](const BalanceResult& t) { return t.human == human && t.loadout.launcher == launcher; });
        }
        // Hat rows cover all launchers and bodies, and the hat's word stands in the table's body
        // column.
        for (PlayerWeaponryType hat : {PlayerWeaponryType::W_机关帽, PlayerWeaponryType::W_草帽})
            addRow(hats, {{"pilot", pilot}, {"hat", content::HatWord(hat)}}, "every", content::HatWord(hat),
                   [&](const BalanceResult& t) { return t.human == human && t.loadout.hat == hat; });
    }
    std::string losses;
    for (const BalanceResult& t : tasks) {
        json run = {{"pilot", PilotName(t.human)},
                    {"seed", t.seed},
                    {"launcher", content::LauncherWord(t.loadout.launcher)},
                    {"body", content::SkinWord(t.loadout.skin)},
                    {"hat", content::HatWord(t.loadout.hat)}};
        // The report's fields follow the names above and replace one that has the same key.
        run.update(t.report);
        runs.push_back(run);
        // Single losses are listed for the plain pilot only, with stuck and error runs among them.
        if (!t.human && t.report.value("outcome", "") != "win")
            losses += "  seed " + std::to_string(t.seed) + " " + content::LauncherWord(t.loadout.launcher) + " " +
                      content::SkinWord(t.loadout.skin) + ": " + CauseOf(t.report) + " at x " +
                      Fixed(t.report.value("x", 0.0), 1) + ", y " + Fixed(t.report.value("y", 0.0), 1) + "\n";
    }
    table +=
        "\nseconds: from the throw to the end; score: the run's final score; smashes: obstacles smashed per run "
        "by the projectile + by the bird; lantern/rampage: skills used in all runs of the row\n";
    std::string difficulty;
    // Without launcher rows of the human-like pilot the text stays empty and its line is left out.
    for (const json& l : launchers)
        if (l["pilot"] == PilotName(true))
            difficulty += (difficulty.empty() ? "" : ", ") + l["launcher"].get<std::string>() + " " +
                          Fixed(100 * l["win_rate"].get<double>(), 1) + " %";
    if (!difficulty.empty()) table += "difficulty (the human-like pilot's wins): " + difficulty + "\n";
    json fairness = json::object();
    for (bool human : pilots) {
        json f = Fairness(tasks, human);
        table += std::string(PilotName(human)) + ": " + std::to_string(f["stuck"].get<int>()) +
                 " stuck, warning before an obstacle's contact " + Fixed(f["warning"]["min"], 2) + " s at least, " +
                 Fixed(f["warning"]["p10"], 2) + " s 10th percentile (" +
                 std::to_string(f["warning"]["losses"].get<int>()) + " losses), " +
                 std::to_string(f["losses_above_best_win"].get<int>()) +
                 " losses scoring more than the best win of their seed and loadout\n";
        fairness[PilotName(human)] = f;
    }
    // Said only if the plain pilot was asked for; otherwise the empty list would read as a perfect
    // record.
    if (std::find(pilots.begin(), pilots.end(), false) != pilots.end())
        table += losses.empty() ? "the pilot lost no run\n" : "the pilot's losses:\n" + losses;

    json report = {{"command", "featherway --balance " + std::to_string(seeds) +
                                   (firstSeed != 1 ? " --first-seed " + std::to_string(firstSeed) : "")},
                   {"version", version},
                   {"seeds", seeds},
                   {"first_seed", firstSeed},
                   {"fairness", fairness},
                   {"course_length", length},
                   {"rows", rows},
                   {"launchers", launchers},
                   {"hats", hats},
                   {"runs", runs}};
    return {table, report, Picture(tasks, seeds, length)};
}

}  // namespace pilot
