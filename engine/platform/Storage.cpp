/*
 * Keeps named text documents behind the DeviceStorage interface, in a map in memory or in files on
 * disk. A file write puts the whole text in a neighbour ending in .tmp, flushes it, and only then
 * renames it over the real name. Replacing a document whose old copy must be kept adds a step
 * between the two, which gives the old bytes a second name. File failures come back as false, or
 * as Unreadable, with a reason in words. The installed storage and the rename hook are shared by
 * the whole program.
 */
#include "engine/platform/Storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/scene/Text.h"

namespace fw {

namespace {

std::unique_ptr<DeviceStorage>& Installed() {
    static std::unique_ptr<DeviceStorage> s;
    return s;
}

std::function<void(const std::string&)>& BeforeRename() {
    static std::function<void(const std::string&)> h;
    return h;
}

// Reads errno, so it is called before any close or unlink on a failure path: those calls may set
// errno anew, and the message would then name the wrong reason.
std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// A path as a log line shows it: printable, whatever the command line gave.
std::string Named(const std::string& path) {
    return Excerpt(path, 200);
}

// Renaming over a device or a folder would replace something that is not the game's.
bool PlainOrNothing(const std::string& path, std::string& error) {
    struct stat st;
    // Any stat failure counts as nothing there, which lets the first save through; a path that is
    // really out of reach is left to the open or rename that follows.
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    error = Named(path) + " is not a file";
    return false;
}

// Writes `text` to `temp` and flushes it to the disk; on failure nothing is left there.
bool WriteFlushed(const std::string& temp, std::string_view text, std::string& error) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Errno("cannot write " + Named(temp));
        return false;
    }
    bool ok = true;
    // A write may take fewer bytes than asked. Of 10000 bytes, a first write of 4096 moves done to
    // 4096 and the next asks for the remaining 5904. An interrupted call is repeated with done
    // unchanged.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = Errno("cannot write " + Named(temp));
            ok = false;
        } else {
            done += size_t(n);
        }
    }
    // The bytes reach the disk before the name moves, so the rename never publishes a half-written file.
    if (ok && ::fsync(fd) != 0) {
        error = Errno("cannot flush " + Named(temp));
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = Errno("cannot close " + Named(temp));
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Renames a flushed temporary file over `path`.
bool Publish(const std::string& temp, const std::string& path, std::string& error) {
    if (BeforeRename()) BeforeRename()(temp);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = Errno("cannot rename " + Named(temp) + " to " + Named(path));
        ::unlink(temp.c_str());
        return false;
    }
    // Makes the rename itself last through a power cut; a folder that cannot be opened just skips it.
    std::string folder = std::filesystem::path(path).parent_path().string();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Keeps the file at `path` as `kept` without moving it: a second name for the same bytes, or a flushed copy where
// the file system has no such names. Nothing at `path` is nothing to keep.
bool KeepCopy(const std::string& path, const std::string& kept, std::string& error) {
    // A link cannot be made over an existing name, so the old bytes first get a temporary name,
    // cleared of leftovers, and Publish renames that over an earlier kept copy. For save.json the
    // names are save.json.bad.tmp and save.json.bad, apart from save.json.tmp, which holds the new
    // text meanwhile.
    std::string temp = kept + ".tmp";
    ::unlink(temp.c_str());
    if (::link(path.c_str(), temp.c_str()) != 0) {
        if (errno == ENOENT) return true;
        std::error_code ec;
        std::filesystem::copy_file(path, temp, std::filesystem::copy_options::overwrite_existing, ec);
        // The copy is reopened only to flush it. A failed copy gives -1 here, so a failed copy,
        // open or flush shares one way out, and ec tells which message to use.
        int fd = ec ? -1 : ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            error = "cannot keep the old copy as " + Named(kept) + ": " + (ec ? ec.message() : std::strerror(errno));
            if (fd >= 0) ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        ::close(fd);
    }
    return Publish(temp, kept, error);
}

class MemoryStorage final : public DeviceStorage {
  public:
    ReadResult Read(std::string_view name) override {
        auto it = docs_.find(std::string(name));
        if (it == docs_.end()) return {};
        return {Found::Yes, it->second, {}};
    }
    bool Write(std::string_view name, std::string_view text, std::string&) override {
        docs_[std::string(name)] = std::string(text);
        return true;
    }
    bool ReplaceKeepingOld(std::string_view name, std::string_view text, std::string& kept, std::string&) override {
        kept = std::string(name) + ".bad";
        // Adding the kept entry leaves the iterator valid, as inserting into a std::map does not
        // move its other entries.
        if (auto it = docs_.find(std::string(name)); it != docs_.end()) docs_[kept] = it->second;
        docs_[std::string(name)] = std::string(text);
        return true;
    }
    std::string Where(std::string_view name) const override { return "memory (" + std::string(name) + ")"; }
    bool Lasting() const override { return false; }

  private:
    std::map<std::string, std::string> docs_;
};

// One file per document, or one file for all of them (`folder` empty).
class FileStorage final : public DeviceStorage {
  public:
    FileStorage(std::string folder, std::string file) : folder_(std::move(folder)), file_(std::move(file)) {}

    ReadResult Read(std::string_view name) override {
        std::string path = PathOf(name);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
            // A missing file or folder means no document yet. Other reasons, such as denied
            // permission, are Unreadable, so a caller can tell an absent document from one it
            // cannot get at.
            if (errno == ENOENT || errno == ENOTDIR) return {};
            return {Found::Unreadable, {}, Errno("cannot open " + Named(path))};
        }
        ReadResult r{Found::Yes, {}, {}};
        // A folder or a device opens like a file; an endless source would never end.
        struct stat st;
        if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fclose(f);
            return {Found::Unreadable, {}, Named(path) + " is not a file"};
        }
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            // Tested before the append, so the text never grows past the limit. A file of exactly
            // 1048576 bytes passes as 256 full buffers; one byte more replaces the whole result,
            // dropping the text read so far.
            if (r.text.size() + n > kMaxDocumentBytes) {
                r = {Found::Unreadable,
                     {},
                     Named(path) + " is larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MB"};
                break;
            }
            r.text.append(buf, n);
        }
        if (r.found == Found::Yes && std::ferror(f)) r = {Found::Unreadable, {}, Errno("cannot read " + Named(path))};
        std::fclose(f);
        return r;
    }

    bool Write(std::string_view name, std::string_view text, std::string& error) override {
        std::string path = PathOf(name);
        if (!MakeFolder(error) || !PlainOrNothing(path, error)) return false;
        return WriteFileAtomically(path, text, error);
    }

    bool ReplaceKeepingOld(std::string_view name, std::string_view text, std::string& kept,
                           std::string& error) override {
        std::string path = PathOf(name), temp = path + ".tmp", bad = path + ".bad";
        kept = Named(bad);
        if (!MakeFolder(error) || !PlainOrNothing(path, error) || !PlainOrNothing(bad, error)) return false;
        // The order matters. The new text is complete on disk before the old copy is touched, and
        // the old copy has its second name before the last rename takes path away from it. If
        // keeping it fails, the new text is deleted and path still holds the old document.
        if (!WriteFlushed(temp, text, error)) return false;
        if (!KeepCopy(path, bad, error)) {
            ::unlink(temp.c_str());
            return false;
        }
        return Publish(temp, path, error);
    }

    std::string Where(std::string_view name) const override { return Named(PathOf(name)); }

  private:
    std::string PathOf(std::string_view name) const {
        // With a single file the name is ignored, so different names read and overwrite the same
        // document.
        return folder_.empty() ? file_ : folder_ + "/" + std::string(name) + ".json";
    }
    bool MakeFolder(std::string& error) const {
        if (folder_.empty()) return true;
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        if (ec) error = "cannot make the folder " + Named(folder_) + ": " + ec.message();
        return !ec;
    }
    std::string folder_, file_;
};

}  // namespace

