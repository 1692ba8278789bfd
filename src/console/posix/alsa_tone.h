// A square wave through ALSA. The library is opened at run time with dlopen, so
// the program neither needs it to build nor to run; its error messages are
// silenced, because they would land on the game's screen.
#pragma once

#include <memory>

namespace nuv::posix {

class AlsaTone {
public:
    // Signed 16-bit little-endian samples, one channel, at this rate.
    static constexpr int kSampleRate = 48000;

    // Nothing when libasound.so.2 cannot be loaded.
    static std::unique_ptr<AlsaTone> Load();
    ~AlsaTone();
    AlsaTone(const AlsaTone&) = delete;
    AlsaTone& operator=(const AlsaTone&) = delete;

    // Plays the tone to its end on the default device, opened on first use and
    // kept open. False when no device can be opened or it stops taking samples.
    bool Play(int hertz, int milliseconds);

private:
    struct Library;
    explicit AlsaTone(std::unique_ptr<Library> library);

    std::unique_ptr<Library> library_;
    void* pcm_ = nullptr;
    bool openFailed_ = false;
};

}  // namespace nuv::posix
