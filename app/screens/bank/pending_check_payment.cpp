/*
 * Builds a centred column with a spinner above a wrapped, localised line of text. Both are child
 * widgets of the view, so they are deleted with it and the accessors hand out non-owning pointers.
 */
#include "screens/bank/pending_check_payment.h"

#include "components/loading_widget.h"
#include "components/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/localization.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelmora::bank {

PendingCheckPayment::PendingCheckPayment(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pendingCheckPayment"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(0);
  _spinner = new ui::LoadingWidget(24, 0, ui::theme::green, this);
  column->addWidget(_spinner, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  _text = new QLabel(l10n::l10n(this).terminal9484b04662(), this);  // "Проверяем оплату и сохраняем заказ..."
  _text->setObjectName(QStringLiteral("pendingCheckPaymentText"));
  _text->setAlignment(Qt::AlignCenter);
  _text->setWordWrap(true);
  _text->setFont(ui::theme::font(ui::theme::bodyTextSize));
  column->addWidget(_text);
  // Maximum makes the height of the contents the upper limit, so spare vertical space is not given
  // to this view.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

}  // namespace zelmora::bank
