/*
 * Supplies the write-off steps that the shared card list calls: the fetch, the failure and empty
 * texts, and the making and refreshing of cards. The list class adds only a named load call on top
 * of that base.
 */
#include "screens/egais/egais_writeoffs_list.h"

#include "screens/egais/egais_writeoff_list_item.h"
#include "l10n/localization.h"
#include "state/app_state_model.h"
#include "state/list_load_slot.h"

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

QCoro::Task<ListLoad<egais::EgaisWriteoffList>> EgaisWriteoffCards::fetch(AppStateModel& model) {
  return model.loadEgaisWriteoffs();
}

QString EgaisWriteoffCards::failure() { return QStringLiteral("Could not load the EGAIS write-offs: "); }

QString EgaisWriteoffCards::emptyText(const QWidget* list) {
  return l10n::l10n(list).terminal07d4efc138();  // "Нет списаний ЕГАИС."
}

EgaisWriteoffListItem* EgaisWriteoffCards::makeCard(AppStateModel& model, egais::EgaisWriteoffPtr writeoff,
                                                    std::function<QCoro::Task<void>()>, QWidget* parent) {
  return new EgaisWriteoffListItem(model, std::move(writeoff), parent);
}

void EgaisWriteoffCards::refresh(EgaisWriteoffListItem& card, egais::EgaisWriteoffPtr writeoff) {
  // The card is kept and decides itself whether the act differs, so a reload does not collapse an
  // expanded card or repaint an unchanged one.
  card.setWriteoff(std::move(writeoff));
}

EgaisWriteoffsList::EgaisWriteoffsList(AppStateModel& model, QWidget* parent) : EgaisCardsList(model, parent) {}

EgaisWriteoffsList::~EgaisWriteoffsList() = default;

QCoro::Task<void> EgaisWriteoffsList::loadEgaisWriteoffs(bool showReload) { return load(showReload); }

}  // namespace zelmora::ui
