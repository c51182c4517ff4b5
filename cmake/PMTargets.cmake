# Helpers that turn a folder into its one library target, a test folder into one test program,
# a benchmark folder into one benchmark program and a fuzz source into one fuzz target.

# pm_folder_library(<target> [DEPS <targets...>] [QT])
# Every .cpp/.c of the calling folder and of its family subfolders goes into <target>; a subfolder
# with a CMakeLists.txt of its own is another target and is left out. Headers are included
# by their path from the source root ("libs/GCL/GString.h"). A folder without sources yet gives an
# INTERFACE library, so that its dependants link either way.
function(pm_folder_library target)
  cmake_parse_arguments(ARG "QT;SHARED" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list ${own_lists})
    get_filename_component(other ${list} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${other}/")
  endforeach()
  if(srcs)
    if(ARG_SHARED)
      add_library(${target} SHARED ${srcs})
    else()
      add_library(${target} STATIC ${srcs})
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    if(ARG_QT)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# pm_folder_tests(<folder> LIBS <targets...>)
# One GoogleTest program per test folder, tests/<folder>/**/*.cpp, run by CTest with the offscreen
# Qt platform so that windows can be tested without a display.
function(pm_folder_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${folder}")
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} pm_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# pm_fuzz_target(<source> LIBS <targets...>): tests/fuzz/fuzz_<name>.cpp gives fuzz_<name>,
# seeded from tests/fuzz/seeds/<name>/.
function(pm_fuzz_target src)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
