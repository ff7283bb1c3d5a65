# Precompiled headers.
#
# Nearly every source includes the Qt headers, and parsing them is most of the
# time a compile step takes. After all targets exist, morvanta_precompile_all()
# gives each C++ target one precompiled header set that fits what it links
# (Qt Widgets, Qt Gui, Qt Core, plus GoogleTest and Qt Test for test programs).
# The first target of each kind builds the header; the others of that kind
# reuse it (REUSE_FROM), so the Qt headers are parsed once per kind, not once
# per file.
# A kind is also split by target type: libraries are compiled position
# independent, programs as position-independent executables, and a
# precompiled header only serves compiles with its own code model.
#
# Only clang gains from them: its headers load lazily, while GCC's (hundreds of
# megabytes each) cost more to load per compile than parsing the headers does
# (the program's two largest libraries took a quarter more CPU time with them).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(morvanta_pch_default ON)
else()
  set(morvanta_pch_default OFF)
endif()
option(MORVANTA_PCH "Precompile the Qt, GoogleTest and standard headers" ${morvanta_pch_default})

# A precompiled header remembers the time and size of every header it read,
# and clang refuses it once one of them differs. A system update gives the
# headers it installs the package's own time, often older than the precompiled
# header, so the build's own time check sees nothing to rebuild. Two guards:
# clang compares a header's content where only its time changed, and a
# fingerprint of the watched folders (each file's path, time and size) is part
# of every precompiled header, so any change there rebuilds them.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir
  OUTPUT_VARIABLE morvanta_resource_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(morvanta_watched_default /usr/include /usr/local/include)
if(morvanta_resource_dir)
  list(APPEND morvanta_watched_default ${morvanta_resource_dir}/include)
endif()
set(MORVANTA_PCH_WATCHED_DIRS "${morvanta_watched_default}" CACHE STRING
  "Folders whose headers rebuild the precompiled headers when any of them changes")
set(MORVANTA_PCH_EXTRA_HEADERS "" CACHE STRING "Further headers to precompile")
set(morvanta_pch_fingerprint_script ${CMAKE_CURRENT_LIST_DIR}/pch-fingerprint.sh)
if(MORVANTA_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-validate-input-files-content>)
endif()

set(morvanta_pch_std
  <algorithm> <cstdint> <cstring> <functional> <map> <memory> <optional>
  <stdexcept> <string> <utility> <vector>)
set(morvanta_pch_core ${morvanta_pch_std}
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo>
  <QHash> <QList> <QLocale> <QObject> <QPointer> <QRegularExpression> <QSet>
  <QString> <QStringList> <QTimer> <QVariant>)
set(morvanta_pch_gui ${morvanta_pch_core}
  <QColor> <QFont> <QFontMetrics> <QGuiApplication> <QIcon> <QImage>
  <QKeyEvent> <QMouseEvent> <QPainter> <QPixmap> <QScreen> <QTextBlock>
  <QTextCursor> <QTextDocument> <QTextFrame> <QTextTable>)
set(morvanta_pch_widgets ${morvanta_pch_gui}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFrame>
  <QGridLayout> <QHBoxLayout> <QLabel> <QLineEdit> <QMenu> <QPushButton>
  <QSpinBox> <QStyle> <QTabWidget> <QTextEdit> <QToolBar> <QToolButton>
  <QVBoxLayout> <QWidget>)
# Qt Test's event helpers are in most tests of windows, and parsing them was a
# quarter of such a test's compile.
set(morvanta_pch_tests
  <gmock/gmock.h> <gtest/gtest.h> <QTemporaryDir> <QTest> <QSignalSpy>
  ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)

# Sources that must not see Qt first (GLib's headers) or are built with
# other optimisation flags than their target.
set(morvanta_pch_skip
  ${PROJECT_SOURCE_DIR}/src/platform/cabinet/GcabBackend.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/desktop/GSettingsGlue.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/registry/RegFile.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/core/IniFile.cpp
  ${PROJECT_SOURCE_DIR}/src/desktop/Resample.cpp
  ${PROJECT_SOURCE_DIR}/src/desktop/CellPainters.cpp)

