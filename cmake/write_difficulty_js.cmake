# Writes the page's module of difficulties from the game's own range in
# src/base/difficulty.h, so that the page's prompt keys and its table of
# scores take the difficulties the game takes.
#
#   cmake -DHEADER=<src/base/difficulty.h> -DOUTPUT=<difficulties.js> -P write_difficulty_js.cmake
foreach(variable HEADER OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "write_difficulty_js.cmake needs -D${variable}=...")
  endif()
endforeach()

file(READ ${HEADER} header)
foreach(end SLOWEST FASTEST)
  if(NOT header MATCHES "#define NUV_${end}_DIFFICULTY ([0-9]+)\n")
    message(FATAL_ERROR "${HEADER} gives no NUV_${end}_DIFFICULTY")
  endif()
  set(${end} ${CMAKE_MATCH_1})
endforeach()
set(digits)
foreach(choice RANGE ${SLOWEST} ${FASTEST})
  list(APPEND digits "'${choice}'")
endforeach()
list(JOIN digits ", " digits)
file(WRITE ${OUTPUT}.new
  "// The difficulties the game takes, slowest first, as the prompt's digit keys:\n"
  "// written by the build from src/base/difficulty.h.\n"
  "parts.difficulties = [${digits}];\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
