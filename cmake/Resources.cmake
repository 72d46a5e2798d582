# Version resources, manifests and icons of the shipped programs.
set(SAVERKIT_VERSION 1.0.0.0)

# program_resources(<target> RC <file.rc> [MANIFEST <execution level>]
#                   [DESCRIPTION <text>] [ICON saver|setup])
# Compiles <file.rc> into <target>. The .rc file finds "VersionInfo.rc" and,
# when asked for, the generated "program.manifest" (Common Controls 6, the
# Windows versions we know, system DPI awareness, the execution level) and
# "program.ico" (drawn by make_icon.py) on its include path.
function(program_resources target)
  cmake_parse_arguments(RES "" "RC;MANIFEST;DESCRIPTION;ICON" "" ${ARGN})
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/resources/${target})
  set(rc ${CMAKE_CURRENT_SOURCE_DIR}/${RES_RC})
  set(depends ${PROJECT_SOURCE_DIR}/cmake/VersionInfo.rc)
  if(RES_MANIFEST)
    set(RES_NAME ${target})
    set(RES_LEVEL ${RES_MANIFEST})
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(RES_ARCH amd64)
    else()
      set(RES_ARCH x86)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/program.manifest.in ${gen}/program.manifest @ONLY)
    list(APPEND depends ${gen}/program.manifest)
  endif()
  if(RES_ICON)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_custom_command(
      OUTPUT ${gen}/program.ico
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/cmake/make_icon.py ${RES_ICON} ${gen}/program.ico
      DEPENDS ${PROJECT_SOURCE_DIR}/cmake/make_icon.py
      COMMENT "Drawing the ${RES_ICON} icon")
    list(APPEND depends ${gen}/program.ico)
    # Listed as a source so the icon is drawn before the .rc is compiled.
    target_sources(${target} PRIVATE ${gen}/program.ico)
  endif()
  string(REPLACE "." ";" numbers ${SAVERKIT_VERSION})
  list(GET numbers 0 major)
  list(GET numbers 1 minor)
  list(GET numbers 2 patch)
  list(GET numbers 3 build)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${depends}"
    INCLUDE_DIRECTORIES "${gen};${PROJECT_SOURCE_DIR}/cmake"
    COMPILE_DEFINITIONS "VER_MAJOR=${major};VER_MINOR=${minor};VER_PATCH=${patch};VER_BUILD=${build}")
endfunction()
