# Run by CTest before the tests (see corvina_test in Corvina.cmake): asks a GoogleTest program
# for its cases and writes one CTest test per test suite, running that suite's cases in one
# process (`--gtest_filter=<suite>.*`). Starting a sanitized test program costs more than most
# of its cases, so a process per suite rather than per case; scripts/run-whole.sh runs each
# program whole in a shuffled order besides.
#
# corvina_write_suite_tests(EXECUTABLE <file> WORKING_DIR <dir> LABEL <label> TIMEOUT <s> OUT <file>)
# TIMEOUT bounds a suite's process; a suite that hangs shows, in its output, the case it was in.
function(corvina_write_suite_tests)
  cmake_parse_arguments(ARG "" "EXECUTABLE;WORKING_DIR;LABEL;TIMEOUT;OUT" "" ${ARGN})
  execute_process(COMMAND "${ARG_EXECUTABLE}" --gtest_list_tests
                  WORKING_DIRECTORY "${ARG_WORKING_DIR}"
                  TIMEOUT 60
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE rc)
  get_filename_component(program "${ARG_EXECUTABLE}" NAME)
  if(NOT rc EQUAL 0)
    # A program that cannot list its cases fails as one test that says why.
    string(REPLACE "\n" "\n    " errors "${errors}")
    message(WARNING "${ARG_EXECUTABLE} --gtest_list_tests failed (${rc}):\n    ${errors}")
    file(WRITE "${ARG_OUT}"
         "add_test([==[${program}_NOT_LISTED]==] [==[${ARG_EXECUTABLE}]==] --gtest_list_tests)\n"
         "set_tests_properties([==[${program}_NOT_LISTED]==] PROPERTIES LABELS [==[${ARG_LABEL}]==])\n")
    return()
  endif()

  # The listing names each suite on a line of its own ("Suite." or "Prefix/Suite/0.", perhaps
  # followed by "  # TypeParam = …"), its cases indented below it.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      # Named after the program too: two programs may have suites of the same name.
      set(suite "${CMAKE_MATCH_1}")
      set(test "${program}:${suite}")
      string(APPEND script
             "add_test([==[${test}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
             "set_tests_properties([==[${test}]==] PROPERTIES"
             " WORKING_DIRECTORY [==[${ARG_WORKING_DIR}]==]"
             " LABELS [==[${ARG_LABEL}]==] TIMEOUT ${ARG_TIMEOUT})\n")
    endif()
  endforeach()
  file(WRITE "${ARG_OUT}" "${script}")
endfunction()
