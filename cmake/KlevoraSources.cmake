# A source named after a system (file_io_posix.cpp, console_windows.cpp,
# window_frame_xcb.cpp, window_frame_other.cpp for the rest) is that system's
# half of a unit: a folder's glob leaves these out, and its CMakeLists names
# each one in the list of the system it is built for.
set(KLEVORA_PLATFORM_SOURCE "_(posix|windows|xcb|other)\\.cpp$")

# A system's file that no list names would be missed on that system alone,
# perhaps only when its build fails to link: the configure stops at once
# instead, on every system, and names the file.
function(klevora_check_system_sources)
  file(GLOB named CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER named INCLUDE REGEX "${KLEVORA_PLATFORM_SOURCE}")
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt lists)
  foreach(source IN LISTS named)
    string(REGEX MATCH "[ \t\n]${source}[ \t\n)]" listed "${lists}")
    if(NOT listed)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${source} is named after a system, but no list in "
                          "its CMakeLists.txt names it: add it to the list of the system it is built for")
    endif()
  endforeach()
endfunction()
