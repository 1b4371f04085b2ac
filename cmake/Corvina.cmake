# corvina_module(<name> [DEPS <targets>...])
# One static library from every .cpp/.c below the calling folder. Headers are included
# relative to src/ ("platform/foundation/Value.h").
function(corvina_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT sources)  # a folder that has no sources yet still configures
    set(sources ${CMAKE_SOURCE_DIR}/cmake/Empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# corvina_test(<name> LABEL <label> SOURCES <files>... [DEPS <targets>...])
# A GoogleTest program; each test case becomes a CTest test carrying the label, named as
# GoogleTest names it (parameterised cases: give INSTANTIATE_TEST_SUITE_P a name generator).
function(corvina_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock corvina_test_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT 300)
endfunction()

# corvina_bench(<name> SOURCES <files>... [DEPS <targets>...])
function(corvina_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# corvina_fuzz(<name> SOURCES <files>... CORPUS <dir> [DEPS <targets>...])
# With CORVINA_FUZZ (clang) a libFuzzer program. Otherwise a replay program that runs the
# target over every file of its seed corpus, registered as a CTest test labelled "fuzz".
# The replay works in a folder of its own below the test's build folder.
function(corvina_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(corvina_fuzzers ${name})
  if(CORVINA_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE corvina_fuzz_replay)
    # Labelled "fuzz" and with its module, the first folder below fuzz/.
    file(RELATIVE_PATH area ${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" module "${area}")
    add_test(NAME fuzz_replay.${name} COMMAND ${name} ${ARG_CORPUS})
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS "fuzz;${module}" TIMEOUT 120)
  endif()
endfunction()

# Every fuzz program; `make fuzz` builds only these.
add_custom_target(corvina_fuzzers)
add_library(corvina_fuzz_replay STATIC ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
add_library(corvina_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp)
target_link_libraries(corvina_test_main PUBLIC GTest::gtest)
