#pragma once
// The mark scanning of one waybill: the camera fills the page, the hardware
// scanner's codes come in on the barcode channel while the page is shown,
// and a banner tells at once whether the mark was saved, scanned before or
// foreign to the waybill, with the count of confirmed marks. One code is
// handled at a time; codes that come meanwhile are dropped. The page reads
// the card's own record, so marks the card saves count here at once.

#include "components/page_screen.h"
#include "records/egais_ttn.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace zelmora::ui {

class CameraScannerView;
class SoundPlayer;
struct DetectedCode;

class EgaisScanPage final : public PageScreen {
  Q_OBJECT

 public:
  using SaveCallback = std::function<QCoro::Task<bool>(QString mark, QString positionNumber)>;
  enum class Banner { none, saved, alreadyScanned, foreign, failed };

  EgaisScanPage(AppStateModel& model, egais::EgaisTTNPtr ttn, SaveCallback save, QWidget* parent = nullptr);
  ~EgaisScanPage() override;

  void initBarcodeListener();
  QCoro::Task<void> proceedWithScannedBarcode(QString code);
  QString getAmountOfValidMarksVsTotalMarks() const;

  Banner banner() const;
  bool processing() const { return _processing; }
  const std::optional<QString>& lastCode() const { return _lastCode; }
  QWidget* bannerBox() const { return _banner; }
  QLabel* bannerText() const { return _bannerText; }
  QToolButton* torchButton() const { return _torch; }
  QToolButton* switchButton() const { return _switch; }
  CameraScannerView* camera() const { return _camera; }
  int handled() const { return _handled; }

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onDetected(const std::vector<DetectedCode>& codes);
  void placeBanner();
  void release();

  AppStateModel& _model;
  egais::EgaisTTNPtr _ttn;
  SaveCallback _save;
  CameraScannerView* _camera = nullptr;
  SoundPlayer* _player = nullptr;
  QToolButton* _torch = nullptr;
  QToolButton* _switch = nullptr;
  QWidget* _banner = nullptr;
  QLabel* _bannerIcon = nullptr;
  QLabel* _bannerText = nullptr;
  std::optional<QString> _lastCode;
  std::optional<QString> _name;
  bool _saved = false;
  bool _alreadyScanned = false;
  bool _processing = false;
  bool _failed = false;
  bool _released = false;
  int _handled = 0;
};

}  // namespace zelmora::ui
