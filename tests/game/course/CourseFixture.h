// A small run for course tests: the run manager with its bird, and the sound effects the course plays.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Log.h"
#include "engine/scene/World.h"
#include "game/audio/Audio_Manager.h"
#include "game/bird/PlayerDataController.h"
#include "game/run/Game_Manager.h"

namespace course_test {

constexpr float kDt = 1.0f / 60.0f;

// The samples are all silence; what counts is the name, by which Plays finds the clip again.
inline fw::AudioClipRef Clip(std::string name) {
    return fw::AudioClip::FromFloat(std::move(name), 1, 1000, std::vector<float>(50, 0.0f));
}

// Owns none of the objects it points to: they live in the world passed in, which is held by
// reference. Declare it after that world and do not use it once the world is gone.
struct TestRun {
    explicit TestRun(fw::World& w) : world(w) {
        fw::SceneObject& managers = w.Create("Game_Manager");
        gm = &managers.AddComponent<Game_Manager>();
        gm->Get_item_score = 10;
        gm->hit_obstac_score = 20;
        fw::SceneObject& bird = w.Create("Bird");
        bird.SetTag("Player");
        player = &bird.AddComponent<PlayerDataController>();
        gm->Player = player;

        fw::SceneObject& sound = w.Create("Audio_Manager");
        // Sources and table are assigned after AddComponent, so code that runs while the component
        // is being added finds them unset. They are in place before the first frame.
        audio = &sound.AddComponent<Audio_Manager>();
        audio->Sxf_Audio_source = &w.Create("Sxf", &sound.GetTransform()).AddComponent<fw::AudioSource>();
        audio->sigle_Audio_source = &w.Create("Sigle", &sound.GetTransform()).AddComponent<fw::AudioSource>();
        audio->Bgm_Audio_source = &w.Create("Bgm", &sound.GetTransform()).AddComponent<fw::AudioSource>();
        auto table = std::make_shared<Audio_Data_Table>();
        // Table key and clip name are kept equal, since Plays compares the name of the clip played
        // and not the key.
        table->Audio_item_Tabl = {
            {Audio_Type::场景, {{"障碍物-碎裂1", Clip("障碍物-碎裂1")}, {"障碍物-碎裂2", Clip("障碍物-碎裂2")}}},
            {Audio_Type::其它, {{"活塞挤压", Clip("活塞挤压")}}},
        };
        audio->Audio_Table = table;
    }

    fw::Transform& Bird() const { return player->GetTransform(); }

    // Counts exact name matches in the world's list of plays. Nothing here empties that list, so
    // to measure one event compare the counts before and after it.
    int Plays(std::string_view clip) const {
        int n = 0;
        for (const fw::AudioPlay& p : fw::EnsureAudio(world).Plays()) n += p.name == clip;
        return n;
    }
    // Adds up both variants, so a test need not know which one was chosen.
    int CrashSounds() const { return Plays("障碍物-碎裂1") + Plays("障碍物-碎裂2"); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    }

    fw::World& world;
    Game_Manager* gm = nullptr;
    PlayerDataController* player = nullptr;
    Audio_Manager* audio = nullptr;
};

// Compares the whole line, not a part of it. The log is not cleared here, so a caller who wants
// only its own lines must clear it first.
inline int LogCount(std::string_view text) {
    int n = 0;
    for (const fw::LogLine& l : fw::Log::Lines()) n += l.text == text;
    return n;
}

}  // namespace course_test
