/*
 * Shows the supplier shipments as a list of cards, and the page around it that opens the reception
 * hub or a kept shipment's form. Loads go through loadShipments() and the inherited _reload();
 * _loadDocuments() leaves its outcome in _shipments or _failure, and rebuild() picks from that
 * state between cards, spinner and failure box. The page decides once, in its constructor, whether
 * staff get the list or a no-access text, so just one of _list and _noAccess is created. Saving a
 * shipment or closing the hub leads back to reloadList(), which asks the list to load again.
 */
#include "screens/shipments/shipments_page.h"

#include "components/app_bar.h"
#include "components/loading_widget.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "screens/shipments/shipment_list_item.h"
#include "screens/shipments/shipment_pages.h"
#include "services/shipments/shipment_saving.h"
#include "state/app_state_model.h"
#include "state/list_load_slot.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmora::ui {

// ---- ShipmentsList -------------------------------------------------------------------------

ShipmentsList::ShipmentsList(AppStateModel& model, QWidget* parent) : StockDocumentsList(model, parent) {
  setObjectName(QStringLiteral("shipmentsList"));
  // 120 free under the last card, clear of the bottom bar.
  setBottomGap(120);
  // The failure box and the spinner sit in no layout; placeOverlays() gives them their geometry.
  // Stretches above and below the text and button keep both centred in the box.
  _failureBox = new QWidget(this);
  _failureBox->setObjectName(QStringLiteral("shipmentsFailure"));
  auto* column = new QVBoxLayout(_failureBox);
  column->setContentsMargins(40, 0, 40, 0);
  column->setSpacing(8);
  column->addStretch(1);
  _failureLabel = new QLabel(_failureBox);
  _failureLabel->setObjectName(QStringLiteral("shipmentsFailureText"));
  _failureLabel->setAlignment(Qt::AlignCenter);
  _failureLabel->setWordWrap(true);
  _failureLabel->setFont(theme::font(20, QFont::DemiBold));
  column->addWidget(_failureLabel);
  _retry = new QPushButton(_failureBox);
  _retry->setObjectName(QStringLiteral("shipmentsRetry"));
  _retry->setFlat(true);
  _retry->setCursor(Qt::PointingHandCursor);
  _retry->setFont(theme::font(17, QFont::Medium));
  _retry->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;padding:8px 16px;}")
                            .arg(theme::green.name()));
  QPointer<ShipmentsList> self(this);
  connect(_retry, &QPushButton::clicked, this, [self] {
    if (self) self->loadShipments(true);
  });
  column->addWidget(_retry, 0, Qt::AlignHCenter);
  column->addStretch(1);
  _failureBox->hide();
  _spinner = new LoadingWidget(36, std::nullopt, theme::green, this);
  _spinner->setObjectName(QStringLiteral("shipmentsSpinner"));
  _spinner->hide();
  rebuild();
  // The first load, with the indicator, after the first frame.
  QTimer::singleShot(0, this, [self] {
    if (self) self->loadShipments(true);
  });
}

QCoro::Task<void> ShipmentsList::loadShipments(bool showReload) { return _reload(showReload); }

// Returns false when the list is gone or the load was cancelled, true when there is an outcome to
// show. A failure also counts as an outcome, and it leaves the previous _shipments untouched.
QCoro::Task<bool> ShipmentsList::_loadDocuments() {
  QPointer<ShipmentsList> alive(this);
  _failure.reset();
  try {
    QCoro::Task<ListLoad<stock::ShipmentList>> loading = _model.loadShipments();
    ListLoad<stock::ShipmentList> answer = co_await std::move(loading);
    // The list can be destroyed while the load is awaited, so no member may be touched before this
    // check. The catch block keeps the same rule: it only logs before checking.
    if (!alive || answer.cancelled) co_return false;
    _shipments = std::move(answer.value);
  } catch (...) {
    debugLog(u"Не удалось загрузить поставки: " + errorText(std::current_exception()));
    if (!alive) co_return false;
    // Kept as the source text and localized in rebuild(), so a later rebuild can show it in
    // another language.
    _failure = QStringLiteral("Не удалось загрузить поставки.");
  }
  co_return true;
}

// The void pointers share ownership with _shipments. They must point to stock::Shipment, because
// the methods below cast them back without a check.
std::vector<std::shared_ptr<void>> ShipmentsList::_documents() const { return {_shipments.begin(), _shipments.end()}; }

std::optional<QString> ShipmentsList::_targetWarehouseId(const std::shared_ptr<void>& document) const {
  return static_cast<const stock::Shipment*>(document.get())->warehouseId;
}

std::optional<QString> ShipmentsList::_documentOrganizationId(const std::shared_ptr<void>& document) const {
  return static_cast<const stock::Shipment*>(document.get())->organizationId;
}

QWidget* ShipmentsList::_makeCard(const std::shared_ptr<void>& document) {
  return new ShipmentListItem(_model, std::static_pointer_cast<stock::Shipment>(document), _content);
}

