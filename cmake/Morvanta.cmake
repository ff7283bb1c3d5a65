# Shared build helpers.

# A faster linker where one is installed (mold, else lld): the test programs
# are large, and the default linker takes most of a rebuild's time on them.
if(NOT MORVANTA_LINKER)
  find_program(MORVANTA_MOLD mold)
  find_program(MORVANTA_LLD ld.lld)
  if(MORVANTA_MOLD)
    set(MORVANTA_LINKER mold)
  elseif(MORVANTA_LLD)
    set(MORVANTA_LINKER lld)
  endif()
endif()
if(MORVANTA_LINKER)
  add_link_options(-fuse-ld=${MORVANTA_LINKER})
endif()

# Threads for every compile: some libraries' pkg-config flags add -pthread, and
# precompiled headers need the same predefined macros across their targets.
add_compile_options(-pthread)

# Warnings for our own code only.
function(morvanta_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # Clang asks for braces around every array inside a table row, which the
  # colour and skin tables leave out on purpose (GCC does not ask).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Wno-missing-braces)
  endif()
endfunction()

# morvanta_library(<name> [PLATFORM] SOURCES ... [LIBS ...] [PUBLIC_LIBS ...])
# A static library whose include root is src/, so headers are included as
# "platform/registry/Registry.h" or "store/Databases.h".
function(morvanta_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_LIBS})
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS_FOR_GLIB_COMPAT)
  morvanta_warnings(${name})
endfunction()

# morvanta_test(<name> SOURCES ... LIBS ... [LABELS ...] [X11] [TIMEOUT <seconds>])
# One GoogleTest program with the shared main (tests/main.cpp), which creates the
# QApplication and pins the test environment: TZ Europe/Berlin, the C.UTF-8
# locale, MORVANTA_SHARE pointing at the build's shipped data. Tests run on Qt's
# offscreen platform unless X11 is given: those use the X display that
# scripts/test provides with xvfb-run and carry the label "x11". SESSION_BUS
# runs the program inside dbus-run-session. TIMEOUT is each test's budget: the
# default fits tests of a few seconds on a quiet machine even on two cores
# that other builds keep busy; a program whose tests run for a minute when
# quiet gives more.
function(morvanta_test name)
  cmake_parse_arguments(ARG "X11;SESSION_BUS;NO_DISCOVERY" "TIMEOUT" "SOURCES;LIBS;LABELS;PER_TEST" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE morvanta_test_main ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The printers of Qt types come first in every test source; with precompiled
  # headers they are part of the tests' header set (cmake/Precompiled.cmake).
  if(NOT MORVANTA_PCH)
    target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)
  endif()
  set(platform offscreen)
  set(labels unit ${ARG_LABELS})
  set(lock "")
  if(ARG_X11)
    set(platform xcb)
    set(labels x11 ${ARG_LABELS})
    # The X11 tests share one display, its pointer and its keyboard focus
    # (scripts/test runs ctest inside one xvfb-run): one at a time, or a click
    # one test sends lands where another test moved the pointer.
    set(lock RESOURCE_LOCK x11_display)
  endif()
  if(ARG_SESSION_BUS)
    # A D-Bus session bus of its own for each test program (listing included),
    # gone with the program, that starts no service on demand: never the
    # user's desktop services.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
      dbus-run-session --config-file=${PROJECT_SOURCE_DIR}/tests/support/session-bus.conf --)
  endif()
  # The main, compiled once for each platform (tests/CMakeLists.txt).
  target_link_libraries(${name} PRIVATE morvanta_test_main_${platform})
  morvanta_warnings(${name})
  # NO_DISCOVERY: the caller registers the tests itself (e.g. once per
  # environment the program runs in).
  if(ARG_NO_DISCOVERY)
    return()
  endif()
  morvanta_discover_suites(${name} PER_TEST ${ARG_PER_TEST}
    LABELS ${labels} TIMEOUT ${ARG_TIMEOUT} ${lock})
endfunction()

# morvanta_discover_suites(<test program> [SUFFIX <text>] [FILTER <gtest filter>]
#   [PER_TEST <suite>...] [LABELS ...] [TIMEOUT <seconds>] [RESOURCE_LOCK ...]
#   [ENVIRONMENT ...])
# Registers the program's tests with ctest, one test per test suite named
# <program>.<suite><suffix>, the suite's tests all in one process
# (cmake/GTestSuites.cmake). The tests are listed when ctest starts, as
# gtest_discover_tests' PRE_TEST mode does: again whenever the program is
# newer than the list. FILTER keeps only the tests it matches. PER_TEST names
# suites whose tests need a process each (say why where it is given). TIMEOUT
# is the budget of the whole suite.
function(morvanta_discover_suites target)
  cmake_parse_arguments(ARG "" "SUFFIX;FILTER;TIMEOUT" "PER_TEST;LABELS;RESOURCE_LOCK;ENVIRONMENT" ${ARGN})
  set(properties "")
  foreach(property LABELS TIMEOUT RESOURCE_LOCK ENVIRONMENT)
    if(DEFINED ARG_${property})
      string(APPEND properties " ${property} [==[${ARG_${property}}]==]")
    endif()
  endforeach()
  get_property(count TARGET ${target} PROPERTY MORVANTA_SUITE_LISTS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(TARGET ${target} PROPERTY MORVANTA_SUITE_LISTS ${count})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}[${count}]")
  set(script "${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake")
  get_property(executor TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"if(EXISTS \"$<TARGET_FILE:${target}>\")
  if(NOT EXISTS \"${base}_suites.cmake\" OR
     NOT \"${base}_suites.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR
     NOT \"${base}_suites.cmake\" IS_NEWER_THAN \"${script}\" OR
     NOT \"${base}_suites.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include(\"${script}\")
    morvanta_write_suite_tests(
      EXECUTABLE [==[$<TARGET_FILE:${target}>]==]
      EXECUTOR [==[${executor}]==]
      WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      PREFIX [==[${target}.]==]
      SUFFIX [==[${ARG_SUFFIX}]==]
      FILTER [==[${ARG_FILTER}]==]
      PER_TEST [==[${ARG_PER_TEST}]==]
      TIMEOUT 60
      PROPERTIES [===[${properties}]===]
      CTEST_FILE [==[${base}_suites.cmake]==])
  endif()
  include(\"${base}_suites.cmake\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# morvanta_accessibility_run(<test program> <gtest filter>)
# Runs the program's tests that match the filter as one more test with
# accessibility on, as a screen reader's user runs the program: Qt's AT-SPI
# bridge on the X display (label "x11"), the AT-SPI bus on a session bus of
# its own (tests/support/with-accessibility-bus).
function(morvanta_accessibility_run program filter)
  add_test(NAME ${program}.accessibility
    COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-accessibility-bus
            ${PROJECT_SOURCE_DIR}/tests/support/session-bus.conf
            $<TARGET_FILE:${program}> --gtest_filter=${filter})
  set_tests_properties(${program}.accessibility PROPERTIES
    LABELS "x11;accessibility" TIMEOUT 600 RESOURCE_LOCK x11_display SKIP_RETURN_CODE 77)
endfunction()
