# The game in a web page: the unchanged game code built to WebAssembly with
# Emscripten, on the web console backend. `cmake --build <dir> --target nuv-web`
# leaves a static folder web/ in the build folder with everything the page loads.

# The game ends its program by throwing ProgramExit; Emscripten turns C++
# exceptions off unless both the compiler and the linker are told.
# Every layer above the base links the console layer, and so takes it from there.
target_compile_options(nuv_console PUBLIC -fexceptions)

set(NUV_WEB_DIR ${PROJECT_BINARY_DIR}/web)
set(NUV_WEB_SOURCE ${PROJECT_SOURCE_DIR}/src/console/web)
# server.json tells the page that no score server serves it; nuv-server
# answers the same path with its own.
set(NUV_WEB_PAGE_FILES index.html nuv_page.css nuv.webmanifest nuv_icon.svg server.json)
# The page's script, one purpose a module, joined in this order into nuv_page.js:
# a module uses the parts of those before it while it loads.
set(NUV_WEB_PAGE_MODULES waiters notices screen layout unseen panel events sound keys touch reader recordings
    scores shared_scores run bridge test_hook offline program)
list(TRANSFORM NUV_WEB_PAGE_MODULES PREPEND ${NUV_WEB_SOURCE}/page/)
list(TRANSFORM NUV_WEB_PAGE_MODULES APPEND .js)
# The difficulties come from the game's own header, ahead of the modules that use them.
set(NUV_WEB_DIFFICULTIES ${PROJECT_BINARY_DIR}/page/difficulties.js)
add_custom_command(OUTPUT ${NUV_WEB_DIFFICULTIES}
  COMMAND ${CMAKE_COMMAND} -DHEADER=${PROJECT_SOURCE_DIR}/src/base/difficulty.h -DOUTPUT=${NUV_WEB_DIFFICULTIES}
          -P ${PROJECT_SOURCE_DIR}/cmake/write_difficulty_js.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/src/base/difficulty.h ${PROJECT_SOURCE_DIR}/cmake/write_difficulty_js.cmake
  VERBATIM)
# The bridge numbers from the web console's own table, the same way.
set(NUV_WEB_BRIDGE_HEADERS ${NUV_WEB_SOURCE}/page_bridge.h ${NUV_WEB_SOURCE}/browser_keys.h
    ${PROJECT_SOURCE_DIR}/src/base/score_rank.h)
set(NUV_WEB_BRIDGE_NUMBERS ${PROJECT_BINARY_DIR}/page/bridge_numbers.js)
add_custom_command(OUTPUT ${NUV_WEB_BRIDGE_NUMBERS}
  COMMAND ${CMAKE_COMMAND} "-DHEADERS=${NUV_WEB_BRIDGE_HEADERS}" -DOUTPUT=${NUV_WEB_BRIDGE_NUMBERS}
          -P ${PROJECT_SOURCE_DIR}/cmake/write_bridge_numbers_js.cmake
  DEPENDS ${NUV_WEB_BRIDGE_HEADERS} ${PROJECT_SOURCE_DIR}/cmake/write_bridge_numbers_js.cmake
  VERBATIM)
list(INSERT NUV_WEB_PAGE_MODULES 0 ${NUV_WEB_DIFFICULTIES} ${NUV_WEB_BRIDGE_NUMBERS})

# The program twice from the same objects: nuv.js beside nuv.wasm for the
# folder a web server serves, and nuv-web-one-file with the WebAssembly inside
# its script for nuv.html, the page in one file. The page links no recording
# files: it is handed its recordings as text.
# The name check and the score rank the page's script calls are in the program
# itself: nothing in the program calls them, so from a library the linker would
# leave them out.
add_executable(nuv-web-program ${PROJECT_SOURCE_DIR}/src/programs/nuv_web_main.cpp ${NUV_WEB_SOURCE}/page_name_check.cpp
               ${NUV_WEB_SOURCE}/page_score_rank.cpp)
target_link_libraries(nuv-web-program PRIVATE nuv_frontend nuv_console_layers nuv_web)
set_target_properties(nuv-web-program PROPERTIES OUTPUT_NAME nuv SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${NUV_WEB_DIR}
  LINK_DEPENDS ${NUV_WEB_SOURCE}/asyncify_never_waits.txt)
