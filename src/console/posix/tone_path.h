// Which way a tone is sounded in this session. Over ssh the machine running the
// game is not the player's, so only the terminal itself can sound; on a local
// Linux session ALSA plays the tone; the Linux text console can set its own
// bell to the pitch and length; anywhere else the terminal bell rings.
#pragma once

#include <string>
#include <string_view>

namespace nuv::posix {

enum class TonePath { Alsa, ConsoleBell, TerminalBell };

struct ToneSession {
    bool overSsh = false;       // SSH_CONNECTION or SSH_TTY set
    bool linuxConsole = false;  // TERM=linux
    bool alsaLoaded = false;    // libasound.so.2 could be opened
};

// The first choice; when ALSA then finds no device the fallback below takes over.
TonePath PreferredTonePath(const ToneSession& session);
TonePath FallbackTonePath(const ToneSession& session);

// The Linux console's bell set to the tone, then the bell itself.
std::string ConsoleBellSequence(int hertz, int milliseconds);
// Gives the Linux console's bell its default pitch and length back.
inline constexpr std::string_view kConsoleBellDefaults = "\x1b[10]\x1b[11]";

}  // namespace nuv::posix
