#pragma once
// Sample files and small JSON helpers of the record tests.

#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zelmora::testing {

inline std::string readSample(const char* name) {
  QFile file(QStringLiteral(ZELMORA_RECORDS_DATA_DIR "/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "missing sample " << name;
    return {};
  }
  return file.readAll().trimmed().toStdString();
}

inline Json sampleJson(const char* name) { return parseJson(readSample(name)); }
inline Json js(const char* text) { return parseJson(std::string_view(text)); }

// A read that must fail: `mutate` spoils one key of a valid map.
struct BadRead {
  const char* what;
  std::function<void(Json&)> mutate;
};

}  // namespace zelmora::testing
