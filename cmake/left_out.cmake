# The parts of the build that need libraries beyond a C++20 compiler and
# CMake (the score server, its tests, its benchmark) are built when their
# libraries are found. What a configure leaves out is said once, on one line
# that starts with "NUV: left out:", naming the Debian packages that bring it,
# so that a newcomer knows what to install and CI can look for the line.

# nuv_leave_out(WHAT PACKAGE...): WHAT is not built; the packages bring it.
function(nuv_leave_out what)
  set_property(GLOBAL APPEND PROPERTY NUV_LEFT_OUT "${what}")
  set_property(GLOBAL APPEND PROPERTY NUV_LEFT_OUT_PACKAGES ${ARGN})
endfunction()

# Says what was left out, if anything: called once, at the end of the configure.
function(nuv_report_left_out)
  get_property(parts GLOBAL PROPERTY NUV_LEFT_OUT)
  if(NOT parts)
    return()
  endif()
  get_property(packages GLOBAL PROPERTY NUV_LEFT_OUT_PACKAGES)
  list(REMOVE_DUPLICATES packages)
  list(JOIN parts "; " parts_text)
  list(JOIN packages " " packages_text)
  message(NOTICE "NUV: left out: ${parts_text} (apt-get install ${packages_text})")
endfunction()
