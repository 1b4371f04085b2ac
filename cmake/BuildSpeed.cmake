# Compile time of the modules' libraries, the program and the test programs: unity sources,
# precompiled headers, and in sanitizer builds the test programs' own sources at -O0
# (CORVINA_TEST_O0) and their links at a fixed address.
#
# Unity builds (CORVINA_UNITY): each target's sources are compiled in batches of
# CORVINA_UNITY_BATCH_SIZE (16: a module's or peer library's) or CORVINA_TEST_UNITY_BATCH_SIZE
# (8: a test program's), one translation unit per batch, so the headers they share are parsed
# once per batch. Names in an anonymous namespace or `static` at file scope share that
# translation unit: two files of one target that define the same one cannot both join, and
# which files share a batch shifts when a file is added. cmake/UnitySkip.cmake lists the files
# that are compiled alone; a new clash is fixed by renaming or by adding the file there.
#
# Precompiled headers. CORVINA_PCH: the standard library, fmt and the platform's foundation and
# UI headers most sources include, compiled once by corvina_pch and reused by every target below
# src/ that links the platform. CORVINA_TEST_PCH: those and GoogleTest, gmock, the waits, the UI
# test helpers and the screen tests' fixture, compiled once by corvina_test_pch and reused by
# every GoogleTest program. Each needs the flags of its users, which the tree sets globally
# (add_compile_options); a user whose definitions differ is refused the header (-Winvalid-pch,
# an error with CORVINA_WERROR).
#
# A precompiled header records the absolute paths of the headers it was made from: one made in
# another clone breaks this one (#pragma once no longer recognises its headers). So the headers
# compile outside ccache (scripts/pch-sum.py is their launcher), and that launcher writes
# `<header>.gch.sum`, a digest of the preprocessed header and its flags with the source and build
# folders replaced by fixed names. ccache hashes that digest in place of the .gch
# (CCACHE_PCH_EXTSUM, set in CMakeLists.txt), so the files using the header still hit across
# clones, and a change of any header inside it changes the digest and misses.
#
# Unity batches change what the optimiser inlines, and with it GCC 12's flow warnings
# (-Warray-bounds on string concatenations); the plain (-O2) and sanitizer (-O1) builds are
# warning-free with them, so they are on by default there and off in fuzz builds
# (-DCORVINA_UNITY=ON turns them on). The precompiled headers are off unless asked for
# (-DCORVINA_PCH=ON, -DCORVINA_TEST_PCH=ON): with unity batches a test program is one or two
# translation units, and the test header saves their parsing (about a third of a large screen
# test's compile) but costs each one the load of a 180 MB header, which left the room, hall and
# platform UI test programs' cold compile about even. Benchmark, fuzz and peer programs compile
# one file at a time.
if(CORVINA_FUZZ)
  set(corvina_speed_default OFF)
else()
  set(corvina_speed_default ON)
endif()
option(CORVINA_UNITY "Compile the modules' sources in unity batches" ${corvina_speed_default})
option(CORVINA_PCH "Precompile the standard, fmt and platform headers most module sources include" OFF)
option(CORVINA_TEST_PCH "Precompile GoogleTest and the test-support headers for the test programs"
       OFF)
# The sanitized build exists to run the suite, and most of its compile time goes to the test
# programs' own files (large GoogleTest and gmock expansions, screen fixtures): compiled at -O0
# the largest cost about 30 % less (-Og saves no more), while the modules, peers and fuzz targets
# they exercise keep -O1 and the sanitizers' reports on them stay exact. The programs run as fast:
# their time goes to the modules and the peers, not to the test bodies.
if(CORVINA_SANITIZE)
  set(corvina_test_o0_default ON)
else()
  set(corvina_test_o0_default OFF)
endif()
option(CORVINA_TEST_O0 "Compile the test programs' own sources at -O0 (default in sanitizer builds)"
       ${corvina_test_o0_default})
set(CORVINA_UNITY_BATCH_SIZE 16 CACHE STRING
    "Sources of a module or peer library per unity translation unit (0: one per target)")
set(CORVINA_TEST_UNITY_BATCH_SIZE 8 CACHE STRING "Sources of a test program per unity translation unit")
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${CORVINA_UNITY_BATCH_SIZE})

