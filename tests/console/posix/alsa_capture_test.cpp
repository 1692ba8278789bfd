#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/posix/alsa_tone.h"

namespace nuv::posix {
namespace {

constexpr int kLibraryMissing = 77;

// A home of its own whose ALSA default device is the file plugin over the null
// device: every sample the tone sends lands in capture.raw, and no sound card is needed.
class AlsaCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nuv-alsa-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        capture = home / "capture.raw";
        std::ofstream(home / ".asoundrc") << "pcm.!default {\n"
                                             "    type file\n"
                                             "    slave.pcm { type null }\n"
                                             "    file \""
                                          << capture.string()
                                          << "\"\n"
                                             "    format \"raw\"\n"
                                             "}\n";
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    // Plays in a child of its own, so that the library, its configuration and
    // its threads never reach the test process. The child's exit code says how it went.
    int PlayInChild(int hertz, int milliseconds) {
        int errors[2];
        if (pipe(errors) != 0) return -1;
        const pid_t child = fork();
        if (child == 0) {
            dup2(errors[1], STDERR_FILENO);
            close(errors[0]);
            setenv("HOME", home.c_str(), 1);
            std::unique_ptr<AlsaTone> tone = AlsaTone::Load();
            if (!tone) _exit(kLibraryMissing);
            const bool played = tone->Play(hertz, milliseconds);
            tone.reset();  // closing the device writes out the file
            _exit(played ? 0 : 1);
        }
        close(errors[1]);
        stderrText.clear();
        char bytes[512];
        for (ssize_t count; (count = read(errors[0], bytes, sizeof bytes)) > 0;) {
            stderrText.append(bytes, static_cast<std::size_t>(count));
        }
        close(errors[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<std::int16_t> Samples() const {
        std::ifstream in(capture, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples(bytes.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const auto low = static_cast<std::uint8_t>(bytes[2 * i]);
            const auto high = static_cast<std::uint8_t>(bytes[2 * i + 1]);
            samples[i] = static_cast<std::int16_t>(low | (high << 8));
        }
        return samples;
    }

    std::filesystem::path home;
    std::filesystem::path capture;
    std::string stderrText;  // what the child printed: on the game's screen, it would wreck it
};

struct ToneCase {
    int hertz;
    int milliseconds;
};

// The tones the game plays lie in this range: low and short, high and long.
constexpr ToneCase kTones[] = {{100, 50}, {440, 200}, {1000, 120}, {2500, 300}};

TEST_F(AlsaCaptureTest, SquareWaveHasTheToneFrequencyAndLength) {
    for (const ToneCase& tone : kTones) {
        SCOPED_TRACE(std::to_string(tone.hertz) + " Hz for " + std::to_string(tone.milliseconds) + " ms");
        std::filesystem::remove(capture);
        const int result = PlayInChild(tone.hertz, tone.milliseconds);
        if (result == kLibraryMissing) GTEST_SKIP() << "libasound.so.2 cannot be loaded";
        ASSERT_EQ(result, 0);
        EXPECT_EQ(stderrText, "");

        const std::vector<std::int16_t> samples = Samples();
        EXPECT_EQ(samples.size(), static_cast<std::size_t>(AlsaTone::kSampleRate * tone.milliseconds / 1000));
        // Two sign changes per period: their count over the length gives the frequency.
        int changes = 0;
        for (std::size_t i = 1; i < samples.size(); ++i) {
            if ((samples[i] < 0) != (samples[i - 1] < 0)) ++changes;
        }
        const int expected = 2 * tone.hertz * tone.milliseconds / 1000;
        EXPECT_NEAR(changes, expected, 1);
        // A square wave: two levels only, neither silence.
        for (std::int16_t sample : samples) {
            ASSERT_TRUE(sample == samples.front() || sample == -samples.front()) << sample;
        }
        ASSERT_FALSE(samples.empty());
        EXPECT_NE(samples.front(), 0);
    }
}

// No sound card or a device that is not there: Play says so, and not a word
// of ALSA's own reaches the screen.
TEST_F(AlsaCaptureTest, MissingDeviceIsReportedQuietlySoTheBellTakesOver) {
    std::ofstream(home / ".asoundrc") << "pcm.!default \"nosuchdevice\"\n";
    const int result = PlayInChild(440, 50);
    if (result == kLibraryMissing) GTEST_SKIP() << "libasound.so.2 cannot be loaded";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(stderrText, "");
}

}  // namespace
}  // namespace nuv::posix
