# Build conventions shared by every folder of the tree.

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(VELTRANE_WIN32 ON)
else()
  set(VELTRANE_WIN32 OFF)
endif()

# Every include is written from the repository root: #include "engine/...".
include_directories(${PROJECT_SOURCE_DIR})

# The staged program folder (what the installer lays down) and the test programs.
set(VELTRANE_PROGRAM_DIR ${CMAKE_BINARY_DIR}/Veltrane)
set(VELTRANE_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/testbin)
set(VELTRANE_FUZZ_SECONDS 10 CACHE STRING "Seconds each fuzz target runs under ctest")

if(VELTRANE_WIN32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
  # No mingw runtime DLL at run time: the programs import only system DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-run)
  endif()
else()
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
  if(VELTRANE_FUZZ)
    # Coverage for the fuzzers reaches into every portable library they link.
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
  if(VELTRANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()

# veltrane_portable_library(name sources...): plain C++ without Win32 calls,
# built in both kinds of build.
function(veltrane_portable_library name)
  add_library(${name} STATIC ${ARGN})
endfunction()

# Staged programs and libraries keep their debugging information beside the
# build, not in the image (see SplitDebugInfo.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/SplitDebugInfo.cmake)

# veltrane_collect_fault_points(areas...): in a Windows build without test
# hooks, the target veltrane_fault_points lists the names of the fault points
# (libs/win32/test_fault.h) that the sources of these folders call, in
# fault_points.txt of the build folder. It is collected again whenever a
# source changes, so a point added anywhere is looked for without a list to
# keep.
function(veltrane_collect_fault_points)
  if(VELTRANE_TEST_HOOKS OR NOT VELTRANE_WIN32)
    return()
  endif()
  set(patterns)
  foreach(area ${ARGN})
    list(APPEND patterns ${PROJECT_SOURCE_DIR}/${area}/*.cpp ${PROJECT_SOURCE_DIR}/${area}/*.h)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  list(SORT sources)
  set(source_list ${CMAKE_BINARY_DIR}/fault_point_sources.txt)
  string(REPLACE ";" "\n" source_lines "${sources}")
  file(CONFIGURE OUTPUT ${source_list} CONTENT "${source_lines}\n" @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/fault_points.txt
    COMMAND ${CMAKE_COMMAND} -DSOURCES=${source_list} -DOUTPUT=${CMAKE_BINARY_DIR}/fault_points.txt
            -P ${PROJECT_SOURCE_DIR}/cmake/CollectFaultPoints.cmake
    DEPENDS ${sources} ${source_list} ${PROJECT_SOURCE_DIR}/cmake/CollectFaultPoints.cmake
    COMMENT "Collecting the fault points' names" VERBATIM)
  add_custom_target(veltrane_fault_points DEPENDS ${CMAKE_BINARY_DIR}/fault_points.txt)
endfunction()

# veltrane_check_no_test_hooks(target): in a build without test hooks, each
# link of a staged program or library is followed by a look for the hooks'
# and the fault points' names in its bytes; the build fails when one is there.
function(veltrane_check_no_test_hooks target)
  if(NOT VELTRANE_TEST_HOOKS)
    add_dependencies(${target} veltrane_fault_points)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DIMAGE=$<TARGET_FILE:${target}> -DFAULT_POINTS=${CMAKE_BINARY_DIR}/fault_points.txt
              -P ${PROJECT_SOURCE_DIR}/cmake/CheckNoTestHooks.cmake
      VERBATIM)
  endif()
endfunction()

# veltrane_program(target OUTPUT file [SUBDIR dir] [GUI] SOURCES ... LIBS ...)
# A Windows program staged into the program folder. OUTPUT is the file name
# with its extension: every program of the suite is an executable, whatever
# its extension.
function(veltrane_program target)
  cmake_parse_arguments(P "GUI" "OUTPUT;SUBDIR" "SOURCES;LIBS" ${ARGN})
  if(NOT VELTRANE_WIN32)
    return()
  endif()
  add_executable(${target} ${P_SOURCES})
  if(P_GUI)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  target_link_options(${target} PRIVATE -municode)
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  get_filename_component(stem ${P_OUTPUT} NAME_WE)
  get_filename_component(ext ${P_OUTPUT} LAST_EXT)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${stem} SUFFIX ${ext}
    RUNTIME_OUTPUT_DIRECTORY ${VELTRANE_PROGRAM_DIR}/${P_SUBDIR})
  veltrane_split_debug_info(${target})
  veltrane_check_no_test_hooks(${target})
endfunction()

# veltrane_dll(target OUTPUT file [SUBDIR dir] SOURCES ... LIBS ...): a Windows DLL
# staged into the program folder.
function(veltrane_dll target)
  cmake_parse_arguments(P "" "OUTPUT;SUBDIR" "SOURCES;LIBS" ${ARGN})
  if(NOT VELTRANE_WIN32)
    return()
  endif()
  add_library(${target} SHARED ${P_SOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  get_filename_component(stem ${P_OUTPUT} NAME_WE)
  get_filename_component(ext ${P_OUTPUT} LAST_EXT)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${ext}
    RUNTIME_OUTPUT_DIRECTORY ${VELTRANE_PROGRAM_DIR}/${P_SUBDIR})
  veltrane_split_debug_info(${target})
  veltrane_check_no_test_hooks(${target})
endfunction()

# veltrane_windres(out_var RC file [DEPENDS files...]): compiles a resource
# script for the build's architecture into an object file that a program
# lists among its sources; out_var names that object.
function(veltrane_windres out_var)
  cmake_parse_arguments(R "" "RC" "DEPENDS" ${ARGN})
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(rc_target pe-x86-64)
  else()
    set(rc_target pe-i386)
  endif()
  get_filename_component(stem ${R_RC} NAME_WE)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${stem}_rc.o)
  get_filename_component(rc_name ${R_RC} NAME)
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} --target=${rc_target} -i ${R_RC} -o ${object}
    DEPENDS ${R_RC} ${R_DEPENDS}
    COMMENT "windres ${rc_name}" VERBATIM)
  set(${out_var} ${object} PARENT_SCOPE)
endfunction()

# veltrane_helper_program(target SOURCES ... LIBS ...): a Windows program used
# only by tests and tools, placed beside the test programs.
function(veltrane_helper_program target)
  cmake_parse_arguments(P "GUI" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VELTRANE_WIN32)
    return()
  endif()
  add_executable(${target} ${P_SOURCES})
  if(P_GUI)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  target_link_options(${target} PRIVATE -municode)
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELTRANE_TEST_BIN_DIR})
endfunction()

# How ctest judges a GoogleTest program run under Wine. Wine may report exit
# code 0 for a program that crashed, so a run passes only on GoogleTest's own
# summary; it fails on a failed test, on an unhandled exception, on a
# non-zero exit code (tools/wine-run prints the marker, e.g. for abort() after
# the summary) and when no test passed (every test skipped, or none ran).
set(VELTRANE_GTEST_PASS_PATTERN "\\[  PASSED  \\]")
set(VELTRANE_GTEST_FAIL_PATTERNS
  "\\[  FAILED  \\]" "Unhandled exception" "wine-run: exit code" "\\[  PASSED  \\] 0 tests")

function(veltrane_gtest_verdict name)
  set_tests_properties(${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${VELTRANE_GTEST_PASS_PATTERN}"
    FAIL_REGULAR_EXPRESSION "${VELTRANE_GTEST_FAIL_PATTERNS}")
endfunction()

# veltrane_test(name SOURCES ... LIBS ... [PORTABLE] [LOCKS lock...] [TIMEOUT s] [DEPENDS target...])
# A GoogleTest program. The Windows build runs it under Wine; the native build
# builds and runs it only when it is PORTABLE (under the sanitizers).
# LOCKS names shared resources (the registry key of the settings, for one)
# so that ctest never runs two tests that use one of them at the same time.
function(veltrane_test name)
  cmake_parse_arguments(T "PORTABLE" "TIMEOUT" "SOURCES;LIBS;LOCKS;DEPENDS" ${ARGN})
  if(NOT VELTRANE_WIN32 AND NOT T_PORTABLE)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELTRANE_TEST_BIN_DIR})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${VELTRANE_TEST_BIN_DIR})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(VELTRANE_WIN32)
    veltrane_gtest_verdict(${name})
  endif()
  if(T_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  endif()
endfunction()

# veltrane_fuzz_target(name [MAX_LEN bytes] SOURCES ... LIBS ...): a libFuzzer
# target of the native clang build; ctest runs each for VELTRANE_FUZZ_SECONDS on a
# fresh corpus seeded from the folder "fuzz-seeds/<name>" beside its source, when
# it exists. MAX_LEN is the largest input the real program can meet (without it
# libFuzzer guesses from the seeds, 4096 bytes at least).
function(veltrane_fuzz_target name)
  cmake_parse_arguments(F "" "MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(VELTRANE_WIN32 OR NOT VELTRANE_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(corpus ${CMAKE_BINARY_DIR}/fuzz/corpus-${name})
  set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz-seeds/${name})
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env ${CMAKE_COMMAND}
      -DFUZZER=$<TARGET_FILE:${name}> -DCORPUS=${corpus} -DSEEDS=${seeds}
      -DSECONDS=${VELTRANE_FUZZ_SECONDS} -DMAX_LEN=${F_MAX_LEN} -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()
