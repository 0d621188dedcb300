#include "game/run/Temp_Data.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/platform/Accessibility.h"
#include "engine/platform/Storage.h"
#include "engine/scene/Log.h"

namespace {

// The system's answer, asked again whenever the player comes back to the game (they may have changed it).
struct System_Motion {
    bool known = false;
    bool reduced = false;
};
// Held outside any instance, because the static queries may run before one exists.
System_Motion& Motion() {
    static System_Motion m;
    return m;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : "; ") + p;
    return s;
}

// Works on copies, so making the volumes equal does not touch the caller's values. The remaining
// fields are compared by the struct's own equality, which takes in new fields by itself.
bool Same_Except_Volumes(Saved_Values a, Saved_Values b) {
    a.bgm_volum = b.bgm_volum;
    a.sfx_volum = b.sfx_volum;
    return a == b;
}

}  // namespace

void Temp_Data::OnManagerCreate() {
    owner_ = true;
    Load();
    // A language asked for at start is the player's choice from then on.
    if (std::optional<Language> asked = Texts::Requested()) {
        Texts::Clear_Request();
        language = *asked;
    }
    Texts::Use(language);
}

void Temp_Data::OnFirstFrame() {
    GetWorld().DontDestroyOnLoad(Owner());
}

Saved_Values Temp_Data::Values() const {
    Saved_Values v;
    v.skin = skin;
    v.weapon = weapon;
    v.shooter_id = shooter_id;
    v.bgm_volum = bgm_volum;
    v.sfx_volum = sfx_volum;
    v.best_score = best_score;
    v.hint_seen = hint_seen;
    v.reduced_motion = reduced_motion;
    v.language = language;
    v.developer = developer;
    v.top_runs = top_runs;
    v.daily_date = daily_date;
    v.daily_top = daily_top;
    v.ghosts = ghosts;
    return v;
}

void Temp_Data::Apply(const Saved_Values& v) {
    skin = v.skin;
    weapon = v.weapon;
    shooter_id = v.shooter_id;
    bgm_volum = v.bgm_volum;
    sfx_volum = v.sfx_volum;
    best_score = v.best_score;
    hint_seen = v.hint_seen;
    reduced_motion = v.reduced_motion;
    language = v.language;
    developer = v.developer;
    Texts::Use(language);
    top_runs = v.top_runs;
    daily_date = v.daily_date;
    daily_top = v.daily_top;
    ghosts = v.ghosts;
}

void Temp_Data::Load() {
    Motion().known = false;
    written_ = changed_ = Values();
    fw::DeviceStorage* storage = fw::GetDeviceStorage();
    if (!storage) return;
    std::string where = storage->Where(Document);
    fw::DeviceStorage::ReadResult doc = storage->Read(Document);
    if (doc.found == fw::DeviceStorage::Found::No) {
        // In memory there is never anything to find; a device that kept nothing is worth a line.
        if (storage->Lasting()) fw::Log::Warning("No saved settings in " + where + " yet: starting with the defaults");
        return;
    }
    if (doc.found == fw::DeviceStorage::Found::Unreadable) {
        // It may still be the player's (a newer game's, or one a later fix can read): kept, never written over.
        keepOld_ = true;
        fw::Log::Warning("Saved settings in " + where + " could not be read (" + doc.error +
                         "): starting with the defaults");
        return;
    }
    Saved_Read read = Read_Saved(doc.text);
    Apply(read.values);
    written_ = changed_ = read.values;
    if (read.problems.empty()) return;
    // The good values replace the copy only once it is kept beside them, so nothing the player had is lost unseen.
    keepOld_ = true;
    std::string kept, error;
    bool replaced = Store(kept, error);
    writeWarned_ = !replaced;  // this line says it; later changes try again quietly
    const char* used = read.unusable     ? "; starting with the defaults"
                       : read.fields_bad ? "; those take their defaults, the rest is kept"
                                         : "; what the game knows of it is kept";
    fw::Log::Warning("Saved settings in " + where + ": " + Join(read.problems) + used +
                     (replaced ? "; the old copy is kept as " + kept
                               : "; the old copy stays as it was and nothing is written over it (" + error + ")"));
}

void Temp_Data::Save_Now() {
    if (owner_ && !(Values() == written_)) Write_Now();
}

bool Temp_Data::Store(std::string& kept, std::string& error) {
    Saved_Values now = Values();
    written_ = changed_ = now;
    settled_ = 0;
    fw::DeviceStorage* storage = fw::GetDeviceStorage();
    if (!storage) return true;
    bool ok = keepOld_ ? storage->ReplaceKeepingOld(Document, Write_Saved(now), kept, error)
                       : storage->Write(Document, Write_Saved(now), error);
    if (ok) keepOld_ = false;
    return ok;
}

void Temp_Data::Write_Now() {
    std::string kept, error;
    if (Store(kept, error)) {
        writeWarned_ = false;
        return;
    }
    // Once is enough: the game plays on, and later changes try again quietly.
    if (!writeWarned_)
        fw::Log::Warning("Cannot save settings in " + fw::GetDeviceStorage()->Where(Document) + " (" + error +
                         "); they last until the game closes");
    writeWarned_ = true;
}

void Temp_Data::OnFrame() {
    if (!owner_) return;
    Texts::Use(language);
    int focus = fw::Input::FocusEvent();
    if (focus > 0) Motion().known = false;
    Saved_Values now = Values();
    // Leaving the game (another app, a hidden tab) may be the last chance to write.
    if (focus < 0 || !Same_Except_Volumes(now, written_)) {
        Save_Now();
        return;
    }
    if (now == written_) return;
    if (!(now == changed_)) {
        changed_ = now;
        settled_ = 0;
        return;
    }
    settled_ += GetWorld().UnscaledFrameTime();
    if (settled_ >= Settle_Seconds) Save_Now();
}

void Temp_Data::OnDestroyed() {
    Save_Now();
}

// Changes only the field; OnFrame notices the difference and writes it. An unknown launcher or a
// score that is not finite returns false and leaves `previous` untouched.
bool Temp_Data::Record_Score(int launcher, float score, float* previous) {
    if (launcher < 0 || launcher >= int(best_score.size()) || !std::isfinite(score)) return false;
    float& best = best_score[size_t(launcher)];
    if (previous) *previous = best;
    // An equal score is not a new best. Bests start at 0, so a first run has to score above that.
    if (!(score > best)) return false;
    best = score;
    return true;
}

float Temp_Data::Overall_Best() const {
    float best = 0;
    for (float b : best_score) best = b > best ? b : best;
    return best;
}

Temp_Data::Places Temp_Data::Record_Top(const Top_Run& run, bool daily) {
    Places p;
    if (run.launcher >= 0 && run.launcher < int(top_runs.size()))
        p.launcher = Enter_Top(top_runs[size_t(run.launcher)], run);
    if (daily) {
        if (daily_date != run.date) daily_top.clear();
        daily_date = run.date;
        p.daily = Enter_Top(daily_top, run);
    }
    return p;
}

bool Temp_Data::System_Reduced_Motion() {
    System_Motion& m = Motion();
    if (!m.known) {
        m.reduced = fw::SystemPrefersReducedMotion();
        m.known = true;
    }
    return m.reduced;
}

// Either source is enough: the player's switch cannot turn off what the system asks for. With no
// instance the system's answer decides alone.
bool Temp_Data::Reduced_Motion() {
    if (System_Reduced_Motion()) return true;
    auto* t = Instance.Get();
    return t && t->reduced_motion;
}
