# Unity batches: the sources of a target are compiled a batch at a time, one
# batch being a run of files of one folder (in name order) up to a size
# budget. Nearly all the time of compiling one of our files goes into the
# standard and library headers it includes (about 2 MB once preprocessed, the
# file itself a few KB), so compiling ten files as one pays for those headers
# once instead of ten times. Batches stay within a folder so that a change
# recompiles only its neighbours, and stay small enough that two cores have
# several batches to share.
#
# tolk_unity_batches(<target> <budget in bytes>)
#   Puts each .cpp source of <target> into a batch named after its folder.
#   Sources outside the source tree (generated ones) and the sources listed in
#   TOLK_UNITY_ALONE (paths from the source root) are compiled one by one.
#
# Files of one batch share one translation unit, so names local to a file
# (static functions, anonymous namespaces, file constants) must not clash
# across the files of a folder: give them names that say what they are for.
function(tolk_unity_batches target budget)
  if(NOT TOLK_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(folder "")
  set(batch 0)
  set(filled 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
    get_filename_component(dir ${path} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    string(FIND "${dir}/" "${CMAKE_BINARY_DIR}/" in_build)
    if(in_build EQUAL 0 OR rel MATCHES "^\\.\\.")
      continue()
    endif()
    file(RELATIVE_PATH rel_path ${CMAKE_SOURCE_DIR} ${path})
    if(rel_path IN_LIST TOLK_UNITY_ALONE)
      continue()
    endif()
    string(REPLACE "/" "_" name ${rel})
    file(SIZE ${path} size)
    if(NOT name STREQUAL folder)
      set(folder ${name})
      set(batch 0)
      set(filled 0)
    elseif(filled GREATER 0 AND filled GREATER_EQUAL budget)
      math(EXPR batch "${batch} + 1")
      set(filled 0)
    endif()
    math(EXPR filled "${filled} + ${size}")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${target}_${name}_${batch})
  endforeach()
endfunction()
