# Checks the includes of the source tree against the folder rules:
#  - Qt is included only inside platform/ (tests, bench and tools are not checked);
#  - a folder includes only folders below it in the arrow order
#    app -> dialogs, manage -> effects -> canvas -> toolpanels -> ui -> libs/GUI -> libs/XML
#        -> imageio -> model -> libs/GCL -> platform,
#    and dialogs and manage never include each other.
# The companion programs stand on the foundation library alone; the outside run-time stand-ins
# may also include the companions' interface headers, which the main program includes as well,
# and the plug-in host includes the filter plug-ins' calling protocol from outside/.
#
# Run: cmake -DROOT=<source folder> -P IncludeRules.cmake
# Every broken rule is printed as "file: reason"; the script fails when there is one.

cmake_policy(VERSION 3.20)

if(NOT ROOT)
  message(FATAL_ERROR "IncludeRules.cmake needs -DROOT=<source folder>")
endif()

# The arrow order, highest first; a folder may include the folders after its own rank.
set(order "app" "dialogs|manage" "effects" "canvas" "toolpanels" "ui" "libs/GUI" "libs/XML"
          "imageio" "model" "libs/GCL" "platform")

# What each folder may include besides itself.
set(rank 0)
set(all_below "")
list(LENGTH order levels)
math(EXPR last "${levels} - 1")
foreach(i RANGE ${last})
  list(GET order ${i} level)
  string(REPLACE "|" ";" folders "${level}")
  math(EXPR next "${i} + 1")
  set(below "")
  if(next LESS levels)
    foreach(j RANGE ${next} ${last})
      list(GET order ${j} lower)
      string(REPLACE "|" ";" lower "${lower}")
      list(APPEND below ${lower})
    endforeach()
  endif()
  foreach(folder ${folders})
    set("allowed_${folder}" ${below})
  endforeach()
endforeach()
set(companions upnotice updater)
foreach(folder ${companions})
  set("allowed_${folder}" libs/GCL platform)
endforeach()
set(allowed_outside libs/GCL platform ${companions})
list(APPEND allowed_app ${companions} outside)
list(APPEND allowed_effects outside)

set(folders app dialogs manage effects canvas toolpanels ui libs/GUI libs/XML imageio model libs/GCL
            platform upnotice updater outside)

# The folder a path inside the tree belongs to: its first component, or libs/<name>; "" when that
# is none of the checked folders (a generated header, resources, a file beside the includer).
function(folder_of path out)
  set(folder "")
  if(path MATCHES "^libs/([^/]+)/")
    set(folder "libs/${CMAKE_MATCH_1}")
  elseif(path MATCHES "^([^/]+)/")
    set(folder "${CMAKE_MATCH_1}")
  endif()
  list(FIND folders "${folder}" at)
  if(at LESS 0)
    set(folder "")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

set(broken "")
foreach(folder ${folders})
  if(NOT IS_DIRECTORY "${ROOT}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE "${ROOT}"
       "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp" "${ROOT}/${folder}/*.c"
       "${ROOT}/${folder}/*.cc" "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.inc")
  foreach(source ${sources})
    # A file of libs/GUI is found by the libs/GUI pass, not by a pass over a shorter prefix.
    folder_of("${source}" own)
    if(NOT own STREQUAL folder)
      continue()
    endif()
    file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(quote "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_2}")
      # Qt's headers: <QWidget>, <QtGui/QImage>, <QtCore>, <qpa/...>, <qstring.h>.
      if(NOT folder STREQUAL "platform" AND
         (header MATCHES "^Q[A-Za-z0-9_]*(\\.h)?$" OR header MATCHES "^Qt[A-Za-z0-9_]*/" OR
          (quote STREQUAL "<" AND (header MATCHES "^qpa/" OR header MATCHES "^q[a-z0-9_]+\\.h$"))))
        list(APPEND broken "${source}: includes <${header}>: Qt is included only inside platform/")
      endif()
      if(quote STREQUAL "\"")
        folder_of("${header}" target)
        if(target AND NOT target STREQUAL folder)
          list(FIND "allowed_${folder}" "${target}" at)
          if(at LESS 0)
            list(APPEND broken "${source}: includes \"${header}\": ${folder} may not include ${target}")
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(broken)
  list(LENGTH broken count)
  list(JOIN broken "\n" text)
  message("${text}")
  message(FATAL_ERROR "${count} include(s) break the folder rules")
endif()
message(STATUS "The includes keep the folder rules")
