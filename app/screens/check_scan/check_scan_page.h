#pragma once
// The full-screen camera page that reads the code printed on a fiscal
// receipt and hands its text to the page that opened it: the first new code
// gives a beep and the banner, and one second later the code shown then is
// handed over and the page closes. One hand-over per opening; the back
// action leaves without any.
//
//   openCheckScanPage(this, model, [](const QString& code) { ... });

#include "components/page_screen.h"
#include "state/app_state_model_fwd.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace zelmora::ui {
class CameraScannerView;
class Route;
class SoundPlayer;
struct DetectedCode;
}  // namespace zelmora::ui

namespace zelmora::check_scan {

class CheckScanPage final : public ui::PageScreen {
  Q_OBJECT

 public:
  static constexpr qint64 handOverDelayMs = 1000;

  CheckScanPage(AppStateModel& model, std::function<void(const QString&)> onCode, QWidget* parent = nullptr);
  ~CheckScanPage() override;

  ui::CameraScannerView* scanner() const { return _scanner; }
  QToolButton* torchButton() const { return _torch; }
  QToolButton* switchButton() const { return _switch; }
  QWidget* banner() const { return _banner; }
  const std::optional<QString>& shownCode() const { return _shown; }

  // One detection of the scanner, its codes in order.
  void onDetected(const std::vector<ui::DetectedCode>& codes);

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeBanner();

  AppStateModel& _model;
  std::function<void(const QString&)> _onCode;
  ui::CameraScannerView* _scanner = nullptr;
  QToolButton* _torch = nullptr;
  QToolButton* _switch = nullptr;
  QWidget* _banner = nullptr;
  QLabel* _bannerText = nullptr;
  ui::SoundPlayer* _player = nullptr;
  std::optional<QString> _shown;
  bool _handOverStarted = false;
};

ui::Route* openCheckScanPage(QWidget* context, AppStateModel& model, std::function<void(const QString&)> onCode);

}  // namespace zelmora::check_scan
