#pragma once
// What one table tile shows, derived from the table, its open check, the
// signed-in staff member and the table's next reservation. The plan compares
// these facts to decide which tiles repaint after a change of the state.

#include "records/sales_fwd.h"

#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>

namespace zelmora::ui {

enum class WaiterBadge { none, mine, other };
enum class ReservationMarkKind { due, confirmed, draft };

struct ReservationMark {
  QString reservationId;
  QString time;  // "HH:mm"
  ReservationMarkKind kind = ReservationMarkKind::draft;
  bool operator==(const ReservationMark&) const = default;
};

struct TableTileFacts {
  QString name;  // upper case
  bool phone = false;
  double width = 90;  // as shown (phone layouts divide by 1.5)
  double height = 90;
  double cornerRadius = 4;
  QString textureAsset;
  QSize texturePixels;  // the stored size × the pixel ratio
  bool hasOpenCheck = false;
  QString total;     // "12 346"
  QString currency;  // "₽"
  int guests = 0;
  WaiterBadge badge = WaiterBadge::none;
  QString badgeText;  // the waiter's name; the texts of mine and busy come from the catalog
  std::optional<ReservationMark> mark;
  bool operator==(const TableTileFacts&) const = default;
};

// The highest table-person number over the check's servings; 0 without any.
int getGuestsNumberForTable(const sales::Check& check);
// A whole-number amount grouped as "#,##0" of ru_RU ("12 346" for 12345.6).
QString formatTableTotal(double total);
// Where the visible table starts: (posX, posY) on tablets; on phones
// (mobilePosX, mobilePosY) when both are set, else (60, 60).
QPointF tablePosition(const sales::GuestTable& table, bool phone);

struct TileInputs {
  bool phone = false;
  double devicePixelRatio = 1;
  bool openCheckIsMine = false;  // isMyTable of the open check's opener
  double checkTotal = 0;                    // of the open check
  QString currencySymbol;
  std::optional<ReservationMark> mark;
};
TableTileFacts tableTileFacts(const sales::GuestTable& table, const TileInputs& inputs);

}  // namespace zelmora::ui