# ASYNCIFY lets the game's blocking calls (sleeps, tones, waits for a key) hand
# the thread back to the browser; its stack holds the game's frames meanwhile.
# It instruments every function that might be on the stack during a wait, and
# with exceptions on that is every function that calls through an exception
# wrapper: most of the program. asyncify_never_waits.txt names the functions
# that never wait: those that only compute (parsing, text, containers, the
# runtime's exception support) and those that only draw (the screen's calls in
# every console layer of the page, which reach no sleep and no read of a key).
# Left out of the instrumentation, the program weighs a quarter less. A name
# that matches nothing is left out of the list, so the link says nothing.
target_link_options(nuv-web-program PRIVATE
  -fexceptions
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sASYNCIFY_REMOVE=@${NUV_WEB_SOURCE}/asyncify_never_waits.txt
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sINCOMING_MODULE_JS_API=print,printErr,onAbort
  # The smaller allocator, and the browser's own UTF-8 decoder without a
  # fallback: both weigh less, and the game allocates little. 64-bit values
  # cross between the WebAssembly and its script as BigInt, which current
  # browsers all take, instead of through a legalizing stub for each
  # signature of the exception wrappers that carries one.
  -sMALLOC=emmalloc
  -sTEXTDECODER=2
  -sWASM_BIGINT
  -g0)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  # For size, as every library of the web build is compiled (CMakeLists.txt),
  # and once more after ASYNCIFY's instrumentation, which leaves code that the
  # optimizer's first run never saw.
  target_link_options(nuv-web-program PRIVATE -Oz -sBINARYEN_EXTRA_PASSES=-Oz)
endif()
# Emscripten's JavaScript optimizer loads acorn, and terser its own modules;
# Debian keeps them (node-acorn, node-terser) in /usr/share/nodejs, where a
# node that is not Debian's own does not look.
set(NUV_WEB_NODE_PATH "/usr/share/nodejs")
if(DEFINED ENV{NODE_PATH})
  string(APPEND NUV_WEB_NODE_PATH ":$ENV{NODE_PATH}")
