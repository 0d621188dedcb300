/*
 * Records the bird's path in physics steps and replays a stored rival path against the same step
 * count. The rival is chosen once on the first frame; after the handover OnPhysicsStep advances
 * steps_, and OnFrame turns that into the times at which Place looks up the ghost. When the run is
 * finished, Keep_If_Best packs the recording into the saved list, which OnFirstFrame searches in a
 * later run.
 */
#include "game/run/Ghost_Run.h"

#include <cmath>

#include "engine/scene/Log.h"
#include "engine/scene/Text.h"
#include "game/bird/PlayerDataController.h"
#include "game/run/Game_Manager.h"
#include "game/run/Run_Course.h"
#include "game/run/Temp_Data.h"
#include "game/ui/Texts.h"

namespace {
constexpr float Step_Seconds = Ghost_Path::Interval / float(Ghost_Path::Steps_Per_Sample);

void Show(fw::Ref<fw::SpriteRenderer>& s, bool on) {
    if (s) s->Owner().SetActive(on);
}
}  // namespace

void Ghost_Run::OnManagerCreate() {
    if (Bird) Bird->SetActive(false);
    if (Text_Gap) Text_Gap->Owner().SetActive(false);
}

void Ghost_Run::OnFirstFrame() {
    const Course_Plan& plan = Run_Course::Planned();
    // A friend's challenge takes precedence over the device's own ghost. Otherwise the first saved
    // text that reads well and has this course's seed is used; with no match rival_ stays empty
    // and no ghost flies.
    if (plan.kind == Course_Plan::Kind::Challenge) {
        rival_ = plan.challenge;
        friend_ = true;
    } else if (auto seed = Run_Course::Seed(); seed && Temp_Data::Instance) {
        for (const std::string& text : Temp_Data::Instance->ghosts) {
            Challenge_Read read = Read_Challenge(text);
            if (read.challenge && read.challenge->seed == *seed) {
                rival_ = std::move(read.challenge);
                break;
            }
        }
    }
    if (rival_) Dress(*rival_);
}

// Sets what stays the same for the whole flight, the tint and the hat; Place switches the body
// pictures. The straw hat has one picture for both bodies, the other hat one for each.
void Ghost_Run::Dress(const Challenge& c) {
    bool wood = c.skin == PlayerSkinType::S_木身, straw = c.weapon == PlayerWeaponryType::W_草帽;
    for (auto* s : {&Rise_羽身, &Fall_羽身, &Rise_木身, &Fall_木身, &Hat_机关帽_羽身, &Hat_机关帽_木身, &Hat_草帽})
        if (*s) s->Get()->SetColor(fw::Color{0.86f, 0.93f, 1.0f, Alpha});
    Show(Hat_草帽, straw);
    Show(Hat_机关帽_羽身, !straw && !wood);
    Show(Hat_机关帽_木身, !straw && wood);
}

void Ghost_Run::OnPhysicsStep() {
    auto* g = Game_Manager::Instance.Get();
    if (!g || !g->Handed_Over() || !g->Player) return;
    if (g->Over()) done_ = true;
    if (!done_) {
        // Tested before steps_ goes up, so samples fall on steps 0, 5, 10 and so on, and sample k
        // belongs to k * 0.1 seconds.
        if (steps_ % Ghost_Path::Steps_Per_Sample == 0 && recorded_.points.size() < size_t(Ghost_Path::Max_Samples))
            recorded_.points.push_back(g->Player->GetTransform().Position().XY());
    }
    // Counts on after the run is over, so the ghost finishes its own flight although recording has
    // stopped.
    ++steps_;
}

void Ghost_Run::OnFrame() {
    if (!rival_ || steps_ == 0) return;
    float now = float(steps_) * Step_Seconds;
    // Drawing lies between the previous step and the current one: at step 50 with a fraction of
    // 0.5, now is 1.00 s and drawn is 0.99 s.
    float drawn = (float(steps_ - 1) + GetWorld().InterpolationFraction()) * Step_Seconds;
    Place(now, drawn);
}

