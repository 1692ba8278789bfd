#include "console/posix/tone_path.h"

namespace nuv::posix {

TonePath PreferredTonePath(const ToneSession& session) {
    if (!session.overSsh && session.alsaLoaded) return TonePath::Alsa;
    return FallbackTonePath(session);
}

TonePath FallbackTonePath(const ToneSession& session) {
    return session.linuxConsole ? TonePath::ConsoleBell : TonePath::TerminalBell;
}

std::string ConsoleBellSequence(int hertz, int milliseconds) {
    return "\x1b[10;" + std::to_string(hertz) + "]\x1b[11;" + std::to_string(milliseconds) + "]\x07";
}

}  // namespace nuv::posix
