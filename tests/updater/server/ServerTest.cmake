# veltrane_server_test(name SOURCES ... LIBS ... [LOCKS ...] [DEPENDS ...]):
# a Windows GoogleTest program run against a fresh local update server (see
# run-with-server), which the test starts and stops around the program.
set(VELTRANE_UPDATE_SERVER_RUNNER ${CMAKE_CURRENT_LIST_DIR}/run-with-server)

function(veltrane_server_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LOCKS;DEPENDS" ${ARGN})
  if(NOT VELTRANE_WIN32)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELTRANE_TEST_BIN_DIR})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND bash ${VELTRANE_UPDATE_SERVER_RUNNER} $<TARGET_FILE:${name}>
           WORKING_DIRECTORY ${VELTRANE_TEST_BIN_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  veltrane_gtest_verdict(${name})
  if(T_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_LOCKS}")
  endif()
endfunction()
