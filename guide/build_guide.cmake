# Builds the user guide: every chapter (chapters/NN-name.md, in the order of their numbers) is turned
# into HTML by cmark, the chapters are joined under one page head with a table of contents, and the
# screenshots are copied beside the page.
#   cmake -DCMARK=... -DSOURCE=guide/ -DOUTPUT=bin/guide -DVERSION=x.y -P build_guide.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB chapters ${SOURCE}/chapters/*.md)
list(SORT chapters)
set(contents "")
set(body "")
foreach(chapter IN LISTS chapters)
  execute_process(COMMAND ${CMARK} --to html ${chapter} OUTPUT_VARIABLE html RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmark failed on ${chapter}")
  endif()
  get_filename_component(id ${chapter} NAME_WE)
  # The chapter's first heading names it in the contents and carries its anchor.
  file(STRINGS ${chapter} title LIMIT_COUNT 1 REGEX "^# ")
  string(REGEX REPLACE "^# " "" title "${title}")
  string(APPEND contents "<li><a href=\"#${id}\">${title}</a></li>\n")
  string(REGEX REPLACE "^<h1>" "<h1 id=\"${id}\">" html "${html}")
  string(APPEND body "<section>\n${html}</section>\n")
endforeach()
file(READ ${SOURCE}/page_head.html head)
string(REPLACE "@VERSION@" "${VERSION}" head "${head}")
file(MAKE_DIRECTORY ${OUTPUT}/shots)
file(GLOB shots ${SOURCE}/shots/*.png)
file(COPY ${shots} DESTINATION ${OUTPUT}/shots)
file(WRITE ${OUTPUT}/index.html.tmp "${head}<nav><h2>Contents</h2><ol>\n${contents}</ol></nav>\n${body}</body>\n</html>\n")
file(RENAME ${OUTPUT}/index.html.tmp ${OUTPUT}/index.html)
