#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "console/core/native_console.h"
#include "support/pty_session.h"

namespace nuv::posix {
namespace {

using nuv::testing::SameModes;

std::string ReadAll(int fd) {
    std::string text;
    char bytes[512];
    for (ssize_t count; (count = read(fd, bytes, sizeof bytes)) > 0;)
        text.append(bytes, static_cast<std::size_t>(count));
    return text;
}

struct Redirection {
    const char* name;
    bool inputIsTerminal;
    bool outputIsTerminal;
};

const Redirection kRedirections[] = {
    {"both redirected", false, false},
    {"input redirected", false, true},
    {"output redirected", true, false},
};

// The program never runs; one line on standard error, code 2, and the terminal
// that is there is left exactly as it was.
TEST(NotATerminal, OneLineOnStandardErrorAndExitCodeTwo) {
    for (const Redirection& redirection : kRedirections) {
        SCOPED_TRACE(redirection.name);
        int master = -1;
        int slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios before{};
        tcgetattr(slave, &before);
        int input[2];
        int output[2];
        int error[2];
        ASSERT_EQ(pipe(input), 0);
        ASSERT_EQ(pipe(output), 0);
        ASSERT_EQ(pipe(error), 0);
        const pid_t child = fork();
        if (child == 0) {
            dup2(redirection.inputIsTerminal ? slave : input[0], STDIN_FILENO);
            dup2(redirection.outputIsTerminal ? slave : output[1], STDOUT_FILENO);
            dup2(error[1], STDERR_FILENO);
            _exit(RunOnNativeConsole([] { _exit(99); }));
        }
        close(input[0]);
        close(output[1]);
        close(error[1]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        const std::string message = ReadAll(error[0]);
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find('\n'), message.size() - 1);
        EXPECT_EQ(ReadAll(output[0]), "");
        fcntl(master, F_SETFL, O_NONBLOCK);
        EXPECT_EQ(ReadAll(master), "");
        termios after{};
        tcgetattr(slave, &after);
        EXPECT_TRUE(SameModes(after, before));
        for (int fd : {input[1], output[0], error[0], master, slave}) close(fd);
    }
}

}  // namespace
}  // namespace nuv::posix
