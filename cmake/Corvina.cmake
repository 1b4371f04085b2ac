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

# corvina_test(<name> LABEL <label> SOURCES <files>... [DEPS <targets>...] [COST <seconds>])
# A GoogleTest program, registered as one CTest test carrying the label: the program runs whole,
# every case in one process and in a shuffled order, so a case that leans on what another left
# behind (or on running alone) fails. The order comes from GTEST_RANDOM_SEED (`make test` fixes
# it, tests/TestMain.cpp prints how to replay a failed order); `<program> --gtest_filter=<suite>.*`
# runs one suite. COST is the whole run's usual time in seconds: CTest starts the longest programs
# first, so that none runs alone at the end. A program may take 900 s (stretched by the build's
# slowdown).
function(corvina_test name)
  cmake_parse_arguments(ARG "" "LABEL;COST" "SOURCES;DEPS" ${ARGN})
  math(EXPR timeout "900 * ${CORVINA_SLOWDOWN}")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock corvina_test_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Assertions name their file relative to the checkout: a unity source includes the test files by
  # their absolute path, and __FILE__ would make the program's compile differ in every clone (and
  # miss ccache there).
  target_compile_options(${name} PRIVATE -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
  add_test(NAME ${name} COMMAND ${name} --gtest_shuffle --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       LABELS ${ARG_LABEL} TIMEOUT ${timeout})
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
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