void Ghost_Run::Place(float now, float drawn) {
    const Ghost_Path& path = rival_->ghost;
    // The ghost rests on its last sample for one more interval before it disappears.
    shown_ = !path.points.empty() && now <= path.Duration() + Ghost_Path::Interval;
    if (Bird) Bird->SetActive(shown_);
    auto* g = Game_Manager::Instance.Get();
    bool racing = shown_ && g && g->Player && !g->Over();
    if (Text_Gap) Text_Gap->Owner().SetActive(racing);
    if (!shown_) return;
    // The simulated position serves the gap, since the bird's Position() is simulated too; the
    // drawn one below only smooths the picture.
    at_ = path.At(now);
    atSeconds_ = now;
    fw::Vec2 seen = path.At(drawn);
    // Rising or falling as the ghost's bird was over the last tenth of a second.
    bool rising = at_.y >= path.At(now - Ghost_Path::Interval).y;
    bool wood = rival_->skin == PlayerSkinType::S_木身;
    Show(Rise_羽身, rising && !wood);
    Show(Fall_羽身, !rising && !wood);
    Show(Rise_木身, rising && wood);
    Show(Fall_木身, !rising && wood);
    if (Bird) {
        fw::Transform& t = Bird->GetTransform();
        t.SetPosition({at_.x, at_.y, 0.1f});
        t.SetDrawnPosition({seen.x, seen.y, 0.1f});
    }
    if (g && g->Player) gap_ = g->Player->GetTransform().Position().x - at_.x;
    if (racing && Text_Gap) {
        // The text key and the colour carry the sign, so the number is shown without it, to a
        // tenth: -2.44 gives "behind" with 2.4. An exact tie counts as ahead.
        float by = std::fabs(gap_);
        std::string units = fw::FormatFloat(std::round(by * 10) / 10);
        Text_Gap->SetText(Texts::Format(gap_ >= 0 ? "Gap_Ahead" : "Gap_Behind", {units}));
        Text_Gap->color = gap_ >= 0 ? fw::Color::Hex(0x9be27a) : fw::Color::Hex(0xff9a7a);
    }
}

Challenge Ghost_Run::This_Run(float score) const {
    Challenge c;
    c.seed = Run_Course::Seed().value_or(0);
    c.score = score;
    c.ghost = recorded_;
    auto* g = Game_Manager::Instance.Get();
    if (g && g->Player) {
        c.skin = g->Player->SkinType;
        c.weapon = g->Player->WeaponryType;
    }
    if (g && g->Launcher_Index() >= 0) c.shooter_id = g->Launcher_Index();
    return c;
}

// The list runs from the last flown course to the one flown longest ago. A course already in it
// moves to the front whether or not its record fell; a new one is added there and counts as a
// best.
bool Ghost_Run::Keep_If_Best(float score) {
    auto* save = Temp_Data::Instance.Get();
    if (!save || recorded_.points.empty()) return false;
    Challenge run = This_Run(score);
    std::vector<std::string>& kept = save->ghosts;
    for (size_t i = 0; i < kept.size(); ++i) {
        Challenge_Read read = Read_Challenge(kept[i]);
        if (!read.challenge || read.challenge->seed != run.seed) continue;
        // A tie keeps the older run. The text is copied here because the erase below removes
        // kept[i].
        std::string best = read.challenge->score >= score ? kept[i] : Write_Challenge(run);
        bool beat = read.challenge->score < score;
        // The course was flown again: it is the last flown now.
        kept.erase(kept.begin() + long(i));
        kept.insert(kept.begin(), best);
        return beat;
    }
    kept.insert(kept.begin(), Write_Challenge(run));
    // Drops entries from the back, the courses not flown for the longest time. The branch above
    // needs no trim, as it swaps one entry for another.
    if (kept.size() > size_t(Saved_Values::Ghost_Count)) kept.resize(size_t(Saved_Values::Ghost_Count));
    return true;
}
