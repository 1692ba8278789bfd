// The state folder's files on Windows: paths as UTF-8 turned into wide
// strings, FlushFileBuffers before the rename, MoveFileExW with write-through
// for the rename over the old file, and LockFileEx for the advisory locks. A
// reader that has the old file open may make the rename fail for a moment:
// it is tried again a few times before it counts as failed.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "console/core/state_storage.h"
#include "console/win32/windows_api.h"

namespace nuv::storage {

namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string Reason(DWORD code) {
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = text != nullptr ? text : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

std::string Failure(const std::string& what, const std::string& path) {
    return what + " \"" + path + "\": " + Reason(GetLastError());
}

// Windows byte-range locks are mandatory: the lock takes a byte far past any
// end of file, so that a locked recording can still be written and read.
OVERLAPPED LockedRange() {
    OVERLAPPED at{};
    at.OffsetHigh = 0x7FFFFFFF;
    return at;
}

class LockedFile final : public FileLock {
public:
    explicit LockedFile(HANDLE handle) : handle_(handle) {}
    ~LockedFile() override {
        OVERLAPPED at = LockedRange();
        UnlockFileEx(handle_, 0, 1, 0, &at);
        CloseHandle(handle_);
    }

private:
    HANDLE handle_;
};

}  // namespace

StateFolderAnswer StateFolder() {
    wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, 32768);
    if (length == 0 || length >= 32768) return {"", "LOCALAPPDATA is not set"};
    return {Utf8(std::wstring(buffer, length)) + "\\nuv", ""};
}

std::optional<std::string> MakeFolder(const std::string& path) {
    for (std::size_t at = 3; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '\\' && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (!CreateDirectoryW(Wide(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            return Failure("cannot create the folder", part);
        }
    }
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return "\"" + path + "\" is not a folder";
    }
    return std::nullopt;
}

std::string JoinPath(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

std::string LoginName() {
    wchar_t buffer[257];
    DWORD length = 257;
    if (GetUserNameW(buffer, &length) && length > 1) return Utf8(std::wstring(buffer, length - 1));
    return "player";
}

std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view bytes,
                                               const WriteFaultHook& hook) {
    // An errno the hook returns is a POSIX test's fault; here the hook only stops a write.
    auto step = [&](WriteStep done) {
        if (hook) hook(done);
    };
    const std::string temporary = path + ".new-" + std::to_string(GetCurrentProcessId());
    HANDLE file =
        CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Failure("cannot write", temporary);
    step(WriteStep::TemporaryCreated);
    auto fail = [&](const std::string& what) {
        std::string why = Failure(what, temporary);
        CloseHandle(file);
        DeleteFileW(Wide(temporary).c_str());
        return why;
    };
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        return fail("cannot write");
    }
    step(WriteStep::TemporaryWritten);
    if (!FlushFileBuffers(file)) return fail("cannot flush");
    step(WriteStep::TemporaryFlushed);
    CloseHandle(file);
    bool moved = false;
    for (int attempt = 0; attempt < 20 && !moved; ++attempt) {
        moved = MoveFileExW(Wide(temporary).c_str(), Wide(path).c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!moved && GetLastError() != ERROR_ACCESS_DENIED && GetLastError() != ERROR_SHARING_VIOLATION) break;
        if (!moved) ::Sleep(50);
    }
    if (!moved) {
        std::string why = Failure("cannot replace", path);
        DeleteFileW(Wide(temporary).c_str());
        return why;
    }
    step(WriteStep::Renamed);
    return std::nullopt;
}

std::variant<std::optional<std::string>, std::string> ReadWholeFile(const std::string& path) {
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // A folder not made yet holds no file either.
        if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND) {
            return std::optional<std::string>();
        }
        return Failure("cannot read", path);
    }
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return std::optional<std::string>(std::move(bytes));
}

std::optional<std::string> RenameFile(const std::string& from, const std::string& to) {
    if (!MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return Failure("cannot rename", from);
    return std::nullopt;
}

std::optional<std::string> RemoveFile(const std::string& path) {
    if (!DeleteFileW(Wide(path).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        return Failure("cannot remove", path);
    }
    return std::nullopt;
}

std::variant<bool, std::string> PathTaken(const std::string& path) {
    std::error_code failure;
    const auto type = std::filesystem::symlink_status(path, failure).type();
    if (type == std::filesystem::file_type::none) return failure.message();
    return type != std::filesystem::file_type::not_found;
}

void RemoveIfEmpty(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored) && std::filesystem::file_size(path, ignored) == 0) {
        std::filesystem::remove(path, ignored);
    }
}

std::variant<std::unique_ptr<FileLock>, std::string> LockFile(const std::string& path, bool wait) {
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              wait ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Failure("cannot lock", path);
    OVERLAPPED at = LockedRange();
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (!LockFileEx(file, flags, 0, 1, 0, &at)) {
        const bool held = GetLastError() == ERROR_LOCK_VIOLATION;
        std::string why = Failure("cannot lock", path);
        CloseHandle(file);
        if (held && !wait) return std::unique_ptr<FileLock>();
        return why;
    }
    return std::unique_ptr<FileLock>(new LockedFile(file));
}

std::variant<std::optional<FileIdentity>, std::string> IdentifyFile(const std::string& path) {
    HANDLE file =
        CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND) {
            return std::optional<FileIdentity>();
        }
        return Failure("cannot look at", path);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    std::string why = known ? "" : Failure("cannot look at", path);
    CloseHandle(file);
    if (!known) return why;
    return std::optional<FileIdentity>(FileIdentity{
        info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow});
}

bool ProcessRuns(std::uint64_t processId) {
    if (processId == 0 || processId > 0xFFFFFFFFull) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    // No such process is an invalid parameter; one we may not look at runs.
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool runs = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}

std::variant<std::vector<FolderEntry>, std::string> ListFolder(const std::string& path) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(Wide(path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return Failure("cannot read the folder", path);
    std::vector<FolderEntry> entries;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            const std::uint64_t size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            entries.push_back({Utf8(found.cFileName), size});
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

}  // namespace nuv::storage
