/*
 * Turns one write-off act into a document card. Each change, a differing record or a toggle, goes
 * through rebuild(), which gathers the title, facts and items into one set of fields and swaps the
 * old card for a new one. Only the act and the expanded flag outlive a rebuild, so anything that
 * must survive a repaint has to be kept in this widget, not in the card.
 */
#include "screens/egais/egais_writeoff_list_item.h"

#include "components/egais/egais_bottle.h"
#include "components/egais/egais_document_card.h"
#include "components/egais/egais_document_presentation.h"
#include "components/egais/egais_theme.h"
#include "components/stock/stock_document_card.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/organization.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace zelmora::ui {

namespace {

// Whole quantities go through an integer, since QString::number on a double would print 1000000 as
// "1e+06". So 3.0 gives "3", 2.5 gives "2.5", and a missing quantity gives "0".
QString writeoffQuantityText(const egais::EgaisWriteoff& w) {
  const auto q = w.quantityValue();
  if (!q) return QStringLiteral("0");
  return *q == std::floor(*q) ? QString::number(qint64(*q)) : QString::number(*q);
}

}  // namespace

EgaisWriteoffListItem::EgaisWriteoffListItem(AppStateModel& model, egais::EgaisWriteoffPtr writeoff, QWidget* parent)
    : QWidget(parent), _model(model), _writeoff(std::move(writeoff)) {
  setObjectName(QStringLiteral("egaisWriteoffListItem"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

EgaisWriteoffListItem::~EgaisWriteoffListItem() = default;

void EgaisWriteoffListItem::setWriteoff(egais::EgaisWriteoffPtr writeoff) {
  // Records are compared by their JSON, so a reload that brings an equal act leaves the card
  // untouched. A null record is ignored, which keeps _writeoff valid for rebuild().
  if (!writeoff || writeoff->toJson() == _writeoff->toJson()) return;
  _writeoff = std::move(writeoff);
  rebuild();
}

void EgaisWriteoffListItem::toggle() {
  _expanded = !_expanded;
  rebuild();
}

QString EgaisWriteoffListItem::title(const QObject* context, const egais::EgaisWriteoff& writeoff) {
  const QStringList names = writeoff.productNames();
  if (names.size() >= 2) return l10n::l10n(context).egaisMixedWriteoffTitle(int(names.size()));
  if (names.size() == 1) return names.front();
  if (writeoff.reason) return l10n::localizeTerminalMessage(context, *writeoff.reason);
  return QStringLiteral("—");
}

void EgaisWriteoffListItem::rebuild() {
  const auto& t = l10n::l10n(this);
  const egais::EgaisWriteoff& w = *_writeoff;
  const bool unmarked = w.unmarked();
  // Without a known organization the card still builds: its name becomes a dash and the zone stays
  // empty.
  const auto organization = w.organizationId ? _model.getOrganizationById(*w.organizationId) : nullptr;
  const QString zone = organization && organization->timezone ? *organization->timezone : QString();

  EgaisDocumentCard::Fields f;
  f.title = title(this, w);
  f.status = w.status.value_or(QString());
  f.statusLabel = l10n::localizeTerminalMessage(this, AppStateModel::getEgaisWriteoffHumanStatus(w.status));
  f.marker = unmarked ? t.egaisUnmarked() : t.egaisMarked();  // "Немаркированный (пиво)" / "Маркированный"
  f.markerIcon = unmarked ? StockGlyph::Box : StockGlyph::QrCode;
  f.amount = w.saleTotal();
  f.error = w.error;
  f.expanded = _expanded;
  // The callback is handed to the card, so it checks that this widget still exists before toggling
  // it.
  QPointer<EgaisWriteoffListItem> self(this);
  f.onToggle = [self] {
    if (self) self->toggle();
  };
  const QString reason = w.reason ? l10n::localizeTerminalMessage(this, *w.reason) : QStringLiteral("—");
  f.facts.push_back(new EgaisFact(t.egaisOrganization(), organization ? organization->spotName : QStringLiteral("—")));
  f.facts.push_back(new EgaisFact(t.egaisOperationDate(), egaisDate(w.writeoffDate, zone)));  // "Дата операции"
  // An unmarked act states its own quantity, while a marked one counts its positions: four bottles
  // listed show "4".
  f.facts.push_back(new EgaisFact(t.egaisQuantity(),  // "Кол-во"
                                  unmarked ? writeoffQuantityText(w) : QString::number(w.positions.size())));
  if (w.acceptedDate || w.rejectedDate) {
    // If both dates are set, the acceptance date is the one shown.
    const QString replied = w.acceptedDate ? *w.acceptedDate : *w.rejectedDate;
    f.facts.push_back(new EgaisFact(t.egaisReplyDate(), egaisDate(DateTime::tryParse(replied), zone)));  // "Дата ответа ЕГАИС"
  }
  f.facts.push_back(new EgaisFact(t.egaisWriteoffReason(), reason));  // "Причина списания"
  if (w.transportId) f.facts.push_back(new EgaisFact(t.egaisOperationId(), *w.transportId));  // "ID операции ЕГАИС"

  if (_expanded) {
    const bool dark = theme::isDarkMode();
    if (w.comments && !w.comments->isEmpty()) {
      auto* comment = new QLabel(*w.comments, this);
      comment->setObjectName(QStringLiteral("egaisWriteoffComment"));
      comment->setWordWrap(true);
      comment->setFont(theme::font(14));
      comment->setStyleSheet(QStringLiteral("color:%1;").arg(dark ? egais_theme::commentDark.name() : theme::mutedText.name()));
      f.items.push_back(comment);
    }
    auto* heading = new QLabel(t.egaisWrittenOffItems(), this);  // "Списанные позиции"
    heading->setObjectName(QStringLiteral("egaisWrittenOffItems"));
    heading->setFont(theme::font(16, QFont::DemiBold));
    f.items.push_back(heading);
    const QString pieces = t.egaisPieces();  // "шт."
    // Shared by the positions and the beer line below, so that a divider stands between items but
    // not before the first.
    bool first = true;
    for (const egais::EgaisWriteoffPosition& p : w.positions) {
      if (!first) f.items.push_back(makeStockDivider(dark));
      first = false;
      // Each position is a single piece, so its price is also its total.
      EgaisDocumentItem::Fields item{.name = p.fullName.value_or(QStringLiteral("—")),
                                     .quantity = QStringLiteral("1 ") + pieces,
                                     .note = p.saleProductName,
                                     .price = p.priceValue(),
                                     .total = p.priceValue()};
      // A bottle is drawn only for marked acts, always in the accepted state.
      if (!unmarked)
        item.bottle = new EgaisBottle(p.mark.value_or(QString()), p.fullName.value_or(QString()), false, false,
                                      egais::EgaisBottleState::accepted, this);
      f.items.push_back(new EgaisDocumentItem(_model, std::move(item), this));
    }
    // The beer of an unmarked act comes from the act's own fields rather than from a position,
    // with the unit price and the sum worked out by the act.
    if (unmarked && w.lightAlcoholProductName) {
      if (!first) f.items.push_back(makeStockDivider(dark));
      f.items.push_back(new EgaisDocumentItem(_model,
                                              {.name = *w.lightAlcoholProductName,
                                               .quantity = writeoffQuantityText(w) + u' ' + pieces,
                                               .price = w.beerUnitPrice(),
                                               .total = w.beerSaleAmount()},
                                              this));
    }
  }

  // The previous card is passed in to be replaced, and _card must take the result, or the next
  // rebuild would work on the old pointer.
  _card = replaceEgaisDocumentCard(_card, _model, std::move(f), this);
  updateGeometry();
}

}  // namespace zelmora::ui
