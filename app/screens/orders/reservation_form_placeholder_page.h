#pragma once
// Where a tile's reservation mark leads until the reservation form exists:
// a page with the form's title for the reservation it was opened for.

#include "components/page_screen.h"

namespace zelmora::ui {

class ReservationFormPlaceholderPage final : public PageScreen {
  Q_OBJECT

 public:
  explicit ReservationFormPlaceholderPage(QString reservationId, QWidget* parent = nullptr);
  const QString& reservationId() const { return _reservationId; }

 private:
  QString _reservationId;
};

}  // namespace zelmora::ui
