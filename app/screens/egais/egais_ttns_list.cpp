/*
 * Supplies the waybill-specific steps that the shared card list calls: fetching the records from
 * the app state, the texts for a failed and an empty load, and making a card or handing it a newer
 * record. The list class itself only forwards its constructor and its load call to that base.
 */
#include "screens/egais/egais_ttns_list.h"

#include "screens/egais/egais_ttn_list_item.h"
#include "l10n/localization.h"
#include "state/app_state_model.h"
#include "state/list_load_slot.h"

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

QCoro::Task<ListLoad<egais::EgaisTTNList>> EgaisTTNCards::fetch(AppStateModel& model) { return model.loadEgaisTTNs(); }

QString EgaisTTNCards::failure() { return QStringLiteral("Could not load the EGAIS waybills: "); }

QString EgaisTTNCards::emptyText(const QWidget* list) {
  return l10n::l10n(list).terminal8572157053();  // "Нет накладных ЕГАИС."
}

EgaisTTNListItem* EgaisTTNCards::makeCard(AppStateModel& model, egais::EgaisTTNPtr ttn,
                                          std::function<QCoro::Task<void>()> reload, QWidget* parent) {
  // The reload goes into the card, which runs it after acting on its waybill.
  return new EgaisTTNListItem(model, std::move(ttn), std::move(reload), parent);
}

void EgaisTTNCards::refresh(EgaisTTNListItem& card, egais::EgaisTTNPtr ttn) { card.setTtn(std::move(ttn)); }

EgaisTTNsList::EgaisTTNsList(AppStateModel& model, QWidget* parent) : EgaisCardsList(model, parent) {}

EgaisTTNsList::~EgaisTTNsList() = default;

QCoro::Task<void> EgaisTTNsList::loadEgaisTTNs(bool showReload) { return load(showReload); }

}  // namespace zelmora::ui
