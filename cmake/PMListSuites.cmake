# cmake -DPROGRAM=<test program> -DOUT=<file> -DWORKDIR=<folder> -DTEST_TIMEOUT=<s> -DTEST_TIMEOUT_EACH=<s>
#       [-DLOCK=<name>] -P PMListSuites.cmake
# Run after a test program is linked: lists its GoogleTest tests and writes OUT, the CTest file that
# registers one test per suite, "<program>.<Suite>", running that suite's tests in one process
# (--gtest_filter=<Suite>.*). A suite whose tests are all disabled is registered disabled, as its
# tests would be. A suite may take as long as its first test could take alone (TEST_TIMEOUT) and
# TEST_TIMEOUT_EACH more for each further test: a hang still ends it, a long suite does not.
get_filename_component(name ${PROGRAM} NAME)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 ${PROGRAM} --gtest_list_tests
  WORKING_DIRECTORY ${WORKDIR}
  TIMEOUT 300
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${name} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

# "Suite." (or "Prefix/Suite/0.  # TypeParam = ...") opens a suite; "  Test" (or "  Test/1  #
# GetParam() = ...") is one of its tests.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( +#.*)?$")
    set(suite ${CMAKE_MATCH_1})
    list(APPEND suites ${suite})
    set(enabled_${suite} 0)
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)( +#.*)?$" AND NOT suite STREQUAL "")
    set(test ${CMAKE_MATCH_1})
    if(NOT suite MATCHES "(^|/)DISABLED_" AND NOT test MATCHES "^DISABLED_")
      math(EXPR enabled_${suite} "${enabled_${suite}} + 1")
    endif()
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "${name} --gtest_list_tests: a line not understood: '${line}'")
  endif()
endforeach()
if(suites STREQUAL "")
  message(FATAL_ERROR "${name} lists no tests")
endif()

set(text "# Written by PMListSuites.cmake from ${name} --gtest_list_tests.\n")
foreach(suite IN LISTS suites)
  set(test "${name}.${suite}")
  string(APPEND text "add_test([=[${test}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n")
  set(props "WORKING_DIRECTORY [=[${WORKDIR}]=] ENVIRONMENT QT_QPA_PLATFORM=offscreen")
  if(LOCK)
    string(APPEND props " RESOURCE_LOCK ${LOCK}")
  endif()
  # The suites that start an X server of their own (named "...OnX") carry the label x11, so that
  # what only a real X server shows can be run, or left out, as one.
  if(suite MATCHES "OnX$")
    string(APPEND props " LABELS x11")
  endif()
  if(enabled_${suite} EQUAL 0)
    string(APPEND props " DISABLED TRUE")
  else()
    math(EXPR timeout "${TEST_TIMEOUT} + ${TEST_TIMEOUT_EACH} * (${enabled_${suite}} - 1)")
    string(APPEND props " TIMEOUT ${timeout}")
  endif()
  string(APPEND text "set_tests_properties([=[${test}]=] PROPERTIES ${props})\n")
endforeach()
file(WRITE ${OUT}.new "${text}")
file(RENAME ${OUT}.new ${OUT})
