# Writes the compressed copies of the page's files beside them, FILE.gz and
# FILE.br, for the score server to send to browsers that take them: made
# once at build time at the strongest settings, rather than by the server
# for each request. A copy that would not be smaller than its file is left
# out (and an old one removed), so the server sends the file itself.
#
#   cmake -DDIR=<web dir> "-DFILES=<name>;<name>;..." -DGZIP=<gzip> -DBROTLI=<brotli> -DSTAMP=<file> -P compress_page.cmake
foreach(variable DIR FILES GZIP BROTLI STAMP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "compress_page.cmake needs -D${variable}=...")
  endif()
endforeach()

foreach(name ${FILES})
  set(file ${DIR}/${name})
  file(SIZE ${file} size)
  # -n: no name or time inside the gzip copy, so that the same file gives
  # the same bytes on every build.
  execute_process(COMMAND ${GZIP} -9 -n -c ${file} OUTPUT_FILE ${file}.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip of ${file} failed")
  endif()
  # Written as the gzip copy is, so that it is as readable and newer than
  # its file: a copy of the file's time to the second would seem older.
  execute_process(COMMAND ${BROTLI} --quality=11 --stdout ${file} OUTPUT_FILE ${file}.br RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "brotli of ${file} failed")
  endif()
  foreach(copy ${file}.gz ${file}.br)
    file(SIZE ${copy} copySize)
    if(NOT copySize LESS size)
      file(REMOVE ${copy})
    endif()
  endforeach()
endforeach()
file(TOUCH ${STAMP})
