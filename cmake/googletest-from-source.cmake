# GoogleTest for a cross build, where the build machine's own GoogleTest
# libraries do not fit: compiled from source with the target's compiler. By
# default the sources are those that Debian's googletest package installs.
set(NUV_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
if(NOT EXISTS ${NUV_GOOGLETEST_SOURCE_DIR}/googletest/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${NUV_GOOGLETEST_SOURCE_DIR} "
                      "(install the googletest package or set NUV_GOOGLETEST_SOURCE_DIR)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)

# Our strict warnings are for our code; GoogleTest keeps its own.
get_directory_property(nuv_saved_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${NUV_GOOGLETEST_SOURCE_DIR}/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${nuv_saved_compile_options}")

# Recent GoogleTest names its targets as find_package(GTest) does; older ones do not.
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()
