#include "console/web/web_console.h"

#include <emscripten.h>

#include "console/web/browser_keys.h"
#include "console/core/console.h"
#include "console/core/cp437.h"
#include "console/web/page_bridge.h"

// The page's side of each call is globalThis.nuvPage, of page/bridge.js.
// Waits are asynchronous there: ASYNCIFY unwinds the game's stack while the
// browser runs, and rewinds it when the promise settles.

// clang-format off
EM_JS(void, NuvDrawCells, (const std::int32_t* changes, int count), {
    globalThis.nuvPage.drawCells(HEAP32.subarray(changes >> 2, (changes >> 2) + count * 3));
});
EM_JS(void, NuvShowCursor, (int column, int row, int size, int visible), {
    globalThis.nuvPage.showCursor(column, row, size, visible !== 0);
});
EM_JS(void, NuvShowTitle, (const char* title), { globalThis.nuvPage.showTitle(UTF8ToString(title)); });
EM_JS(int, NuvQueuedEvents, (), { return globalThis.nuvPage.queuedEvents(); });
EM_JS(void, NuvFlushEvents, (), { globalThis.nuvPage.flushEvents(); });
// Writes the oldest event's code and key into the buffers; returns its flags
// (kPageEventPress and the others).
EM_JS(int, NuvTakeEvent, (char* code, int codeSize, char* key, int keySize), {
    const event = globalThis.nuvPage.takeEvent();
    stringToUTF8(event.code, code, codeSize);
    stringToUTF8(event.key, key, keySize);
    return event.flags;
});
EM_ASYNC_JS(void, NuvWaitForInput, (), { await globalThis.nuvPage.waitForInput(); });
EM_JS(int, NuvUnseen, (), { return globalThis.nuvPage.unseen() ? 1 : 0; });
EM_ASYNC_JS(void, NuvWaitWhileUnseen, (), { await globalThis.nuvPage.waitWhileUnseen(); });
EM_JS(int, NuvTakeEscapeBehindNotice, (), { return globalThis.nuvPage.takeEscapeBehindNotice() ? 1 : 0; });
EM_ASYNC_JS(void, NuvSleep, (int milliseconds), { await globalThis.nuvPage.sleep(milliseconds); });
EM_ASYNC_JS(int, NuvSleepUntilInput, (int milliseconds), {
    return await globalThis.nuvPage.sleepUntilInput(milliseconds);
});
EM_JS(void, NuvStartTone, (int hertz, int milliseconds), { globalThis.nuvPage.startTone(hertz, milliseconds); });
EM_JS(std::uint32_t, NuvTickCount, (), { return Date.now() >>> 0; });
EM_JS(int, NuvLastInputByTouch, (), { return globalThis.nuvPage.lastInputByTouch() ? 1 : 0; });
EM_JS(int, NuvAddressQuerySize, (), { return lengthBytesUTF8(location.search) + 1; });
EM_JS(void, NuvCopyAddressQuery, (char* query, int size), { stringToUTF8(location.search, query, size); });
EM_JS(void, NuvShowMessage, (const char* text), { globalThis.nuvPage.say(UTF8ToString(text)); });
EM_JS(void, NuvShowReplay, (int shown, int paceStep, int paused, int atEnd), {
    globalThis.nuvPage.showReplay(shown !== 0, paceStep, paused !== 0, atEnd !== 0);
});
EM_ASYNC_JS(void, NuvWaitForNewRun, (int replay), { await globalThis.nuvPage.waitForNewRun(replay !== 0); });
EM_ASYNC_JS(void, NuvFetchRecording, (const char* address), {
    await globalThis.nuvPage.fetchRecording(UTF8ToString(address));
});
EM_JS(int, NuvRecordingArrived, (), { return globalThis.nuvPage.recordingArrived() ? 1 : 0; });
// The waiting recording's name or text (kPageRecordingName or kPageRecordingText):
// its size in bytes with the zero, then a copy.
EM_JS(int, NuvRecordingPartSize, (int part), {
    return lengthBytesUTF8(globalThis.nuvPage.recordingPart(part)) + 1;
});
EM_JS(void, NuvCopyRecordingPart, (int part, char* buffer, int size), {
    stringToUTF8(globalThis.nuvPage.recordingPart(part), buffer, size);
});
EM_JS(void, NuvDropRecording, (), { globalThis.nuvPage.dropRecording(); });
EM_JS(void, NuvStartSession, (const char* version), { globalThis.nuvPage.startSession(UTF8ToString(version)); });
EM_JS(void, NuvUtcDateNow, (char* date, int size), {
    stringToUTF8(new Date().toISOString().slice(0, 19).replace('T', ' ') + ' UTC', date, size);
});
EM_JS(void, NuvSessionLine, (const char* line), { globalThis.nuvPage.sessionLine(UTF8ToString(line)); });
EM_JS(void, NuvEndSession, (), { globalThis.nuvPage.endSession(); });
EM_JS(void, NuvGameEnded, (int game, int difficulty, int score, int level, const char* covered), {
    globalThis.nuvPage.gameEnded(game, difficulty, score, level, UTF8ToString(covered));
});
// clang-format on

