/*
 * Keeps named text documents in memory or in files, behind one installed storage object.
 * SetDeviceStorage takes ownership and GetDeviceStorage lends a raw pointer, which is null until a
 * storage is installed and dangles once another replaces it. File writes go through
 * WriteFileAtomically, which fills and flushes a temporary file before renaming it over the
 * target, so a failure before the rename leaves the old document as it was.
 */
#include "engine/platform/Storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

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

// Call this straight after the failing call, because a later library call can change errno.
std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

class MemoryStorage final : public DeviceStorage {
  public:
    ReadResult Read(std::string_view name) override {
        auto it = docs_.find(std::string(name));
        // A default ReadResult says Found::No, so a missing document is not an error.
        if (it == docs_.end()) return {};
        return {Found::Yes, it->second, {}};
    }
    bool Write(std::string_view name, std::string_view text, std::string&) override {
        docs_[std::string(name)] = std::string(text);
        return true;
    }
    bool SetAside(std::string_view name, std::string& kept, std::string&) override {
        auto it = docs_.find(std::string(name));
        kept = std::string(name) + ".bad";
        // Nothing to move counts as success, though kept already names the place.
        if (it == docs_.end()) return true;
        docs_[kept] = std::move(it->second);
        docs_.erase(std::string(name));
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
            // A missing file or folder means no document yet, as on a first run. Other failures,
            // such as a denied permission, give Unreadable, so the caller can tell a lost document
            // from a new one.
            if (errno == ENOENT || errno == ENOTDIR) return {};
            return {Found::Unreadable, {}, Errno("cannot open " + path)};
        }
        ReadResult r{Found::Yes, {}, {}};
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.text.append(buf, n);
        // Drops the part already read, so a cut-off text never passes for the whole document. The
        // message is built before fclose can change errno.
        if (std::ferror(f)) r = {Found::Unreadable, {}, Errno("cannot read " + path)};
        std::fclose(f);
        return r;
    }

    bool Write(std::string_view name, std::string_view text, std::string& error) override {
        if (!folder_.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(folder_, ec);
            if (ec) {
                error = "cannot make the folder " + folder_ + ": " + ec.message();
                return false;
            }
        }
        return WriteFileAtomically(PathOf(name), text, error);
    }

    bool SetAside(std::string_view name, std::string& kept, std::string& error) override {
        std::string path = PathOf(name);
        kept = path + ".bad";
        // POSIX rename replaces an earlier .bad file, and a document that does not exist needs no
        // move.
        if (std::rename(path.c_str(), kept.c_str()) == 0 || errno == ENOENT) return true;
        error = Errno("cannot rename " + path + " to " + kept);
        return false;
    }

    std::string Where(std::string_view name) const override { return PathOf(name); }

  private:
    std::string PathOf(std::string_view name) const {
        // Folder "/d" and name "save" give "/d/save.json"; with an empty folder the name is
        // ignored and every document shares file_.
        return folder_.empty() ? file_ : folder_ + "/" + std::string(name) + ".json";
    }
    std::string folder_, file_;
};

}  // namespace

void SetDeviceStorage(std::unique_ptr<DeviceStorage> storage) {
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
    // The temporary file sits in the same folder because rename cannot cross file systems.
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Errno("cannot write " + temp);
        return false;
    }
    bool ok = true;
    // write may take fewer bytes than asked: if 4 of 10 go out, the next round starts at offset 4
    // with 6 left. An interrupted call is simply repeated, and an empty text skips the loop and
    // leaves an empty file.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = Errno("cannot write " + temp);
            ok = false;
        } else {
            done += size_t(n);
        }
    }
    // The bytes reach the disk before the name moves, so the rename never publishes a half-written file.
    if (ok && ::fsync(fd) != 0) {
        error = Errno("cannot flush " + temp);
        ok = false;
    }
    // The descriptor is closed even after a failure, but a close error is reported only when no
    // earlier one is.
    if (::close(fd) != 0 && ok) {
        error = Errno("cannot close " + temp);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    if (BeforeRename()) BeforeRename()(temp);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // The message comes before unlink, which could change errno.
        error = Errno("cannot rename " + temp + " to " + path);
        ::unlink(temp.c_str());
        return false;
    }
    // Makes the rename itself last through a power cut; a folder that cannot be opened just skips it.
    std::string folder = std::filesystem::path(path).parent_path().string();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new document is already in place here, so the result of this flush does not change the
    // return value.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SetBeforeRenameHook(std::function<void(const std::string&)> hook) {
    BeforeRename() = std::move(hook);
}

}  // namespace fw
