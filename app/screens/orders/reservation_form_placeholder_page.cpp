/*
 * Gives the page a back button, a title and an empty body, and keeps the id passed in so that
 * reservationId() can tell which reservation was tapped.
 */
#include "screens/orders/reservation_form_placeholder_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "l10n/localization.h"

#include <QWidget>

namespace zelmora::ui {

ReservationFormPlaceholderPage::ReservationFormPlaceholderPage(QString reservationId, QWidget* parent)
    : PageScreen(parent), _reservationId(std::move(reservationId)) {
  setObjectName(QStringLiteral("reservationFormPage"));
  appBar()->setLeading(appBarBackButton(this));
  appBar()->setTitle(l10n::l10n(this).terminal9609e5d56c());  // "Бронирование"
  setBody(new QWidget);
}

}  // namespace zelmora::ui
