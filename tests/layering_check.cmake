# Fails on an #include that runs back up the layers of src/:
#   poi <- io <- geo <- formats <- run <- cli, app
# The layers are separate libraries, but they share one include root, so a
# header-only include of a higher layer would still compile. Also fails on
# a format folder that includes another format's folder (only the shared
# folders and the format table may be included from beside it), and on Qt
# in the core.
#   cmake -DSRC=<path of src/> -P layering_check.cmake
cmake_minimum_required(VERSION 3.22)
set(layers poi io geo formats run cli app)
set(rank_poi 0)
set(rank_io 1)
set(rank_geo 2)
set(rank_formats 3)
set(rank_run 4)
set(rank_cli 5)
set(rank_app 5)
# Folders under formats/ that every format may use.
set(shared_format_folders parse lines fields)

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp ${SRC}/*.inc)
set(faults "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(NOT layer IN_LIST layers)
    continue()
  endif()
  set(own_rank ${rank_${layer}})
  # The format folder a file of formats/ lies in, if any.
  set(own_family "")
  if(file MATCHES "^formats/([^/]+)/")
    set(own_family ${CMAKE_MATCH_1})
  endif()
  file(STRINGS ${SRC}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)" AND own_rank LESS 5)
      list(APPEND faults "${file}: Qt im Kern: ${line}")
      continue()
    endif()
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"(([^/\"]+)/[^\"]+)\"")
      continue()
    endif()
    set(target ${CMAKE_MATCH_1})
    set(target_layer ${CMAKE_MATCH_2})
    if(NOT target_layer IN_LIST layers)
      continue()
    endif()
    set(target_rank ${rank_${target_layer}})
    if(target_rank GREATER own_rank OR (target_rank EQUAL 5 AND NOT target_layer STREQUAL layer))
      list(APPEND faults "${file}: ${layer} darf ${target} nicht einbinden")
    elseif(own_family AND NOT own_family IN_LIST shared_format_folders
           AND target MATCHES "^formats/([^/]+)/")
      set(target_family ${CMAKE_MATCH_1})
      if(NOT target_family STREQUAL own_family AND NOT target_family IN_LIST shared_format_folders)
        list(APPEND faults "${file}: das Format ${own_family} darf ${target} nicht einbinden")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "keine Quellen unter ${SRC}")
endif()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Einbindungen gegen die Schichten:\n${text}")
endif()
message(STATUS "${count} Dateien, keine Einbindung gegen die Schichten")
