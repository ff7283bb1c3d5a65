# Instrumented builds.
#
# MORVANTA_SANITIZE: AddressSanitizer (with leak checking) and
# UndefinedBehaviorSanitizer for every target; undefined behaviour stops the
# program rather than printing and going on. scripts/test builds its tree this
# way and sets the run-time options (tests/sanitizers/).
#
# MORVANTA_FUZZ (clang only): the same sanitizers plus libFuzzer's coverage
# instrumentation, and the fuzz programs in tests/fuzz as libFuzzer targets.
option(MORVANTA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(MORVANTA_FUZZ "Build the libFuzzer targets in tests/fuzz (clang only)" OFF)

set(morvanta_sanitizers address,undefined)
if(MORVANTA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MORVANTA_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  set(morvanta_sanitizers fuzzer-no-link,address,undefined)
endif()

if(MORVANTA_SANITIZE OR MORVANTA_FUZZ)
  add_compile_options(-fsanitize=${morvanta_sanitizers} -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The instrumented programs are linked at a fixed address: as
  # position-independent executables each test program carried over a million
  # relocations that the loader applied at every start, a sixth of the time a
  # test program takes to start and end. (The code itself stays
  # position-independent, as Qt asks.)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
