# Runs at test time (ctest includes it before it starts the tests): lists the
# tests of one GoogleTest program and writes one ctest test per test suite
# (per instantiation for parametrized and typed suites), which runs the whole
# suite in one process. Starting a sanitized test program costs a third of a
# second, about as much as most tests take, so a process per test case made
# the start-ups a third of the run. Suites named in PER_TEST still get a
# process per test case. See morvanta_discover_suites in cmake/Morvanta.cmake.
#
# Each test exits 77 (ctest's skip, SKIP_RETURN_CODE) when every test it ran
# was skipped (tests/main.cpp); a suite where only some skip passes. gtest's
# "[  SKIPPED ]" lines are not matched in the output as CMake's own discovery
# does: that match would report a suite as skipped even when another of its
# tests failed.

cmake_minimum_required(VERSION 3.25)

function(morvanta_write_suite_tests)
  cmake_parse_arguments(ARG "" "EXECUTABLE;WORKING_DIR;PREFIX;SUFFIX;FILTER;TIMEOUT;CTEST_FILE;PROPERTIES"
                        "EXECUTOR;PER_TEST" ${ARGN})
  if(NOT EXISTS "${ARG_EXECUTABLE}")
    message(FATAL_ERROR "No test program at ${ARG_EXECUTABLE}")
  endif()
  set(filter "")
  if(ARG_FILTER)
    set(filter "--gtest_filter=${ARG_FILTER}")
  endif()
  execute_process(
    COMMAND ${ARG_EXECUTOR} "${ARG_EXECUTABLE}" --gtest_list_tests ${filter}
    WORKING_DIRECTORY "${ARG_WORKING_DIR}"
    TIMEOUT ${ARG_TIMEOUT}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${ARG_EXECUTABLE} failed (${result}):\n${output}\n${errors}")
  endif()

  # gtest's listing: "Suite." (with "  # TypeParam = ..." for typed suites),
  # then each test indented by two spaces (with "  # GetParam() = ..." for
  # parametrized ones). The comments may hold any character; they go first.
  string(REGEX REPLACE "#[^\n]*" "" output "${output}")
  string(REPLACE ";" "" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " +$" "" line "${line}")
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      # Disabled suites and tests do not run (gtest leaves them out of "Suite.*").
      if(suite MATCHES "^DISABLED_")
        set(suite "")
      else()
        list(APPEND suites "${suite}")
        set("tests_${suite}" "")
      endif()
    elseif(line MATCHES "^  ([A-Za-z0-9_/]+)$")
      set(test "${CMAKE_MATCH_1}")
      if(NOT suite STREQUAL "" AND NOT test MATCHES "^DISABLED_")
        list(APPEND "tests_${suite}" "${test}")
      endif()
    endif()
  endforeach()

  # Names in brackets: ctest reads the file as CMake code.
  set(command "")
  foreach(word IN LISTS ARG_EXECUTOR ITEMS "${ARG_EXECUTABLE}")
    string(APPEND command " [==[${word}]==]")
  endforeach()
  set(script "")
  foreach(suite IN LISTS suites)
    list(LENGTH "tests_${suite}" count)
    if(count EQUAL 0)
      continue()
    endif()
    set(runs "")
    if(suite IN_LIST ARG_PER_TEST)
      foreach(test IN LISTS tests_${suite})
        list(APPEND runs "${suite}.${test}|${suite}.${test}")
      endforeach()
    elseif(ARG_FILTER)
      # Only the suite's tests that pass the program's filter, by name.
      list(TRANSFORM tests_${suite} PREPEND "${suite}." OUTPUT_VARIABLE named)
      list(JOIN named ":" names)
      list(APPEND runs "${suite}|${names}")
    else()
      list(APPEND runs "${suite}|${suite}.*")
    endif()
    foreach(run IN LISTS runs)
      string(REPLACE "|" ";" run "${run}")
      list(GET run 0 name)
      list(GET run 1 tests)
      set(name "${ARG_PREFIX}${name}${ARG_SUFFIX}")
      string(APPEND script "add_test([==[${name}]==]${command} [==[--gtest_filter=${tests}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKING_DIR}]==]"
        " SKIP_RETURN_CODE 77 ${ARG_PROPERTIES})\n")
    endforeach()
  endforeach()
  file(WRITE "${ARG_CTEST_FILE}" "${script}")
endfunction()
