#pragma once
// The product grid's hardware scans: the grid installs one on the scanner
// channel when it is made (never for a preorder). Scans wait their turn in
// arrival order, and each reads the current check afresh once it runs, so
// two fast scans give two lines and two operations.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/async_lock.h"
#include "utils/task_fwd.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmora::ui {

class SoundPlayer;

// The name of the root navigator's topmost route; none for an unnamed one
// (dialogs and sheets) or without a navigator.
std::optional<QString> getCurrentRouteName();

class GridScanner final : public QObject {
  Q_OBJECT

 public:
  // The grid's product callback: gift certificates and marked goods go to the page.
  using ProductCallback =
      std::function<void(std::shared_ptr<sales::Product> product, std::optional<QString> barcode, bool startCheckMark)>;

  // Owned by the grid (`grid`); installs itself on the scanner channel.
  GridScanner(AppStateModel& state, QObject* grid, ProductCallback onProduct);
  ~GridScanner() override;

  void initBarcodeListener();

 protected:
  // The grid shown again after the selector in its place went takes the scans back.
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  // One trimmed hardware scan.
  QCoro::Task<void> onBarcodeScanned(QString code);
  // Scans started and not finished yet.
  int pending() const { return _pending; }

 private:
  QCoro::Task<void> _scan(QString code);

  AppStateModel& _state;
  ProductCallback _onProduct;
  // Shared with running scans: a grid that goes mid-scan leaves the lock to them.
  std::shared_ptr<AsyncLock> _turn = std::make_shared<AsyncLock>();
  SoundPlayer* _player = nullptr;
  int _pending = 0;
};

}  // namespace zelmora::ui
