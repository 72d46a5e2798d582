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
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/UsedTemplatesOnly.h>")
endif()

# lean_runtime(<target>): a shipped program takes the standard library's error
# throwers from base/StdThrow.cpp, not the ones that bring every standard
# exception class along.
function(lean_runtime target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:std_throw>)
endfunction()

# Tests run on x86_64 under Wine; i686 builds compile everything but run nothing.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(SAVERKIT_RUN_WINDOWS_TESTS ON)
else()
  set(SAVERKIT_RUN_WINDOWS_TESTS OFF)
endif()
# ...except the Wine tests named here: 32-bit Wine runs under QEMU's user-mode
# emulation, slowly, in a run of its own (tools/i686-tests.sh, label "wine").
set(SAVERKIT_I686_WINE_TESTS "unzdll;e2e;vcl;onefile_wine" CACHE STRING "Wine tests the i686 tree runs too")
# Cases that cannot hold on i686: there each module carries its own static
# DWARF unwinder, which knows only its own frames, so a C++ exception cannot
# pass through another module's frames (the process ends instead). The
# component never lets one reach the library; x86_64 (SEH unwinding) runs it.
set(SAVERKIT_I686_SKIP_unzdll "UnzDll.StopsAnExceptionFromTheCallbackAndCleansUp")
# Cases left out where 32-bit programs run through QEMU (cmake/wine32-run.sh
# adds them then): there 32-bit Wine itself breaks where the same programs
# pass on a kernel that runs 32-bit code. A fault raised in a callback ends
# the process as an unhandled "illegal instruction", and the 133,000-entry
# archive of the corpus ends in a crash of Wine's server client.
set(SAVERKIT_I686_QEMU_SKIP_unzdll "UnzDll.AFaultInTheCallbackUndoesTheEntry:UnzDll.ReadsTheCorpusAsOtherReadersDo")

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
    # A twin builds on the sanitized twin of the zip format.
    set(links ${core_LINK})
    if(lib MATCHES "_fuzz$")
      list(TRANSFORM links REPLACE "^zip_format$" "zip_format_fuzz")
    endif()
    target_link_libraries(${lib} PUBLIC ${links})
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
    if(NOT (WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4 AND name IN_LIST SAVERKIT_I686_WINE_TESTS))
      return()
    endif()
  endif()
  set(environment "WINEPREFIX=${SAVERKIT_WINE_PREFIX};WINEDEBUG=-all")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND DEFINED SAVERKIT_I686_SKIP_${name})
    list(APPEND environment "GTEST_FILTER=-${SAVERKIT_I686_SKIP_${name}}")
  endif()
  if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND DEFINED SAVERKIT_I686_QEMU_SKIP_${name})
    list(APPEND environment "SAVERKIT_QEMU_SKIP=${SAVERKIT_I686_QEMU_SKIP_${name}}")
  endif()
  add_test(NAME ${name} COMMAND ${target} ${ARGN})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    LABELS wine
    TIMEOUT 600)
endfunction()

# GoogleTest from Debian's source package, built for whatever target this is.
