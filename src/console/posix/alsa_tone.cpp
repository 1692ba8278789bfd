#include "console/posix/alsa_tone.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace nuv::posix {

namespace {

// The few ALSA declarations used, by their documented values: playback stream 0,
// format S16_LE 2, interleaved read/write access 3, the non-blocking open mode 1.
constexpr int kStreamPlayback = 0;
constexpr int kOpenNonBlocking = 1;
constexpr int kFormatS16Le = 2;
constexpr int kAccessRwInterleaved = 3;
constexpr unsigned kLatencyMicroseconds = 50'000;
constexpr std::int16_t kAmplitude = 8000;

using PcmOpen = int (*)(void** pcm, const char* name, int stream, int mode);
using PcmSetParams = int (*)(void* pcm, int format, int access, unsigned channels, unsigned rate, int softResample,
                             unsigned latency);
using PcmNonBlock = int (*)(void* pcm, int nonblock);
using PcmWritei = long (*)(void* pcm, const void* buffer, unsigned long frames);
using PcmRecover = int (*)(void* pcm, int error, int silent);
using PcmDrain = int (*)(void* pcm);
using PcmPrepare = int (*)(void* pcm);
using PcmClose = int (*)(void* pcm);
using ErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler handler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

template <typename Function>
bool Bind(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

}  // namespace

struct AlsaTone::Library {
    void* handle = nullptr;
    PcmOpen open = nullptr;
    PcmSetParams setParams = nullptr;
    PcmNonBlock nonBlock = nullptr;
    PcmWritei writei = nullptr;
    PcmRecover recover = nullptr;
    PcmDrain drain = nullptr;
    PcmPrepare prepare = nullptr;
    PcmClose close = nullptr;
    SetErrorHandler setErrorHandler = nullptr;
};

std::unique_ptr<AlsaTone> AlsaTone::Load() {
    auto library = std::make_unique<Library>();
    library->handle = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library->handle == nullptr) return nullptr;
    // The library stays loaded for the life of the process, so that nothing of
    // its global configuration is pulled from under a later user.
    const bool bound = Bind(library->handle, "snd_pcm_open", library->open) &&
                       Bind(library->handle, "snd_pcm_set_params", library->setParams) &&
                       Bind(library->handle, "snd_pcm_nonblock", library->nonBlock) &&
                       Bind(library->handle, "snd_pcm_writei", library->writei) &&
                       Bind(library->handle, "snd_pcm_recover", library->recover) &&
                       Bind(library->handle, "snd_pcm_drain", library->drain) &&
                       Bind(library->handle, "snd_pcm_prepare", library->prepare) &&
                       Bind(library->handle, "snd_pcm_close", library->close) &&
                       Bind(library->handle, "snd_lib_error_set_handler", library->setErrorHandler);
    if (!bound) return nullptr;
    library->setErrorHandler(IgnoreAlsaError);
    return std::unique_ptr<AlsaTone>(new AlsaTone(std::move(library)));
}

AlsaTone::AlsaTone(std::unique_ptr<Library> library) : library_(std::move(library)) {}

AlsaTone::~AlsaTone() {
    if (pcm_ != nullptr) library_->close(pcm_);
}

bool AlsaTone::Play(int hertz, int milliseconds) {
    if (pcm_ == nullptr) {
        if (openFailed_) return false;
        // A blocking open of a device that another program holds waits until it is
        // free, which would hold the game; opened without blocking, a busy device
        // fails at once, and the writes then block as the tone's length needs.
        const bool ready =
            library_->open(&pcm_, "default", kStreamPlayback, kOpenNonBlocking) >= 0 &&
            library_->nonBlock(pcm_, 0) >= 0 &&
            library_->setParams(pcm_, kFormatS16Le, kAccessRwInterleaved, 1, kSampleRate, 1, kLatencyMicroseconds) >= 0;
        if (!ready) {
            if (pcm_ != nullptr) library_->close(pcm_);
            pcm_ = nullptr;
            openFailed_ = true;
            return false;
        }
    }
    const long frames = static_cast<long>(kSampleRate) * milliseconds / 1000;
    // A square wave, high for the first half of each period and low for the
    // second, made a slice at a time so that a long tone needs no long buffer.
    std::vector<std::int16_t> slice(static_cast<std::size_t>(kSampleRate / 10));
    long done = 0;
    int failures = 0;
    while (done < frames) {
        const long count = std::min(frames - done, static_cast<long>(slice.size()));
        for (long i = 0; i < count; ++i) {
            const long long phase = (static_cast<long long>(done + i) * hertz * 2 / kSampleRate) % 2;
            slice[static_cast<std::size_t>(i)] = phase == 0 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
        }
        const long written = library_->writei(pcm_, slice.data(), static_cast<unsigned long>(count));
        if (written >= 0) {
            done += written;
            continue;
        }
        // A signal (a resize, say) cuts a write short without anything being wrong.
        if (written == -EINTR) continue;
        if (++failures > 3 || library_->recover(pcm_, static_cast<int>(written), 1) < 0) return false;
    }
    library_->drain(pcm_);
    library_->prepare(pcm_);
    return true;
}

}  // namespace nuv::posix
