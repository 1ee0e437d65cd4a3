# Compiler flags and sanitizers shared by every target.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(ORVANTA_WERROR)
  add_compile_options(-Werror)
endif()
# lld links the many test programs several times faster than ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" ORVANTA_HAVE_LLD)
if(ORVANTA_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
if(ORVANTA_SANITIZE)
  string(REPLACE "," ";" _san_list "${ORVANTA_SANITIZE}")
  set(_san_flags "-fsanitize=${ORVANTA_SANITIZE}" -fno-omit-frame-pointer)
  if("undefined" IN_LIST _san_list)
    list(APPEND _san_flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${_san_flags})
  add_link_options(-fsanitize=${ORVANTA_SANITIZE})
endif()
# Debug information stays in .dwo files beside the objects, so the many test
# programs link without copying it and a build folder stays a fraction of
# the size.
add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT DEFINED ENV{CI})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()
if(ORVANTA_FUZZ)
  # build/ stays the optimized build that scripts/run and scripts/test use.
  if(CMAKE_BINARY_DIR STREQUAL "${CMAKE_SOURCE_DIR}/build")
    unset(ORVANTA_FUZZ CACHE)
    message(FATAL_ERROR "Fuzz builds have a folder of their own: scripts/fuzz builds them in build-fuzz/.")
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORVANTA_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address)
  add_link_options(-fsanitize=address)
endif()

# Ninja runs a target's moc step again only when a known input changes, so a
# new Q_OBJECT header that joins a glob would never be moc'ed in an existing
# build tree. When the file list differs from the last configure, drop the
# step's stamp so the next build runs it.
function(orvanta_refresh_autogen target files)
  set(stamp_list ${CMAKE_BINARY_DIR}/generated/${target}_files.txt)
  string(REPLACE ";" "\n" text "${files}")
  set(old "")
  if(EXISTS ${stamp_list})
    file(READ ${stamp_list} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${stamp_list} "${text}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# Unity batches: names in anonymous namespaces must differ between the files
# of one folder, since a batch compiles several of them as one unit. gcc's
# precompiled Qt headers cost more to load than they save, so there are none.
function(orvanta_unity target)
  if(ORVANTA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# A test or replay program runs moc only when one of its sources includes
# its own .moc; every other one skips the autogen step (a compiler run and
# a compile of its own per program). After adding such an include to an
# existing file, run cmake again.
function(orvanta_automoc_when_included target)
  foreach(src IN LISTS ARGN)
    get_filename_component(path ${src} ABSOLUTE)
    get_filename_component(stem ${src} NAME_WE)
    file(STRINGS ${path} moc_include REGEX "^#include \"${stem}\\.moc\"" LIMIT_COUNT 1)
    if(moc_include)
      return()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# A build of the module (liborvanta.so): exactly the exports of the version
# script. clang links no sanitizer runtime into a shared library, so undefined
# symbols are checked in plain builds only. The module binds its own calls at
# load (-z now) even where its host or the launcher loads it lazily.
function(orvanta_module_link_options target)
  target_link_options(${target} PRIVATE "-Wl,--version-script=${CMAKE_SOURCE_DIR}/entry/orvanta.map" "-Wl,-z,now")
  if(NOT ORVANTA_SANITIZE AND NOT ORVANTA_FUZZ)
    target_link_options(${target} PRIVATE "-Wl,--no-undefined")
  endif()
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${CMAKE_SOURCE_DIR}/entry/orvanta.map)
endfunction()
