// The console in a web page. It keeps the emulated screen buffer itself and
// sends the cells that changed to the page's script at every Present; it takes
// key events from the page's queue of keydown and keyup events; it sleeps, and
// waits for keys, by handing control back to the browser, so a game waiting for
// a key costs the page nothing. While the page is hidden or too small to show
// the screen legibly, every wait holds, as the terminal does behind its size
// notice, so that the game never runs unseen (ESC behind the page's notice ends
// the program, as in play); when the page can show it again, a Resumed event
// is queued, so that the layer above holds the game until the player is back
// at the keys.
//
// Only this backend and its script (the modules of page/, which the build joins
// into nuv_page.js) know about the browser; the script's side of each call is
// named after it in page/bridge.js, and the numbers they pass in page_bridge.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/core/buffered_console.h"
#include "console/core/screen_buffer.h"

namespace nuv::web {

class WebConsole final : public BufferedConsole {
public:
    WebConsole();

    // A fresh buffer, as at program start, for the next run on the same page.
    void Reset();
    // Tells the page that the program (or a replay: `replay`) has ended and
    // waits until a key is pressed and released there, the player's sign to
    // start a new run, or until a recording is opened.
    void WaitForNewRun(bool replay = false);
    // The query of the page's address, "?" included, or an empty text.
    std::string AddressQuery();
    // A line shown below the screen, for as long as the page is open.
    void ShowMessage(const std::string& text);
    // The line beside the screen while a recording is shown: its pace (a power
    // of two), whether it is paused, whether its last screen waits for a key.
    void ShowReplayState(int paceStep, bool paused, bool atEnd);
    void HideReplayState();

    // A recording opened on the page (picked, dropped or fetched by address)
    // ends the program that runs, so that it is shown at once.
    struct Recording {
        std::string name;
        std::string text;
    };
    // Fetches the recording at an address of the page's own site; a failure is
    // said on the page.
    void FetchRecording(const std::string& address);
    std::optional<Recording> TakeRecording();
    bool RecordingWaiting();

    // The session the page keeps for its score table: every game of it that
    // reaches its final score is entered there with the session's recording
    // so far. A replay is no session. `coveredShare` is the game's own
    // formatting of the covered share, as the status line shows it.
    void StartSession(const std::string& version, std::string (*coveredShare)(std::int32_t covered));
    // The date and time now in UTC, as a recording's head gives it
    // ("2026-12-24 19:30:00 UTC"), from the browser: the C library's calendar
    // would cost the page its time zone code.
    std::string UtcDateNow();
    // Takes one line of the session's recording.
    void KeepSessionLine(const std::string& line);
    void EndSession();

    // ConsolePlatform
    void SetBufferSize(ConsoleSize size) override;
    void Present() override;
    void FlushInput() override;
    std::uint32_t PendingEventCount() override;
    ConsoleInputEvent ReadEvent() override;
    void Sleep(int milliseconds) override;
    // Returns early when a key (or the page's resume) is queued, so that a
    // pause key typed during a tick's sleep holds the game at once.
    int SleepUntilInput(int milliseconds) override;
    void Beep(int hertz, int milliseconds) override;
    std::uint32_t TickCount() override;
    // As the page last saw the player: a touch control or a tap on the field,
    // or before any input a coarse pointer.
    bool LastInputByTouch() override;
    void ReportGameResult(const GameResult& result) override;

private:
    // Waits while the page cannot show the game.
    void WaitWhileUnseen();
    // Ends the program when a recording has been opened meanwhile, or ESC was
    // typed behind the page's notice.
    void EndIfAsked();

    // What the page shows: the cells, the cursor and the title as last sent.
    std::vector<ScreenCell> shown_;
    ConsoleCursor shownCursor_{};
    ConsoleCursorInfo shownCursorInfo_{};
    std::string shownTitle_;
    bool pageBlank_ = true;  // nothing sent yet: the next Present sends every cell
    std::vector<std::int32_t> changes_;
    bool lastCheckFoundNothing_ = false;
    std::string (*coveredShare_)(std::int32_t) = nullptr;  // set while a session is kept
};

}  // namespace nuv::web
