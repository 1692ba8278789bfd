# Writes the page in one file: index.html with its style sheet and its
# scripts written into it, the program's among them with the WebAssembly
# inside (a build with SINGLE_FILE). Opened from the disk it needs no server.
#
#   cmake -DPAGE=<index.html> -DDIR=<dir of the page's files> -DPROGRAM=<one-file nuv.js> -DOUTPUT=<nuv.html> -P inline_page.cmake
foreach(variable PAGE DIR PROGRAM OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "inline_page.cmake needs -D${variable}=...")
  endif()
endforeach()

file(READ ${PAGE} page)
# Text put inside a <script> or <style> element must not end it early.
function(read_inline file variable closing)
  file(READ ${file} text)
  string(FIND "${text}" "</${closing}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${file} holds </${closing}, which would end its element in the one-file page")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(replace_once tag replacement)
  string(FIND "${page}" "${tag}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${tag}")
  endif()
  string(REPLACE "${tag}" "${replacement}" replaced "${page}")
  set(page "${replaced}" PARENT_SCOPE)
endfunction()

read_inline(${DIR}/nuv_page.css style style)
read_inline(${DIR}/nuv_page.js page_script script)
read_inline(${PROGRAM} program script)
# The page's script knows the one file by this mark, and registers no
# service worker for it; the manifest and the icon are files it does not have.
replace_once("<html lang=\"en\">" "<html lang=\"en\" data-one-file>")
replace_once("<link rel=\"icon\" href=\"nuv_icon.svg\" type=\"image/svg+xml\">\n" "")
replace_once("<link rel=\"manifest\" href=\"nuv.webmanifest\">\n" "")
replace_once("<link rel=\"stylesheet\" href=\"nuv_page.css\">" "<style>\n${style}</style>")
# The page's script tag says itself, without the script, that it failed to load.
string(REGEX MATCH "<script src=\"nuv_page.js\"[^>]*></script>" page_script_tag "${page}")
if(NOT page_script_tag)
  message(FATAL_ERROR "${PAGE} has no <script src=\"nuv_page.js\" ...></script>")
endif()
replace_once("${page_script_tag}" "<script>\n${page_script}</script>")
replace_once("<script src=\"nuv.js\"></script>" "<script>\n${program}</script>")
file(WRITE ${OUTPUT} "${page}")
