#pragma once
// The card of one incoming waybill: its document card with the positions and
// bottles, the acceptance sheet while it is "Created", and its actions (scan
// the marks, save each mark, accept, reject, the demo supplier's answers).
// Each card talks to the cloud through a repository of its own. An operation
// goes out once: after any outcome but a clear success the card reloads the
// list rather than sending again, so a waybill the cloud did settle shows its
// new status, and one still "Created" keeps the sheet's values and shows the
// error.

#include "records/egais_ttn.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zelmora::egais {
class EgaisRepository;
}

namespace zelmora::ui {

class EgaisDocumentCard;
class EgaisTtnAcceptance;
class EgaisActionButton;

class EgaisTTNListItem final : public QWidget {
  Q_OBJECT

 public:
  using ChangeCallback = std::function<QCoro::Task<void>()>;

  EgaisTTNListItem(AppStateModel& model, egais::EgaisTTNPtr ttn, ChangeCallback onChanged, QWidget* parent = nullptr);
  ~EgaisTTNListItem() override;

  // A record from a newer load: a different one ends the pending mark.
  void setTtn(egais::EgaisTTNPtr ttn);
  const egais::EgaisTTNPtr& ttn() const { return _ttn; }
  bool expanded() const { return _expanded; }
  bool busy() const { return _busy; }
  bool pending() const { return _pending; }
  const std::optional<QString>& cardError() const { return _error; }
  // "Pending" while pending, else the waybill's status.
  QString shownStatus() const;
  EgaisDocumentCard* card() const { return _card; }
  EgaisTtnAcceptance* acceptance() const;
  void toggle();
  void repaintNow() { rebuild(); }

  // The sum of price × quantity over the positions that have both.
  static double getEgaisTTNTotal(const egais::EgaisTTN& ttn);
  static bool ttnIsFullyScanned(const egais::EgaisTTN& ttn);
  // The supplier, else the number, else "—".
  static QString title(const egais::EgaisTTN& ttn);

  void _scan();
  QCoro::Task<bool> _saveMark(QString mark, QString positionNumber);
  QCoro::Task<bool> _sendOperation(QString operationType, std::optional<Json> acceptedPositions,
                                   std::optional<QString> note);
  QCoro::Task<void> _reject();

 private:
  void rebuild();
  egais::EgaisRepository& repository();
  QWidget* makeButton(const QString& text, int icon, const QColor& color, std::function<void()> action);

  AppStateModel& _model;
  egais::EgaisTTNPtr _ttn;
  ChangeCallback _onChanged;
  bool _expanded = false;
  bool _busy = false;
  bool _pending = false;
  std::optional<QString> _error;
  std::unique_ptr<egais::EgaisRepository> _repository;
  EgaisDocumentCard* _card = nullptr;
  QPointer<EgaisTtnAcceptance> _acceptance;
};

}  // namespace zelmora::ui
