/*
 * Looks clips up in the content tables, then lists them, plays one or writes them to disk. Listing
 * and export walk their tables and print a line per clip, while playback builds a small world with
 * one audio source and steps it in real time until the sound ends. Return values are exit codes,
 * errors go to standard error, and normal lines go to the stream passed in.
 */
#include "app/Sounds.h"

#include <chrono>
#include <filesystem>
#include <fstream>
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

// A clip's name as a file name: whatever could leave the folder or upset a shell becomes "_".
std::string FileName(const std::string& name) {
    // Works byte by byte, so the bytes of UTF-8 characters pass unchanged. "a/b" gives "a_b.wav",
    // and an empty name gives "_.wav".
    std::string out;
    for (unsigned char ch : name) out += ch < 0x20 || ch == '/' || ch == '\\' || ch == 0x7f ? '_' : char(ch);
    if (out.empty() || out == "." || out == "..") out = "_" + out;
    return out + ".wav";
}

// Writes the lowest byte first, as WAV requires, whatever the machine's own order: 44100 (0xAC44)
// in 4 bytes becomes 44 AC 00 00.
void Put(std::ostream& f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) f.put(char((v >> (8 * i)) & 0xff));
}

// A canonical 16-bit PCM WAV file.
bool WriteWav(const std::filesystem::path& path, const fw::AudioClip& clip) {
    std::vector<int16_t> pcm = clip.ToPcm16();
    std::ofstream f(path, std::ios::binary);
    uint32_t bytes = uint32_t(pcm.size() * 2), channels = uint32_t(clip.Channels()), rate = uint32_t(clip.SampleRate());
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    Put(f, 36 + bytes, 4);
    f.write("WAVEfmt ", 8);
    Put(f, 16, 4);
    Put(f, 1, 2);  // integer PCM
    Put(f, channels, 2);
    Put(f, rate, 4);
    // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
    Put(f, rate * channels * 2, 4);
    Put(f, channels * 2, 2);
    Put(f, 16, 2);
    f.write("data", 4);
    Put(f, bytes, 4);
    for (int16_t v : pcm) Put(f, uint16_t(v), 2);
    // Closing flushes the buffer, so the result also covers a failed last write. A file that never
    // opened ends up false here too.
    f.close();
    return bool(f);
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
    // A name outside the table may still be found here; entry then stays null and the category
    // prints as "Cat_list".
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
    // Done before the clock is first read, so the time it takes does not count against the
    // deadline.
    clip->Make();
    auto& source = world.Create("Sound").AddComponent<fw::AudioSource>();
    source.PlayOneShot(clip);
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    // A limit in case the source never stops sounding: a 0.7 s clip is given up after 2.7 s.
    auto until = last + std::chrono::duration<double>(double(clip->Length()) + 2.0);
    while (source.SoundingCount() > 0 && clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto now = clock::now();
        // Steps by the time really elapsed, since a sleep can last longer than 10 ms.
        world.Frame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    return 0;
}

int ExportSounds(const std::string& dir, std::ostream& out) {
    std::error_code error;
    // An error here is not reported by itself; if the folder is unusable, the first write fails
    // and ends the export.
    std::filesystem::create_directories(dir, error);
    for (const fw::AudioClipRef& clip : content::ClipsToMake()) {
        std::filesystem::path path = std::filesystem::path(dir) / FileName(clip->Name());
        if (!WriteWav(path, *clip)) {
            std::cerr << "featherway: could not write '" << fw::Excerpt(path.string()) << "'\n";
            return 1;
        }
        out << path.string() << '\t' << Length(*clip) << '\n';
    }
    return 0;
}

}  // namespace app
