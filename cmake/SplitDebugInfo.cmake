# veltrane_split_debug_info(target...): the debugging information of a staged
# program moves into <build>/debug/<file>.debug (linked back by name, so
# debuggers and addr2line still find it). The loader maps a PE image whole,
# debugging sections included: left in, they cost every start a read of
# megabytes and the running program as much memory.
function(veltrane_split_debug_info)
  if(NOT VELTRANE_WIN32 OR NOT CMAKE_OBJCOPY)
    return()
  endif()
  foreach(target ${ARGN})
    set(debug ${CMAKE_BINARY_DIR}/debug/$<TARGET_FILE_NAME:${target}>.debug)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debug
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug}
      COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=${debug} $<TARGET_FILE:${target}>
      VERBATIM)
  endforeach()
endfunction()