endif()
set_target_properties(nuv-web-program PROPERTIES CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${NUV_WEB_NODE_PATH}")

set(NUV_WEB_ONE_FILE_DIR ${PROJECT_BINARY_DIR}/web-one-file)
add_executable(nuv-web-one-file $<TARGET_OBJECTS:nuv-web-program>)
target_link_libraries(nuv-web-one-file PRIVATE nuv_frontend nuv_console_layers nuv_web)
set_target_properties(nuv-web-one-file PROPERTIES OUTPUT_NAME nuv SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${NUV_WEB_ONE_FILE_DIR}
  LINK_DEPENDS ${NUV_WEB_SOURCE}/asyncify_never_waits.txt
  CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${NUV_WEB_NODE_PATH}")
get_target_property(NUV_WEB_LINK_OPTIONS nuv-web-program LINK_OPTIONS)
target_link_options(nuv-web-one-file PRIVATE ${NUV_WEB_LINK_OPTIONS} -sSINGLE_FILE)

set(NUV_WEB_COPIES)
foreach(file ${NUV_WEB_PAGE_FILES})
  set(copy ${CMAKE_COMMAND} -E copy_if_different ${NUV_WEB_SOURCE}/${file} ${NUV_WEB_DIR}/${file})
  if(file MATCHES "^nuv_page.css|nuv.webmanifest$" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    # The style sheet without its comments and blanks, as the script below;
    # the manifest's JSON too, whose strings hold no blank beside punctuation.
    set(copy ${CMAKE_COMMAND} -DINPUT=${NUV_WEB_SOURCE}/${file} -DOUTPUT=${NUV_WEB_DIR}/${file}
             -P ${PROJECT_SOURCE_DIR}/cmake/minify_css.cmake)
  endif()
  add_custom_command(OUTPUT ${NUV_WEB_DIR}/${file} COMMAND ${copy}
    DEPENDS ${NUV_WEB_SOURCE}/${file} ${PROJECT_SOURCE_DIR}/cmake/minify_css.cmake)
  list(APPEND NUV_WEB_COPIES ${NUV_WEB_DIR}/${file})
endforeach()
set(NUV_WEB_MINIFY)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  # The page's scripts made small by terser (cmake/terser.cmake): the modules
  # in the source keep their names and blanks for their readers.
  find_program(NUV_WEB_NODE node REQUIRED)
  find_program(NUV_WEB_TERSER terser)
  if(NOT NUV_WEB_TERSER)
    message(FATAL_ERROR "The web build needs terser to make its scripts small: apt-get install terser")
  endif()
  set(NUV_WEB_MINIFY -DNODE=${NUV_WEB_NODE} -DNODE_PATH=${NUV_WEB_NODE_PATH} -DTERSER=${NUV_WEB_TERSER})
  # The served WebAssembly optimized once more as the finished module: the
  # link's last steps drop exports and code that its optimizer still saw.
  find_program(NUV_WASM_OPT wasm-opt REQUIRED)
  # Flattened and its control flow rebuilt, the code optimizes further; a
  # second round saves 40 bytes more with gzip (a third gives some back).
  add_custom_command(TARGET nuv-web-program POST_BUILD
    COMMAND ${NUV_WASM_OPT} -Oz --flatten --rereloop -Oz --flatten --rereloop -Oz -Oz --mvp-features ${NUV_WEB_DIR}/nuv.wasm -o ${NUV_WEB_DIR}/nuv.wasm
    VERBATIM)
  # Emscripten's last steps run with the functions' names kept (the run above
  # writes none, so none is served): the module they leave, optimized as
  # above, compresses 0.4 KB smaller with gzip than the one they leave
  # without names (measured; the code is the same, laid out otherwise). Only
  # here: the page in one file gets no such run, and would carry the names.
  target_link_options(nuv-web-program PRIVATE --profiling-funcs)
  foreach(program nuv-web-program nuv-web-one-file)
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_COMMAND} ${NUV_WEB_MINIFY} -DSCOPE=program -DINPUT=$<TARGET_FILE:${program}>
              -DOUTPUT=$<TARGET_FILE:${program}> -P ${PROJECT_SOURCE_DIR}/cmake/terser.cmake
      VERBATIM)
  endforeach()
endif()
add_custom_command(OUTPUT ${NUV_WEB_DIR}/nuv_page.js
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${NUV_WEB_DIR}/nuv_page.js "-DMODULES=${NUV_WEB_PAGE_MODULES}" ${NUV_WEB_MINIFY}
          -P ${PROJECT_SOURCE_DIR}/cmake/join_page_script.cmake
  DEPENDS ${NUV_WEB_PAGE_MODULES} ${PROJECT_SOURCE_DIR}/cmake/join_page_script.cmake ${PROJECT_SOURCE_DIR}/cmake/terser.cmake
  VERBATIM)
list(APPEND NUV_WEB_COPIES ${NUV_WEB_DIR}/nuv_page.js)
add_custom_target(nuv-web-page DEPENDS ${NUV_WEB_COPIES})
add_dependencies(nuv-web-program nuv-web-page)

# The service worker, named for this build's files, and the page in one file.
set(NUV_WEB_OFFLINE_FILES index.html nuv_page.css nuv_page.js nuv.js nuv.wasm nuv.webmanifest nuv_icon.svg server.json)
set(NUV_WEB_SW_MINIFY)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  # Short names and no blanks, as the page's script: the worker is part of the download.
  set(NUV_WEB_SW_MINIFY COMMAND ${CMAKE_COMMAND} -DOUTPUT=${NUV_WEB_DIR}/nuv_sw.js -DMODULES=${NUV_WEB_DIR}/nuv_sw.js -DBARE=ON
      ${NUV_WEB_MINIFY} -P ${PROJECT_SOURCE_DIR}/cmake/join_page_script.cmake)
endif()
add_custom_command(OUTPUT ${NUV_WEB_DIR}/nuv_sw.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${NUV_WEB_SOURCE}/nuv_sw.js -DOUTPUT=${NUV_WEB_DIR}/nuv_sw.js -DDIR=${NUV_WEB_DIR}
          "-DFILES=${NUV_WEB_OFFLINE_FILES}" -P ${PROJECT_SOURCE_DIR}/cmake/write_service_worker.cmake
  ${NUV_WEB_SW_MINIFY}
  DEPENDS nuv-web-program ${NUV_WEB_COPIES} ${NUV_WEB_SOURCE}/nuv_sw.js ${PROJECT_SOURCE_DIR}/cmake/write_service_worker.cmake
          $<TARGET_FILE:nuv-web-program> ${PROJECT_SOURCE_DIR}/cmake/join_page_script.cmake
          ${PROJECT_SOURCE_DIR}/cmake/terser.cmake
  VERBATIM)
add_custom_command(OUTPUT ${NUV_WEB_DIR}/nuv.html
  COMMAND ${CMAKE_COMMAND} -DPAGE=${NUV_WEB_DIR}/index.html -DDIR=${NUV_WEB_DIR} -DPROGRAM=$<TARGET_FILE:nuv-web-one-file>
          -DOUTPUT=${NUV_WEB_DIR}/nuv.html -P ${PROJECT_SOURCE_DIR}/cmake/inline_page.cmake
  DEPENDS nuv-web-one-file $<TARGET_FILE:nuv-web-one-file> ${NUV_WEB_COPIES} ${PROJECT_SOURCE_DIR}/cmake/inline_page.cmake
  VERBATIM)
# Every file the page's folder serves, compressed beside it once it is
# final (cmake/compress_page.cmake): the service worker and the page in one
# file are the last written.
find_program(NUV_WEB_GZIP gzip REQUIRED)
find_program(NUV_WEB_BROTLI brotli)
if(NOT NUV_WEB_BROTLI)
  message(FATAL_ERROR "The web build needs brotli to compress the page's files: apt-get install brotli")
endif()
set(NUV_WEB_SERVED_FILES ${NUV_WEB_OFFLINE_FILES} nuv_sw.js nuv.html)
set(NUV_WEB_COMPRESSED ${PROJECT_BINARY_DIR}/page/compressed.stamp)
add_custom_command(OUTPUT ${NUV_WEB_COMPRESSED}
  COMMAND ${CMAKE_COMMAND} -DDIR=${NUV_WEB_DIR} "-DFILES=${NUV_WEB_SERVED_FILES}" -DGZIP=${NUV_WEB_GZIP}
          -DBROTLI=${NUV_WEB_BROTLI} -DSTAMP=${NUV_WEB_COMPRESSED} -P ${PROJECT_SOURCE_DIR}/cmake/compress_page.cmake
  DEPENDS ${NUV_WEB_DIR}/nuv_sw.js ${NUV_WEB_DIR}/nuv.html nuv-web-program ${NUV_WEB_COPIES}
          ${PROJECT_SOURCE_DIR}/cmake/compress_page.cmake
  VERBATIM)
add_custom_target(nuv-web ALL DEPENDS ${NUV_WEB_DIR}/nuv_sw.js ${NUV_WEB_DIR}/nuv.html ${NUV_WEB_COMPRESSED})

# The page in a real browser: Debian's chromium driven by puppeteer-core under
# node's test runner (npm ci in tests/web first). The tests compare the page
# with the native nuv-headless, which a native build folder provides.
find_program(NUV_NODE node)
find_program(NUV_CHROMIUM NAMES chromium chromium-browser)
# The README's native build folder, when it has one.
if(EXISTS ${PROJECT_SOURCE_DIR}/build/nuv-headless)
  set(NUV_HEADLESS_DEFAULT ${PROJECT_SOURCE_DIR}/build/nuv-headless)
else()
  set(NUV_HEADLESS_DEFAULT "")
endif()
set(NUV_HEADLESS_PROGRAM "${NUV_HEADLESS_DEFAULT}" CACHE FILEPATH "The native nuv-headless that the browser tests compare the page with")
# The page against a running score server: the native nuv-server, when there is one.
if(EXISTS ${PROJECT_SOURCE_DIR}/build/src/server/nuv-server)
  set(NUV_SERVER_DEFAULT ${PROJECT_SOURCE_DIR}/build/src/server/nuv-server)
else()
  set(NUV_SERVER_DEFAULT "")
endif()
set(NUV_SERVER_PROGRAM "${NUV_SERVER_DEFAULT}" CACHE FILEPATH "The native nuv-server that the browser tests play the page against")
set(NUV_WEB_TESTS_DIR ${PROJECT_SOURCE_DIR}/tests/web)
if(NUV_NODE AND NUV_CHROMIUM AND NUV_HEADLESS_PROGRAM AND EXISTS ${NUV_WEB_TESTS_DIR}/node_modules/puppeteer-core)
  enable_testing()
  file(GLOB NUV_WEB_TEST_FILES CONFIGURE_DEPENDS ${NUV_WEB_TESTS_DIR}/*_test.js)
  if(NOT NUV_SERVER_PROGRAM)
    list(REMOVE_ITEM NUV_WEB_TEST_FILES ${NUV_WEB_TESTS_DIR}/server_test.js)
    message(STATUS "The page's test against a score server is off: it needs NUV_SERVER_PROGRAM")
  endif()
  foreach(test_file ${NUV_WEB_TEST_FILES})
    get_filename_component(test_name ${test_file} NAME_WE)
    add_test(NAME web_${test_name} COMMAND ${NUV_NODE} --test ${test_file} WORKING_DIRECTORY ${NUV_WEB_TESTS_DIR})
    set_tests_properties(web_${test_name} PROPERTIES TIMEOUT 900 ENVIRONMENT
      "NUV_WEB_DIR=${NUV_WEB_DIR};NUV_HEADLESS=${NUV_HEADLESS_PROGRAM};NUV_SERVER=${NUV_SERVER_PROGRAM};CHROMIUM=${NUV_CHROMIUM};NUV_DOCS_DIR=${PROJECT_SOURCE_DIR}/docs")
  endforeach()
else()
  message(STATUS "Browser tests off: they need node, chromium, NUV_HEADLESS_PROGRAM and `npm ci` in tests/web")
endif()