QString ShipmentsList::_emptyText() const { return l10n::l10n(this).terminalb15e53f034(); }  // "Ещё нет поставок! 🤓"

std::vector<ShipmentListItem*> ShipmentsList::cards() const {
  std::vector<ShipmentListItem*> out;
  for (QWidget* w : builtCards())
    if (auto* card = qobject_cast<ShipmentListItem*>(w)) out.push_back(card);
  return out;
}

void ShipmentsList::rebuild() {
  // The base goes first, so that the hiding below has the last word on the scroll area and the
  // empty text.
  StockDocumentsList::rebuild();
  if (!_failureBox) return;  // the base's first build, before this list's parts exist
  const bool dark = theme::isDarkMode();
  if (_failure) {
    _failureLabel->setText(l10n::localizeTerminalMessage(this, *_failure));
    _failureLabel->setStyleSheet(QStringLiteral("color:%1;").arg(dark ? theme::white.name() : theme::ink.name()));
    _retry->setText(l10n::l10n(this).terminal9e506acb19());  // "Повторить"
    scrollArea()->hide();
    emptyLabel()->hide();
  }
  _failureBox->setVisible(bool(_failure));
  // The spinner is for a list with nothing to show yet: 0 cards and loadCount() 0 show it, a
  // reload over 3 cards does not, and neither does a finished load that brought nothing.
  _spinner->setVisible(!_failure && shownCount() == 0 && (isLoading() || loadCount() == 0));
  if (_spinner->isVisible()) emptyLabel()->hide();
  placeOverlays();
}

void ShipmentsList::resizeEvent(QResizeEvent* event) {
  StockDocumentsList::resizeEvent(event);
  placeOverlays();
}

void ShipmentsList::placeOverlays() {
  // A resize can arrive before the constructor has made the overlays.
  if (!_failureBox) return;
  _failureBox->setGeometry(rect());
  _failureBox->raise();
  const QSize s = _spinner->sizeHint();
  // Centred by hand: a hint 36 wide in a list 800 wide gives x = 382.
  _spinner->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
  _spinner->raise();
}

// ---- ShipmentsPage -------------------------------------------------------------------------

ShipmentsPage::ShipmentsPage(AppStateModel& model, QWidget* parent) : StockDocumentPage(model, parent) {
  setObjectName(QStringLiteral("ShipmentsPage"));
  Kind kind{
      .title = [this] { return l10n::l10n(this).terminal9fda9a9b76(); },  // "Поставки"
      .reloadList = [this] {
        // Without access there is no list, and a reload does nothing.
        if (_list) _list->loadShipments(true);
      },
      .makeAddPage = [this](std::optional<stock::KeptDocument> kept) -> QWidget* {
        QPointer<ShipmentsPage> self(this);
        // The callback is handed to another page and may run after this one is gone, hence the
        // guarded pointer instead of a bare this.
        const auto reload = [self] {
          if (self && !self->isDisposed()) self->reloadList();
        };
        if (kept) {
          // A shipment a restart left unsaved: its form again, filled.
          return buildShipmentFormPage({.model = _model, .recognitionOperation = Json(), .onSaved = reload, .keptShipment = kept});
        }
        QWidget* hub = buildShipmentReceptionPage({_model, reload});
        // Whatever the hub saved shows once it is closed, while this page is still open.
        connect(hub, &QObject::destroyed, this, [self] {
          if (self && !self->isDisposed()) self->reloadList();
        });
        return hub;
      },
      .keptKind = QString::fromLatin1(shipments::ShipmentSaving::keptKind),
      .keptCalls = [this] { return shipments::ShipmentSaving::lookUpCalls(&_model.shipmentsRepository()); },
  };
  if (model.staffHasAccessToShipments()) {
    _list = new ShipmentsList(model);
    finishBody(_list, std::move(kind));
    // kind has been moved from here, so the no-access branch below must not run as well.
    return;
  }
  _noAccess = new QLabel;
  _noAccess->setObjectName(QStringLiteral("shipmentsNoAccess"));
  _noAccess->setAlignment(Qt::AlignCenter);
  _noAccess->setWordWrap(true);
  _noAccess->setFont(theme::font(20, QFont::DemiBold));
  _noAccess->setContentsMargins(40, 0, 40, 0);
  addButton()->hide();
  finishBody(_noAccess, std::move(kind));
  menuTop()->hide();
}

void ShipmentsPage::rebuild() {
  StockDocumentPage::rebuild();
  if (!_noAccess) return;
  _noAccess->setText(l10n::l10n(this).terminal67dcefcaf5());  // "Нет доступа к поставкам"
  _noAccess->setStyleSheet(QStringLiteral("color:%1;").arg(theme::isDarkMode() ? theme::white.name()
                                                                                : theme::ink.name()));
  // Repeated on every rebuild, after the base's own; the bar may not exist.
  if (MenuBottomLiquid* bottom = menuBottom()) bottom->hide();
}

}  // namespace zelmora::ui
