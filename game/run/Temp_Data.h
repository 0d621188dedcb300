// The loadout, the two volumes and what else a player keeps, carried from one scene to the next and kept on the
// device: the first instance reads the device's copy when it is created and writes it again whenever a value
// changes (the volumes once a slider drag has come to rest).
#pragma once

#include <array>
#include <string>

#include "game/bird/PlayerTypes.h"
#include "game/core/SigleManger.h"
#include "game/run/Saved_Data.h"

class Temp_Data : public SigleManger_Mono<Temp_Data> {
    FW_COMPONENT(Temp_Data)
    Temp_Data() = default;

    PlayerSkinType skin = PlayerSkinType::S_羽身;
    PlayerWeaponryType weapon = PlayerWeaponryType::W_机关帽;
    int shooter_id = 0;
    float bgm_volum = 1;
    float sfx_volum = 1;
    // Per launcher number: the best score a run ended with, as the end panel showed it.
    std::array<float, Saved_Values::Launcher_Count> best_score{};
    // The first-run hint has been followed to its end; the settings panel's switch brings it back.
    bool hint_seen = false;
    // The settings panel's switch for calmer play (see Reduced_Motion).
    bool reduced_motion = false;
    // The language of the game's words (the settings panel's switch; the command line or the page's address may
    // ask for one at start).
    Language language = Language::中文;
    // The settings panel's developer switch: the run scene shows the flight tuning button.
    bool developer = false;
    // The five best runs of each launcher; the day's course's five best on `daily_date` (20261231); the best run of
    // each of the last courses flown, as challenge texts, the last flown first.
    std::array<std::vector<Top_Run>, Saved_Values::Launcher_Count> top_runs{};
    int daily_date = 0;
    std::vector<Top_Run> daily_top;
    std::vector<std::string> ghosts;

    // The name of the game's document in the device storage.
    static constexpr const char* Document = "save";
    // How long the volumes must stay put before they are written (a slider drag changes them every frame).
    static constexpr float Settle_Seconds = 0.3f;

    void OnManagerCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;
    // The first instance lives for the whole process; a duplicate in a later scene loses its behaviour.
    void OnFirstFrame() override;

    Saved_Values Values() const;
    void Apply(const Saved_Values& values);
    // Writes the values to the device now, if they differ from what it holds.
    void Save_Now();

    // A finished run's score for the launcher it was thrown with, in the number the end panel shows. True when it
    // beats that launcher's best, which becomes the score; `previous` gets the best from before.
    bool Record_Score(int launcher, float score, float* previous = nullptr);
    float Overall_Best() const;
    // Enters a finished run in its launcher's five best and, on the day's course, in that day's (a new day starts
    // its table afresh). Each place from 0, or -1 where it did not enter.
    struct Places {
        int launcher = -1, daily = -1;
    };
    Places Record_Top(const Top_Run& run, bool daily);

    // Camera shakes are a tenth as strong and flashes dimmed when the system asks for less motion or the
    // player's switch says so.
    static bool Reduced_Motion();
    static bool System_Reduced_Motion();
    static constexpr float Reduced_Shake = 0.1f;
    static constexpr float Reduced_Flash = 0.35f;

  private:
    void Load();
    void Write_Now();
    // Writes the values; false with the reason when the device refused (nothing then changed there).
    bool Store(std::string& kept, std::string& error);

    bool owner_ = false;    // the instance that read the device's copy, and so the one that writes it
    Saved_Values written_;  // what the device holds, as far as the game knows
    Saved_Values changed_;  // the values as they were when last seen changing
    float settled_ = 0;     // real seconds they have stayed so
    bool writeWarned_ = false;
    bool keepOld_ = false;  // the device's copy could not be used: it is kept aside before the first write over it
};
