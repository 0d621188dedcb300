// Every sound of the game and the clip table the scenes give their audio manager. The clips' lengths are known
// at once; their samples are synthesised when first needed, or ahead of that by MakeSoundsInBackground (the
// desktop game) or a worker of the page (the browser game), so a silent output never has them made.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/sounds/Levels.h"
#include "engine/audio/AudioClip.h"
#include "game/audio/Audio_Data_Table.h"

namespace fw {
class SceneObject;
class World;
}  // namespace fw
class Audio_Manager;

namespace content {

struct SoundEntry {
    Audio_Type type;
    std::string name;
    fw::AudioClipRef clip;
    levels::Kind kind;  // how loud it is made
};

// The table's clips and the two music loops, in the order they are listed.
const std::vector<SoundEntry>& AllSounds();
// A sound by its name, or null.
fw::AudioClipRef FindSound(std::string_view name);

// The names under which the music loops are listed (also their entries in the table's BGM list).
inline constexpr const char* kNormalMusic = "normale_bgm";
inline constexpr const char* kBossMusic = "Boss_bgm";
fw::AudioClipRef NormalMusic();
fw::AudioClipRef BossMusic();

// Every clip, in the order a start should make them: the menu's music and the button click first.
std::vector<fw::AudioClipRef> ClipsToMake();
// Makes them all, in that order, on a thread of its own (the sound device starts each once it is made).
void MakeSoundsInBackground();

// The clip table: every effect the game asks for, in its category, both loops in the BGM list, bird chirps in
// the random list.
std::shared_ptr<const Audio_Data_Table> BuildAudioTable();
// The groups for Audio_Manager::Play_Random_auido.
std::vector<Audio_Data> BuildAudioGroups();

// An audio manager on `holder`, with its three sources as children, the table and the music, ready for a scene.
Audio_Manager& AddAudioManager(fw::World& world, fw::SceneObject& holder);

}  // namespace content
