# How the tree builds fast: a compiler cache when one is installed, the standard library's and
# Qt's headers precompiled once and shared by every target, and unity builds of each target's
# sources. None of it changes what is built: every target also builds with both switched off
# (the thorough checks build that way), and a cache only ever returns what the compiler made.

option(KESTU_PCH "Precompile the standard library's and Qt's headers once for every target" ON)
option(KESTU_UNITY "Compile each target's sources in batches (unity build)" ON)
set(KESTU_UNITY_BATCH 16 CACHE STRING "Sources per unity batch")

# ccache, when installed and no launcher is chosen already. Its sloppiness settings are the ones
# it documents for precompiled headers.
find_program(KESTU_CCACHE ccache)
if(KESTU_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${KESTU_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" ${KESTU_CCACHE})
endif()

set(kestu_pch_std <algorithm> <cmath> <cstdio> <cstring> <deque> <exception> <functional> <map>
  <memory> <optional> <stdexcept> <string> <utility> <vector>)
set(kestu_pch_core <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo>
  <QHash> <QList> <QMap> <QObject> <QPointer> <QProcess> <QRegularExpression> <QSet> <QString>
  <QStringList> <QTemporaryDir> <QTimer> <QVariant> <QXmlStreamReader>)
set(kestu_pch_gui <QApplication> <QColor> <QFont> <QGuiApplication> <QHeaderView> <QImage>
  <QKeyEvent> <QLineEdit> <QPainter> <QPrinter> <QTableView> <QWidget>)

# The two shared headers: one for targets that use only Qt Core, one for those that use its
# widgets. Each is compiled with no more definitions than any target that uses it, so that gcc
# and clang both accept it there (clang refuses a header made with a macro the user lacks), and
# with the same warnings as every target.
function(kestu_pch_donor name)
  cmake_parse_arguments(ARG "" "" "HEADERS;INCLUDES" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The target that compiles the shared precompiled header.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE Qt6::Core)
  foreach(module ${ARG_INCLUDES})
    target_include_directories(${name} SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  kestu_warnings(${name}) # -Wpedantic changes what the compiler predefines
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
endfunction()

if(KESTU_PCH)
  kestu_pch_donor(kestu_pch_core HEADERS ${kestu_pch_std} ${kestu_pch_core})
  kestu_pch_donor(kestu_pch_gui HEADERS ${kestu_pch_std} ${kestu_pch_core} ${kestu_pch_gui}
    INCLUDES Gui Widgets PrintSupport)
endif()

# Whether a target links a library, directly or through the targets it links.
function(kestu_links target library out)
  set(seen "")
  set(queue ${target})
  set(found OFF)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    if(current STREQUAL library)
      set(found ON)
      break()
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(kestu_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    kestu_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The project's libraries and programs: every target that compiles code.
function(kestu_code_targets out)
  kestu_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(code)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      list(APPEND code ${target})
    endif()
  endforeach()
  set(${out} ${code} PARENT_SCOPE)
endfunction()

# Called once every target exists: each C++ target of the project that uses Qt takes the shared
# header that fits it, and is built in unity batches.
function(kestu_apply_build_speed)
  kestu_code_targets(targets)
  foreach(target ${targets})
    get_target_property(standard ${target} CXX_STANDARD)
    if(standard AND NOT standard EQUAL 20)
      continue() # a different language level cannot share the header
    endif()
    if(KESTU_UNITY)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KESTU_UNITY_BATCH})
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # gcc takes a source included into a batch for a header, and warns of each test fixture in
        # an anonymous namespace as if several files could see it; in a batch none can.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      endif()
    endif()
    if(KESTU_PCH)
      kestu_links(${target} Qt6::Widgets gui)
      kestu_links(${target} Qt6::Core core)
      if(gui)
        target_precompile_headers(${target} REUSE_FROM kestu_pch_gui)
      elseif(core)
        target_precompile_headers(${target} REUSE_FROM kestu_pch_core)
      endif()
    endif()
  endforeach()
endfunction()
