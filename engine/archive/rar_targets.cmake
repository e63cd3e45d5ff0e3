# The engine's RAR side: the member scan over the Rundak.dll binding, and the
# library's own search for an archive in a file.
if(VELTRANE_WIN32)
  add_library(veltrane_archive_rar STATIC rar_scan.cpp rar_marks.cpp)
  target_link_libraries(veltrane_archive_rar PUBLIC veltrane_archive_zip veltrane_rundak_caller rundak_core)
endif()
