# How the build holds the layers. Includes are written from the source root ("platform/core/Scene.h",
# "game/flow/GameSetup.h"), but the root itself is on nobody's include path: each target has a
# folder of its own in the build tree, include/<target>/, in which only the sources it owns appear,
# under their path from the root, as symbolic links to the source folders (so a header added to a
# folder is seen at once, and the compiler's messages lead back to the source). A target sees its
# own folder and those of the targets it links (their PUBLIC ones, further down); any other folder's
# header is not found, so an include across the layers fails to compile. tests/build/layers_test.py
# checks that it does.

# fx_expose(<target> <PUBLIC|PRIVATE|INTERFACE> <path>...): makes each <path> (a folder or a single
# file, relative to the source root) appear in <target>'s include folder and puts that folder on
# <target>'s include path with the given scope.
function(fx_expose target scope)
  set(dir ${CMAKE_BINARY_DIR}/include/${target})
  foreach(path ${ARGN})
    if(NOT EXISTS ${FENDRIX_ROOT}/${path})
      message(FATAL_ERROR "fx_expose(${target}): ${path} is not in the source tree")
    endif()
    get_filename_component(parent ${dir}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${FENDRIX_ROOT}/${path} ${dir}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${dir})
endfunction()

# fx_platform_module(<target> <folder> [EXCLUDE <file>...] [SOURCES <file>...]): one engine module, a
# static library of the .cpp files of platform/<folder> (not of its subfolders; less the EXCLUDEd
# ones, plus the SOURCES, both relative to platform/), which shows its headers to whoever links it.
# Its dependencies are declared beside the call, in platform/CMakeLists.txt.
function(fx_platform_module target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE;SOURCES")
  file(GLOB sources CONFIGURE_DEPENDS ${FENDRIX_ROOT}/platform/${folder}/*.cpp)
  foreach(file ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${FENDRIX_ROOT}/platform/${file})
  endforeach()
  foreach(file ${arg_SOURCES})
    list(APPEND sources ${FENDRIX_ROOT}/platform/${file})
  endforeach()
  add_library(${target} STATIC ${sources})
  fx_expose(${target} PUBLIC platform/${folder})
  target_compile_options(${target} PRIVATE ${FENDRIX_WARNINGS})
endfunction()
