# Shows that the suite listing registers what a test program lists: a stand-in program prints a
# listing with plain, parameterised, typed and disabled suites, and the written CTest file must
# register each suite once with its filter, its properties and a timeout that grows with its tests.
#
# Run: cmake -DLIST=<PMListSuites.cmake> -DWORK=<scratch folder> -P ListSuitesCatch.cmake

cmake_policy(VERSION 3.20)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/listing.txt [=[Plain.
  First
  Second
  DISABLED_Third
Inst/Param.
  Reads/0  # GetParam() = (1, "a; b")
  Reads/1  # GetParam() = (2, "c")
Typed/0.  # TypeParam = int
  Holds
Off.
  DISABLED_Only
DISABLED_Suite.
  Any
]=])
file(WRITE ${WORK}/stand-in.sh "#!/bin/sh\n[ \"$1\" = --gtest_list_tests ] || exit 3\ncat '${WORK}/listing.txt'\n")
file(CHMOD ${WORK}/stand-in.sh PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(COMMAND ${CMAKE_COMMAND} -DPROGRAM=${WORK}/stand-in.sh -DOUT=${WORK}/suites.cmake
                        -DWORKDIR=${WORK} -DLOCK=albums -DTEST_TIMEOUT=600 -DTEST_TIMEOUT_EACH=120 -P ${LIST}
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the listing was refused: ${errors}")
endif()
file(READ ${WORK}/suites.cmake written)

# Each line that must be written, whole.
set(expected
  "add_test([=[stand-in.sh.Plain]=] [=[${WORK}/stand-in.sh]=] [=[--gtest_filter=Plain.*]=])"
  "set_tests_properties([=[stand-in.sh.Plain]=] PROPERTIES WORKING_DIRECTORY [=[${WORK}]=] ENVIRONMENT QT_QPA_PLATFORM=offscreen RESOURCE_LOCK albums TIMEOUT 720)"
  "add_test([=[stand-in.sh.Inst/Param]=] [=[${WORK}/stand-in.sh]=] [=[--gtest_filter=Inst/Param.*]=])"
  "set_tests_properties([=[stand-in.sh.Inst/Param]=] PROPERTIES WORKING_DIRECTORY [=[${WORK}]=] ENVIRONMENT QT_QPA_PLATFORM=offscreen RESOURCE_LOCK albums TIMEOUT 720)"
  "add_test([=[stand-in.sh.Typed/0]=] [=[${WORK}/stand-in.sh]=] [=[--gtest_filter=Typed/0.*]=])"
  "set_tests_properties([=[stand-in.sh.Typed/0]=] PROPERTIES WORKING_DIRECTORY [=[${WORK}]=] ENVIRONMENT QT_QPA_PLATFORM=offscreen RESOURCE_LOCK albums TIMEOUT 600)"
  "set_tests_properties([=[stand-in.sh.Off]=] PROPERTIES WORKING_DIRECTORY [=[${WORK}]=] ENVIRONMENT QT_QPA_PLATFORM=offscreen RESOURCE_LOCK albums DISABLED TRUE)"
  "set_tests_properties([=[stand-in.sh.DISABLED_Suite]=] PROPERTIES WORKING_DIRECTORY [=[${WORK}]=] ENVIRONMENT QT_QPA_PLATFORM=offscreen RESOURCE_LOCK albums DISABLED TRUE)")
set(failed "")
string(REPLACE "\n" ";" lines "${written}")
foreach(line ${expected})
  list(FIND lines "${line}" at)
  if(at EQUAL -1)
    string(APPEND failed "missing: ${line}\n")
  endif()
endforeach()
string(REGEX MATCHALL "add_test\\(" adds "${written}")
list(LENGTH adds n)
if(NOT n EQUAL 5)
  string(APPEND failed "${n} suites registered, not 5\n")
endif()

# A line the listing does not explain is refused rather than passed over.
file(APPEND ${WORK}/listing.txt "Some stray output\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DPROGRAM=${WORK}/stand-in.sh -DOUT=${WORK}/stray.cmake
                        -DWORKDIR=${WORK} -DTEST_TIMEOUT=600 -DTEST_TIMEOUT_EACH=120 -P ${LIST}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(result EQUAL 0 OR EXISTS ${WORK}/stray.cmake)
  string(APPEND failed "a listing with a stray line was accepted\n")
endif()

if(failed)
  message(FATAL_ERROR "the suites written:\n${written}\n${failed}")
endif()
