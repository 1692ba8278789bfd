// The version, which the build passes from project(VERSION) in CMakeLists.txt:
// the one place it is written.
#pragma once

#include <string_view>

#ifndef NUV_VERSION
#error "NUV_VERSION comes from the build: configure with CMake"
#endif

namespace nuv {

inline constexpr std::string_view kVersion = NUV_VERSION;

// The title on the intro screen and the window: "   NUV  1.1   ".
inline constexpr std::string_view kTitle = "   NUV  " NUV_VERSION "   ";

}  // namespace nuv
