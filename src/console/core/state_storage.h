// Files that must survive what happens to a program and its disk: the state
// folder, a file replaced whole or not at all, and advisory locks between the
// programs that share the folder. Declared here, above every platform; each
// native backend folder (posix, win32) implements it with its own calls.
//
// Every error is one line that names the file and the system's reason.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nuv::storage {

// The folder the program keeps its state in, whether or not it exists yet:
// "$XDG_STATE_HOME/nuv" ("~/.local/state/nuv" when unset or empty) on POSIX
// systems, "%LOCALAPPDATA%\nuv" on Windows. Without a path, `error` says
// which variable is missing.
struct StateFolderAnswer {
    std::string path;
    std::string error;
};
StateFolderAnswer StateFolder();
// Creates the folder and those above it; nothing when it exists.
std::optional<std::string> MakeFolder(const std::string& path);
// The path's own folder joined with a name.
std::string JoinPath(const std::string& folder, const std::string& name);
// The login name of the user running the program; "player" when none is known.
std::string LoginName();

// The steps of ReplaceFileContents, in order, for a test that stops a write
// after any, or makes one fail: an errno that the hook returns after a write,
// a flush or the folder's flush is taken as that step's own failure (0 lets
// it stand). The folder is flushed on POSIX systems only.
enum class WriteStep : std::uint8_t { TemporaryCreated, TemporaryWritten, TemporaryFlushed, Renamed, FolderFlushed };
using WriteFaultHook = std::function<int(WriteStep)>;

// Replaces the file's contents with `bytes` such that, whatever stops the
// program or the machine, the file holds the old bytes or the new ones: a
// temporary file beside it is written, flushed to the disk and renamed over it,
// and the folder is flushed so that the rename lasts. The hook, when set, is
// called after each step.
std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view bytes,
                                               const WriteFaultHook& hook = {});
// The file's bytes; nullopt with no error when it does not exist.
std::variant<std::optional<std::string>, std::string> ReadWholeFile(const std::string& path);
// Renames a file; used to keep an unreadable one aside rather than overwrite it.
std::optional<std::string> RenameFile(const std::string& from, const std::string& to);
std::optional<std::string> RemoveFile(const std::string& path);
// Whether something is at the path (a link counts itself, whatever it names);
// the system's reason when the path cannot be looked at. These two, with the
// rest of this interface, keep the game's file handling on the system's own
// calls, clear of the C++ library's file system code.
std::variant<bool, std::string> PathTaken(const std::string& path);
// Removes the file if it is a regular file without a byte; a failure is no error.
void RemoveIfEmpty(const std::string& path);

// An advisory lock on a file, held until the object goes. Another program (or
// another lock of this program) that asks for the same file waits, or with
// `wait` false is told at once that the file is held.
class FileLock {
public:
    virtual ~FileLock() = default;
};
// The lock, or the error; nullptr with no error when `wait` is false and
// another holder has the file. A waiting lock creates its file; a trial one
// (`wait` false) never does, so that trying a file another program has just
// removed does not bring it back.
std::variant<std::unique_ptr<FileLock>, std::string> LockFile(const std::string& path, bool wait);

// What tells one file from another at a path, and its length now: a file
// removed, replaced or cut short under a program that writes it shows here.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    std::uint64_t size = 0;
};
// The identity of the file at the path; nullopt with no error when nothing is there.
std::variant<std::optional<FileIdentity>, std::string> IdentifyFile(const std::string& path);

// Whether the process of this number runs (true when that cannot be told):
// a file named for a process that has ended is its leftover.
bool ProcessRuns(std::uint64_t processId);

struct FolderEntry {
    std::string name;
    std::uint64_t size = 0;
};
// The regular files of a folder.
std::variant<std::vector<FolderEntry>, std::string> ListFolder(const std::string& path);

}  // namespace nuv::storage