namespace nuv::web {

namespace {

// Longest KeyboardEvent.code or .key kept; longer ones name no key the game knows.
constexpr int kKeyNameSize = 64;

}  // namespace

WebConsole::WebConsole() { Reset(); }

void WebConsole::Reset() {
    screen_ = ScreenBuffer{};
    pageBlank_ = true;
    lastCheckFoundNothing_ = false;
}

void WebConsole::WaitForNewRun(bool replay) { NuvWaitForNewRun(replay ? 1 : 0); }

void WebConsole::FetchRecording(const std::string& address) { NuvFetchRecording(address.c_str()); }

std::optional<WebConsole::Recording> WebConsole::TakeRecording() {
    if (NuvRecordingArrived() == 0) return std::nullopt;
    const auto part = [](int which) {
        std::vector<char> bytes(static_cast<std::size_t>(NuvRecordingPartSize(which)));
        NuvCopyRecordingPart(which, bytes.data(), static_cast<int>(bytes.size()));
        return std::string(bytes.data());
    };
    Recording recording{part(kPageRecordingName), part(kPageRecordingText)};
    NuvDropRecording();
    return recording;
}

bool WebConsole::RecordingWaiting() { return NuvRecordingArrived() != 0; }

void WebConsole::StartSession(const std::string& version, std::string (*coveredShare)(std::int32_t)) {
    coveredShare_ = coveredShare;
    NuvStartSession(version.c_str());
}

std::string WebConsole::UtcDateNow() {
    char date[32];
    NuvUtcDateNow(date, sizeof date);
    return date;
}

void WebConsole::KeepSessionLine(const std::string& line) { NuvSessionLine(line.c_str()); }

void WebConsole::EndSession() {
    coveredShare_ = nullptr;
    NuvEndSession();
}

void WebConsole::ReportGameResult(const GameResult& result) {
    if (coveredShare_ == nullptr || result.moment != GameResult::Moment::FinalScore) return;
    NuvGameEnded(result.game, result.difficulty, result.score, result.level, coveredShare_(result.covered).c_str());
}

void WebConsole::WaitWhileUnseen() {
    // Checked at once first: every asynchronous call unwinds and rewinds the
    // game's stack, which a call per tick need not pay for.
    if (NuvUnseen() != 0) {
        NuvWaitWhileUnseen();
        EndIfAsked();
    }
}

void WebConsole::EndIfAsked() {
    if (NuvRecordingArrived() != 0) EndProgram(0);
    if (NuvTakeEscapeBehindNotice() != 0) {
        // As ESC in play leaves it: a blank screen.
        Reset();
        Present();
        EndProgram(0);
    }
}

std::string WebConsole::AddressQuery() {
    std::vector<char> query(static_cast<std::size_t>(NuvAddressQuerySize()));
    NuvCopyAddressQuery(query.data(), static_cast<int>(query.size()));
    return query.data();
}

void WebConsole::ShowMessage(const std::string& text) { NuvShowMessage(text.c_str()); }

void WebConsole::ShowReplayState(int paceStep, bool paused, bool atEnd) {
    NuvShowReplay(1, paceStep, paused ? 1 : 0, atEnd ? 1 : 0);
}

void WebConsole::HideReplayState() { NuvShowReplay(0, 0, 0, 0); }

void WebConsole::SetBufferSize(ConsoleSize size) {
    // The page draws 80 x 25 cells and nothing else.
    if (size.columns == 80 && size.rows == 25) screen_.Resize(size);
}

void WebConsole::Present() {
    const ConsoleSize size = screen_.Size();
    const std::size_t cells = static_cast<std::size_t>(size.columns * size.rows);
    if (pageBlank_) shown_.assign(cells, ScreenCell{0, 0xFFFF});
    changes_.clear();
    for (std::size_t i = 0; i < cells; ++i) {
        const ScreenCell& cell = screen_.CellAt(static_cast<int>(i) % size.columns, static_cast<int>(i) / size.columns);
        if (cell == shown_[i]) continue;
        shown_[i] = cell;
        changes_.push_back(static_cast<std::int32_t>(i));
        changes_.push_back(static_cast<std::int32_t>(kCp437ToUnicode[cell.glyph]));
        changes_.push_back(cell.attribute);
    }
    if (!changes_.empty()) NuvDrawCells(changes_.data(), static_cast<int>(changes_.size() / 3));

    const ConsoleCursor cursor = screen_.Cursor();
    const ConsoleCursorInfo info = screen_.CursorInfo();
    if (pageBlank_ || cursor.column != shownCursor_.column || cursor.row != shownCursor_.row ||
        info.size != shownCursorInfo_.size || info.visible != shownCursorInfo_.visible) {
        NuvShowCursor(cursor.column, cursor.row, info.size, info.visible ? 1 : 0);
        shownCursor_ = cursor;
        shownCursorInfo_ = info;
    }
    if (pageBlank_ || screen_.Title() != shownTitle_) {
        shownTitle_ = screen_.Title();
        NuvShowTitle(Cp437TextToUtf8(shownTitle_).c_str());
    }
    pageBlank_ = false;
}

void WebConsole::FlushInput() { NuvFlushEvents(); }

std::uint32_t WebConsole::PendingEventCount() {
    WaitWhileUnseen();
    EndIfAsked();
    // A caller that polls in a loop (a prompt, WaitKey) waits on its second
    // empty check in a row until a key comes; the one check of a tick, which
    // follows a sleep, answers at once.
    if (NuvQueuedEvents() == 0 && lastCheckFoundNothing_) {
        NuvWaitForInput();
        EndIfAsked();
    }
    const auto count = static_cast<std::uint32_t>(NuvQueuedEvents());
    lastCheckFoundNothing_ = count == 0;
    return count;
}

ConsoleInputEvent WebConsole::ReadEvent() {
    WaitWhileUnseen();
    EndIfAsked();
    while (NuvQueuedEvents() == 0) {
        NuvWaitForInput();
        EndIfAsked();
    }
    char code[kKeyNameSize];
    char key[kKeyNameSize];
    const auto flags = static_cast<unsigned>(NuvTakeEvent(code, kKeyNameSize, key, kKeyNameSize));
    if ((flags & kPageEventResumed) != 0) return {ConsoleEventType::Resumed, {}};
    ConsoleInputEvent event;
    event.type = ConsoleEventType::Key;
    event.key = BrowserKeyEvent(code, key, flags & kPageEventModifiers, (flags & kPageEventPress) != 0);
    return event;
}

void WebConsole::Sleep(int milliseconds) {
    lastCheckFoundNothing_ = false;
    NuvSleep(milliseconds);
    EndIfAsked();
}

int WebConsole::SleepUntilInput(int milliseconds) {
    lastCheckFoundNothing_ = false;
    const int left = NuvSleepUntilInput(milliseconds);
    EndIfAsked();
    return left;
}

void WebConsole::Beep(int hertz, int milliseconds) {
    lastCheckFoundNothing_ = false;
    WaitWhileUnseen();
    if (milliseconds <= 0) return;
    // The range a PC beeper takes; outside it the tone is silence of the same length.
    if (hertz >= 37 && hertz <= 32767) NuvStartTone(hertz, milliseconds);
    NuvSleep(milliseconds);
    EndIfAsked();
}

std::uint32_t WebConsole::TickCount() { return NuvTickCount(); }

bool WebConsole::LastInputByTouch() { return NuvLastInputByTouch() != 0; }

}  // namespace nuv::web
