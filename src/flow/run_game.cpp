#include "flow/run_game.h"

#include <string>

#include "actors/lose_life.h"
#include "actors/player.h"
#include "actors/snake.h"
#include "actors/zombies.h"
#include "base/difficulty.h"
#include "base/key_codes.h"
#include "base/version.h"
#include "console/core/console.h"
#include "flow/extra_steps.h"
#include "flow/intro_screen.h"
#include "playfield/random.h"
#include "playfield/text_format.h"
#include "playfield/game_result.h"
#include "playfield/game_state.h"
#include "playfield/level_setup.h"

namespace nuv {

namespace {

// Per thread, as the game state is: each thread runs its own games.
thread_local std::function<void()> tickObserver;
thread_local std::function<void(bool)> inputObserver;
thread_local std::function<void()> hitObserver;

thread_local GameEnd gameEnd = GameEnd::Quit;

// The answer: a digit key, or ENTER for the previous game's difficulty when
// there was one.
std::uint8_t AskDifficulty(const std::optional<Difficulty>& previous) {
    for (;;) {
        const std::uint8_t key = PollKey();
        if (key == kKeyEscape) QuitGame();
        if (Difficulty::OfKey(key)) return key;
        if (key == kKeyEnter && previous) return key;
    }
}

std::uint8_t AskReplay() {
    for (;;) {
        const std::uint8_t key = PollKey();
        if (key == kKeyEscape) QuitGame();
        switch (key) {
            case kKeyEnter:
            case 'N':
            case 'Y':
            case 'n':
            case 'y':
                return key;
            default:
                break;
        }
    }
}

}  // namespace

GameEnd LastGameEnd() { return gameEnd; }

void SetTickObserver(std::function<void()> observer) { tickObserver = std::move(observer); }

void SetInputObserver(std::function<void(bool)> observer) { inputObserver = std::move(observer); }

void SetHitObserver(std::function<void()> observer) { hitObserver = std::move(observer); }

void PlayTick() {
    Pause(Difficulty::TickMsOfSpeed(game.speed));
    const Position direction = game.playerDir;
    const bool leave = game.leaveRequested;
    if (HandleInput()) QuitGame();
    if (inputObserver) inputObserver(game.playerDir != direction || game.leaveRequested != leave);
    MovePlayer();
    if (!game.playerHit) {
        MoveSnake();
        MoveZombies();
        RunExtraSteps();
    }
    if (game.playerHit) {
        if (hitObserver) hitObserver();
        LoseLife();
    }
    if (tickObserver) tickObserver();
}

void RunGame(const GameOptions& options) {
    SetTonesMuted(options.mute);
    game.savedCursorSize = GetCursorSize();
    SetOutputCodePage(437);
    SetTextMode(3);
    SeedRandom(options.seed ? *options.seed : GetTickCount());
    DimText();
    std::optional<Difficulty> previous = options.speed ? Difficulty::OfChoice(*options.speed) : std::nullopt;
    std::uint8_t lastPromptKey = options.speed ? kKeyEnter : 0;
    SetWindowTitle(kTitle);
    ClearScreen();

    for (;;) {
        if (lastPromptKey != kKeyEnter) {
            ShowIntro();
            SetCursorShape(game.savedCursorSize, true);
            WriteAt(23, 19,
                    "Difficulty level (" NUV_SLOWEST_DIFFICULTY_TEXT ".." NUV_FASTEST_DIFFICULTY_TEXT
                    ", " NUV_SLOWEST_DIFFICULTY_TEXT "=Slow, " NUV_FASTEST_DIFFICULTY_TEXT "=Fast)? ",
                    15);
            lastPromptKey = AskDifficulty(previous);
            ClearScreen();
        }
        if (lastPromptKey != kKeyEnter) previous = Difficulty::OfKey(lastPromptKey);
        game.speed = previous->Speed();
        SetCursorShape(game.savedCursorSize, false);
        game.gameNumber = game.gameNumber + 1;
        ReportCurrentGameStart();
        StartGame();
        WaitKey();
        do {
            PlayTick();
        } while (game.lives > 0);

        SetCursorShape(game.savedCursorSize, true);
        game.score = game.score + game.covered;
        ReportCurrentGameResult(GameResult::Moment::FinalScore);
        ClearScreen();
        WriteAt(20, 30, "Final score: " + FormatInteger(game.score), 15);
        WriteAt(22, 30, "Play again? (Y/N) ", 15);
        const std::uint8_t answer = AskReplay();
        ClearScreen();
        if (answer == 'N' || answer == 'n') {
            SetCursorShape(game.savedCursorSize, true);
            gameEnd = GameEnd::Exit;
            EndProgram(0);
        }
        lastPromptKey = answer;
    }
}

void QuitGame() {
    gameEnd = GameEnd::Quit;
    ClearScreen();
    SetCursorShape(game.savedCursorSize, true);
    EndProgram(0);
}

}  // namespace nuv
