/*
 * Plays single runs for the balance report: the report code in pilot gets PlayRun as a callback,
 * and each call starts a headless session with the autopilot and returns the outcome as JSON.
 */
#include "app/Balance.h"

#include "app/Runner.h"
#include "engine/platform/Platform.h"
#include "pilot/AutopilotReport.h"
#include "pilot/Balance.h"

namespace app {

namespace {

constexpr long long kFrameCap = 60 * 240;  // a run that has not ended after four minutes is stuck

nlohmann::ordered_json PlayRun(const pilot::BalanceRun& run) {
    Options o;
    o.headless = true;
    o.scene = "Test_Game";
    o.seed = run.seed;
    o.loadout = content::LoadoutWords(run.loadout);
    o.autoplay = true;
    o.humanPilot = run.human;
    o.frames = kFrameCap;
    Session s;
    if (s.Start(o, fw::CreateHeadlessPlatform(), true) != 0) return {{"outcome", "error"}};
    pilot::WatchRun(s.World());
    // Step also turns false at the frame cap, so a run whose verdict never comes still ends, after
    // 14,400 frames.
    while (!pilot::RunOver(s.World()) && s.Step(1.0f / 60.0f)) {
    }
    auto r = pilot::RunReport(s.World());
    r["frames"] = s.FrameIndex();
    return r;
}

}  // namespace

int RunBalance(const Options& o) {
    pilot::BalanceOptions b;
    b.seeds = o.balance;
    // --first-seed accepts nothing below 1, so 0 here means it was not given.
    b.firstSeed = o.firstSeed > 0 ? o.firstSeed : 1;
    b.jobs = o.jobs;
    b.report = o.report;
    b.loadout = o.loadout;
    b.onePilot = o.autoplay;
    b.human = o.humanPilot;
    b.version = FW_VERSION;
    return pilot::RunBalance(b, PlayRun);
}

}  // namespace app
