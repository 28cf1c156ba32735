# Folder-driven build: new sources, tests and resources are picked up without editing CMake files.

# With Ninja, moc reruns only on its depfile, which does not know newly added headers:
# when a target's file list changes, drop its moc timestamp so the next build rescans.
function(vantrel_moc_rescan target srcs)
  set(listfile ${CMAKE_BINARY_DIR}/srclists/${target}.txt)
  set(previous "")
  if(EXISTS ${listfile})
    file(READ ${listfile} previous)
  endif()
  if(NOT previous STREQUAL "${srcs}")
    file(WRITE ${listfile} "${srcs}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# Which folders a folder may include from (besides itself and the generated MAVLink headers). base
# is the bottom layer and uses nothing of ours; a folder without an entry is not checked. A new
# dependency is a decision: add it here, or move the shared code to base/.
set(VANTREL_INCLUDE_RULES
  "base:"
  "app:*"
  "link:base"
  "mavlink_rx:base,link"
  "logs:base,link,mavlink_rx,mission"
  "camera:base,link"
  "npnt:base,link"
  "cloud:base,mission,npnt,project"
  "joystick:camera,link,setup"
  "sync:base,cloud,link,logs,mission,npnt,project,survey"
  "firmware:base,cloud,link,mavlink_rx,npnt"
  # The plan folders sit on the link, fence lowest, then survey, then mission, the plan model that
  # draws and uploads what the others make. What each reads of the shell is a small interface in
  # its own folder (fence/planmodels.h, survey/surveypath.h, mission/takeoffsettings.h ...),
  # installed by app/compositionroot.cpp.
  "mission:base,fence,link,survey"
  "survey:base,link,mavlink_rx,fence"
  "fence:base,link,mavlink_rx"
  # Above the plan folders: the workspace and the set-up pages, beside the later subsystems.
  "project:base,link,mavlink_rx,mission,survey,fence,logs"
  "setup:base,link,mavlink_rx,mission,survey,fence,camera")

# Adds the build step that fails on an include the rules above forbid. The target's include
# directories go along: a path with ".." in it is judged by where it lands from each of them.
function(vantrel_check_includes dir lib srcs)
  set(rule "")
  set(found FALSE)
  foreach(r ${VANTREL_INCLUDE_RULES})
    if(r MATCHES "^${dir}:(.*)$")
      set(rule "${CMAKE_MATCH_1}")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found OR rule STREQUAL "*")
    return()
  endif()
  string(REPLACE "," ";" allowed "${rule}")
  set(list ${CMAKE_BINARY_DIR}/includecheck/${dir}.sources)
  file(WRITE ${list}.tmp "")
  foreach(s ${srcs})
    file(APPEND ${list}.tmp "${s}\n")
  endforeach()
  file(COPY_FILE ${list}.tmp ${list} ONLY_IF_DIFFERENT)
  set(stamp ${CMAKE_BINARY_DIR}/includecheck/${dir}.ok)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DDIR=${dir} "-DALLOWED=${allowed}" "-DOURS=${VANTREL_SUBSYSTEMS};qml;tests;tools"
            -DROOT=${CMAKE_SOURCE_DIR} -DSOURCES=${list} -DSTAMP=${stamp}
            "-DSEARCH=$<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>"
            -P ${CMAKE_SOURCE_DIR}/cmake/checkincludes.cmake
    DEPENDS ${srcs} ${list} ${CMAKE_SOURCE_DIR}/cmake/checkincludes.cmake
    COMMENT "Checking the includes of ${dir}/" VERBATIM)
  add_custom_target(${lib}_includes DEPENDS ${stamp})
  add_dependencies(${lib} ${lib}_includes)
endfunction()

function(vantrel_subsystem dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/app/main\\.cpp$")
  set(has_code FALSE)
  foreach(s ${srcs})
    if(s MATCHES "\\.(cpp|c)$")
      set(has_code TRUE)
    endif()
  endforeach()
  if(NOT has_code)
    return()
  endif()
  set(lib ${dir}_obj)
  add_library(${lib} OBJECT ${srcs})
  vantrel_moc_rescan(${lib} "${srcs}")
  target_link_libraries(${lib} PUBLIC vantrel_deps)
  add_dependencies(${lib} mavlink_gen)
  vantrel_check_includes(${dir} ${lib} "${srcs}")
  set(VANTREL_OBJECT_LIBS ${VANTREL_OBJECT_LIBS} ${lib} PARENT_SCOPE)
endfunction()

# One generated .qrc per kind: resources/<kind>/... is served as :/<kind>/..., QML pages as qrc:/<page>.qml.
function(vantrel_qrc name prefix basedir pattern)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${basedir}/${pattern})
  if(NOT files)
    return()
  endif()
  set(qrc ${CMAKE_BINARY_DIR}/qrc/${name}.qrc)
  set(body "<RCC>\n  <qresource prefix=\"${prefix}\">\n")
  foreach(f ${files})
    file(RELATIVE_PATH rel ${basedir} ${f})
    string(APPEND body "    <file alias=\"${rel}\">${f}</file>\n")
  endforeach()
  string(APPEND body "  </qresource>\n</RCC>\n")
  file(WRITE ${qrc}.tmp "${body}")
  file(COPY_FILE ${qrc}.tmp ${qrc} ONLY_IF_DIFFERENT)
  set(VANTREL_QRC_FILES ${VANTREL_QRC_FILES} ${qrc} PARENT_SCOPE)
endfunction()

function(vantrel_resources)
  set(VANTREL_QRC_FILES)
  vantrel_qrc(assets /assets ${CMAKE_SOURCE_DIR}/resources/assets "*")
  vantrel_qrc(fonts /Fonts ${CMAKE_SOURCE_DIR}/resources/Fonts "*")
  vantrel_qrc(localfiles /localFiles ${CMAKE_SOURCE_DIR}/resources/localFiles "*")
  vantrel_qrc(qml / ${CMAKE_SOURCE_DIR}/qml "*")
  if(NOT VANTREL_QRC_FILES)
    return()
  endif()
  add_library(resources_obj OBJECT ${VANTREL_QRC_FILES})
  target_link_libraries(resources_obj PUBLIC vantrel_deps)
  set(VANTREL_OBJECT_LIBS ${VANTREL_OBJECT_LIBS} resources_obj PARENT_SCOPE)
endfunction()

# A test runs in a fresh temporary directory with its own HOME (see tests/support/runtest.sh).
function(vantrel_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "COMMAND" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/runtest.sh ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "TZ=UTC;LC_ALL=C;QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;VANTREL_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp")
endfunction()