# Sets <out> to TRUE when <target> links <wanted>, directly or through the
# targets it links.
function(morvanta_pch_reaches target wanted out)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue)
    # A library linked only for the link step ($<LINK_ONLY:...>) gives no
    # include paths or definitions, so it does not count.
    list(POP_FRONT queue t)
    if(t STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} LINK_LIBRARIES)
      if(links)
        list(APPEND queue ${links})
      endif()
    endif()
    get_target_property(ilinks ${t} INTERFACE_LINK_LIBRARIES)
    if(ilinks)
      list(APPEND queue ${ilinks})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Sets <out> to every target defined in <dir> and the folders below it (also
# used by cmake/Autogen.cmake; this file stands alone in the build's own checks).
function(morvanta_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    morvanta_targets_under(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The target that builds the precompiled header of one kind: an empty library
# or program that links what the kind's headers need, so that no target of the
# kind waits for another real target before it compiles.
function(morvanta_pch_anchor kind type qt tests out)
  set(anchor morvanta_pch_${kind})
  if(NOT TARGET ${anchor})
    set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
    if(type STREQUAL "EXECUTABLE")
      file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
      add_executable(${anchor} EXCLUDE_FROM_ALL ${source})
    else()
      file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers of ${kind}.\n")
      add_library(${anchor} STATIC EXCLUDE_FROM_ALL ${source})
    endif()
    # Nothing to moc here, and its scan would hold up the header.
    set_target_properties(${anchor} PROPERTIES AUTOMOC OFF)
    set(qt_target Qt6::Core)
    if(qt STREQUAL "widgets")
      set(qt_target Qt6::Widgets)
    elseif(qt STREQUAL "gui")
      set(qt_target Qt6::Gui)
    endif()
    target_link_libraries(${anchor} PRIVATE ${qt_target})
    set(headers ${morvanta_pch_${qt}})
    if(tests)
      target_link_libraries(${anchor} PRIVATE GTest::gtest GTest::gmock)
      # Qt Test's headers only: linking it would define the folders of
      # QFINDTESTDATA for the anchor's own folder, which differ from each test
      # program's (the tests do not use that macro).
      target_include_directories(${anchor} SYSTEM PRIVATE
        $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
      list(APPEND headers ${morvanta_pch_tests})
    endif()
    list(PREPEND headers \"${morvanta_pch_fingerprint}\" ${MORVANTA_PCH_EXTRA_HEADERS})
    add_dependencies(${anchor} morvanta_pch_fingerprint)
    list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM headers APPEND ">")
    target_precompile_headers(${anchor} PRIVATE ${headers})
  endif()
  set(${out} ${anchor} PARENT_SCOPE)
endfunction()

function(morvanta_precompile_all)
  if(NOT MORVANTA_PCH)
    return()
  endif()
  morvanta_targets_under(${PROJECT_SOURCE_DIR} targets)
  # The fingerprint is made anew at every build (its second output never
  # exists) and rewritten only when it changed, so an unchanged system costs
  # one scan of the folders and rebuilds nothing.
  set(morvanta_pch_fingerprint ${CMAKE_BINARY_DIR}/pch/SystemHeaders.h)
  set(always ${CMAKE_BINARY_DIR}/pch/fingerprint-always)
  add_custom_command(OUTPUT ${always} COMMAND ${CMAKE_COMMAND} -E true)
  set_source_files_properties(${always} PROPERTIES SYMBOLIC TRUE)
  add_custom_command(OUTPUT ${morvanta_pch_fingerprint}
    COMMAND sh ${morvanta_pch_fingerprint_script} ${morvanta_pch_fingerprint}
            ${MORVANTA_PCH_WATCHED_DIRS}
    DEPENDS ${always}
    COMMENT "Checking the system headers of the precompiled headers"
    VERBATIM)
  add_custom_target(morvanta_pch_fingerprint DEPENDS ${morvanta_pch_fingerprint})
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR t MATCHES "^morvanta_pch_")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
      continue()
    endif()
    morvanta_pch_reaches(${t} Qt6::Widgets widgets)
    morvanta_pch_reaches(${t} Qt6::Gui gui)
    morvanta_pch_reaches(${t} Qt6::Core core)
    morvanta_pch_reaches(${t} GTest::gtest gtest)
    morvanta_pch_reaches(${t} Qt6::Test qttest)
    if(widgets)
      set(qt widgets)
    elseif(gui)
      set(qt gui)
    elseif(core)
      set(qt core)
    else()
      continue()
    endif()
    set(kind ${qt})
    # The tests' header set has Qt Test in it, whose macros a compile without
    # that library would lack.
    if(gtest AND qttest)
      set(kind ${kind}_tests)
    endif()
    if(type STREQUAL "EXECUTABLE")
      set(kind ${kind}_program)
    else()
      set(kind ${kind}_library)
    endif()
    if(gtest AND qttest)
      set(tests TRUE)
    else()
      set(tests FALSE)
    endif()
    morvanta_pch_anchor(${kind} ${type} ${qt} ${tests} anchor)
    target_precompile_headers(${t} REUSE_FROM ${anchor})
    foreach(src ${sources})
      foreach(skip ${morvanta_pch_skip})
        if(src STREQUAL skip)
          set_source_files_properties(${src} TARGET_DIRECTORY ${t} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
