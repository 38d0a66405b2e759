#pragma once
// The EGAIS write-off acts of the top bar's period: a card per act, which
// stays expanded across reloads.

#include "screens/egais/egais_cards_list.h"
#include "records/egais_writeoff.h"

namespace zelmora::ui {

class EgaisWriteoffListItem;

struct EgaisWriteoffCards {
  using List = egais::EgaisWriteoffList;
  using Card = EgaisWriteoffListItem;
  static constexpr const char* objectStem = "egaisWriteoffs";
  static QCoro::Task<ListLoad<List>> fetch(AppStateModel& model);
  static QString failure();
  static QString emptyText(const QWidget* list);
  // An act's card changes nothing in the cloud: it takes no reload.
  static Card* makeCard(AppStateModel& model, egais::EgaisWriteoffPtr writeoff, std::function<QCoro::Task<void>()>,
                        QWidget* parent);
  static void refresh(Card& card, egais::EgaisWriteoffPtr writeoff);
};

class EgaisWriteoffsList final : public EgaisCardsList<EgaisWriteoffCards> {
  Q_OBJECT

 public:
  explicit EgaisWriteoffsList(AppStateModel& model, QWidget* parent = nullptr);
  ~EgaisWriteoffsList() override;

  QCoro::Task<void> loadEgaisWriteoffs(bool showReload = false);
  const egais::EgaisWriteoffList& writeoffs() const { return records(); }
};

}  // namespace zelmora::ui
