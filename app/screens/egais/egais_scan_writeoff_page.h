#pragma once
// The marks of a marked EGAIS write-off act: the camera (DataMatrix only)
// fills the page, the hardware scanner's codes come in on the barcode channel
// while the page is shown, each code is looked up in the venue's EGAIS stock
// and every bottle found joins the list; WRITE OFF files the act once. One
// request runs at a time; codes that come meanwhile are dropped. An act whose
// filing got no answer keeps its bottles and goes out again only after the
// user's yes.

#include "components/page_screen.h"
#include "services/egais/egais_repository.h"
#include "services/egais/egais_writeoff_setup.h"
#include "state/app_state_model_fwd.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace zelmora::ui {

class CameraScannerView;
class LoadingWidget;
class SoundPlayer;
struct DetectedCode;

class EgaisScanWriteoffPage final : public PageScreen {
  Q_OBJECT

 public:
  enum class TopPanel { none, checking, found, notFound, alreadyWrittenOff };

  EgaisScanWriteoffPage(AppStateModel& model, QString reason, QString type, QString organizationId, QString comment,
                        DateTime instant, QWidget* parent = nullptr);
  ~EgaisScanWriteoffPage() override;

  QCoro::Task<void> proceedWithScannedBarcode(QString code);
  QCoro::Task<void> writeOff();

  TopPanel topPanel() const;
  const std::vector<Json>& bottles() const { return _bottles; }
  bool checking() const { return _checking; }
  bool sending() const { return _sending; }
  bool done() const { return _done; }
  bool failed() const { return _failed; }
  bool unconfirmed() const { return _guard.needsConfirmation() && !_done; }
  const std::optional<QString>& lastCode() const { return _lastCode; }
  int lookups() const { return _lookups; }
  QWidget* topBox() const { return _top; }
  QLabel* topText() const { return _topText; }
  QWidget* listBox() const { return _list; }
  QLabel* listText() const { return _listText; }
  QPushButton* writeOffButton() const { return _writeOff; }
  CameraScannerView* camera() const { return _camera; }
  QToolButton* torchButton() const { return _torch; }

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void initBarcodeListener();
  void onDetected(const std::vector<DetectedCode>& codes);
  void applyReply(const std::optional<Json>& reply);
  QCoro::Task<void> _file();
  void placePanels();
  void release();

  AppStateModel& _model;
  QString _reason;
  QString _type;
  QString _organizationId;
  QString _comment;
  DateTime _instant;
  std::unique_ptr<egais::EgaisRepository> _repository;
  CameraScannerView* _camera = nullptr;
  SoundPlayer* _player = nullptr;
  QToolButton* _torch = nullptr;
  QToolButton* _switch = nullptr;
  QWidget* _top = nullptr;
  QLabel* _topIcon = nullptr;
  LoadingWidget* _topSpinner = nullptr;
  QLabel* _topText = nullptr;
  QWidget* _list = nullptr;
  QLabel* _listIcon = nullptr;
  LoadingWidget* _listSpinner = nullptr;
  QLabel* _listText = nullptr;
  QPushButton* _writeOff = nullptr;
  std::optional<QString> _lastCode;
  QString _lastName;
  std::vector<Json> _bottles;
  bool _checking = false;
  bool _found = false;
  bool _notFound = false;
  bool _alreadyWrittenOff = false;
  bool _sending = false;
  bool _done = false;
  bool _failed = false;
  bool _released = false;
  int _lookups = 0;
  egais::EgaisFilingGuard _guard;
};

}  // namespace zelmora::ui
