# The pseudo-terminal session helper as a library of its own, included by the
# tests and by the benchmarks, whichever of the two configures first.
if(NOT TARGET nuv_pty_session)
  find_package(Threads REQUIRED)
  add_library(nuv_pty_session STATIC ${CMAKE_CURRENT_LIST_DIR}/pty_session.cpp)
  target_include_directories(nuv_pty_session PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_compile_definitions(nuv_pty_session PRIVATE NUV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(nuv_pty_session PUBLIC Threads::Threads util)
endif()