void SetDeviceStorage(std::unique_ptr<DeviceStorage> storage) {
    // Destroys the storage installed before, so pointers got earlier from GetDeviceStorage must
    // not be used after this.
    Installed() = std::move(storage);
}
DeviceStorage* GetDeviceStorage() {
    return Installed().get();
}

std::unique_ptr<DeviceStorage> CreateMemoryStorage() {
    return std::make_unique<MemoryStorage>();
}
std::unique_ptr<DeviceStorage> CreateFolderStorage(std::string folder) {
    return std::make_unique<FileStorage>(std::move(folder), std::string());
}
std::unique_ptr<DeviceStorage> CreateFileStorage(std::string path) {
    return std::make_unique<FileStorage>(std::string(), std::move(path));
}

std::string UserDataFolder(std::string_view game, std::string& error) {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + std::string(game);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/" + std::string(game);
    error = "neither XDG_DATA_HOME nor HOME names a folder";
    return {};
}

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string& error) {
    // The temporary file sits in the same folder because a rename cannot cross file systems.
    std::string temp = path + ".tmp";
    return WriteFlushed(temp, text, error) && Publish(temp, path, error);
}

void SetBeforeRenameHook(std::function<void(const std::string&)> hook) {
    BeforeRename() = std::move(hook);
}

}  // namespace fw
