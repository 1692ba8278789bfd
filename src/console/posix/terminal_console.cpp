#include "console/posix/terminal_console.h"

#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/key_codes.h"
#include "console/core/console.h"
#include "console/core/key_translation.h"
#include "console/posix/alsa_tone.h"
#include "console/posix/descriptor_wait.h"
#include "console/posix/terminal_signals.h"
#include "console/vt/side_panel.h"
#include "console/vt/size_notice.h"

namespace nuv::posix {

namespace {

constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?7l";  // alternate screen, no autowrap
constexpr std::string_view kLeaveScreen = "\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr std::string_view kQueryKeyboard = "\x1b[?u\x1b[c";
constexpr std::string_view kPopKeyboard = "\x1b[<u";
// The window title is kept on the terminal's title stack while the game shows
// its own; a terminal without the stack ignores both.
constexpr std::string_view kPushTitle = "\x1b[22;0t";
constexpr std::string_view kPopTitle = "\x1b[23;0t";

std::string PushKeyboardSequence() { return "\x1b[>" + std::to_string(kKeyboardProtocolFlags) + "u"; }

// The monotonic clock does not jump when the system time is set, so deadlines built on it hold.
std::int64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The user's locale is opened as a locale object of its own and freed at once:
// setting it as the process's locale would keep its files mapped for the whole
// run, though nothing else here reads them. A locale that cannot be opened
// leaves the process's own (the "C" locale the program starts in).
bool LocaleIsUtf8() {
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return IsUtf8Codeset(nl_langinfo(CODESET));
    const bool utf8 = IsUtf8Codeset(nl_langinfo_l(CODESET, user));
    freelocale(user);
    return utf8;
}

// A key that the terminal's line discipline would have turned into a signal,
// had the keyboard protocol not reported it as a key.
bool IsCtrlLetter(const ConsoleKeyEvent& key, char letter) {
    const bool ctrl = (key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    const bool alt = (key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    // Virtual key codes of letters equal their capital ASCII codes, so the letter is passed as
    // 'C', not 'c'.
    return key.bKeyDown && ctrl && !alt && key.wVirtualKeyCode == static_cast<std::uint16_t>(letter);
}

// Rows and columns count from 1 in this sequence: row 3, column 10 gives ESC [3;10H.
std::string CursorTo(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

}  // namespace

// Only ASCII letters are lowered, without help from the locale, so "UTF-8" and "utf8" both match.
bool IsUtf8Codeset(std::string_view codeset) {
    std::string lower;
    for (char c : codeset) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return lower == "utf-8" || lower == "utf8";
}

VtCursorShapes CursorShapesForTerm(std::string_view term) {
    if (term == "linux") return VtCursorShapes::LinuxConsole;
    if (term.empty() || term == "dumb") return VtCursorShapes::None;
    return VtCursorShapes::Decscusr;
}

std::string UnusableTerminalMessage(const char* term) {
    constexpr std::string_view kNeeds =
        ": the game needs a terminal with colours and cursor movement; set TERM to the terminal's type\n";
    if (term == nullptr) return "nuv: TERM is not set" + std::string(kNeeds);
    if (*term == '\0') return "nuv: TERM is empty" + std::string(kNeeds);
    if (std::string_view(term) == "dumb") return "nuv: TERM is dumb" + std::string(kNeeds);
    return {};
}

TerminalTraits TerminalTraits::FromEnvironment() {
    const char* term = std::getenv("TERM");
    const std::string_view termName = term != nullptr ? term : "";
    TerminalTraits traits;
    traits.glyphs = LocaleIsUtf8() ? VtGlyphSet::Utf8 : VtGlyphSet::LineDrawing;
    traits.cursorShapes = CursorShapesForTerm(termName);
    traits.tones.overSsh = IsSet("SSH_CONNECTION") || IsSet("SSH_TTY");
    traits.tones.linuxConsole = termName == "linux";
    return traits;
}

// Changes nothing on the terminal; that waits for Start.
TerminalConsole::TerminalConsole(int inputFd, int outputFd, const TerminalTraits& traits)
    : input_(inputFd), output_(outputFd), traits_(traits), renderer_(traits.glyphs, traits.cursorShapes) {}

TerminalConsole::~TerminalConsole() { Stop(); }

// The saved modes must be read first: both the emergency restore and raw mode are built from them.
// The restore is armed before the handlers go in, so a signal caught from then on finds it ready.
void TerminalConsole::Start() {
    tcgetattr(input_, &saved_);
    ArmRestore();
    InstallSignalHandlers();
    started_ = true;
    QueryWindowSize();
    EnterTerminal(true);
    WriteOrEnd(kQueryKeyboard);
    // Every VT terminal answers the device-attributes query; one that speaks the
    // keyboard protocol answers its query first.
    const std::int64_t deadline = NowMs() + kKeyboardQueryTimeoutMs;
    // The replies come back through Enqueue, which sets the flags tested here. Each round waits
    // only for what is left: after 40 ms of the 150, at most 110. The device-attributes reply ends
    // the loop early, as no keyboard reply can follow it.
    for (std::int64_t now = NowMs(); !deviceAttributesReplied_ && now < deadline; now = NowMs()) {
        PumpInput(static_cast<int>(deadline - now));
    }
    if (keyboardProtocolReplied_) {
        keyboardProtocol_ = true;
        decoder_.SetReleasesReported(true);
        // The restore bytes now include the keyboard pop, so the armed copy is renewed before the
        // push goes out.
        ArmRestore();
        WriteOrEnd(PushKeyboardSequence());
    }
}

// The emergency restore and the handlers stay in place until the terminal is back, so a signal
// during the leave is still covered.
void TerminalConsole::Stop() {
    if (!started_) return;
    started_ = false;
    LeaveTerminal();
    DisarmEmergencyRestore();
    RemoveSignalHandlers();
}

// The keyboard pop comes before leaving the alternate screen, because terminals with this protocol
// keep a separate keyboard stack for each screen. The pops are left out while our entries are not
// on the stacks.
std::string TerminalConsole::RestoreBytes() const {
    std::string bytes;
    if (stacksPushed_) {
        if (keyboardProtocol_) bytes += kPopKeyboard;
        bytes += kPopTitle;
    }
    bytes += "\x1b[0m";
    if (traits_.glyphs == VtGlyphSet::LineDrawing) bytes += "\x1b(B";
    bytes += DefaultCursorShapeSequence(traits_.cursorShapes);
    if (traits_.tones.linuxConsole) bytes += kConsoleBellDefaults;
    bytes += kLeaveScreen;
    return bytes;
}

// The bytes are built now, not when a signal comes, so this must run again after each change to
// stacksPushed_ or keyboardProtocol_.
void TerminalConsole::ArmRestore() { ArmEmergencyRestore(input_, output_, saved_, RestoreBytes()); }

// Builds raw mode from the saved modes, not the current ones, so it can be applied again after a
// stop with the same result.
void TerminalConsole::EnterTerminal(bool pushStacks) {
    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    // ISIG stays: Ctrl-C, Ctrl-Z and Ctrl-\ keep their signals.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    // With these two values a read returns as soon as one byte is there, and a result of zero
    // means the terminal is gone, not that time ran out.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(input_, TCSAFLUSH, &raw);
    std::string bytes(kEnterScreen);
    if (pushStacks) {
        bytes += kPushTitle;
        if (keyboardProtocol_) bytes += PushKeyboardSequence();
    }
    WriteOrEnd(bytes);
    if (pushStacks) {
        stacksPushed_ = true;
        ArmRestore();
    }
}

void TerminalConsole::LeaveTerminal() {
    WriteBestEffort(RestoreBytes());
    // Popped once: a signal before the next push must not pop the user's own entries.
    stacksPushed_ = false;
    ArmRestore();
    // Input still in flight (the release of the last key) must not reach the shell.
    tcflush(input_, TCIFLUSH);
    tcsetattr(input_, TCSANOW, &saved_);
}

// Waits for the shorter of the caller's timeout and the decoder's deadline: with no limit and a
// deadline 20 ms away, it waits 20 ms. It can therefore return early with nothing queued, and
// callers that need an event or a full delay must loop.
void TerminalConsole::PumpInput(int timeoutMs) {
    int timeout = timeoutMs;
    if (const std::optional<std::int64_t> deadline = decoder_.Deadline()) {
        const int left = static_cast<int>(std::max<std::int64_t>(0, *deadline - NowMs()));
        timeout = timeout < 0 ? left : std::min(timeout, left);
    }
    const ReadyDescriptors ready = WaitReadable(input_, SignalWakeFd(), timeout);
    // A signal may cut select short before the wake descriptor is seen as ready, so either sign
    // leads to the noted signals.
    if (ready.interrupted || ready.second) HandleNotedSignals();
    if (ready.first) ReadInput();
    Enqueue(decoder_.Flush(NowMs()));
}

void TerminalConsole::ReadInput() {
    char bytes[4096];
    const ssize_t count = read(input_, bytes, sizeof bytes);
    if (count > 0) {
        Enqueue(decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)), NowMs()));
        return;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // End of input or EIO: the terminal has hung up.
    EndProgram(kExitTerminalHungUp);
}

// Sorts decoded events: query replies only set the flags Start waits for, while keys go to the
// queue. Ctrl-C and Ctrl-Z act here, before the queue, so they work even when it is full.
void TerminalConsole::Enqueue(const std::vector<VtEvent>& events) {
    for (const VtEvent& event : events) {
        switch (event.kind) {
            case VtEventKind::KeyboardProtocolReply:
                keyboardProtocolReplied_ = true;
                break;
            case VtEventKind::DeviceAttributesReply:
                deviceAttributesReplied_ = true;
                break;
            case VtEventKind::Key:
                if (IsCtrlLetter(event.key, 'C')) EndProgram(ExitCodeForSignal(SIGINT));
                if (IsCtrlLetter(event.key, 'Z')) {
                    SuspendAndResume();
                    break;
                }
                // Repeats are filtered only when the terminal does not report key releases.
                if (!keyboardProtocol_ && !keyRepeats_.Admit(queue_, event.key)) break;
                // When the queue is full the new key is dropped and the older ones stay.
                if (queue_.size() < kMaxQueuedEvents) queue_.push_back({ConsoleEventType::Key, event.key});
                break;
        }
    }
}

// A suspend returns early because SuspendAndResume already redraws and queues the resumed event. A
// plain resize redraws but queues nothing.
void TerminalConsole::HandleNotedSignals() {
    const NotedSignals noted = TakeNotedSignals();
    if (noted.suspend) {
        SuspendAndResume();
        return;
    }
    if (noted.resumed) EnterTerminal(false);  // stopped by someone else: the modes may be gone
    if (noted.resumed || noted.resized) {
        QueryWindowSize();
        Redraw();
    }
    if (noted.resumed) QueueResumed();
}

// Gives the terminal back, stops the process as the shell expects, then takes the terminal again.
// The default action must be in place for raise to stop the process, and our handler returns
// afterwards. The stacks are pushed anew because leaving popped them.
void TerminalConsole::SuspendAndResume() {
    LeaveTerminal();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    raise(SIGTSTP);  // returns once the shell continues the program
    sigaction(SIGTSTP, &ours, nullptr);
    // Left noted, it would make the next pump enter the terminal again and queue a second resumed
    // event. A resize dropped along with it is covered by the size query below.
    TakeNotedSignals();  // the continue that ended the stop
    EnterTerminal(true);
    QueryWindowSize();
    Redraw();
    QueueResumed();
}

void TerminalConsole::QueryWindowSize() {
    winsize size{};
    if (ioctl(output_, TIOCGWINSZ, &size) == 0) {
        window_ = {size.ws_col, size.ws_row};
    } else {
        window_ = {};
    }
}

// Both directions must fit: for a buffer of 80 by 25, a window of 120 by 24 is too small.
bool TerminalConsole::WindowLargeEnough() const {
    if (window_.columns == 0 || window_.rows == 0) return true;  // a terminal that does not say
    return window_.columns >= screen_.Size().columns && window_.rows >= screen_.Size().rows;
}

// Returns at once when the window is large enough. Otherwise it blocks until a resize signal,
// handled inside the pump, updates window_. With 2 events queued before and 5 after, the last 3
// are dropped and one resumed event is added.
void TerminalConsole::WaitWhileWindowTooSmall() {
    // Keys typed while the notice hides the game were typed blind: dropped,
    // all but ESC, which ends the program here as it would in play.
    const std::size_t typedBefore = queue_.size();
    bool held = false;
    while (started_ && !WindowLargeEnough()) {
        held = true;
        if (!noticeShown_) ShowSizeNotice();
        PumpInput(-1);
        EndIfEscapeTyped(typedBefore);
    }
    if (!held) return;
    if (queue_.size() > typedBefore) queue_.resize(typedBefore);
    QueueResumed();
}

void TerminalConsole::EndIfEscapeTyped(std::size_t from) {
    for (std::size_t i = from; i < queue_.size(); ++i) {
        if (queue_[i].type != ConsoleEventType::Key) continue;
        const std::optional<TranslatedKey> key = TranslateKeyEvent(queue_[i].key);
        if (key && !key->extended && key->code == kKeyEscape) EndProgram(0);
    }
}

// The player has been away; whatever sits above may hold the game until they are back at the keys.
void TerminalConsole::QueueResumed() { queue_.push_back({ConsoleEventType::Resumed, {}}); }

// The notice overwrites what the renderer believes is on screen, so it is invalidated and the next
// Render draws everything.
void TerminalConsole::ShowSizeNotice() {
    std::string bytes = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    for (const PlacedLine& line : SizeNoticeLines(window_, screen_.Size())) {
        bytes += CursorTo(line.row, line.column);
        bytes += line.text;
    }
    renderer_.Invalidate();
    noticeShown_ = true;
    WriteOrEnd(bytes);
}

// Clearing noticeShown_ lets Present draw the notice afresh, centred for the new size, when the
// window is still too small.
void TerminalConsole::Redraw() {
    renderer_.Invalidate();
    noticeShown_ = false;
    Present();
}

// While the window is too small the notice is drawn once and the buffer is not shown; the Redraw
// after a resize brings it back.
void TerminalConsole::Present() {
    if (!started_) return;
    if (!WindowLargeEnough()) {
        if (!noticeShown_) ShowSizeNotice();
        return;
    }
    noticeShown_ = false;
    CentreBuffer();
    const std::string bytes = renderer_.Render(screen_);
    if (!bytes.empty()) WriteOrEnd(bytes);
}

void TerminalConsole::CentreBuffer() {
    renderer_.SetOrigin(CentredOrigin(window_, screen_.Size()));
    const bool asciiOnly = traits_.glyphs == VtGlyphSet::LineDrawing;
    // The state line, when there is one, stands in the panel's place: only a
    // replay has one, and a replay keeps no scores.
    renderer_.SetSidePanel(stateLine_.empty() ? PlaceSidePanel(window_, screen_.Size(), sidePanel_, asciiOnly)
                                              : PlaceStateLine(window_, screen_.Size(), stateLine_, asciiOnly));
}

bool TerminalConsole::ShowStateLine(std::string_view text) {
    stateLine_ = std::string(text);
    return !PlaceStateLine(window_, screen_.Size(), "x", false).lines.empty();
}

// Bytes already waiting in the terminal are decoded first, or they would turn up as keys after the
// flush.
void TerminalConsole::FlushInput() {
    PumpInput(0);
    queue_.clear();
}

// With no input, the first call returns 0 at once and the second sleeps in the pump. That keeps a
// polling loop from using the processor without changing what it sees.
std::uint32_t TerminalConsole::PendingEventCount() {
    WaitWhileWindowTooSmall();
    PumpInput(0);
    // A caller that asks again after an empty answer, with no sleep or tone
    // between, is waiting for a key: it sleeps until input, a signal or the
    // decoder's deadline. The first check after a sleep or tone answers at once.
    if (queue_.empty() && lastCheckFoundNothing_) PumpInput(-1);
    lastCheckFoundNothing_ = queue_.empty();
    return static_cast<std::uint32_t>(queue_.size());
}

ConsoleInputEvent TerminalConsole::ReadEvent() {
    for (;;) {
        WaitWhileWindowTooSmall();
        if (!queue_.empty()) {
            const ConsoleInputEvent event = queue_.front();
            queue_.pop_front();
            return event;
        }
        // The pump may wake for a resize or a decoder deadline and bring no event, hence the loop.
        PumpInput(-1);
    }
}

// The deadline is fixed at the start, so early wakes do not lengthen the wait, and time spent
// under the size notice counts: a 500 ms wait with 600 ms under the notice returns as soon as the
// window fits.
void TerminalConsole::WaitFor(int milliseconds) {
    const std::int64_t deadline = NowMs() + std::max(milliseconds, 0);
    for (;;) {
        WaitWhileWindowTooSmall();
        const std::int64_t left = deadline - NowMs();
        if (left <= 0) return;
        PumpInput(static_cast<int>(left));
    }
}

void TerminalConsole::Sleep(int milliseconds) {
    lastCheckFoundNothing_ = false;
    WaitFor(milliseconds);
}

// Returns the milliseconds left when an event is queued, or 0 when the time is up. A key 200 ms
// into a 500 ms sleep gives about 300. The event stays in the queue, and one already there ends
// the sleep at once.
int TerminalConsole::SleepUntilInput(int milliseconds) {
    lastCheckFoundNothing_ = false;
    const std::int64_t deadline = NowMs() + std::max(milliseconds, 0);
    for (;;) {
        WaitWhileWindowTooSmall();
        const std::int64_t left = deadline - NowMs();
        if (left <= 0) return 0;
        if (!queue_.empty()) return static_cast<int>(left);
        PumpInput(static_cast<int>(left));
    }
}

void TerminalConsole::Beep(int hertz, int milliseconds) {
    lastCheckFoundNothing_ = false;
    WaitWhileWindowTooSmall();
    if (milliseconds <= 0) return;
    const std::int64_t start = NowMs();
    // The range a PC beeper takes; outside it the tone is silence of the same length.
    if (hertz >= 37 && hertz <= 32767) Sound(hertz, milliseconds);
    // Playing through ALSA has used up the time already, while a bell returns at once. Waiting
    // only for the rest makes a 200 ms tone take about 200 ms either way; a negative rest counts
    // as zero.
    WaitFor(static_cast<int>(start + milliseconds - NowMs()));
}

// The path is chosen at the first tone and kept. Over SSH the library is not loaded, since it
// would sound on the remote machine. When ALSA fails, the fallback plays this tone and stays in
// use for later ones.
void TerminalConsole::Sound(int hertz, int milliseconds) {
    if (!tonePath_) {
        if (!traits_.tones.overSsh) alsa_ = AlsaTone::Load();
        ToneSession session = traits_.tones;
        session.alsaLoaded = alsa_ != nullptr;
        tonePath_ = PreferredTonePath(session);
    }
    switch (*tonePath_) {
        case TonePath::Alsa:
            if (alsa_->Play(hertz, milliseconds)) return;
            tonePath_ = FallbackTonePath(traits_.tones);
            Sound(hertz, milliseconds);
            return;
        case TonePath::ConsoleBell:
            WriteOrEnd(ConsoleBellSequence(hertz, milliseconds));
            return;
        case TonePath::TerminalBell:
            WriteOrEnd("\x07");
            return;
    }
}

// The cast wraps after about 49.7 days; an unsigned difference of two ticks stays right across the
// wrap.
std::uint32_t TerminalConsole::TickCount() { return static_cast<std::uint32_t>(NowMs()); }

// A write may take only a part, so it goes on from where the last one ended. When a non-blocking
// terminal is full, it waits up to 100 ms for room and tries again, without limit.
void TerminalConsole::WriteOrEnd(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(output_, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EAGAIN) {
            WaitWritable(output_, 100);
            continue;
        }
        // EIO is what a terminal that hung up gives; anything else is a plain failed write.
        EndProgram(written < 0 && errno == EIO ? kExitTerminalHungUp : kExitWriteFailed);
    }
}

// Used when leaving the terminal: any error but an interrupted call gives up quietly, so that the
// modes are still put back afterwards.
void TerminalConsole::WriteBestEffort(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(output_, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (!(written < 0 && errno == EINTR)) {
            return;
        }
    }
}

}  // namespace nuv::posix
