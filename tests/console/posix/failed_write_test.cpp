#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/core/console.h"
#include "console/posix/terminal_console.h"
#include "console/posix/terminal_signals.h"
#include "support/pty_session.h"

namespace nuv::posix {
namespace {

using nuv::testing::SameModes;

// The terminal's output goes away in the middle of the game: the next layer
// operation ends the program with its own non-zero code, the game goes no
// further, and the input side's modes are given back.
TEST(FailedWrite, EndsTheProgramAtOnceWithANonZeroCode) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    tcgetattr(slave, &before);
    int output[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, output), 0);
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGPIPE, SIG_IGN);  // the write then fails with an error instead of a signal
        TerminalConsole console(slave, output[0], TerminalTraits{});
        int code = 0;
        try {
            console.Start();
            UseConsolePlatform(console);
            InitConsole();
            WriteAt(1, 1, "shown", 7);
            shutdown(output[0], SHUT_WR);
            WriteAt(2, 1, "lost", 7);
            code = 99;  // never reached
        } catch (const ProgramExit& exit) {
            code = exit.exitCode;
        }
        console.Stop();
        _exit(code);
    }
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitWriteFailed);
    EXPECT_NE(WEXITSTATUS(status), 0);
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_TRUE(SameModes(after, before));
    for (int fd : {output[1], master, slave}) close(fd);
}

}  // namespace
}  // namespace nuv::posix
