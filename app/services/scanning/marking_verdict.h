#pragma once
// The verdict on one marking code from the register's answer and the
// marking service's reply. Pure: the caller gathers both answers and today's
// local date; texts are the Russian ones (screens translate them).

#include "records/checked_km_code.h"
#include "utils/json.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

namespace zelmora::scanning {

// What the service check gave: no check made, a failed request, or the reply map.
struct MarkingServiceReply {
  enum class Kind { none, failed, reply };
  Kind kind = Kind::none;
  std::shared_ptr<const Json> reply;  // for Kind::reply

  static MarkingServiceReply none() { return {}; }
  static MarkingServiceReply failed();
  static MarkingServiceReply of(Json map);
};

struct MarkingVerdictInput {
  qint64 registerResult = 1;
  MarkingServiceReply service;
  bool unitUsesService = false;  // the business unit's chestniyZnak
  bool tapSale = false;
  QString code;  // the code as processed
  QDate today;   // local
};

struct MarkingVerdict {
  bool accepted = false;
  QString failure;                                  // the failure text when not accepted
  std::shared_ptr<sales::CheckedKmCode> checkedCode;  // when accepted (no tap data yet)
};

MarkingVerdict decideMarkingVerdict(const MarkingVerdictInput& input);

namespace marking_texts {
inline constexpr const char* registerFailed = "Код маркировки не прошел локальную проверку в ККТ.";
inline constexpr const char* registerUnknownCode =
    "Этот код маркировки не прошел локальную проверку в ККТ - его не существует, либо он уже был реализован.";
inline constexpr const char* unitNotConfigured = "Ваше юр. лицо не настроено для работы с Честным Знаком.";
inline constexpr const char* illegalSaleSuffix = ". Продажа товара будет НЕЗАКОННОЙ.";
inline constexpr const char* connectionFailed = "Не удалось соединиться с Честным Знаком для проверки";
inline constexpr const char* fullKegDataMatrix = "Для проверки отсканируйте полный Data Matrix с этикетки этого кега.";
}  // namespace marking_texts

}  // namespace zelmora::scanning
