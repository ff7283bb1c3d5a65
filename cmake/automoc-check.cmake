# cmake -DLIST=<file> -DMARKER=<file> -DSTAMP=<file> -DPATTERN=<regex> -P automoc-check.cmake
# Reads the files of the targets configured without moc (one a line in LIST).
# When one of them now needs moc, touches MARKER, which makes the next build
# configure the project again, and fails; otherwise touches STAMP.
file(STRINGS ${LIST} files)
set(found "")
foreach(f ${files})
  if(EXISTS ${f})
    file(STRINGS ${f} hits REGEX "${PATTERN}" LIMIT_COUNT 1)
    if(hits)
      list(APPEND found ${f})
    endif()
  endif()
endforeach()
if(found)
  file(TOUCH ${MARKER})
  list(JOIN found "\n  " names)
  message(FATAL_ERROR "These files now need moc, and their targets were configured without it:\n  ${names}\n"
                      "The next build configures the project again and runs moc on them.")
endif()
file(TOUCH ${STAMP})