set(CORVINA_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <deque> <filesystem>
  <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread>
  <unordered_map> <utility> <variant> <vector>
  <fmt/format.h>
  <platform/foundation/Charset.h> <platform/foundation/Clock.h> <platform/foundation/Log.h>
  <platform/foundation/NotificationCenter.h> <platform/foundation/RunLoop.h>
  <platform/foundation/ThreadCheck.h> <platform/foundation/Timer.h> <platform/foundation/Value.h>
  <platform/http/Http.h>
  <platform/ui/views/Responder.h> <platform/ui/views/Touch.h>
  <platform/ui/controllers/NavigationItem.h> <platform/ui/controllers/TabBarItem.h>
  <platform/ui/controllers/ViewController.h>
  <platform/ui/controls/BarButtonItem.h> <platform/ui/controls/Button.h>
  <platform/ui/controls/Control.h> <platform/ui/controls/ImageView.h> <platform/ui/controls/Label.h>
  <platform/ui/views/Image.h> <platform/ui/text/Font.h> <platform/ui/text/TextMetrics.h>
  <platform/ui/views/Color.h> <platform/ui/views/Geometry.h> <platform/ui/controls/ScrollView.h>
  <platform/ui/views/View.h>)

# What the test programs' precompiled header adds: GoogleTest, the waits, the UI test helpers and
# the screen tests' fixture, which most test files include.
set(CORVINA_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h> <support/Wait.h> <platform/ui/testing/UiTesting.h>
  <shell/ScreenTestSupport.h>)

# corvina_pch_host(<name> INCLUDES <folders>... LIBS <targets>... HEADERS <headers>...): a library
# that only compiles the precompiled header, with the include folders and the definitions of the
# libraries given. Its compiles bypass ccache (scripts/pch-sum.py runs them and writes the
# clone-independent digest that ccache hashes for the files using the header).
function(corvina_pch_host name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;HEADERS" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header of ${name}; no code of its own.\n")
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${source})
  # The empty source needs no header: loading the precompiled one would cost it seconds.
  set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  if(CORVINA_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "${CORVINA_SYSTEM_PYTHON};${CMAKE_SOURCE_DIR}/scripts/pch-sum.py;${CMAKE_SOURCE_DIR};${CMAKE_BINARY_DIR}")
endfunction()

