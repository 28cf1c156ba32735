# Build-time check of one folder's includes (run by cmake -P from vantrel_subsystem):
#   -DDIR=<folder> -DALLOWED=<folder;...> -DOURS=<every folder of ours;...> -DROOT=<source root>
#   -DSOURCES=<file listing the sources> -DSTAMP=<file> [-DSEARCH=<include directories;...>]
# Fails when a source includes a file of a folder that DIR may not use, in any form:
# "folder/x.h", <folder/x.h>, a relative "../folder/x.h", a path with "." or ".." inside it
# ("base/../folder/x.h") or an absolute one. SEARCH defaults to ROOT.
cmake_policy(SET CMP0057 NEW)
if(NOT SEARCH)
  set(SEARCH "${ROOT}")
endif()
list(REMOVE_DUPLICATES SEARCH)

# The folder of the source tree that the normalised absolute path `abs` lies in; empty outside the
# tree or for a file at its top.
function(folder_of abs out)
  file(RELATIVE_PATH rel "${ROOT}" "${abs}")
  set(folder "")
  if(NOT rel MATCHES "^\\.\\./" AND rel MATCHES "^([A-Za-z0-9_]+)/")
    set(folder "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

file(STRINGS "${SOURCES}" files)
set(bad "")
foreach(f ${files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^\">]+[\">]")
  get_filename_component(fdir "${f}" DIRECTORY)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]+)[\">].*$" "\\1" target "${line}")
    set(used "")
    if(target MATCHES "^/" OR target MATCHES "(^|/)\\.\\.?(/|$)")
      # "." and ".." decide nothing by themselves: the path is normalised against every directory
      # the compiler may find it in (beside the including file, then each include directory), and
      # each place it lands counts. "base/../app/x.h" is app/ through the source root.
      foreach(base "${fdir}" ${SEARCH})
        cmake_path(ABSOLUTE_PATH target BASE_DIRECTORY "${base}" NORMALIZE OUTPUT_VARIABLE abs)
        folder_of("${abs}" folder)
        if(NOT folder STREQUAL "" AND NOT folder IN_LIST used)
          list(APPEND used "${folder}")
        endif()
      endforeach()
    elseif(target MATCHES "^([A-Za-z0-9_]+)/")
      set(used "${CMAKE_MATCH_1}")
    endif()
    set(refused FALSE)
    foreach(folder ${used})
      # The folder itself, and library headers (<QtCore/...>, <openssl/...>, "mavlink/...") are
      # not ours to check.
      if(folder STREQUAL DIR OR NOT folder IN_LIST OURS)
        continue()
      endif()
      if(NOT folder IN_LIST ALLOWED)
        set(refused TRUE)
      endif()
    endforeach()
    if(refused)
      string(APPEND bad "\n  ${f}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "Folder '${DIR}' may not include these (allowed: ${ALLOWED}; "
                      "the table is in cmake/Vantrel.cmake):${bad}")
endif()
file(WRITE "${STAMP}" "")
