#include "pilot/Balance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "content/sounds/Sounds.h"
#include "engine/platform/Storage.h"
#include "pilot/BalanceReport.h"

using json = nlohmann::ordered_json;

namespace pilot {

namespace {

// One run in a process of its own (the game keeps its devices and generator per process); its report goes back
// through `fd` as one line of JSON.
[[noreturn]] void RunChild(const BalanceResult& t, const PlayRun& play, int fd) {
    // The log's echo would fill the terminal with every run's lines.
    if (int null = ::open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDERR_FILENO);
    json r = play(t);
    std::string line = r.dump() + "\n";
    for (size_t at = 0; at < line.size();) {
        ssize_t n = write(fd, line.data() + at, line.size() - at);
        if (n <= 0) break;
        at += size_t(n);
    }
    _exit(0);
}

struct Running {
    pid_t pid;
    int fd;
    size_t task;
    std::string text;
};

// Runs every task, `jobs` at a time; false when a run could not be started.
bool RunAll(std::vector<BalanceResult>& tasks, const PlayRun& play, int jobs) {
    std::vector<Running> running;
    size_t next = 0, done = 0;
    while (done < tasks.size()) {
        while (int(running.size()) < jobs && next < tasks.size()) {
            int fds[2];
            if (pipe(fds) != 0) return false;
            pid_t pid = fork();
            if (pid < 0) return false;
            if (pid == 0) {
                close(fds[0]);
                RunChild(tasks[next], play, fds[1]);
            }
            close(fds[1]);
            running.push_back({pid, fds[0], next++, {}});
        }
        std::vector<pollfd> polls;
        for (auto& r : running) polls.push_back({r.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR) return false;
        for (size_t i = running.size(); i-- > 0;) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = read(running[i].fd, buf, sizeof buf);
            if (n > 0) {
                running[i].text.append(buf, size_t(n));
                continue;
            }
            close(running[i].fd);
            int status = 0;
            waitpid(running[i].pid, &status, 0);
            json r = json::parse(running[i].text, nullptr, false);
            if (r.is_discarded() || !r.is_object()) r = json{{"outcome", "error"}};
            tasks[running[i].task].report = r;
            running.erase(running.begin() + long(i));
            ++done;
            if (isatty(STDERR_FILENO)) std::fprintf(stderr, "\r  %zu of %zu runs", done, tasks.size());
        }
    }
    if (isatty(STDERR_FILENO)) std::fprintf(stderr, "\n");
    return true;
}

}  // namespace

int RunBalance(const BalanceOptions& o, const PlayRun& play) {
    // What the command line narrows the report to: a launcher, a body, a hat, one pilot.
    // (The command line has checked the words.)
    content::Loadout only;
    content::LoadoutGiven given;
    std::string error;
    content::ParseLoadout(o.loadout, false, only, error, &given);
    std::vector<bool> pilots = o.onePilot ? std::vector<bool>{o.human} : std::vector<bool>{false, true};
    std::vector<BalanceResult> tasks;
    for (bool human : pilots)
        for (int launcher = 0; launcher < content::kLauncherCount; ++launcher) {
            if (given.launcher && launcher != only.launcher) continue;
            for (PlayerSkinType skin : {PlayerSkinType::S_羽身, PlayerSkinType::S_木身}) {
                if (given.skin && skin != only.skin) continue;
                for (int seed = o.firstSeed; seed < o.firstSeed + o.seeds; ++seed) {
                    BalanceResult t;
                    t.human = human;
                    t.seed = uint64_t(seed);
                    t.loadout.launcher = launcher;
                    t.loadout.skin = skin;
                    // Both hats, on alternate seeds.
                    t.loadout.hat = given.hat  ? only.hat
                                    : seed % 2 ? PlayerWeaponryType::W_机关帽
                                               : PlayerWeaponryType::W_草帽;
                    tasks.push_back(t);
                }
            }
        }
    int jobs = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    std::fprintf(stderr, "featherway: %zu runs on %d cores\n", tasks.size(), jobs);
    // Every run would make the same sounds: make them once, before the runs split off.
    content::AllSounds();
    if (!RunAll(tasks, play, jobs)) {
        std::fprintf(stderr, "featherway: the runs could not be started\n");
        return 1;
    }

    BalanceReport made = MakeBalanceReport(tasks, pilots, o.seeds, o.version, o.firstSeed);
    std::fputs(made.table.c_str(), stdout);
    mkdir(o.report.c_str(), 0777);
    std::string why;
    bool ok = fw::WriteFileAtomically(o.report + "/balance.json", made.json.dump(1) + "\n", why) &&
              fw::WriteFileAtomically(o.report + "/balance.txt", made.table, why) &&
              fw::WriteFileAtomically(o.report + "/deaths.svg", made.picture, why);
    if (!ok) {
        std::fprintf(stderr, "featherway: cannot write the report into %s (%s)\n", o.report.c_str(), why.c_str());
        return 1;
    }
    std::fprintf(stderr, "featherway: the report is in %s (balance.json, balance.txt, deaths.svg)\n", o.report.c_str());
    return 0;
}

}  // namespace pilot
