# Unity builds: with MORVANTA_UNITY on (scripts/test turns it on) the files of
# each of the program's libraries and each test program are compiled eight at
# a time as one unit. Under the sanitizers most of a file's compile is code
# made for the templates and inline functions it uses, and the files of one
# target use the same ones: made once per unit instead of once per file, they
# compile in about half the processor time. Off by default: a change to one
# file then recompiles its whole unit.
#
# In a unit a file sees what the files before it declared: the file-local
# helpers of one target's files have names of their own (two files that need
# the same helper share it from a header), and no .cpp leaves a macro defined.
#
# morvanta_unity_where_safe() leaves out of the units:
# - the files that include X11, XCB, GLib (gcab) or D-Bus headers, directly or
#   through a header of ours that does: those headers define macros (False,
#   Bool, Status, None, signals...) that would change the files after them;
# - the files compiled with flags of their own (the optimised ones under
#   src/, see morvanta_pch_skip in cmake/Precompiled.cmake, and any file with
#   its own options, definitions or include folders), which a unit would
#   compile with its target's flags instead;
# - the fuzz harnesses, built file by file: they are small, and some build in
#   a file of a library of the program.
# The main program is one file and gains nothing.
function(morvanta_unity_where_safe)
  if(NOT MORVANTA_UNITY)
    return()
  endif()
  set(system "^[ \t]*#[ \t]*include[ \t]*<(X11/|xcb/|glib|gio/|gdk|dbus|libgcab)")
  # Our headers that include those.
  file(GLOB_RECURSE headers ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/bench/*.h)
  set(polluting "")
  foreach(h ${headers})
    file(STRINGS ${h} hits REGEX "${system}" LIMIT_COUNT 1)
    if(hits)
      cmake_path(GET h FILENAME name)
      list(APPEND polluting ${name})
    endif()
  endforeach()
  set(pattern "${system}")
  if(polluting)
    list(JOIN polluting "|" names)
    string(REPLACE "." "\\." names "${names}")
    set(pattern "${system}|^[ \t]*#[ \t]*include[ \t]*\"[^\"]*(${names})\"")
  endif()
  morvanta_targets_under(${PROJECT_SOURCE_DIR}/src src_targets)
  morvanta_targets_under(${PROJECT_SOURCE_DIR}/tests test_targets)
  foreach(t ${src_targets} ${test_targets})
    get_target_property(type ${t} TYPE)
    if(t IN_LIST src_targets)
      # The program's libraries; its main program is one file.
      if(NOT type STREQUAL "STATIC_LIBRARY")
        continue()
      endif()
    elseif(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$" OR t MATCHES "^fuzz_")
      continue()
    endif()
    set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    get_target_property(sources ${t} SOURCES)
    get_target_property(source_dir ${t} SOURCE_DIR)
    foreach(src ${sources})
      if(NOT src MATCHES "\\.(cpp|cxx|cc)$" OR src MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
      if(NOT EXISTS ${path})
        continue()
      endif()
      set(alone FALSE)
      if(path IN_LIST morvanta_pch_skip)
        set(alone TRUE)
      endif()
      # CMake leaves such files out by itself too; said here so that it does
      # not hang on that.
      foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
        get_source_file_property(value ${path} TARGET_DIRECTORY ${t} ${property})
        if(value)
          set(alone TRUE)
        endif()
      endforeach()
      if(NOT alone)
        file(STRINGS ${path} hits REGEX "${pattern}" LIMIT_COUNT 1)
        if(hits)
          set(alone TRUE)
        endif()
      endif()
      if(alone)
        set_source_files_properties(${path} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
