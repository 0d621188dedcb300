/*
 * Turns one run into a JSON report by sampling the run manager after each frame and changing
 * nothing in it. A behaviour on an object that outlives scene loads latches the moments of throw,
 * handover and end, and starts afresh when it meets a different manager. The end is recorded
 * first, at the contact or, for a win, when the end panel shows; the report is then built from
 * those marks and from the log of played sounds. Until the panel shows, callers get the "stuck"
 * report with the live distance and position laid over it.
 */
#include "pilot/AutopilotReport.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/bird/PlayerDataController.h"
#include "game/launch/Shoot_Item.h"
#include "game/launch/Shooter_Control.h"
#include "game/run/Game_Manager.h"
#include "game/ui/Edge_Markers.h"
#include "game/ui/EndPanel.h"
#include "game/ui/UImanager.h"

using json = nlohmann::ordered_json;

namespace pilot {

namespace {

// The report's words for how the run manager says a run ended.
std::string CauseOf(const Game_Manager& g) {
    if (g.Ended == "projectile-lost") return "projectile lost";
    if (g.Ended == "missed-car") return "missed car";
    // A loss with no cause given counts as "obstacle". Otherwise underscores become spaces, so
    // "a_b" reads "a b".
    std::string cause = g.End_Cause.empty() ? "obstacle" : g.End_Cause;
    for (char& c : cause)
        if (c == '_') c = ' ';
    return cause;
}

class RunWatch : public fw::Behaviour {
    FW_COMPONENT(RunWatch)

  public:
    // Stands until Finish replaces it, so a run cut off before its end panel still reports
    // "stuck".
    json report = json{{"outcome", "stuck"}};

    void AfterFrame() override {
        auto* g = Game_Manager::Instance.Get();
        if (!g) return;
        // A different manager means a new run: the old marks must go before this frame is sampled,
        // or the new throw and end would not be latched.
        if (g != run_.Get()) Restart(*g);
        double now = GetWorld().GameTime();
        PlayerDataController* bird = g->Player.Get();
        Shooter_Control* launcher = g->Cur_shoot.Get();
        Shoot_Item* item = launcher ? launcher->Bird.Get() : nullptr;
        // Latched on the first frame the flag is seen; the negative value means "not yet", since 0
        // is a possible game time.
        if (launcher && launcher->Shoot_Birde && thrownAt_ < 0) thrownAt_ = now;
        if (item && item->Spawn_player && handoverAt_ < 0) {
            handoverAt_ = now;
            handoverX_ = item->GetTransform().Position().x;
        }
        if (bird) {
            // Counts the change from off to on, not the frames: a skill that stays on for 300
            // frames is one use. The comparison needs last frame's flags, so they are updated only
            // afterwards.
            if (bird->On_State_孔明灯 && !lantern_) ++lanternUses_;
            if (bird->On_State_离人泪 && !rampage_) ++rampageUses_;
            lantern_ = bird->On_State_孔明灯;
            rampage_ = bird->On_State_离人泪;
        }
        // Up to the frame before the contact: once the bird is dead its markers are gone.
        if (endAt_ < 0 && g->Ended.empty()) Watch_Parts(now);
        // Taken once, on the first frame the manager names a loss. A win waits for the end panel
        // below.
        if (endAt_ < 0 && !g->Ended.empty() && g->Ended != "win") {
            // How long the part that killed had been on screen or marked on the view's edge, up to the contact.
            if (g->Killer) {
                // A killer that was not in sight on the last watched frame leaves this at now, a
                // warning of 0 s. One in sight since 12.0 that kills at 12.8 gives 0.8 s.
                double since = now;
                for (const auto& [part, at] : seen_)
                    if (part.Get() == g->Killer.Get()) since = at;
                warning_ = now - since;
            }
            fw::Vec3 p = bird ? bird->GetTransform().Position() : fw::Vec3{};
            // When the projectile is lost, the place that matters is the projectile's, not the
            // bird's.
            if (g->Ended == "projectile-lost" && item) p = item->GetTransform().Position();
            End(*g, now, CauseOf(*g), p);
        }
        auto* ui = UImanager::Instance.Get();
        EndPanel* panel = ui ? ui->end_panel.Get() : nullptr;
        // The panel stays up over many frames; over_ lets the report be built once per run.
        if (panel && panel->IsEnd && !over_) {
            over_ = true;
            bool won = std::string(panel->Variant()) == "win";
            // The win came when the city's closing move ended, the panel's delay before this.
            if (won) End(*g, now - 1.5, "", {g->Max_Length, 0, 0});
            Finish(*g, won);
        }
    }

    bool Over() const { return over_; }

