# Helpers that turn a folder into its one library target, a test folder into one test program,
# a benchmark folder into one benchmark program and a fuzz source into one fuzz target.

# Compiling the same headers in every unit is most of the build's cost, so every library and test
# program precompiles the heavy headers once, and each library compiles its units in unity batches.
#
# Precompiled headers: the standard library's everywhere, our own foundation headers above the
# foundation, Qt's only in platform/'s Qt folders (and their tests), so that no unit outside
# platform/ sees Qt without including it itself.
set(PM_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
    <cstring> <filesystem> <fstream> <functional> <map> <memory> <mutex> <new> <set> <string>
    <thread> <utility> <vector>)
set(PM_PCH_QT <QApplication> <QCoreApplication> <QGuiApplication> <QImage> <QPainter> <QPixmap>
    <QString> <QWidget>)
#
# Unity batches: a library's units are compiled PM_UNITY_BATCH at a time in one translation unit.
# A unit whose file-local names (static functions, anonymous namespaces, macros) clash with another
# unit's stays out of the batches: list it after SOLO in its folder's pm_folder_library, or
# set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON). Batches stay small,
# so that a new unit lands beside few others. -DPM_UNITY=OFF compiles every unit alone, which shows
# a unit that only compiles beside another.
option(PM_UNITY "Compile each library's units in unity batches" ON)
set(PM_UNITY_BATCH 8 CACHE STRING "Units per unity batch")
# Clang's precompiled header holds the absolute paths of its build tree, so the compiler cache would
# miss every unit in a second clone: the clang (fuzz) tree relies on unity batches alone.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(pch_default ON)
else()
  set(pch_default OFF)
endif()
option(PM_PCH "Precompile the heavy headers of each library and test program" ${pch_default})

# pm_speed_up(<target> [NO_UNITY] <solo sources...>): precompiled headers and unity batches for
# <target>.
function(pm_speed_up target)
  cmake_parse_arguments(ARG "NO_UNITY" "" "" ${ARGN})
  if(PM_PCH)
    set(pch ${PM_PCH_STD})
    get_target_property(qt ${target} PM_QT_PCH)
    if(qt)
      list(APPEND pch ${PM_PCH_QT})
    endif()
    get_target_property(own ${target} PM_OWN_PCH)
    if(NOT own)
      set(own "")
    endif()
    foreach(h ${own})
      if(h MATCHES "^<")
        list(APPEND pch ${h})
      else()
        # Quoted and found through the include path: a header named by its absolute path would put
        # the clone's folder into the precompiled header, and the compiler cache would then miss
        # every unit over it in a second clone.
        list(APPEND pch "\"${h}\"")
      endif()
    endforeach()
    target_precompile_headers(${target} PRIVATE ${pch})
  endif()
  if(PM_UNITY AND NOT ARG_NO_UNITY)
    pm_unity_batches(${target} ${ARG_UNPARSED_ARGUMENTS})
  endif()
endfunction()

# pm_unity_batches(<target> <solo sources...>): the target's C++ and C units, in their order, are
# compiled PM_UNITY_BATCH at a time through generated batch files that include each unit by its path
# from the source root. CMake's own unity build names every unit by its absolute path, which makes
# each batch differ between two clones of the tree and the compiler cache miss all of them.
function(pm_unity_batches target)
  set(solo "")
  foreach(src ${ARGN})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    list(APPEND solo ${src})
  endforeach()
  get_target_property(srcs ${target} SOURCES)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity)
  foreach(ext cpp c)
    set(batch "")
    set(batches "")
    set(n 0)
    foreach(src ${srcs})
      if(NOT IS_ABSOLUTE ${src})
        set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      endif()
      get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
      if(NOT src MATCHES "\\.${ext}$" OR src IN_LIST solo OR skip)
        continue()
      endif()
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      string(APPEND batch "#include \"${rel}\"\n")
      set_source_files_properties(${src} PROPERTIES HEADER_FILE_ONLY ON)
      math(EXPR n "${n} + 1")
      math(EXPR at "${n} % ${PM_UNITY_BATCH}")
      if(at EQUAL 0)
        list(APPEND batches "${batch}")
        set(batch "")
      endif()
    endforeach()
    if(NOT batch STREQUAL "")
      list(APPEND batches "${batch}")
    endif()
    set(i 0)
    foreach(batch IN LISTS batches)
      set(out ${dir}/${target}_${i}.${ext})
      # Written only when its text changes, so that configuring again rebuilds nothing.
      file(CONFIGURE OUTPUT ${out} CONTENT "/* generated: units compiled together */\n${batch}" @ONLY)
      target_sources(${target} PRIVATE ${out})
      math(EXPR i "${i} + 1")
    endforeach()
  endforeach()
endfunction()

