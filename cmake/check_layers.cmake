# The direction of the layers, checked at every build: each #include "..." of
# src/ and tools/ names a file of its own layer or of a layer it may use, as
# the table below says. Every file includes from src/ ("folder/file.h"), so
# include paths alone cannot keep the layers apart; this check does.
#
#   cmake -DNUV_SOURCE_DIR=<the source folder> -P check_layers.cmake
#
# Prints one line per include against the layers, "<file>:<line>: ...", and
# fails; prints nothing when every include follows them.

cmake_minimum_required(VERSION 3.20)

# Which layer a file is in: one row per folder, and a folder is one layer
# (a file in no row, a loose one of src/console/ say, fails the check).
set(NUV_LAYER_OF
  "src/base/"               base
  "src/console/core/"       console
  "src/console/script/"     script
  "src/console/vt/"         vt
  "src/console/posix/"      posix
  "src/console/win32/"      win32
  "src/console/web/"        web
  "src/console/memory/"     memory
  "src/console/http/"       http
  "src/console/hold/"       hold
  "src/console/recording/"  recording
  "src/console/stack/"      stack
  "src/console/files/"      files
  "src/playfield/"          playfield
  "src/actors/"             actors
  "src/flow/"               flow
  "src/frontend/"           frontend
  "src/replay/"             replay
  "src/scores/"             scores
  "src/server/"             server
  "src/programs/"           programs
  "tools/"                  programs)

# The layers each layer may include besides its own. The programs may include
# any layer and are not checked.
set(NUV_USES_base      "")
set(NUV_USES_console   base)
set(NUV_USES_script    console base)
set(NUV_USES_vt        console base)
set(NUV_USES_posix     vt console base)
set(NUV_USES_win32     console base)
set(NUV_USES_web       console base)
set(NUV_USES_memory    script console base)
set(NUV_USES_http      console base)
set(NUV_USES_hold      console base)
set(NUV_USES_recording script console base)
set(NUV_USES_stack     hold recording script console base)
set(NUV_USES_files     stack hold recording script console base)
set(NUV_USES_playfield console base)
set(NUV_USES_actors    playfield console base)
set(NUV_USES_flow      actors playfield console base)
set(NUV_USES_frontend  flow actors playfield script console base)
set(NUV_USES_replay    flow actors playfield memory recording script console base)
set(NUV_USES_scores    replay recording script console base)
set(NUV_USES_server    replay flow actors playfield memory recording script console base)

function(nuv_layer_of path out)
  set(table ${NUV_LAYER_OF})
  list(LENGTH table count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    list(GET table ${i} prefix)
    string(FIND "${path}" "${prefix}" at)
    if(at EQUAL 0)
      math(EXPR next "${i} + 1")
      list(GET table ${next} layer)
      set(${out} ${layer} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The line number of the first line of `file` that is `text`.
function(nuv_line_of file text out)
  file(READ "${NUV_SOURCE_DIR}/${file}" content)
  string(FIND "${content}" "${text}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines count)
  math(EXPR line "${count} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()

if(NOT NUV_SOURCE_DIR)
  message(FATAL_ERROR "check_layers.cmake needs -DNUV_SOURCE_DIR=<the source folder>")
endif()

file(GLOB_RECURSE files RELATIVE "${NUV_SOURCE_DIR}"
  "${NUV_SOURCE_DIR}/src/*.h" "${NUV_SOURCE_DIR}/src/*.cpp"
  "${NUV_SOURCE_DIR}/tools/*.h" "${NUV_SOURCE_DIR}/tools/*.cpp")
list(SORT files)
set(faults 0)
foreach(file ${files})
  nuv_layer_of("${file}" from)
  if(from STREQUAL "")
    message(NOTICE "${file}:1: this file is in no layer: add its folder to cmake/check_layers.cmake")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  if(from STREQUAL "programs")
    continue()
  endif()
  file(STRINGS "${NUV_SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(include_line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${include_line}")
    set(to "")
    if(EXISTS "${NUV_SOURCE_DIR}/src/${included}")
      nuv_layer_of("src/${included}" to)
    endif()
    if(to STREQUAL "")
      nuv_line_of("${file}" "${include_line}" line)
      message(NOTICE "${file}:${line}: \"${included}\" is no file of src/: a layer includes only from src/")
      math(EXPR faults "${faults} + 1")
    elseif(NOT to STREQUAL from AND NOT to IN_LIST NUV_USES_${from})
      nuv_line_of("${file}" "${include_line}" line)
      message(NOTICE "${file}:${line}: the ${from} layer may not include \"${included}\" of the ${to} layer")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers; the table of layers is cmake/check_layers.cmake")
endif()
