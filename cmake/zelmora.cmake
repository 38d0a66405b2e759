# One precompiled header for the whole tree: Qt's core and widget types, the
# JSON library and the coroutine task are in nearly every translation unit.
# It is built once, by `zelmora_pch`, and every other target reuses it
# (zelmora_share_pch below), so all targets must keep the same compile flags;
# macros that only some targets define must not appear in these headers
# (which is why QtTest and gtest stay out).
set(ZELMORA_PCH_HEADERS
  <QtCore/QString>
  <QtCore/QStringList>
  <QtCore/QByteArray>
  <QtCore/QList>
  <QtCore/QMap>
  <QtCore/QHash>
  <QtCore/QSet>
  <QtCore/QObject>
  <QtCore/QPointer>
  <QtCore/QTimer>
  <QtCore/QDateTime>
  <QtCore/QVariant>
  <QtCore/QDir>
  <QtCore/QFile>
  <QtCore/QFileInfo>
  <QtCore/QUrl>
  <QtCore/QCoreApplication>
  <QtGui/QColor>
  <QtGui/QFont>
  <QtGui/QPainter>
  <QtWidgets/QWidget>
  <QtWidgets/QLabel>
  <QtWidgets/QPushButton>
  <QtWidgets/QBoxLayout>
  <algorithm>
  <cmath>
  <functional>
  <map>
  <memory>
  <optional>
  <set>
  <stdexcept>
  <string>
  <string_view>
  <vector>
  <nlohmann/json.hpp>
  <qcoro/qcorotask.h>
)

# What a target needs to read the shared header set (include paths only in
# practice: the compiled header itself is found beside the one of zelmora_pch).
add_library(zelmora_pch_usage INTERFACE)
target_link_libraries(zelmora_pch_usage INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets QCoro6::Core nlohmann_json::nlohmann_json)

add_library(zelmora_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
target_link_libraries(zelmora_pch PRIVATE zelmora_pch_usage)
target_precompile_headers(zelmora_pch PRIVATE ${ZELMORA_PCH_HEADERS})
set_target_properties(zelmora_pch PROPERTIES UNITY_BUILD OFF)

# Makes `target` use the shared precompiled header.
function(zelmora_pch target)
  get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  if(reuse OR own)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM zelmora_pch)
  target_link_libraries(${target} PRIVATE zelmora_pch_usage)
  # Loading the header costs most of a second; a target without moc input gets
  # an empty moc file, which need not pay that.
  get_target_property(automoc ${target} AUTOMOC)
  if(automoc)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(has_moc_input FALSE)
    foreach(source ${sources})
      if(NOT IS_ABSOLUTE ${source})
        set(source ${source_dir}/${source})
      endif()
      if(source MATCHES "\\.(h|hpp|cpp|cc)$" AND EXISTS ${source})
        file(STRINGS ${source} moc_lines REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(moc_lines)
          set(has_moc_input TRUE)
          break()
        endif()
      endif()
    endforeach()
    if(NOT has_moc_input)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
endfunction()

# Every compiled target of the tree (called once at the end of the top-level
# list, so targets added by any folder or extra.cmake are covered).
function(zelmora_share_pch dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT target STREQUAL "zelmora_pch" AND type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      zelmora_pch(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    zelmora_share_pch(${subdir})
  endforeach()
endfunction()
