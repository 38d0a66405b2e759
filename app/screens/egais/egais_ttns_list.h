#pragma once
// The incoming EGAIS waybills of the top bar's period: a card per waybill,
// which keeps its typed values across reloads.

#include "screens/egais/egais_cards_list.h"
#include "records/egais_ttn.h"

namespace zelmora::ui {

class EgaisTTNListItem;

struct EgaisTTNCards {
  using List = egais::EgaisTTNList;
  using Card = EgaisTTNListItem;
  static constexpr const char* objectStem = "egaisTtns";
  static QCoro::Task<ListLoad<List>> fetch(AppStateModel& model);
  static QString failure();
  static QString emptyText(const QWidget* list);
  static Card* makeCard(AppStateModel& model, egais::EgaisTTNPtr ttn, std::function<QCoro::Task<void>()> reload,
                        QWidget* parent);
  static void refresh(Card& card, egais::EgaisTTNPtr ttn);
};

class EgaisTTNsList final : public EgaisCardsList<EgaisTTNCards> {
  Q_OBJECT

 public:
  explicit EgaisTTNsList(AppStateModel& model, QWidget* parent = nullptr);
  ~EgaisTTNsList() override;

  QCoro::Task<void> loadEgaisTTNs(bool showReload = false);
  const egais::EgaisTTNList& ttns() const { return records(); }
};

}  // namespace zelmora::ui
