#include "support/game_fixture.h"

namespace nuv::testing {

GameFixture::GameFixture() {
    ResetGameState();
    UseConsolePlatform(console);
    InitConsole();
}

}  // namespace nuv::testing
