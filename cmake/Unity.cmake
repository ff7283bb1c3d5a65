# Unity builds of the test programs: with MORVANTA_UNITY_TESTS on (scripts/test
# turns it on) each test program's files are compiled eight at a time as one
# unit. Under the sanitizers most of a test file's compile is code made for the
# templates and inline functions it uses, and the files of one program use the
# same ones: made once per unit instead of once per file, the tests compile in
# about half the time. Off by default: a change to one file then recompiles
# its whole unit.
#
# morvanta_unity_where_safe() leaves out of the units the files that include
# X11, XCB, GLib (gcab) or D-Bus headers, directly or through a header of ours
# that does: those headers define macros (False, Bool,
# Status, None, signals...) that would change the files after them in a unit.
# The fuzz harnesses are built file by file: they are small, and some build
# in a file of a library of the program.
function(morvanta_unity_where_safe)
  if(NOT MORVANTA_UNITY_TESTS)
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
  morvanta_targets_under(${PROJECT_SOURCE_DIR}/tests targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$")
      continue()
    endif()
    if(t MATCHES "^fuzz_")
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
      file(STRINGS ${path} hits REGEX "${pattern}" LIMIT_COUNT 1)
      if(hits)
        set_source_files_properties(${path} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
