// Device storage: where the game keeps what a player sets, as small named text documents. The desktop keeps each
// in a file of the user's data folder, replaced whole (a crash or a full disk mid-write leaves the old copy); the
// browser keeps it in the page's local storage; the headless runner in memory, or in one file named on the
// command line. What a document means is the game's business: it reads and checks it itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace fw {

// The largest document read: what the game keeps takes a few KB, and an endless or huge source (a device, a file
// that is not a save) must not be read whole into memory.
inline constexpr size_t kMaxDocumentBytes = size_t(1) << 20;

class DeviceStorage {
  public:
    virtual ~DeviceStorage() = default;

    enum class Found { Yes, No, Unreadable };
    struct ReadResult {
        Found found = Found::No;
        std::string text;   // the document, when found
        std::string error;  // why it could not be read
    };
    // A document larger than kMaxDocumentBytes, or a place that is not a plain file, is Unreadable.
    virtual ReadResult Read(std::string_view name) = 0;
    // Replaces the document whole, or leaves the old one as it was and says why in `error`.
    virtual bool Write(std::string_view name, std::string_view text, std::string& error) = 0;
    // Replaces a document the game could not use (all of it or some fields) and keeps the old copy as it stands
    // under another name (an earlier one kept there is replaced); `kept` says where. The new copy is made whole
    // first, then the old one is kept, then the new one takes the name, so the name always holds one of the two
    // whole. When the old copy cannot be kept, nothing changes and `error` says why.
    virtual bool ReplaceKeepingOld(std::string_view name, std::string_view text, std::string& kept,
                                   std::string& error) = 0;
    // Where the document lives, for log lines.
    virtual std::string Where(std::string_view name) const = 0;
    // Whether documents outlive the program (memory does not).
    virtual bool Lasting() const { return true; }
};

// The storage the game uses; none until the app installs one (the game then keeps everything in memory only).
void SetDeviceStorage(std::unique_ptr<DeviceStorage> storage);
DeviceStorage* GetDeviceStorage();

// In memory: gone when the program ends.
std::unique_ptr<DeviceStorage> CreateMemoryStorage();
// Document NAME is the file `folder`/NAME.json; the folder is made on the first write.
std::unique_ptr<DeviceStorage> CreateFolderStorage(std::string folder);
// Every document is the one file at `path` (the headless runner's --save FILE).
std::unique_ptr<DeviceStorage> CreateFileStorage(std::string path);

// The folder a game named `game` keeps its data in: $XDG_DATA_HOME/game, else ~/.local/share/game. Empty, with
// `error` saying why, when the environment names neither.
std::string UserDataFolder(std::string_view game, std::string& error);

// Writes `text` to a temporary file beside `path`, flushes it to the disk and renames it over `path`.
bool WriteFileAtomically(const std::string& path, std::string_view text, std::string& error);
// Runs between a flushed temporary file and its rename (for a replaced copy, before keeping the old one too):
// tests stop the program there to see that an interrupted save leaves a whole file. Empty by default.
void SetBeforeRenameHook(std::function<void(const std::string& temporaryPath)> hook);

}  // namespace fw
