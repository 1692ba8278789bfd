# Writes the page's module of bridge numbers from the web console's own table
# in src/console/web/page_bridge.h: each row `{"name", kConstant},` becomes
# `name: value`, the value read from the constant's definition in one of the
# headers given. A row whose constant no header defines stops the build, so the
# page cannot miss a number the console passes.
#
#   cmake "-DHEADERS=<page_bridge.h;headers it names constants from>" -DOUTPUT=<bridge_numbers.js> -P write_bridge_numbers_js.cmake
foreach(variable HEADERS OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "write_bridge_numbers_js.cmake needs -D${variable}=...")
  endif()
endforeach()

set(text "")
foreach(header ${HEADERS})
  file(READ ${header} content)
  string(APPEND text "${content}")
endforeach()
list(GET HEADERS 0 table_header)
if(NOT text MATCHES "kPageBridgeNumbers\\[\\] = {\n([^}]*}[^;]*)};")
  message(FATAL_ERROR "${table_header} gives no kPageBridgeNumbers table")
endif()
string(REGEX MATCHALL "{\"[A-Za-z]+\", k[A-Za-z]+}" rows "${CMAKE_MATCH_1}")
if(NOT rows)
  message(FATAL_ERROR "${table_header}: kPageBridgeNumbers has no row `{\"name\", kConstant},`")
endif()
set(entries)
foreach(row ${rows})
  string(REGEX MATCH "{\"([A-Za-z]+)\", (k[A-Za-z]+)}" row "${row}")
  set(name ${CMAKE_MATCH_1})
  set(constant ${CMAKE_MATCH_2})
  if(NOT text MATCHES "constexpr [a-z ]+ ${constant} = (0x[0-9A-Fa-f]+|[0-9]+);")
    message(FATAL_ERROR "${table_header}: no header given defines ${constant}, the value of \"${name}\"")
  endif()
  math(EXPR value "${CMAKE_MATCH_1}")
  list(APPEND entries "${name}: ${value}")
endforeach()
list(JOIN entries ",\n  " entries)
file(WRITE ${OUTPUT}.new
  "// The numbers the page's script and the web console (web_console.cpp) pass each\n"
  "// other, by name: written by the build from src/console/web/page_bridge.h.\n"
  "parts.bridgeNumbers = Object.freeze({\n  ${entries},\n});\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
