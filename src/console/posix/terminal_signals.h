// Signals while the game owns the terminal. Signals that end the program
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and crash signals put the terminal back
// from inside the handler with async-signal-safe calls only, so that they work
// wherever the program stands; the first kind then exits with 128 + the signal,
// the second re-raises. Suspend, continue and window-size changes are only
// noted and wake the backend's wait through a pipe; the backend acts on them.
#pragma once

#include <termios.h>

#include <string_view>

namespace nuv::posix {

// Exit codes of the terminal backend besides the game's own.
inline constexpr int kExitNotATerminal = 2;
// The terminal hung up: SIGHUP, or its reads or writes fail with EIO or end of file.
inline constexpr int kExitTerminalHungUp = 129;
// A write to the terminal failed for any other reason.
inline constexpr int kExitWriteFailed = 74;
constexpr int ExitCodeForSignal(int signal) { return 128 + signal; }

// What the handlers write (after a CAN that ends any sequence cut short) and the
// modes they set back. Bytes beyond the handler's buffer are cut.
void ArmEmergencyRestore(int inputFd, int outputFd, const termios& saved, std::string_view bytes);
void DisarmEmergencyRestore();

void InstallSignalHandlers();
void RemoveSignalHandlers();
// Readable when a suspend, continue or resize was noted.
int SignalWakeFd();

struct NotedSignals {
    bool suspend = false;
    bool resumed = false;
    bool resized = false;
};
// Takes the noted signals and drains the wake pipe.
NotedSignals TakeNotedSignals();

}  // namespace nuv::posix
