# cmake -DIMAGE=<file> [-DFAULT_POINTS=<file>] -P CheckNoTestHooks.cmake:
# fails when the file holds the name of a test hook (libs/win32/test_hooks.cpp
# lists them) or of a fault point (the names CollectFaultPoints.cmake found
# in the sources, one a line), in ANSI or in UTF-16. A program built without
# test hooks must not read one.
cmake_minimum_required(VERSION 3.25)
set(hooks VELTRANE_CRASH_POINT VELTRANE_TEST_FAULT VELTRANE_UPDATE_STATUS_LOG VELTRANE_UPDATE_WAIT_SCALE
          VELTRANE_TEST_WINDOWS_FOLDER VELTRANE_WATCH_ARMED_EVENT VELTRANE_FLASH_HELD VELTRANE_SHOWN_TEXTS
          VELTRANE_LAST_TRY_HELD VELTRANE_THREATS_TOLD)
set(faults)
if(DEFINED FAULT_POINTS)
  file(STRINGS "${FAULT_POINTS}" faults)
endif()
file(READ "${IMAGE}" bytes HEX)
get_filename_component(file "${IMAGE}" NAME)
foreach(kind hooks faults)
  foreach(name ${${kind}})
    string(HEX "${name}" ansi)
    string(REGEX REPLACE "(..)" "\\100" wide "${ansi}")
    foreach(form ansi wide)
      # Only whole bytes count: a match must start at an even hex digit.
      set(rest "${bytes}")
      set(offset 0)
      while(TRUE)
        string(FIND "${rest}" "${${form}}" at)
        if(at EQUAL -1)
          break()
        endif()
        math(EXPR position "${offset} + ${at}")
        math(EXPR odd "${position} % 2")
        if(odd EQUAL 0)
          if(kind STREQUAL "hooks")
            message(FATAL_ERROR "${file} holds the test hook name ${name}: a build without test hooks must not read it")
          endif()
          message(FATAL_ERROR "${file} holds the fault point name ${name}: a build without test hooks must "
                              "compile the point out (libs/win32/test_fault.h)")
        endif()
        math(EXPR next "${at} + 1")
        string(SUBSTRING "${rest}" ${next} -1 rest)
        math(EXPR offset "${offset} + ${next}")
      endwhile()
    endforeach()
  endforeach()
endforeach()