  private:
    // Notes since when each lethal part has been on the screen or marked on the view's edge without a break: a part
    // that drops out of sight unmarked (a hammer's head swung back above the view) is new again when it comes back.
    void Watch_Parts(double now) {
        fw::Rect view;
        if (!Edge_Markers::View(view)) return;
        auto markers = GetWorld().FindComponents<Edge_Markers>();
        std::vector<std::pair<fw::Ref<fw::Collider2D>, double>> inSight;
        for (fw::Collider2D* c : fw::EnsurePhysics(GetWorld()).Colliders()) {
            if (!c->Enabled() || !c->CompareTag("Obstacle")) continue;
            bool marked = !markers.empty() && markers.front()->Marks(*c);
            if (!marked && !c->Bounds().Overlaps(view)) continue;
            auto was = std::find_if(seen_.begin(), seen_.end(), [&](const auto& s) { return s.first.Get() == c; });
            // A part already in sight keeps its first time; a new one starts at now.
            inSight.emplace_back(c, was != seen_.end() ? was->second : now);
        }
        // Replacing the whole list is what forgets the parts that dropped out of sight.
        seen_ = std::move(inSight);
    }

    void Restart(Game_Manager& g) {
        run_ = &g;
        report = json{{"outcome", "stuck"}};
        thrownAt_ = handoverAt_ = endAt_ = -1;
        handoverX_ = distance_ = 0;
        cause_ = "";
        seen_.clear();
        warning_ = -1;
        where_ = {};
        lantern_ = rampage_ = over_ = false;
        lanternUses_ = rampageUses_ = 0;
    }

    void End(const Game_Manager& g, double at, std::string cause, fw::Vec3 where) {
        endAt_ = at;
        cause_ = std::move(cause);
        where_ = where;
        distance_ = g.Cur_Fly_Length;
    }

    // Reads the marks End has set, so End must have run first.
    void Finish(const Game_Manager& g, bool won) {
        int projectileSmashes = 0, birdSmashes = 0, coins = 0, lanterns = 0, tears = 0;
        if (auto* audio = GetWorld().GetSystem<fw::AudioSystem>())
            for (const fw::AudioPlay& p : audio->Plays()) {
                if (p.name == "障碍物-碎裂1" || p.name == "障碍物-碎裂2") {
                    // Smashes are told apart by time. With the throw at 3.0 and the handover at
                    // 5.0, a sound at 4.2 or exactly 5.0 is the projectile's, one at 6.1 the
                    // bird's, and one at 2.0 counts for neither. Without a handover, all after the
                    // throw are the projectile's.
                    bool thrown = thrownAt_ >= 0 && p.time >= thrownAt_;
                    if (thrown && (handoverAt_ < 0 || p.time <= handoverAt_))
                        ++projectileSmashes;
                    else if (thrown)
                        ++birdSmashes;
                }
                if (p.name == "康陶") ++coins;
                if (p.name == "孔明灯") ++lanterns;
                if (p.name == "离人泪") ++tears;
            }
        // "items" counts sounds played, while "skills" counts the times a state switched on, so
        // the two can differ. "warning" is null when no killer was recorded, which keeps it
        // distinct from a warning of 0 s.
        report = json{{"outcome", won ? "win" : "loss"},
                      {"cause", cause_},
                      {"warning", warning_ >= 0 ? json(warning_) : json(nullptr)},
                      {"x", where_.x},
                      {"y", where_.y},
                      {"distance", distance_},
                      {"course_length", g.Max_Length},
                      {"seconds", thrownAt_ >= 0 ? endAt_ - thrownAt_ : 0.0},
                      {"score", g.Cur_Scroe},
                      {"handover_x", handoverX_},
                      {"smashes", {{"projectile", projectileSmashes}, {"bird", birdSmashes}}},
                      {"coins", coins},
                      {"items", {{"lantern", lanterns}, {"rampage", tears}}},
                      {"skills", {{"lantern", lanternUses_}, {"rampage", rampageUses_}}}};
    }

    fw::Ref<Game_Manager> run_;
    double thrownAt_ = -1, handoverAt_ = -1, endAt_ = -1;
    float handoverX_ = 0, distance_ = 0;
    std::string cause_;
    // Each lethal part now in sight, with the game time its unbroken stay began.
    std::vector<std::pair<fw::Ref<fw::Collider2D>, double>> seen_;
    double warning_ = -1;  // seconds the killing part was in sight, for a loss to an obstacle
    fw::Vec3 where_{};
    bool lantern_ = false, rampage_ = false, over_ = false;
    int lanternUses_ = 0, rampageUses_ = 0;
};

// Null until WatchRun has added the watch; both queries below handle that.
RunWatch* Watch(const fw::World& world) {
    auto all = world.FindComponents<RunWatch>();
    return all.empty() ? nullptr : all.front();
}

}  // namespace

void WatchRun(fw::World& world) {
    fw::SceneObject& o = world.Create("RunWatch");
    o.AddComponent<RunWatch>();
    world.DontDestroyOnLoad(o);
}

bool RunOver(const fw::World& world) {
    RunWatch* w = Watch(world);
    return w && w->Over();
}

json RunReport(const fw::World& world) {
    RunWatch* w = Watch(world);
    if (!w) return json{{"outcome", "stuck"}};
    // Works on a copy, so the live values added below don't stay in the watch's own report.
    json r = w->report;
    if (!w->Over()) {
        // Still going: where it stands.
        if (auto* g = Game_Manager::Instance.Get()) {
            r["distance"] = g->Cur_Fly_Length;
            // Without a bird the "x" key is simply absent.
            if (g->Player) r["x"] = g->Player->GetTransform().Position().x;
        }
    }
    return r;
}

}  // namespace pilot