# Collects every build-system target below <dir> into the variable <out>.
function(corvina_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    corvina_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Sets <out> to <target> and every target it links, directly or through other targets.
function(corvina_link_closure target out)
  set(seen ${target})
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    get_target_property(type ${t} TYPE)
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libs ${t} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS libs interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
      if(TARGET ${l} AND NOT l IN_LIST seen)
        list(APPEND seen ${l})
        list(APPEND queue ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Sets <out> to TRUE when a target <target> links (or <target> itself) compiles its users with
# -pthread, which defines _REENTRANT: a precompiled header made without it is refused.
function(corvina_uses_pthread_flag target out)
  corvina_link_closure(${target} closure)
  foreach(t IN LISTS closure)
    get_target_property(options ${t} INTERFACE_COMPILE_OPTIONS)
    if("-pthread" IN_LIST options)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Called once at the end of the root CMakeLists.txt, when every target exists.
function(corvina_apply_build_speed)
  include(${CMAKE_SOURCE_DIR}/cmake/UnitySkip.cmake)
  list(TRANSFORM CORVINA_UNITY_SKIP PREPEND ${CMAKE_SOURCE_DIR}/)
  list(TRANSFORM CORVINA_PCH_SKIP PREPEND ${CMAKE_SOURCE_DIR}/)
  # A file moved or renamed would silently rejoin its batches and clash again.
  foreach(s IN LISTS CORVINA_UNITY_SKIP CORVINA_PCH_SKIP)
    if(NOT EXISTS ${s})
      message(FATAL_ERROR "cmake/UnitySkip.cmake lists ${s}, which does not exist")
    endif()
  endforeach()
  if(CORVINA_PCH)
    corvina_pch_host(corvina_pch INCLUDES ${CMAKE_SOURCE_DIR}/src LIBS fmt::fmt Threads::Threads
                     HEADERS ${CORVINA_PCH_HEADERS})
  endif()
  if(CORVINA_TEST_PCH)
    corvina_pch_host(corvina_test_pch INCLUDES ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests
                     LIBS fmt::fmt Threads::Threads GTest::gtest GTest::gmock
                     HEADERS ${CORVINA_PCH_HEADERS} ${CORVINA_TEST_PCH_HEADERS})
    target_compile_options(corvina_test_pch PRIVATE -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
  endif()
  set(targets)
  foreach(m IN LISTS CORVINA_MODULES)
    corvina_collect_targets(${CMAKE_SOURCE_DIR}/src/${m} more)
    list(APPEND targets ${more})
  endforeach()
  # The loopback peers are built like the modules (the demo program links them too).
  corvina_collect_targets(${CMAKE_SOURCE_DIR}/peers more)
  list(APPEND targets ${more})
  # The test programs join the unity batches too (their files share the heavy test-support
  # headers) and have a precompiled header of their own.
  set(test_targets)
  get_property(subdirs DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  list(FILTER subdirs INCLUDE REGEX "^${CMAKE_SOURCE_DIR}/tests/")
  foreach(sub IN LISTS subdirs)
    corvina_collect_targets(${sub} more)
    list(APPEND test_targets ${more})
  endforeach()
  list(APPEND targets ${test_targets})
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    if(CORVINA_UNITY)
      set_target_properties(${t} PROPERTIES UNITY_BUILD ON)
      # The test files define many small helpers of the same names; their batches stay smaller.
      if(t IN_LIST test_targets)
        set_target_properties(${t} PROPERTIES UNITY_BUILD_BATCH_SIZE ${CORVINA_TEST_UNITY_BATCH_SIZE})
      endif()
      # A class of a .cpp with a member of the file's anonymous namespace (a private state struct)
      # is fine, but in a unity source the .cpp is an included file, for which GCC warns as for a
      # header. CORVINA_UNITY=OFF builds keep the warning.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
      endif()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    list(TRANSFORM sources PREPEND ${dir}/ REGEX "^[^/]")
    foreach(s IN LISTS sources)
      if(s IN_LIST CORVINA_UNITY_SKIP)
        set_property(SOURCE ${s} TARGET_DIRECTORY ${t} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
      if(s IN_LIST CORVINA_PCH_SKIP)
        set_property(SOURCE ${s} TARGET_DIRECTORY ${t} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    # Test programs, test support and fixture libraries: see CORVINA_TEST_O0 above. The option
    # comes after the build type's -O1 on each command line, and the last -O wins.
    if(CORVINA_TEST_O0 AND t IN_LIST test_targets)
      target_compile_options(${t} PRIVATE -O0)
    endif()
    # AddressSanitizer gives every global a descriptor the loader relocates at start: a test
    # program built as a position-independent executable spends about a third of its start on
    # a million and more relocations, and CTest starts it once per test suite. Linked at a fixed
    # address it starts about a fifth and links about a quarter faster (the objects stay
    # position-independent).
    if(CORVINA_SANITIZE MATCHES "address" AND type STREQUAL "EXECUTABLE" AND t IN_LIST test_targets)
      target_link_options(${t} PRIVATE -no-pie)
    endif()
    # The header needs the platform's include folder and fmt's definitions (not corvina_base).
    corvina_link_closure(${t} closure)
    set(with_platform FALSE)
    if(corvina_platform_foundation IN_LIST closure)
      set(with_platform TRUE)
    endif()
    if(CORVINA_PCH AND with_platform AND NOT t IN_LIST test_targets)
      target_precompile_headers(${t} REUSE_FROM corvina_pch)
    endif()
    # Only the GoogleTest programs: the other targets below tests/ (support libraries, fixture
    # makers) lack its definitions, and a header made with other definitions is refused; so are
    # the programs compiled with -pthread (a few libraries of the platform ask for it).
    corvina_uses_pthread_flag(${t} pthread_flag)
    if(CORVINA_TEST_PCH AND corvina_test_main IN_LIST closure AND NOT pthread_flag AND t IN_LIST test_targets)
      target_precompile_headers(${t} REUSE_FROM corvina_test_pch)
    endif()
  endforeach()
endfunction()
