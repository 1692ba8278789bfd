// The version line and the build's details. The build system passes the
// version (base/version.h), the configuration and the target system; the compiler names itself.
#include <string>

#include "base/version.h"
#include "frontend/command_line.h"

#ifndef NUV_BUILD_CONFIG
#define NUV_BUILD_CONFIG "unknown"
#endif
#ifndef NUV_TARGET_SYSTEM
#define NUV_TARGET_SYSTEM "unknown system"
#endif

namespace nuv {

namespace {

#define NUV_TEXT_OF(x) #x
#define NUV_NUMBER_TEXT(x) NUV_TEXT_OF(x)

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string CompilerName() {
#if defined(__clang__)
    return Trimmed("Clang " __clang_version__);
#elif defined(__GNUC__)
    return Trimmed("GCC " __VERSION__);
#elif defined(_MSC_FULL_VER)
    return "MSVC " NUV_NUMBER_TEXT(_MSC_FULL_VER);
#else
    return "an unknown compiler";
#endif
}

}  // namespace

std::string BuildDetails() {
    std::string config = NUV_BUILD_CONFIG;
    if (config.empty()) config = "default";
    return "built by " + CompilerName() + " for " NUV_TARGET_SYSTEM ", " + config + " configuration";
}

std::string VersionLine() { return "nuv " NUV_VERSION; }

std::string VersionText(std::string_view programName) {
    return std::string(programName) + " " NUV_VERSION "\n" + BuildDetails() + "\n";
}

}  // namespace nuv
