#pragma once
// The acceptance sheet of a "Created" waybill, inside its expanded card: the
// positions with what is shipped and what is received (typed for goods
// without marks, counted from confirmed marks otherwise), a note, and the
// actions (scan, reject, accept in full or with differences). The card keeps
// one sheet while it stays expanded and the waybill "Created", so typed
// values survive its repaints and list reloads.

#include "keyboard/keyboard_fwd.h"
#include "records/egais_ttn.h"
#include "services/egais/egais_acceptance.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QLabel;

namespace zelmora::ui {

class EgaisActionButton;
class EgaisBottles;
class LoadingWidget;

class EgaisTtnAcceptance final : public QWidget {
  Q_OBJECT

 public:
  using SubmitCallback = std::function<QCoro::Task<void>(QString operationType, Json acceptedPositions, QString note)>;
  struct Callbacks {
    std::function<void()> scan;
    std::function<void()> reject;
    SubmitCallback submit;
  };

  EgaisTtnAcceptance(AppStateModel& model, egais::EgaisTTNPtr ttn, Callbacks callbacks, QWidget* parent = nullptr);
  ~EgaisTtnAcceptance() override;

  // A newer record of the same waybill: typed values stay for positions of the same number.
  void setTtn(egais::EgaisTTNPtr ttn);
  void setCardBusy(bool busy);
  // Counts, lines and actions from the record and the typed values as they are now.
  void refresh();

  egais::EgaisAcceptance values() const;
  egais::EgaisReceivedTexts receivedTexts() const;
  bool busy() const { return _submitting || _cardBusy; }
  bool keyboardOpen() const { return _keyboardOpen; }
  keyboard::KeyboardTextController* receivedController(const QString& positionNumber) const;
  keyboard::KeyboardTextController* noteController() const { return _note; }
  EgaisActionButton* acceptButton() const { return _accept; }
  EgaisActionButton* scanButton() const { return _scanButton; }
  EgaisActionButton* rejectButton() const { return _rejectButton; }
  QLabel* errorLabel() const { return _error; }
  QLabel* notReceivingLabel(const QString& positionNumber) const;

  QCoro::Task<void> submit();
  void scan();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 private:
  struct Row {
    QPointer<keyboard::KeyboardTextController> controller;
    QPointer<QLabel> notReceiving;
    QPointer<EgaisBottles> bottles;
    QPointer<keyboard::VirtualKeyboardTextField> field;
  };
  void build();
  keyboard::VirtualKeyboardTextField* makeField(keyboard::KeyboardTextController* controller, bool note,
                                                const egais::EgaisTTNPosition* position);

  AppStateModel& _model;
  egais::EgaisTTNPtr _ttn;
  Callbacks _callbacks;
  std::map<QString, Row> _rows;  // by position number
  keyboard::KeyboardTextController* _note = nullptr;
  QLabel* _error = nullptr;
  EgaisActionButton* _scanButton = nullptr;
  EgaisActionButton* _rejectButton = nullptr;
  EgaisActionButton* _accept = nullptr;
  LoadingWidget* _loading = nullptr;
  QWidget* _spacer = nullptr;
  bool _submitting = false;
  bool _cardBusy = false;
  bool _keyboardOpen = false;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

// The quantity line of a position: "6 шт." or "1.5 дал".
QString egaisQuantityLine(const QObject* context, const egais::EgaisTTNPosition& position);
// "12.5% · 0.75 л" from alcohol and capacity, each only when present.
QString egaisPositionNote(const QObject* context, const egais::EgaisTTNPosition& position);
// The name of a position: fullName, else shortName, else "—".
QString egaisPositionName(const egais::EgaisTTNPosition& position);

}  // namespace zelmora::ui
