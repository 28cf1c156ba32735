# Build-time check of one folder's includes (run by cmake -P from vantrel_subsystem):
#   -DDIR=<folder> -DALLOWED=<folder;folder;...> -DSOURCES=<file listing the sources> -DSTAMP=<file>
# Fails when a source includes "<folder>/..." of a folder that DIR may not use.
file(STRINGS "${SOURCES}" files)
set(bad "")
foreach(f ${files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[A-Za-z0-9_]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([A-Za-z0-9_]+)/.*$" "\\1" used "${line}")
    if(used STREQUAL DIR)
      continue()
    endif()
    list(FIND ALLOWED "${used}" at)
    if(at LESS 0)
      string(APPEND bad "\n  ${f}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "Folder '${DIR}' may not include these (allowed: ${ALLOWED}; "
                      "the table is in cmake/Vantrel.cmake):${bad}")
endif()
file(WRITE "${STAMP}" "")
