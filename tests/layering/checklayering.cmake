# Fails when a source folder includes a folder above it in the stack:
#   platform -> framework -> audio -> midi -> media -> cloud
#   -> plugins, controls -> views, cova, host -> app -> entry
# The engine (audio, midi) sits below the model (media), so no circle of
# includes can tie them. Folders of one level (plugins and controls; views,
# cova and host) may include each other. Only quoted includes that start
# with a folder of the stack count.
#   cmake -DROOT=<source tree> -P checklayering.cmake
if(NOT ROOT)
  message(FATAL_ERROR "checklayering: pass -DROOT=<source tree>")
endif()

set(level_platform 0)
set(level_framework 1)
set(level_audio 2)
set(level_midi 3)
set(level_media 4)
set(level_cloud 5)
set(level_plugins 6)
set(level_controls 6)
set(level_views 7)
set(level_cova 7)
set(level_host 7)
set(level_app 8)
set(level_entry 9)
set(folders platform framework audio midi media cloud plugins controls views cova host app entry)

set(violations "")
set(scanned 0)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${ROOT}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  list(SORT files)
  foreach(path IN LISTS files)
    math(EXPR scanned "${scanned} + 1")
    file(STRINGS "${ROOT}/${path}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/[^\"]*\"")
        set(target "${CMAKE_MATCH_1}")
        if(DEFINED level_${target} AND level_${target} GREATER level_${folder})
          string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
          string(APPEND violations "  ${path}:${number}: includes ${included}\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(scanned EQUAL 0)
  message(FATAL_ERROR "checklayering: no source files below ${ROOT}")
endif()
if(violations)
  message(FATAL_ERROR "A lower folder includes a higher one:\n${violations}")
endif()
message(STATUS "checklayering: ${scanned} files, no upward include")
