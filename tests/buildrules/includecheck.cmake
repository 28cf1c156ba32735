# Each row: a line in link/x.cpp, and whether the check must refuse it (link may use base only).
# The include directories are the source root and one under the build tree, as in the build.
# Runs in the test's own temporary directory.
set(root "${CMAKE_CURRENT_BINARY_DIR}/tree")
file(REMOVE_RECURSE "${root}")
file(MAKE_DIRECTORY "${root}/link/sub" "${root}/app" "${root}/base")
set(rows
  "#include \"app/a.h\"|refuse"
  "#include <app/a.h>|refuse"
  "#  include   <app/a.h>|refuse"
  "#include \"../app/a.h\"|refuse"
  "#include \"../../app/a.h\"|refuse-sub"
  "#include \"base/b.h\"|accept"
  "#include <base/b.h>|accept"
  "#include \"../base/b.h\"|accept"
  "#include \"link/l.h\"|accept"
  "#include \"../link/l.h\"|accept"
  "#include <QtCore/QString>|accept"
  "#include <openssl/evp.h>|accept"
  "#include \"mavlink/mavlink.h\"|accept"
  # "." and ".." inside a path: where the compiler finds it, beside the file or in an include directory.
  "#include \"base/../app/a.h\"|refuse"
  "#include <base/../app/a.h>|refuse"
  "#include \"base/./../app/a.h\"|refuse"
  "#include \"./app/a.h\"|refuse"
  "#include \"../link/../app/a.h\"|refuse"
  "#include \"base/../../tree/app/a.h\"|refuse"
  "#include \"../../base/../app/a.h\"|refuse-sub"
  "#include \"../../../app/a.h\"|refuse"
  "#include \"@ROOT@/app/a.h\"|refuse"
  "#include \"base/./b.h\"|accept"
  "#include \"link/../base/b.h\"|accept"
  "#include <base/sub/../b.h>|accept"
  "#include \"./l.h\"|accept"
  "#include \"sub/../l.h\"|accept"
  "#include \"@ROOT@/base/b.h\"|accept")
set(failures "")
foreach(row ${rows})
  string(REPLACE "|" ";" parts "${row}")
  list(GET parts 0 line)
  list(GET parts 1 expect)
  set(src "${root}/link/x.cpp")
  if(expect STREQUAL "refuse-sub")
    set(src "${root}/link/sub/x.cpp")
    set(expect "refuse")
  endif()
  string(REPLACE "@ROOT@" "${root}" line "${line}")
  file(WRITE "${src}" "// fixture\n${line}\nint x;\n")
  file(WRITE "${root}/list.txt" "${src}\n")
  file(REMOVE "${root}/ok.stamp")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DDIR=link -DALLOWED=base "-DOURS=base;app;link;qml;tests;tools"
            -DROOT=${root} -DSOURCES=${root}/list.txt -DSTAMP=${root}/ok.stamp
            "-DSEARCH=${root};${root}/build/link_autogen/include" -P ${CHECKER}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE "${src}")
  if(expect STREQUAL "refuse" AND rc EQUAL 0)
    string(APPEND failures "\n  not refused: ${line} (${src})")
  elseif(expect STREQUAL "accept" AND NOT rc EQUAL 0)
    string(APPEND failures "\n  refused: ${line}")
  endif()
  if(expect STREQUAL "accept" AND NOT EXISTS "${root}/ok.stamp")
    string(APPEND failures "\n  no stamp after accepting: ${line}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "include check:${failures}")
endif()
message(STATUS "include check: all rows as expected")
