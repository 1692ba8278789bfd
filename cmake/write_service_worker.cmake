# Writes the page's service worker from its template: the cache is named for
# the contents of the files it keeps, so that a new build is a new cache.
#
#   cmake -DTEMPLATE=<nuv_sw.js> -DOUTPUT=<file> -DDIR=<web dir> "-DFILES=<name>;<name>;..." -P write_service_worker.cmake
foreach(variable TEMPLATE OUTPUT DIR FILES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "write_service_worker.cmake needs -D${variable}=...")
  endif()
endforeach()

set(contents "")
set(NUV_OFFLINE_FILES "'./'")
foreach(name ${FILES})
  file(SHA256 ${DIR}/${name} hash)
  string(APPEND contents "${name} ${hash}\n")
  string(APPEND NUV_OFFLINE_FILES ", '${name}'")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 NUV_OFFLINE_VERSION)
file(READ ${TEMPLATE} text)
# Its comments stay in the template, for its readers, and out of the download.
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
string(REGEX REPLACE "^\n" "" text "${text}")
string(CONFIGURE "${text}" text @ONLY)
file(WRITE ${OUTPUT} "${text}")
