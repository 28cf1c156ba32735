# Build-time check of one folder's includes (run by cmake -P from vantrel_subsystem):
#   -DDIR=<folder> -DALLOWED=<folder;...> -DOURS=<every folder of ours;...> -DROOT=<source root>
#   -DSOURCES=<file listing the sources> -DSTAMP=<file>
# Fails when a source includes a file of a folder that DIR may not use, in any form:
# "folder/x.h", <folder/x.h>, or a relative "../folder/x.h" (resolved against the including file).
file(STRINGS "${SOURCES}" files)
set(bad "")
foreach(f ${files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^\">]+[\">]")
  get_filename_component(fdir "${f}" DIRECTORY)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]+)[\">].*$" "\\1" target "${line}")
    set(used "")
    if(target MATCHES "^\\.\\.?/")
      # Relative: where the file really is decides which folder it belongs to.
      get_filename_component(abs "${target}" ABSOLUTE BASE_DIR "${fdir}")
      file(RELATIVE_PATH rel "${ROOT}" "${abs}")
      if(NOT rel MATCHES "^\\.\\./" AND rel MATCHES "^([A-Za-z0-9_]+)/")
        set(used "${CMAKE_MATCH_1}")
      endif()
    elseif(target MATCHES "^([A-Za-z0-9_]+)/")
      set(used "${CMAKE_MATCH_1}")
    endif()
    if(used STREQUAL "" OR used STREQUAL DIR)
      continue()
    endif()
    # Library headers (<QtCore/...>, <openssl/...>, "mavlink/...") are not ours to check.
    list(FIND OURS "${used}" ours_at)
    if(ours_at LESS 0)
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