# pm_folder_library(<target> [DEPS <targets...>] [QT] [PCH <our headers...>] [SOLO <sources...>])
# Every .cpp/.c of the calling folder and of its family subfolders goes into <target>; a subfolder
# with a CMakeLists.txt of its own is another target and is left out. Headers are included
# by their path from the source root ("libs/GCL/GString.h"). A folder without sources yet gives an
# INTERFACE library, so that its dependants link either way. PCH names headers of ours (of the folder
# or the folders below it, by their path from the source root) to precompile; SOLO names units kept
# out of the unity batches.
function(pm_folder_library target)
  cmake_parse_arguments(ARG "QT;SHARED" "" "DEPS;PCH;SOLO" ${ARGN})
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
      # Only platform/ includes Qt; its headers define words such as "emit" and "slots", so only
      # the folders built on Qt (QT) precompile them.
      if(CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/platform(/|$)")
        set_target_properties(${target} PROPERTIES PM_QT_PCH ON)
      endif()
    endif()
    if(ARG_PCH)
      set_target_properties(${target} PROPERTIES PM_OWN_PCH "${ARG_PCH}")
    endif()
    pm_speed_up(${target} ${ARG_SOLO})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# pm_folder_tests(<folder> LIBS <targets...>)
# One GoogleTest program per test folder, tests/<folder>/**/*.cpp, run by CTest with the offscreen
# Qt platform so that windows can be tested without a display.
# LOCK <name>: the program's tests share something of the program folder (the albums folder), so
# CTest runs them one at a time, beside the other programs' tests.
function(pm_folder_tests folder)
  cmake_parse_arguments(ARG "" "LOCK" "LIBS" ${ARGN})
  set(lock "")
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${folder}")
  if(PM_TSAN AND DEFINED PM_THREAD_FILTER_${name})
    pm_thread_test_sources(srcs "${PM_THREAD_FILTER_${name}}")
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # A test's own code does little of the work: the code under test carries it, optimised as before.
  # Optimising the tests' own sources, in the sanitized trees, cost as much as compiling all the
  # libraries; unoptimised, every sanitizer check still runs on them.
  if(PM_SANITIZE OR PM_TSAN)
    target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} pm_testsupport GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES PM_OWN_PCH "<gtest/gtest.h>")
  if(folder STREQUAL "platform")
    set_target_properties(${name} PROPERTIES PM_QT_PCH ON)
  endif()
  # A test file's helpers and fixtures are file-local by habit and often share names with another
  # file's, and a helper that silently took another file's overload would weaken a test: test
  # units are compiled one by one, over the precompiled headers.
  pm_speed_up(${name} NO_UNITY)
  # A program starts once for each of its suites, so its start-up is paid hundreds of times.
  # A sanitized program carries a quarter of a million relative relocations (the sanitizers'
  # records of each check and global); linked position-dependent it has none for the loader to
  # apply, and each process starts about a fifth cheaper. The ThreadSanitizer tree, which starts few
  # processes, links as before.
  if(NOT PM_TSAN)
    target_link_options(${name} PRIVATE -no-pie)
  endif()
  # One CTest test per suite rather than per test: a sanitized program's start costs up to a
  # CPU-second, paid once per suite instead of once for each of thousands of tests; the test main
  # gives each test fresh folders as a process of its own would have. The suites are listed from the
  # program right after it is linked, so that CTest finds them without running anything.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DOUT=${suites}
            -DWORKDIR=${CMAKE_BINARY_DIR}/tests -DLOCK=${ARG_LOCK}
            -DTEST_TIMEOUT=600 -DTEST_TIMEOUT_EACH=120 -P ${PROJECT_SOURCE_DIR}/cmake/PMListSuites.cmake
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [=[${suites}]=])\n"
    "  include([=[${suites}]=])\n"
    "else()\n"
    "  add_test([=[${name}_NOT_BUILT]=] [=[${name}_NOT_BUILT]=])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# pm_thread_test_sources(<sources var> <gtest filter>): the ThreadSanitizer tree runs only the tests
# that match a program's filter, so it compiles only the sources that can hold them: a source is kept
# when it holds every literal piece (the parts between '.' and '*') of one of the filter's patterns,
# or when it holds no tests at all (a helper). A test matching the filter names its suite and test
# in its source, so no matching test is lost.
function(pm_thread_test_sources var filter)
  if(filter MATCHES "[-?]")
    message(FATAL_ERROR "thread test filter '${filter}': only '*', '.' and ':' are understood here")
  endif()
  string(REPLACE ":" ";" patterns "${filter}")
  set(kept "")
  foreach(src ${${var}})
    file(READ ${src} text)
    set(keep OFF)
    if(NOT text MATCHES "(^|\n)(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      set(keep ON)
    endif()
    foreach(pattern ${patterns})
      string(REGEX REPLACE "[.*]+" ";" pieces "${pattern}")
      set(all ON)
      foreach(piece ${pieces})
        string(FIND "${text}" "${piece}" at)
        if(at EQUAL -1)
          set(all OFF)
        endif()
      endforeach()
      if(all)
        set(keep ON)
      endif()
    endforeach()
    if(keep)
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# pm_fuzz_target(<source> [<more sources...>] LIBS <targets...>): tests/fuzz/fuzz_<name>.cpp gives
# fuzz_<name>, seeded from tests/fuzz/seeds/<name>/.
function(pm_fuzz_target src)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
