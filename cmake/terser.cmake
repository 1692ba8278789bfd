# Makes one of the page's scripts small with terser (Debian's JavaScript
# minifier): short names, no blanks, and the code that nothing reaches dropped.
#
#   cmake -DNODE=<node> -DNODE_PATH=<path> -DTERSER=<terser> -DSCOPE=closure|top|program
#         -DINPUT=<file> -DOUTPUT=<file> -P terser.cmake
#
# SCOPE says which names are the script's own to shorten:
#   closure  those inside functions only (the page's script, all in one closure);
#   top      its names at the top too (the service worker, which no script sees);
#   program  its names at the top too, but for Module, the settings the page
#            hands Emscripten's script (nuv.js), which no other script reads
#            by name: the WebAssembly finds its imports as an object's keys.
# Properties keep their names: they are what the scripts see of each other.
foreach(variable NODE NODE_PATH TERSER SCOPE INPUT OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "terser.cmake needs -D${variable}=...")
  endif()
endforeach()

# The page's script: the names of the calls its modules make of each other,
# which nothing outside it reads, are shortened too. The names the program
# calls (bridge.js's globalThis.nuvPage) and the tests' hook (window.nuv) are
# not among them.
set(NUV_PAGE_OWN_NAMES whileUnseen unseenNotice arrived upright tooSmall queueKey cannotLoad wakeWaiters unsent
    startNewRun offerToKeyboard nameRefusal takeEscape queueResumed placeCursor nextWithin keepKeys forgetPresses
    forgetNewRunKeys forgetEscape escapeBehindNotice entryText carryOver byTouch allUnsent covers escaped)
list(JOIN NUV_PAGE_OWN_NAMES "|" own_names)
set(options --ecma 2020 --compress passes=2 --mangle --mangle-props "regex=/^(${own_names})$/")
if(SCOPE STREQUAL "top")
  set(options --ecma 2020 --toplevel --compress passes=2 --mangle)
elseif(SCOPE STREQUAL "program")
  set(options --ecma 2020 --toplevel --compress passes=2 --mangle reserved=['Module'])
elseif(NOT SCOPE STREQUAL "closure")
  message(FATAL_ERROR "terser.cmake: SCOPE is closure, top or program, not ${SCOPE}")
endif()
# Written aside first, so that a script made small in place is never half written.
execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${NODE_PATH} ${NODE} ${TERSER} ${INPUT} ${options}
                        -o ${OUTPUT}.small
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "terser could not minify ${INPUT}: ${failed}")
endif()
file(RENAME ${OUTPUT}.small ${OUTPUT})
