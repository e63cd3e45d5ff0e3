# The engine's RAR side: the binding to Rundak.dll and the member scan.
if(VELTRANE_WIN32)
  add_library(veltrane_archive_rar STATIC rundak_library.cpp rar_scan.cpp)
  target_link_libraries(veltrane_archive_rar PUBLIC veltrane_archive_zip)
endif()
