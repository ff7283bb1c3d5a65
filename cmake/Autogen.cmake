# Moc only where there is something to moc.
#
# CMAKE_AUTOMOC gives every target two more build steps: a scan of its files
# (which also runs the compiler once for its predefined macros) and the compile
# of the file that gathers the moc output, with the target's precompiled header
# and sanitizers, even when that file is empty. Most test programs, all the
# benchmarks and fuzz harnesses have nothing for moc: for them the two steps
# were a tenth of the sanitizer build's time, and the scan made their compiles
# wait for every library they link. morvanta_automoc_where_needed() turns
# AUTOMOC off for each target whose files name none of moc's macros and include
# no moc output, reading the files the way AUTOMOC picks them: the target's
# sources and, next to each C++ source, the headers of the same name.
#
# The choice is made when the build is configured. A build folder made before
# a file gained its first Q_OBJECT is told so by a check at build time, which
# also has the next build configure the project again.
set(morvanta_moc_extensions h hh h++ hm hpp hxx in txx)

# Sets <out> to the files AUTOMOC would read for <target>, or to "unknown"
# when a source is only known at build time (generated, or a generator
# expression).
function(morvanta_automoc_files target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files "")
  foreach(src ${sources})
    if(src MATCHES "^\\$<")
      set(${out} unknown PARENT_SCOPE)
      return()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    if(NOT EXISTS ${path})
      set(${out} unknown PARENT_SCOPE)
      return()
    endif()
    list(APPEND files ${path})
    if(path MATCHES "\\.(cpp|cc|cxx|c\\+\\+|C|mm)$")
      cmake_path(REMOVE_EXTENSION path LAST_ONLY OUTPUT_VARIABLE base)
      foreach(suffix "" _p)
        foreach(ext ${morvanta_moc_extensions})
          if(EXISTS ${base}${suffix}.${ext})
            list(APPEND files ${base}${suffix}.${ext})
          endif()
        endforeach()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(morvanta_automoc_where_needed)
  if(NOT CMAKE_AUTOMOC)
    return()
  endif()
  # Moc's macros, as listed in every target (Qt adds its own to CMake's),
  # and a source's include of its own moc output.
  set(pattern "#[ \t]*include[ \t]*[\"<][^\">]*(moc_[^\">]*|\\.moc)[\">]")
  morvanta_targets_under(${PROJECT_SOURCE_DIR} targets)
  set(without "")
  set(checked "")
  set(all_macros "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(automoc ${t} AUTOMOC)
    if(NOT automoc OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    morvanta_automoc_files(${t} files)
    if(files STREQUAL "unknown")
      continue()
    endif()
    get_target_property(macros ${t} AUTOMOC_MACRO_NAMES)
    list(APPEND all_macros ${macros})
    list(JOIN macros "|" macro_pattern)
    set(needed FALSE)
    foreach(f ${files})
      file(STRINGS ${f} hits REGEX "(^|[^A-Za-z0-9_])(${macro_pattern})([^A-Za-z0-9_]|$)|${pattern}" LIMIT_COUNT 1)
      if(hits)
        set(needed TRUE)
        break()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${t} PROPERTIES AUTOMOC OFF)
      list(APPEND without ${t})
      list(APPEND checked ${files})
    endif()
  endforeach()
  if(NOT checked)
    return()
  endif()
  # The files of the targets left without moc are read again when one of them
  # changes: a file that now needs moc stops the build and has the next one
  # configure the project again (the marker below is one of its inputs).
  list(REMOVE_DUPLICATES checked)
  list(REMOVE_DUPLICATES all_macros)
  list(JOIN all_macros "|" macro_pattern)
  set(marker ${CMAKE_BINARY_DIR}/automoc/rescan)
  if(NOT EXISTS ${marker})
    file(WRITE ${marker} "")
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${marker})
  set(list_file ${CMAKE_BINARY_DIR}/automoc/files-without-moc.txt)
  list(JOIN checked "\n" content)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${content}\n")
  set(stamp ${CMAKE_BINARY_DIR}/automoc/checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DMARKER=${marker} -DSTAMP=${stamp}
            "-DPATTERN=(^|[^A-Za-z0-9_])(${macro_pattern})([^A-Za-z0-9_]|$)|${pattern}"
            -P ${PROJECT_SOURCE_DIR}/cmake/automoc-check.cmake
    DEPENDS ${checked} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/automoc-check.cmake
    COMMENT "Checking that the targets built without moc still need none"
    VERBATIM)
  add_custom_target(morvanta_automoc_check DEPENDS ${stamp})
  # Before their compiles, whose errors would otherwise stop the build first.
  foreach(t ${without})
    add_dependencies(${t} morvanta_automoc_check)
  endforeach()
endfunction()
