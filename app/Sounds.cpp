/*
 * Prints the audio table as text, or builds a small world holding one audio source and steps it in
 * real time until a clip has sounded. No scene is loaded and no window opened. Results go to the
 * caller's stream, complaints to standard error, and main returns the result as the exit code.
 */
#include "app/Sounds.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "content/sounds/Sounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Text.h"
#include "engine/scene/World.h"

namespace app {

namespace {

std::string Length(const fw::AudioClip& clip) {
    return fw::FormatFloat(clip.Length()) + " s";
}

}  // namespace

int ListSounds(std::ostream& out) {
    auto table = content::BuildAudioTable();
    for (const Audio_List& list : table->Audio_item_Tabl)
        for (const Audio_Item& item : list.Auido_item_list)
            if (item.Auido_clip)
                out << item.Audio_name << '\t' << Audio_Type_Name(list.Type) << '\t' << Length(*item.Auido_clip)
                    << '\n';
    for (const Audio_Item& item : table->Cat_list)
        if (item.Auido_clip) out << item.Audio_name << "\tCat_list\t" << Length(*item.Auido_clip) << '\n';
    return 0;
}

int PlaySound(const std::string& name, std::ostream& out) {
    const content::SoundEntry* entry = nullptr;
    for (const content::SoundEntry& e : content::AllSounds())
        if (e.name == name) entry = &e;
    // A name without an entry may still be found by FindSound; such a clip has no type to show and
    // is printed as Cat_list.
    fw::AudioClipRef clip = entry ? entry->clip : content::FindSound(name);
    if (!clip) {
        std::cerr << "featherway: no sound named '" << fw::Excerpt(name) << "' (see --list-sounds)\n";
        return 2;
    }
    fw::SetAudioOutput(fw::AudioOutput::Device);
    fw::World world;
    fw::AudioSystem& audio = fw::EnsureAudio(world);
    if (audio.IsSilent()) {
        std::cerr << "featherway: no sound device here, so '" << name << "' cannot be heard\n";
        return 1;
    }
    out << "Playing " << name << " (" << (entry ? Audio_Type_Name(entry->type) : "Cat_list") << ", " << Length(*clip)
        << ")\n";
    // Made before the clock starts, so the time this takes does not count against the deadline
    // below.
    clip->Make();
    auto& source = world.Create("Sound").AddComponent<fw::AudioSource>();
    source.PlayOneShot(clip);
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    // The two spare seconds bound the wait if the source never reports its end: a 0.7 s clip is
    // given up after 2.7 s.
    auto until = last + std::chrono::duration<double>(double(clip->Length()) + 2.0);
    while (source.SoundingCount() > 0 && clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto now = clock::now();
        world.Frame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    return 0;
}

}  // namespace app
