# The engine's RAR side: the binding to Rundak.dll, the member scan, and the
# library's own search for an archive in a file.
if(VELTRANE_WIN32)
  add_library(veltrane_archive_rar STATIC rundak_library.cpp rar_scan.cpp rar_marks.cpp)
  target_link_libraries(veltrane_archive_rar PUBLIC veltrane_archive_zip rundak_core)
endif()
