// The state folder's files on POSIX systems: fsync before and after the rename,
// flock for the advisory locks (held per open file, so that two locks in one
// program exclude each other as two programs do).
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/core/state_storage.h"

namespace nuv::storage {

namespace {

// Reads errno, so it must run right after the failed call, before a close or unlink can change it.
std::string Failure(const std::string& what, const std::string& path) {
    return what + " \"" + path + "\": " + std::strerror(errno);
}

// One write may take only a part of the bytes: the part taken is cut off the front and the rest is
// offered again. A result of zero counts as failure, since the loop would otherwise spin. Empty
// input succeeds without a call.
bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened
// as a folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Owns the open descriptor. Closing it releases the flock, so the lock lasts exactly as long as
// this object.
class FlockLock final : public FileLock {
public:
    explicit FlockLock(int descriptor) : descriptor_(descriptor) {}
    ~FlockLock() override { ::close(descriptor_); }

private:
    int descriptor_;
};

}  // namespace

// Only names the folder and creates nothing. The second field holds the reason when no path can be
// given, and is empty otherwise.
StateFolderAnswer StateFolder() {
    // A relative XDG_STATE_HOME is to be ignored, as if unset.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return {std::string(state) + "/nuv", ""};
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {"", "neither XDG_STATE_HOME nor HOME is set"};
    return {std::string(home) + "/.local/state/nuv", ""};
}

// Creates each missing level from the top: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the
// leading slash, which would give an empty part. New levels get mode 0700; existing ones keep
// theirs.
std::optional<std::string> MakeFolder(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return Failure("cannot create the folder", part);
    }
    // mkdir reports EEXIST for a plain file of that name too, so the kind is checked at the end.
    // stat follows links, so a link to a folder will do.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Failure("cannot use the folder", path);
    if (!S_ISDIR(info.st_mode)) return "\"" + path + "\" is not a folder";
    return std::nullopt;
}

std::string JoinPath(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// Never empty: the account database is asked first, then LOGNAME, then USER, and "player" stands
// in when none has a name.
std::string LoginName() {
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_name != nullptr && user->pw_name[0]) {
        return user->pw_name;
    }
    const char* name = std::getenv("LOGNAME");
    if (name == nullptr || name[0] == '\0') name = std::getenv("USER");
    return name != nullptr && name[0] != '\0' ? name : "player";
}

std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view bytes,
                                               const WriteFaultHook& hook) {
    // True when the step stands; else errno says why it failed.
    auto step = [&](WriteStep done) {
        const int injected = hook ? hook(done) : 0;
        if (injected != 0) errno = injected;
        return injected == 0;
    };
    const std::string temporary = path + ".new-" + std::to_string(::getpid());
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) return Failure("cannot write", temporary);
    step(WriteStep::TemporaryCreated);
    auto fail = [&](const std::string& what) {
        std::string why = Failure(what, temporary);
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return why;
    };
    if (!WriteAll(descriptor, bytes) || !step(WriteStep::TemporaryWritten)) return fail("cannot write");
    if (::fsync(descriptor) != 0 || !step(WriteStep::TemporaryFlushed)) return fail("cannot flush");
    if (::close(descriptor) != 0) {
        std::string why = Failure("cannot write", temporary);
        ::unlink(temporary.c_str());
        return why;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string why = Failure("cannot replace", path);
        ::unlink(temporary.c_str());
        return why;
    }
    // The rename is a change of the folder: flushed too, or a power cut may undo it.
    step(WriteStep::Renamed);
    const std::string folder = FolderOf(path);
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0) return Failure("cannot flush the folder", folder);
    const bool flushed = ::fsync(folderDescriptor) == 0 && step(WriteStep::FolderFlushed);
    const int reason = errno;
    ::close(folderDescriptor);
    errno = reason;
    if (!flushed) return Failure("cannot flush the folder", folder);
    return std::nullopt;
}

// Three outcomes: the contents, an empty optional when the file does not exist, or a message in
// the plain string. An empty file gives an empty string inside the optional, which is not the same
// as a missing file.
std::variant<std::optional<std::string>, std::string> ReadWholeFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return Failure("cannot read", path);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            std::string why = Failure("cannot read", path);
            ::close(descriptor);
            return why;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return std::optional<std::string>(std::move(bytes));
}

std::optional<std::string> RenameFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return Failure("cannot rename", from);
    return std::nullopt;
}

// A file that is already gone counts as removed.
std::optional<std::string> RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Failure("cannot remove", path);
    return std::nullopt;
}

std::variant<bool, std::string> PathTaken(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) return true;
    // A missing folder on the way means no file, as a missing file does.
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return std::string(std::strerror(errno));
}

void RemoveIfEmpty(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) ::unlink(path.c_str());
}

// With wait, the file is created if needed and the call blocks until the lock is free. Without it,
// only an existing file is opened, and a lock held elsewhere gives a null pointer instead of a
// message.
std::variant<std::unique_ptr<FileLock>, std::string> LockFile(const std::string& path, bool wait) {
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (wait ? O_CREAT : 0), 0600);
    if (descriptor < 0) return Failure("cannot lock", path);
    for (;;) {
        if (::flock(descriptor, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) break;
        if (errno == EINTR) continue;
        const bool held = errno == EWOULDBLOCK;
        std::string why = Failure("cannot lock", path);
        ::close(descriptor);
        if (held && !wait) return std::unique_ptr<FileLock>();
        return why;
    }
    return std::unique_ptr<FileLock>(new FlockLock(descriptor));
}

std::variant<std::optional<FileIdentity>, std::string> IdentifyFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::optional<FileIdentity>();
        return Failure("cannot look at", path);
    }
    return std::optional<FileIdentity>(FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                                                    static_cast<std::uint64_t>(info.st_ino),
                                                    static_cast<std::uint64_t>(info.st_size)});
}

bool ProcessRuns(std::uint64_t processId) {
    const auto pid = static_cast<pid_t>(processId);
    if (pid <= 0 || static_cast<std::uint64_t>(pid) != processId) return false;
    // EPERM: it runs, as another user.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Entries come in the order readdir gives them, unsorted. An entry that stat cannot read, such as
// one removed in the meantime, is left out, as are "." and "..", which are folders.
std::variant<std::vector<FolderEntry>, std::string> ListFolder(const std::string& path) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) return Failure("cannot read the folder", path);
    std::vector<FolderEntry> entries;
    while (const dirent* entry = ::readdir(folder)) {
        struct stat info {};
        const std::string full = JoinPath(path, entry->d_name);
        if (::stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            entries.push_back({entry->d_name, static_cast<std::uint64_t>(info.st_size)});
        }
    }
    ::closedir(folder);
    return entries;
}

}  // namespace nuv::storage
