#pragma once
// The card of one EGAIS write-off act: its title by the products written
// off, the status, whether it is marked, the sale sum, the facts in the
// organization's zone and, expanded, the comment and the written-off items.

#include "records/egais_writeoff.h"
#include "state/app_state_model_fwd.h"

#include <QWidget>

namespace zelmora::ui {

class EgaisDocumentCard;

class EgaisWriteoffListItem final : public QWidget {
  Q_OBJECT

 public:
  EgaisWriteoffListItem(AppStateModel& model, egais::EgaisWriteoffPtr writeoff, QWidget* parent = nullptr);
  ~EgaisWriteoffListItem() override;

  void setWriteoff(egais::EgaisWriteoffPtr writeoff);
  const egais::EgaisWriteoffPtr& writeoff() const { return _writeoff; }
  bool expanded() const { return _expanded; }
  EgaisDocumentCard* card() const { return _card; }
  void toggle();
  void repaintNow() { rebuild(); }

  // Two or more products: the mixed title; one: its name; none: the reason, or "—".
  static QString title(const QObject* context, const egais::EgaisWriteoff& writeoff);

 private:
  void rebuild();

  AppStateModel& _model;
  egais::EgaisWriteoffPtr _writeoff;
  bool _expanded = false;
  EgaisDocumentCard* _card = nullptr;
};

}  // namespace zelmora::ui
