# Shows that the include check catches what it is there to catch: each case writes a small tree
# with one file and runs the check over it, which must pass or report the file with the reason.
#
# Run: cmake -DCHECK=<IncludeRules.cmake> -DWORK=<scratch folder> -P IncludeRulesCatch.cmake

cmake_policy(VERSION 3.20)

# file | its include line | "" when the check passes, else a text the report must hold
set(cases
  "manage/print/A.cpp|#include <QPainter>|A.cpp: includes <QPainter>: Qt is included only"
  "effects/blur/B.h|  #  include <QtWidgets/QSlider>|B.h: includes <QtWidgets/QSlider>: Qt"
  "libs/GCL/C.cpp|#include <qstring.h>|C.cpp: includes <qstring.h>: Qt"
  "outside/plugins/D.cpp|#include \"QImage\"|D.cpp: includes <QImage>: Qt"
  "platform/vcl/E.cpp|#include <QPainter>|"
  "platform/vcl/F.cpp|#include \"libs/GCL/GString.h\"|platform may not include libs/GCL"
  "model/G.h|#include \"imageio/Loader.h\"|model may not include imageio"
  "libs/GUI/H.cpp|#include \"ui/Control.h\"|libs/GUI may not include ui"
  "manage/I.cpp|#include \"dialogs/Box.h\"|manage may not include dialogs"
  "dialogs/J.cpp|#include \"manage/Album.h\"|dialogs may not include manage"
  "updater/K.cpp|#include \"libs/GUI/Skin.h\"|updater may not include libs/GUI"
  "app/L.cpp|#include \"manage/Album.h\"|"
  "canvas/M.cpp|#include \"toolpanels/Panel.h\"|"
  "libs/GUI/N.cpp|#include \"libs/XML/Doc.h\"|"
  "libs/XML/O.cpp|#include \"libs/GUI/Skin.h\"|libs/XML may not include libs/GUI"
  "imageio/P.cpp|#include \"resources/Table.inc\"|"
  "ui/Q.cpp|#include <vector>|"
  "outside/autoupdate/R.cpp|#include \"updater/Interface.h\"|"
  "model/S.cpp|// #include <QPainter> stays a comment|")

set(failed "")
set(index 0)
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(LENGTH parts n)
  set(expect "")
  if(n GREATER 2)
    list(GET parts 2 expect)
  endif()
  math(EXPR index "${index} + 1")
  set(root "${WORK}/case${index}")
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/${file}" "// fixture\n${line}\nint x;\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${root} -P "${CHECK}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(report "${out}${err}")
  if(expect STREQUAL "")
    if(NOT rc EQUAL 0)
      list(APPEND failed "${file} with '${line}' should pass, but: ${report}")
    endif()
  else()
    string(FIND "${report}" "${expect}" at)
    if(rc EQUAL 0 OR at LESS 0)
      list(APPEND failed "${file} with '${line}' should report '${expect}', but (exit ${rc}): ${report}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")

if(failed)
  list(JOIN failed "\n" text)
  message(FATAL_ERROR "${text}")
endif()
