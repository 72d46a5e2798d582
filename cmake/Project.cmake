# Shared build settings and helpers for every folder.

add_compile_options(-Wall -Wextra)

if(WIN32)
  enable_language(RC)
  # One self-contained .exe/.dll: no MinGW runtime DLL beside the programs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  set(SAVERKIT_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix for tests")

  # Release programs travel on floppy disks: built for size (the inflate loop is
  # in the prebuilt zlib), unused functions and data dropped, stripped.
  set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
  add_compile_options("$<$<CONFIG:Release>:-ffunction-sections;-fdata-sections>")
  # std::terminate aborts quietly: the default handler prints the exception's
  # demangled type, which pulls about 50 KiB of demangler into every program.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(_verbose_terminate __ZN9__gnu_cxx27__verbose_terminate_handlerEv=_abort)
  else()
    set(_verbose_terminate _ZN9__gnu_cxx27__verbose_terminate_handlerEv=abort)
  endif()
  add_link_options("$<$<CONFIG:Release>:-s;-Wl,--gc-sections;-Wl,--defsym,${_verbose_terminate}>")
endif()

# Tests run on x86_64 under Wine; i686 builds compile everything but run nothing.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(SAVERKIT_RUN_WINDOWS_TESTS ON)
else()
  set(SAVERKIT_RUN_WINDOWS_TESTS OFF)
endif()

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
