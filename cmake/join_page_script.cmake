# Joins the page's script modules, in the order given, into one classic script:
# a browser loads no ES modules from file://, and the page must play from the
# disk. The modules share one closure, in which each registers its part on
# `parts`; what the page's other scripts see is only what a module puts on
# globalThis (the web console's calls, the test hook, Emscripten's settings).
#
#   cmake -DOUTPUT=<file> "-DMODULES=<file>;<file>;..." [-DNODE=<node> -DNODE_PATH=<path> -DTERSER=<terser>] [-DBARE=ON]
#         -P join_page_script.cmake
#
# With a TERSER (Debian's JavaScript minifier, run by NODE), the joined script
# is written with short names and without blanks (terser.cmake).
foreach(variable OUTPUT MODULES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "join_page_script.cmake needs -D${variable}=...")
  endif()
endforeach()

set(joined "// NUV's page script, joined by the build from the modules in src/console/web/page/.\n")
# With -DBARE=ON a script of its own (the service worker) is only made small:
# it shares no `parts`, and its names at the top are its own.
if(NOT BARE)
  string(APPEND joined "'use strict';\n\n(function () {\nconst parts = {};\n")
endif()
foreach(module ${MODULES})
  file(READ ${module} text)
  # Lines that are only a comment stay in the modules, for their readers, and
  # out of the download (a module writes no line that starts with // inside a
  # string or a template).
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
  get_filename_component(name ${module} NAME)
  string(APPEND joined "\n// ${name}${text}")
endforeach()
if(NOT BARE)
  string(APPEND joined "})();\n")
endif()
if(NOT DEFINED TERSER)
  file(WRITE ${OUTPUT} "${joined}")
  return()
endif()
if(NOT BARE)
  # Each module's parts.NAME as a variable of the closure, which terser may
  # shorten, where a property keeps its name. A var, so that a module may ask
  # whether a later one is there yet (parts.touch && ...) as it asked the object.
  string(REGEX REPLACE "\nparts\\.([a-zA-Z]+) = " "\nvar parts_\\1 = " joined "${joined}")
  string(REGEX REPLACE "parts\\.([a-zA-Z]+)" "parts_\\1" joined "${joined}")
endif()
file(WRITE ${OUTPUT}.joined "${joined}")
# The page's script keeps its names at the top of its closure to itself; the
# service worker's names at the top are its own.
set(SCOPE closure)
if(BARE)
  set(SCOPE top)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DNODE=${NODE} -DNODE_PATH=${NODE_PATH} -DTERSER=${TERSER} -DSCOPE=${SCOPE}
                        -DINPUT=${OUTPUT}.joined -DOUTPUT=${OUTPUT} -P ${CMAKE_CURRENT_LIST_DIR}/terser.cmake
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the page's script could not be minified")
endif()
file(REMOVE ${OUTPUT}.joined)
