// The console on a VT terminal (Linux, macOS). It keeps the emulated screen
// buffer itself and shows it through the renderer, one write per layer
// operation; it reads the terminal raw and decodes the bytes into key events;
// it sounds tones by the best path of the session. While the window is smaller
// than the buffer it shows a notice instead and holds every wait, so that the
// game never runs unseen.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/buffered_console.h"
#include "console/core/console_platform.h"
#include "console/posix/tone_path.h"
#include "console/core/screen_buffer.h"
#include "console/vt/key_repeat_filter.h"
#include "console/vt/vt_input_decoder.h"
#include "console/vt/vt_renderer.h"

namespace nuv::posix {

class AlsaTone;

// How long start-up waits for the terminal to answer the keyboard-protocol and
// device-attributes queries; a terminal that answers neither is taken as legacy.
inline constexpr int kKeyboardQueryTimeoutMs = 150;
// Key events kept for the game at most; a flood beyond it is dropped.
inline constexpr std::size_t kMaxQueuedEvents = 1024;

// What the session offers, read once from the environment.
struct TerminalTraits {
    VtGlyphSet glyphs = VtGlyphSet::Utf8;
    VtCursorShapes cursorShapes = VtCursorShapes::Decscusr;
    ToneSession tones;

    static TerminalTraits FromEnvironment();
};

bool IsUtf8Codeset(std::string_view codeset);
VtCursorShapes CursorShapesForTerm(std::string_view term);
// The line to print when the terminal that TERM names (nullptr: unset) cannot
// show the game: no colours, no cursor movement. Empty when it can.
std::string UnusableTerminalMessage(const char* term);

class TerminalConsole final : public BufferedConsole {
public:
    TerminalConsole(int inputFd, int outputFd, const TerminalTraits& traits);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // Takes the terminal: signal handlers, raw input, the alternate screen, the
    // keyboard protocol where the terminal has it.
    void Start();
    // Gives the terminal back as it was; does nothing the second time.
    void Stop();

    // ConsolePlatform
    void SetBufferSize(ConsoleSize size) override { screen_.Resize(size); }
    // Drawn in the columns right of the centred buffer where the window has
    // them (console/vt/side_panel.h); a resize places it again, or clears it.
    void ShowSidePanel(const std::vector<std::string>& lines) override { sidePanel_ = lines; }
    // Below the centred buffer, or where the side panel would stand; placed
    // again at a resize like the panel.
    bool ShowStateLine(std::string_view text) override;
    void Present() override;
    void FlushInput() override;
    std::uint32_t PendingEventCount() override;
    ConsoleInputEvent ReadEvent() override;
    bool ReportsKeyReleases() override { return keyboardProtocol_; }
    void Sleep(int milliseconds) override;
    int SleepUntilInput(int milliseconds) override;
    void Beep(int hertz, int milliseconds) override;
    std::uint32_t TickCount() override;

private:
    // `pushStacks`: the title and, once known, the keyboard protocol go onto
    // the terminal's stacks, at start and after a leave of our own; after a
    // stop by someone else they never left.
    void EnterTerminal(bool pushStacks);
    void LeaveTerminal();
    std::string RestoreBytes() const;
    void ArmRestore();

    // Waits up to `timeoutMs` (negative: until something happens) for input or
    // a noted signal, then takes what came.
    void PumpInput(int timeoutMs);
    void ReadInput();
    void Enqueue(const std::vector<VtEvent>& events);
    void HandleNotedSignals();
    void SuspendAndResume();
    void WaitFor(int milliseconds);

    void QueryWindowSize();
    bool WindowLargeEnough() const;
    void WaitWhileWindowTooSmall();
    // Ends the program when the keys queued from `from` on hold an ESC.
    void EndIfEscapeTyped(std::size_t from);
    void QueueResumed();
    void ShowSizeNotice();
    void Redraw();
    // A window larger than the buffer shows it in the middle, blank around it
    // but for the side panel.
    void CentreBuffer();

    void Sound(int hertz, int milliseconds);
    // Writes all bytes or ends the program: a failed write ends it at once.
    void WriteOrEnd(std::string_view bytes);
    void WriteBestEffort(std::string_view bytes);

    int input_;
    int output_;
    TerminalTraits traits_;
    VtRenderer renderer_;
    VtInputDecoder decoder_;
    std::deque<ConsoleInputEvent> queue_;
    KeyRepeatFilter keyRepeats_;
    termios saved_{};
    bool started_ = false;
    bool keyboardProtocol_ = false;
    // Our entries are on the terminal's title stack and, with the protocol,
    // its keyboard-protocol stack.
    bool stacksPushed_ = false;
    bool keyboardProtocolReplied_ = false;
    bool deviceAttributesReplied_ = false;
    bool lastCheckFoundNothing_ = false;
    bool noticeShown_ = false;
    ConsoleSize window_{};  // 0 x 0 when the terminal does not tell
    std::vector<std::string> sidePanel_;
    std::string stateLine_;
    std::optional<TonePath> tonePath_;
    std::unique_ptr<AlsaTone> alsa_;
};

}  // namespace nuv::posix
