# Reliability: the kill test's child program (with its counting VFS), the sizes of the long-running
# tests for this build, and a short run of the level reader's fuzzer (when clang is there). Included
# by the root CMakeLists after the test program is defined.

add_executable(hexharbor_progress_child ${CMAKE_SOURCE_DIR}/tests/reliability/progress_child.cpp
  ${CMAKE_SOURCE_DIR}/tests/reliability/CountingVfs.cpp)
target_link_libraries(hexharbor_progress_child PRIVATE hh_tools SQLite::SQLite3)
target_include_directories(hexharbor_progress_child PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(hexharbor_progress_child PRIVATE ${HH_WARNINGS})

# The tests start these programs.
add_dependencies(hexharbor_tests hexharbor_progress_child hexharbor-script)
target_compile_definitions(hexharbor_tests PRIVATE
  HH_PROGRESS_CHILD="$<TARGET_FILE:hexharbor_progress_child>"
  HH_SCRIPT_TOOL="$<TARGET_FILE:hexharbor-script>")

# Sizes that keep each of these tests within a minute or two in CI, the sanitizer build included.
# The monkey's size is per seed: CI runs five seeds, each its own test (tests/monkey_test.cpp). The
# environment variables of the same names set a longer run (docs/RELIABILITY.md); fresh seeds are
# scripts/monkey-long.sh, outside CI.
if(HH_SANITIZE)
  target_compile_definitions(hexharbor_tests PRIVATE HH_MONKEY_LEVELS=80 HH_SOAK_LEVELS=100 HH_KILL_COUNT=100)
else()
  target_compile_definitions(hexharbor_tests PRIVATE HH_MONKEY_LEVELS=150 HH_SOAK_LEVELS=150 HH_KILL_COUNT=200)
endif()

# A short fuzzing run of the level reader, once per CI run (the sanitizer build does not repeat it).
find_program(HH_CLANGXX NAMES clang++ clang++-14)
if(HH_CLANGXX AND NOT HH_SANITIZE)
  add_test(NAME fuzz_level_reader_short
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fuzz.sh --seconds 15 --build-dir ${CMAKE_BINARY_DIR}/fuzz)
  # The first run builds the game's libraries with clang and the sanitizers: minutes on a busy machine.
  set_tests_properties(fuzz_level_reader_short PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
endif()
