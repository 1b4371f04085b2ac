# corvina_module(<name> [DIR <folder>] [DEPS <targets>...] [PART_OF <interface target>]
#                [EXCLUDE <subfolder>...])
# One static library from every .cpp/.c below DIR (default: the calling folder), less those
# below the EXCLUDE subfolders (a library of their own). Headers are
# included relative to src/ ("platform/foundation/Value.h"). A folder that does not exist or
# holds no source is an error, so a misspelt name never turns into an empty library. With
# PART_OF the library is also linked into that interface target (a module made of areas).
function(corvina_module name)
  cmake_parse_arguments(ARG "" "DIR;PART_OF" "DEPS;EXCLUDE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  elseif(NOT IS_ABSOLUTE ${ARG_DIR})
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR})
  endif()
  if(NOT IS_DIRECTORY ${ARG_DIR})
    message(FATAL_ERROR "corvina_module(${name}): no folder ${ARG_DIR}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  foreach(sub IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${ARG_DIR}/${sub}/")
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "corvina_module(${name}): no sources in ${ARG_DIR}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_PART_OF)
    target_link_libraries(${ARG_PART_OF} INTERFACE ${name})
  endif()
endfunction()

# How many times slower the programs run in this build: ThreadSanitizer runs them about four
# times slower (the program's own step bounds and the app tests' bounds stretch by as much,
# platform::kBuildSlowdown). Every test's time limit is given for a plain build and stretched by it.
if(CORVINA_SANITIZE MATCHES "thread")
  set(CORVINA_SLOWDOWN 4)
else()
  set(CORVINA_SLOWDOWN 1)
endif()

# corvina_test(<name> LABEL <label> SOURCES <files>... [DEPS <targets>...])
# A GoogleTest program; each of its test suites becomes a CTest test carrying the label, named
# `<program>:<suite>`, that runs the suite's cases in one process (cmake/TestSuites.cmake;
# `<program> --gtest_filter=<suite>.<case>` runs one case). A suite may take 900 s (stretched by
# the build's slowdown).
function(corvina_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  math(EXPR timeout "900 * ${CORVINA_SLOWDOWN}")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock corvina_test_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Assertions name their file relative to the checkout: a unity source includes the test files by
  # their absolute path, and __FILE__ would make the program's compile differ in every clone (and
  # miss ccache there).
  target_compile_options(${name} PRIVATE -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
  # The suites are listed when CTest starts, after the build: the include file asks the program
  # again whenever it is newer than the list. scripts/run-whole.sh reads the program and its working
  # folder from the TEST_EXECUTABLE and TEST_WORKING_DIR lines.
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name})
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"# TEST_EXECUTABLE [==[$<TARGET_FILE:${name}>]==]
# TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]
if(EXISTS \"$<TARGET_FILE:${name}>\")
  if(NOT EXISTS \"${base}_suites.cmake\" OR
     NOT \"${base}_suites.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${name}>\" OR
     NOT \"${base}_suites.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR
     NOT \"${base}_suites.cmake\" IS_NEWER_THAN \"${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake\")
    corvina_write_suite_tests(EXECUTABLE [==[$<TARGET_FILE:${name}>]==]
                              WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]
                              LABEL [==[${ARG_LABEL}]==] TIMEOUT ${timeout}
                              OUT [==[${base}_suites.cmake]==])
  endif()
  include(\"${base}_suites.cmake\")
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# corvina_bench(<name> SOURCES <files>... [DEPS <targets>...])
function(corvina_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # Figures from a sanitized program mean nothing: sanitizer builds make them only when asked
  # (`make bench`), and CI measures in the Release build.
  if(CORVINA_SANITIZE)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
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
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/LeakSuppressions.cpp)
  else()
    target_link_libraries(${name} PRIVATE corvina_fuzz_replay)
    # Labelled "fuzz" and with its module, the first folder below fuzz/.
    file(RELATIVE_PATH area ${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" module "${area}")
    add_test(NAME fuzz_replay.${name} COMMAND ${name} ${ARG_CORPUS})
    math(EXPR timeout "120 * ${CORVINA_SLOWDOWN}")
    set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS "fuzz;${module}" TIMEOUT ${timeout})
  endif()
endfunction()

# Every fuzz program; `make fuzz` builds only these.
add_custom_target(corvina_fuzzers)
add_library(corvina_fuzz_replay STATIC ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
add_library(corvina_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp)
target_link_libraries(corvina_test_main PUBLIC GTest::gtest corvina_test_support)
