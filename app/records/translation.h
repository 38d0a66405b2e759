/*
 * A plain record that fromJson builds and toJson writes back; makeCopy gives an independent object
 * to change.
 */
#pragma once
// One media item of the customer display's idle playlist.

#include "records/record_types.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class Translation {
 public:
  QString id;  // `_id`
  QString cloudPrefix;
  QString name;
  // Empty is a third state besides true and false, so code using the flag has to choose its own
  // default.
  std::optional<bool> typePhoto;
  std::optional<bool> typeVideo;
  std::optional<QString> imageLink;
  std::optional<QString> videoLink;
  std::optional<Number> order;
  std::optional<Number> switchPeriod;

  static std::shared_ptr<Translation> fromJson(const Json& json);
  Json toJson() const;
  std::shared_ptr<Translation> makeCopy() const { return std::make_shared<Translation>(*this); }
};

}  // namespace zelmora::sales
