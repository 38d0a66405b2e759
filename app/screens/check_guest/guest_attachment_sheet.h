#pragma once
// The loyalty sheet of the check editor: finds a guest by a scanned card
// (hardware scanner or the camera), by a suggestion for a typed phone or
// name, or creates one from a typed phone; shows the guest's data and wallet
// QR codes and the choice of earning or spending points and certificates.
// "ДОБАВИТЬ ГОСТЯ В ЧЕК" hands (guest, points, gift cents) to the caller and
// closes the sheet. The sheet never changes the check or the store.

#include "keyboard/keyboard_fwd.h"
#include "records/sales_fwd.h"
#include "screens/check_guest/guest_spending.h"
#include "services/scanning/scanner_channel.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;
class QBoxLayout;

namespace zelmora::guests {
class GuestsRepository;
}
namespace zelmora::queue {
class GiftCertificatesRepository;
}

namespace zelmora::ui {

class CameraScannerView;
class IconView;
class LoadingWidget;
class SoundPlayer;
struct DetectedCode;

using GuestSheetResult = std::function<void(std::shared_ptr<sales::Guest> guest, qint64 bonusPoints, qint64 giftCents)>;

class GuestAttachmentSheet final : public QWidget {
  Q_OBJECT

 public:
  enum class Outcome { none, found, notFound };
  using Suggestion = std::pair<QString, QString>;  // phone, name

  GuestAttachmentSheet(AppStateModel& state, std::shared_ptr<sales::Check> check, GuestSheetResult onResult,
                       QWidget* parent = nullptr);
  ~GuestAttachmentSheet() override;

  // Opens the sheet over the whole window on the root navigator.
  static GuestAttachmentSheet* show(AppStateModel& state, std::shared_ptr<sales::Check> check,
                                    GuestSheetResult onResult);

  // A hardware scan (the scanner channel's handler) and a camera detection.
  QCoro::Task<void> onBarcodeScanned(QString code);
  QCoro::Task<void> onDetect(std::vector<DetectedCode> codes);
  // Text as the phone field reports it.
  void onPhoneChanged(const QString& text);
  QCoro::Task<void> selectSuggestion(int row);
  QCoro::Task<void> createGuest();
  QCoro::Task<void> showQrCodes();
  QCoro::Task<void> loadGiftBalance();
  void addToCheck();
  // Closes the sheet without a result.
  void closeSheet();

  void setEarnBonus(bool on);
  void setSpendBonus(bool on);
  void setSpendGift(bool on);
  void moveBonusSlider(double value);
  void moveGiftSlider(double cents);

  // The bonus cap (currency units) and the gift cap (cents) of the shown guest.
  double bonusCap() const;
  qint64 giftCap() const;
  bool canAdd() const;
  // "СОЗДАТЬ КАРТУ ГОСТЯ" is offered.
  bool creationOffered() const;

  const std::shared_ptr<sales::Guest>& guest() const { return _guest; }
  bool searching() const { return _searching; }
  Outcome outcome() const { return _outcome; }
  int generation() const { return _generation; }
  const std::vector<Suggestion>& suggestions() const { return _suggestions; }
  const GuestSpending& spending() const { return _spending; }
  bool qrShown() const { return _qrShown; }
  bool qrLoading() const { return _qrLoading; }
  const std::optional<Json>& qrCodes() const { return _qrCodes; }
  bool closed() const { return _closed; }
  const std::shared_ptr<sales::Check>& checkCopy() const { return _checkCopy; }
  keyboard::VirtualKeyboardTextField* phoneField() const { return _phoneField; }
  CameraScannerView* cameraView() const { return _camera; }

  // The QR code of `text`, size × size with the margin, in `dark` on `light`.
  static QImage qrImage(const QString& text, int size, const QColor& dark, const QColor& light);

 private:
  QCoro::Task<void> _lookUp(std::optional<QString> barcode, std::optional<QString> phone, bool fromScan);
  void _applyFoundGuest(const Json& found, bool created, bool fromScan);
  void _cancelDebounce();
  void _onClosed();
  void _refresh();
  void _buildGuestData(QVBoxLayout* column, bool wide);
  void _buildSpending(QVBoxLayout* column);
  void _buildGiftBar(QVBoxLayout* column);
  void _buildQrCodes(QVBoxLayout* column, bool wide);
  QString _currencySign() const;
  double _percentOfBonuses() const;
  bool _allowGuestCreation() const;
  bool _wide() const;

  AppStateModel& _state;
  std::shared_ptr<sales::Check> _check;
  std::shared_ptr<sales::Check> _checkCopy;
  GuestSheetResult _onResult;
  std::shared_ptr<guests::GuestsRepository> _guests;
  std::shared_ptr<queue::GiftCertificatesRepository> _gifts;

  std::optional<QString> _lastScanned;
  std::shared_ptr<sales::Guest> _guest;
  bool _searching = false;
  Outcome _outcome = Outcome::none;
  quint64 _debounce = 0;
  int _generation = 0;
  std::vector<Suggestion> _suggestions;
  bool _qrShown = false;
  bool _qrLoading = false;
  std::optional<Json> _qrCodes;
  GuestSpending _spending;
  bool _closed = false;
  scanning::ScannerChannel::Installed _scansBefore;  // given back when the sheet goes
  bool _settingPhone = false;  // the sheet puts a phone into the field: no new search

  CameraScannerView* _camera = nullptr;
  keyboard::KeyboardTextController* _phone = nullptr;
  keyboard::VirtualKeyboardTextField* _phoneField = nullptr;
  LoadingWidget* _phoneSpinner = nullptr;
  IconView* _phoneStatus = nullptr;
  QWidget* _dynamic = nullptr;
  QVBoxLayout* _dynamicColumn = nullptr;
  SoundPlayer* _player = nullptr;
};

}  // namespace zelmora::ui
