# cmake -DSOURCES=<list file> -DOUTPUT=<file> -P CollectFaultPoints.cmake:
# writes the names of the fault points the listed sources call
# (AtTestFault and ThrowAtTestFault of libs/win32/test_fault.h), one a line,
# for CheckNoTestHooks.cmake. A call that names its point other than by a
# literal fails: its name could not be looked for.
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${SOURCES}" sources)
set(names)
foreach(source ${sources})
  if(source MATCHES "/libs/win32/test_fault\\.h$")
    continue()
  endif()
  file(READ "${source}" text)
  if(NOT text MATCHES "AtTestFault")
    continue()
  endif()
  # Line comments may speak of the calls.
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "AtTestFault[ \t\r\n]*\\([ \t\r\n]*[^ \t\r\n]" calls "${text}")
  foreach(call ${calls})
    if(NOT call MATCHES "L$")
      message(FATAL_ERROR "${source} names a fault point other than by a literal L\"...\": "
                          "the check for fault points in a shipping build could not look for it")
    endif()
  endforeach()
  string(REGEX MATCHALL "AtTestFault[ \t\r\n]*\\([ \t\r\n]*L\"[^\"]+\"" found "${text}")
  foreach(call ${found})
    string(REGEX REPLACE ".*L\"([^\"]+)\"$" "\\1" name "${call}")
    list(APPEND names "${name}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
string(REPLACE ";" "\n" lines "${names}")
file(WRITE "${OUTPUT}" "${lines}\n")
