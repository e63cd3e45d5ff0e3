# comkit_type_library(<target> IDL <file.idl>)
# Compiles the IDL with widl into a header (<name>.h, included as "<name>.h"),
# the interface and class ids (<name>_i.c, compiled into <target>) and a type
# library, and embeds the type library in <target> as resource 1 of type
# TYPELIB, where LoadTypeLibEx and RegisterTypeLib find it.
# On i686 it lets the .def file export the stdcall Dll... entry points undecorated.
# Also defines the INTERFACE target <target>_idl that gives other programs the
# header and the ids, for clients that bind early.
include_guard(GLOBAL)

function(comkit_type_library target)
  cmake_parse_arguments(T "" "IDL" "" ${ARGN})
  if(NOT VELTRANE_WIN32)
    return()
  endif()
  get_filename_component(name ${T_IDL} NAME_WE)
  get_filename_component(idl ${T_IDL} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/idl)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(bits --win64)
    set(wine_dlls /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
    set(rc_target pe-x86-64)
  else()
    set(bits --win32)
    set(wine_dlls /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/x86_64-linux-gnu/wine/i386-windows
                  /usr/lib/i386-linux-gnu/wine/i386-windows)
    set(rc_target pe-i386)
  endif()
  set(lib_args)
  foreach(dir ${wine_dlls})
    list(APPEND lib_args -L${dir})
  endforeach()
  # oaidl.idl and friends come with Wine's development headers; stdole2.tlb
  # from Wine's DLL folder.
  add_custom_command(
    OUTPUT ${out}/${name}.h ${out}/${name}_i.c ${out}/${name}.tlb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${VELTRANE_MINGW_TRIPLE}-widl ${bits} -I/usr/include/wine/wine/windows ${lib_args}
            -h -H ${out}/${name}.h -u -U ${out}/${name}_i.c -t -T ${out}/${name}.tlb ${idl}
    DEPENDS ${idl}
    COMMENT "widl ${name}.idl"
    VERBATIM)
  file(WRITE ${out}/${name}_typelib.rc.in "1 TYPELIB \"${name}.tlb\"\n")
  configure_file(${out}/${name}_typelib.rc.in ${out}/${name}_typelib.rc COPYONLY)
  add_custom_command(
    OUTPUT ${out}/${name}_typelib.o
    COMMAND ${CMAKE_RC_COMPILER} --target=${rc_target} -I ${out} -i ${out}/${name}_typelib.rc -o ${out}/${name}_typelib.o
    DEPENDS ${out}/${name}_typelib.rc ${out}/${name}.tlb
    WORKING_DIRECTORY ${out}
    COMMENT "windres ${name}.tlb"
    VERBATIM)
  # The ids are compiled once per user: DECLSPEC_SELECTANY merges them.
  set_source_files_properties(${out}/${name}_i.c PROPERTIES LANGUAGE CXX)
  add_library(${target}_idl INTERFACE)
  target_include_directories(${target}_idl INTERFACE ${out})
  target_sources(${target}_idl INTERFACE ${out}/${name}_i.c ${out}/${name}.h)
  add_custom_target(${target}_idl_files DEPENDS ${out}/${name}.h ${out}/${name}_i.c ${out}/${name}.tlb)
  add_dependencies(${target}_idl ${target}_idl_files)
  target_sources(${target} PRIVATE ${out}/${name}_typelib.o)
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
    # The .def file names the stdcall entry points undecorated; the linker
    # matches them to Dll...@n by itself, and is told that this is intended.
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
  target_link_libraries(${target} PRIVATE ${target}_idl)
endfunction()
