# Shared build settings and helpers for every folder.

add_compile_options(-Wall -Wextra)

if(WIN32)
  enable_language(RC)
  # One self-contained .exe/.dll: no MinGW runtime DLL beside the programs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  set(SAVERKIT_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix for tests")
endif()

# Tests run on x86_64 under Wine; i686 builds compile everything but run nothing.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(SAVERKIT_RUN_WINDOWS_TESTS ON)
else()
  set(SAVERKIT_RUN_WINDOWS_TESTS OFF)
endif()

# Native Clang builds also fuzz (tools/fuzz.sh runs every fuzz_* program).
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(SAVERKIT_FUZZ ON)
else()
  set(SAVERKIT_FUZZ OFF)
endif()

# add_core_library(<name> SOURCES <files...> INCLUDE <dirs...> [LINK <libs...>]):
# a windows.h-free core (named <area>_core), built for every target so native
# tests can link it. In fuzzing builds it gets a twin <name>_fuzz, compiled with
# coverage and sanitizers, that the fuzz targets link; the tests link the plain one.
function(add_core_library name)
  cmake_parse_arguments(core "" "" "SOURCES;INCLUDE;LINK" ${ARGN})
  set(variants ${name})
  if(SAVERKIT_FUZZ)
    list(APPEND variants ${name}_fuzz)
  endif()
  foreach(lib ${variants})
    add_library(${lib} STATIC ${core_SOURCES})
    target_include_directories(${lib} PUBLIC ${core_INCLUDE})
    target_link_libraries(${lib} PUBLIC ${core_LINK})
  endforeach()
  if(SAVERKIT_FUZZ)
    set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -g)
    target_compile_options(${name}_fuzz PUBLIC ${sanitizers} -fsanitize=fuzzer-no-link)
    target_link_options(${name}_fuzz PUBLIC ${sanitizers})
  endif()
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt,
# so an area's tests or benchmarks need no edit here.
function(add_area_subfolders)
  file(GLOB areas LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(area ${areas})
    if(IS_DIRECTORY ${area} AND EXISTS ${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()

# add_wine_test(<name> <target> [args...]): one ctest entry that runs a test
# program under Wine in the build tree's private prefix.
function(add_wine_test name target)
  if(NOT SAVERKIT_RUN_WINDOWS_TESTS)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${target} ${ARGN})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "WINEPREFIX=${SAVERKIT_WINE_PREFIX};WINEDEBUG=-all"
    TIMEOUT 600)
endfunction()

# GoogleTest from Debian's source package, built for whatever target this is.
