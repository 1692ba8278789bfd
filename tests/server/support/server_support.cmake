# The server's test helpers (a server process, HTTP calls, a throwaway
# PostgreSQL cluster, recordings), shared by its tests and its benchmark.
if(NOT TARGET nuv_server_test_support)
  find_package(GTest REQUIRED)
  file(GLOB NUV_SERVER_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_library(nuv_server_test_support STATIC ${NUV_SERVER_SUPPORT_SOURCES}
    ${PROJECT_SOURCE_DIR}/tests/support/file_text.cpp ${PROJECT_SOURCE_DIR}/tests/support/recorded_game.cpp)
  target_include_directories(nuv_server_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/.. ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(nuv_server_test_support PUBLIC nuv_server_lib nuv_headless_lib nuv_recording_files
    GTest::gtest)
  target_compile_definitions(nuv_server_test_support PUBLIC
    NUV_BINARY_DIR="${PROJECT_BINARY_DIR}" NUV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(nuv_server_test_support nuv-server)
endif()
