#pragma once
// The labels and colours of stock document statuses: staff checklists, EGAIS
// waybills and write-offs, document recognition operations. Labels are
// Russian system texts (screens show them through localizeTerminalMessage);
// statuses are compared exactly, case included.

#include <QString>

#include <cstdint>
#include <optional>

namespace zelmora::stock {

// The status colours of the stock cards, by meaning.
enum class StatusTint { Green, Red, Orange, Blue, Grey };

// ARGB of a tint in the light or dark appearance (the iOS-style system
// colours; the green is the same in both).
std::uint32_t statusColor(StatusTint tint, bool dark);

QString checklistHumanStatus(const std::optional<QString>& status);
StatusTint checklistStatusTint(const std::optional<QString>& status);
// The waybill is feminine in the labels, the write-off neuter.
QString egaisTTNHumanStatus(const std::optional<QString>& status);
QString egaisWriteoffHumanStatus(const std::optional<QString>& status);
QString recognitionOperationHumanStatus(const std::optional<QString>& status);
StatusTint recognitionOperationStatusTint(const std::optional<QString>& status);
// "Оформлено" / "Принято" / "Отклонено"; the realization is feminine ("Оформлена", ...).
QString transferHumanStatus(const std::optional<QString>& status);
QString realizationHumanStatus(const std::optional<QString>& status);
// Both kinds: green accepted, red rejected, the tab label grey for anything else.
std::uint32_t transferStatusColor(const std::optional<QString>& status);

}  // namespace zelmora::stock
