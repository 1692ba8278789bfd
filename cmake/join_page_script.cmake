# Joins the page's script modules, in the order given, into one classic script:
# a browser loads no ES modules from file://, and the page must play from the
# disk. The modules share one closure, in which each registers its part on
# `parts`; what the page's other scripts see is only what a module puts on
# globalThis (the web console's calls, the test hook, Emscripten's settings).
#
#   cmake -DOUTPUT=<file> "-DMODULES=<file>;<file>;..." -P join_page_script.cmake
foreach(variable OUTPUT MODULES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "join_page_script.cmake needs -D${variable}=...")
  endif()
endforeach()

set(joined "// NUV's page script, joined by the build from the modules in src/console/web/page/.\n")
string(APPEND joined "'use strict';\n\n(function () {\nconst parts = {};\n")
foreach(module ${MODULES})
  file(READ ${module} text)
  # Lines that are only a comment stay in the modules, for their readers, and
  # out of the download (a module writes no line that starts with // inside a
  # string or a template).
  string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
  get_filename_component(name ${module} NAME)
  string(APPEND joined "\n// ${name}${text}")
endforeach()
string(APPEND joined "})();\n")
file(WRITE ${OUTPUT} "${joined}")
