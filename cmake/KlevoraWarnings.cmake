# The compiler warnings of our own code, as a target: each of our programs,
# libraries and tests links `klevora_warnings` PRIVATE, so the flags reach
# what we write and stop there, never passed on to whoever links a library.
add_library(klevora_warnings INTERFACE)
if(MSVC)
  target_compile_options(klevora_warnings INTERFACE /W4)
else()
  target_compile_options(klevora_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wformat=2)
endif()
# GCC 12 sees an overlap in std::string's own inlined insert, behind any
# "text" + string, when it optimises hard (GCC bug 105329): a false alarm
# about the library, which later releases no longer raise.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(klevora_warnings INTERFACE -Wno-restrict)
endif()
if(KLEVORA_WERROR)
  target_compile_options(klevora_warnings INTERFACE $<IF:$<CXX_COMPILER_ID:MSVC>,/WX,-Werror>)
endif()

# A target added without the warnings would build quietly with none, so the
# configure stops instead and names it. Called once, after every folder.
function(klevora_check_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(NOT klevora_warnings IN_LIST libraries)
      message(FATAL_ERROR "${target} (${dir}) does not link klevora_warnings: "
                          "add `target_link_libraries(${target} PRIVATE klevora_warnings)`")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    klevora_check_warnings(${subdir})
  endforeach()
endfunction()
