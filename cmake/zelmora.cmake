# Shared precompiled header set: Qt core types and the JSON library are in nearly
# every translation unit, so they are compiled once per target.
set(ZELMORA_PCH_HEADERS
  <QtCore/QString>
  <QtCore/QByteArray>
  <QtCore/QList>
  <QtCore/QMap>
  <QtCore/QHash>
  <QtCore/QObject>
  <QtCore/QPointer>
  <QtCore/QTimer>
  <QtCore/QDateTime>
  <QtCore/QVariant>
  <functional>
  <memory>
  <optional>
  <string>
  <vector>
  <nlohmann/json.hpp>
  <qcoro/qcorotask.h>
)

function(zelmora_pch target)
  target_precompile_headers(${target} PRIVATE ${ZELMORA_PCH_HEADERS})
endfunction()
