#include "services/stock/document_statuses.h"

#include "utils/palette.h"

#include <map>
#include <utility>

namespace zelmora::stock {

namespace {

template <typename V>
V lookup(const std::map<QString, V>& table, const std::optional<QString>& status, V otherwise) {
  if (!status) return otherwise;
  const auto it = table.find(*status);
  return it == table.end() ? otherwise : it->second;
}

using Labels = std::map<QString, QString>;
using Tints = std::map<QString, StatusTint>;

}  // namespace

std::uint32_t statusColor(StatusTint tint, bool dark) {
  switch (tint) {
    case StatusTint::Green:
      return palette::green;
    case StatusTint::Red:
      return dark ? palette::redDark : palette::red;
    case StatusTint::Orange:
      return dark ? palette::orangeDark : palette::orange;
    case StatusTint::Blue:
      return dark ? palette::blueDark : palette::blue;
    case StatusTint::Grey:
      break;
  }
  return dark ? palette::secondaryText : palette::tabLabelGrey;
}

QString checklistHumanStatus(const std::optional<QString>& status) {
  static const Labels labels = {{QStringLiteral("created"), QStringLiteral("Ожидает")},
                                {QStringLiteral("pending"), QStringLiteral("В процессе")},
                                {QStringLiteral("done"), QStringLiteral("Пройден")},
                                {QStringLiteral("obsolete"), QStringLiteral("Не пройден")}};
  return lookup(labels, status, QString());
}

StatusTint checklistStatusTint(const std::optional<QString>& status) {
  static const Tints tints = {{QStringLiteral("created"), StatusTint::Red},
                              {QStringLiteral("pending"), StatusTint::Orange},
                              {QStringLiteral("done"), StatusTint::Green}};
  return lookup(tints, status, StatusTint::Grey);
}

QString egaisTTNHumanStatus(const std::optional<QString>& status) {
  static const Labels labels = {{QStringLiteral("Created"), QStringLiteral("Оформлена")},
                                {QStringLiteral("Accepted"), QStringLiteral("Принята")},
                                {QStringLiteral("Pending"), QStringLiteral("Ожидает")},
                                {QStringLiteral("Pending_EGAIS"), QStringLiteral("Ждёт ЕГАИС")},
                                {QStringLiteral("Rejected"), QStringLiteral("Отклонена")}};
  return lookup(labels, status, QString());
}

QString egaisWriteoffHumanStatus(const std::optional<QString>& status) {
  static const Labels labels = {{QStringLiteral("Created"), QStringLiteral("Оформлено")},
                                {QStringLiteral("Accepted"), QStringLiteral("Принято")},
                                {QStringLiteral("Pending"), QStringLiteral("Ожидает")},
                                {QStringLiteral("Pending_EGAIS"), QStringLiteral("Ждёт ЕГАИС")},
                                {QStringLiteral("Rejected"), QStringLiteral("Отклонено")}};
  return lookup(labels, status, QString());
}

QString recognitionOperationHumanStatus(const std::optional<QString>& status) {
  static const Labels labels = {{QStringLiteral("ocr_request_creation"), QStringLiteral("Создание запроса")},
                                {QStringLiteral("ocr_request_received"), QStringLiteral("Запрос получен")},
                                {QStringLiteral("ocr_pdf_pending"), QStringLiteral("Готовится PDF")},
                                {QStringLiteral("ready_for_ocr"), QStringLiteral("PDF готов")},
                                {QStringLiteral("ocr_pending"), QStringLiteral("Распознаётся")},
                                {QStringLiteral("ocr_ok"), QStringLiteral("Распознан")},
                                {QStringLiteral("ocr_fail"), QStringLiteral("Не распознан")},
                                {QStringLiteral("ocr_finished"), QStringLiteral("Поставка сохранена")}};
  return lookup(labels, status, QString());
}

StatusTint recognitionOperationStatusTint(const std::optional<QString>& status) {
  static const Tints tints = {{QStringLiteral("ocr_request_creation"), StatusTint::Blue},
                              {QStringLiteral("ocr_request_received"), StatusTint::Blue},
                              {QStringLiteral("ocr_pdf_pending"), StatusTint::Orange},
                              {QStringLiteral("ready_for_ocr"), StatusTint::Orange},
                              {QStringLiteral("ocr_pending"), StatusTint::Orange},
                              {QStringLiteral("ocr_ok"), StatusTint::Green},
                              {QStringLiteral("ocr_fail"), StatusTint::Red}};
  return lookup(tints, status, StatusTint::Grey);
}

QString transferHumanStatus(const std::optional<QString>& status) {
  static const Labels labels = {{QStringLiteral("initiated"), QStringLiteral("Оформлено")},
                                {QStringLiteral("accepted"), QStringLiteral("Принято")},
                                {QStringLiteral("rejected"), QStringLiteral("Отклонено")}};
  return lookup(labels, status, QString());
}

QString realizationHumanStatus(const std::optional<QString>& status) {
  static const Labels labels = {{QStringLiteral("initiated"), QStringLiteral("Оформлена")},
                                {QStringLiteral("accepted"), QStringLiteral("Принята")},
                                {QStringLiteral("rejected"), QStringLiteral("Отклонена")}};
  return lookup(labels, status, QString());
}

std::uint32_t transferStatusColor(const std::optional<QString>& status) {
  if (status && *status == QLatin1String("accepted")) return palette::green;
  if (status && *status == QLatin1String("rejected")) return palette::red;
  return palette::tabLabelGrey;
}

}  // namespace zelmora::stock
