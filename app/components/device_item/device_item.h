#pragma once
// The card of one device on the devices page, bound or found: what is known
// about it, the binding form (name, business unit, cooking place, printer
// type, encoding and the switches), binding and unbinding in the cloud device
// registry, and a relay box's address refresh. A failed binding keeps the
// form and says so; a failed unbinding keeps the device and says so.
//
// It also tests the device itself: an InPas terminal's connection test,
// reports and totals over the terminal's TCP link, the test print of a
// receipt printer, a label printer or a fiscal register, and the bank totals
// of a Sber or PBF terminal or a kiosk.

#include "keyboard/keyboard_fwd.h"
#include "records/printer_device.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QCheckBox;
class QVBoxLayout;

namespace zelmora {
class AppStateModel;
}
namespace zelmora::references {
class DevicesRepository;
}
namespace zelmora::bank {
class BankTerminalService;
class InPasTotalsExchange;
struct InPasServiceRequest;
struct InPasTotalsResult;
}  // namespace zelmora::bank
namespace zelmora::labels {
class StickerPrinterConnection;
}
namespace zelmora::engine {
class BinaryMessenger;
}
namespace zelmora::fiscal_registers {
enum class BluetoothArgument;
}

namespace zelmora::ui {

class DeviceItem final : public QWidget {
  Q_OBJECT

 public:
  using DevicePtr = std::shared_ptr<sales::PrinterDevice>;

  static inline const QString failedBindingText =
      QStringLiteral("Не удалось подключить устройство. Проверьте связь и повторите попытку.");
  static inline const QString failedUnbindingText =
      QStringLiteral("Не удалось отключить устройство. Проверьте связь и повторите попытку.");
  static inline const QString noTerminalConnectionText = QStringLiteral("Ошибка: нет связи с терминалом.");
  static inline const QString noKioskConnectionText = QStringLiteral("Ошибка: нет связи с киоском.");
  static inline const QString kioskTotalsFailedText =
      QStringLiteral("Не прошла сверка итогов. Попробуйте снова через некоторое время.");
  // "Не удалось напечатать тестовый чек на принтере "<name>"."
  static QString testCheckFailedText(const QString& deviceName);
  // The test sticker waits this long after its connection closed.
  static constexpr qint64 stickerAfterCloseMs = 300;
  static constexpr qint64 inPasConnectTimeoutMs = 5000;
  static constexpr qint64 fiscalChannelWaitMs = 5000;

  DeviceItem(AppStateModel& model, DevicePtr device, bool busy, std::function<void()> onBound,
             std::function<void()> onUnbound, QWidget* parent = nullptr);
  ~DeviceItem() override;

  const DevicePtr& device() const { return _device; }
  void setBusy(bool busy);

  // ---- Card state, in its order ----
  bool isLoading = false;
  bool isNameValid = false;
  bool isBusinessUnitValid = false;
  bool isEditing = false;
  bool allTerminalsOfOrganizationSwitch = false;
  bool communicationThroughTrellionSwitch = false;
  bool printPrecheckSwitch = false;
  bool printReportsSwitch = false;
  std::optional<QString> deviceName;
  std::optional<QString> deviceCookingPlaceId;
  QString deviceEncoding = QStringLiteral("CP866");
  QString deviceSubType = QStringLiteral("POS_PRINTER");
  std::optional<QString> businessUnitId;
  bool isCheckingTotals = false;
  void setCheckingTotals(bool on) {
    isCheckingTotals = on;
    rebuild();
  }

  // ---- Fixed lists ----
  static QString getBankProtocolName(const std::optional<QString>& protocol);
  static QString getEncodingNameFromId(const std::optional<QString>& encoding);
  static QString getSubtypeNameFromId(const std::optional<QString>& subtype);
  QString getCookingPlaceNameFromId(const std::optional<QString>& id) const;

  void checkValidity();
  bool bindAllowed() const;
  bool canShowDisableButton() const;
  // The form's name field, as typed and as cleared.
  void setDeviceName(const QString& text);
  void openForm();    // ПОДКЛЮЧЕНИЕ
  void cancelForm();  // ОТМЕНИТЬ
  // Choices of the pickers (what the sheets store).
  void chooseSubType(const QString& subtype);
  void chooseEncoding(const QString& encoding);
  void chooseCookingPlace(const QString& id);
  void chooseBusinessUnit(const QString& id);

  QCoro::Task<void> bindDeviceToCustomer();
  QCoro::Task<void> unbindDeviceFromCustomer();
  QCoro::Task<void> refreshTrellionIpAddress();  // ОБНОВИТЬ IP

  // ---- InPas terminal checks ----
  // The buttons: ТЕСТ СВЯЗИ (silent after a binding), КРАТКИЙ ОТЧЁТ / ПОЛНЫЙ ОТЧЁТ.
  void testInPasConnection(bool silent);
  void printInPasReport(bool full);
  // The jobs on the device's address and port; one runs at a time.
  void inPasStartListeningToTerminalAndCheckConnection(bool silentMode);
  void inPasStartListeningToTerminalAndCheckTotals();
  void inPasStartListeningToTerminalAndGetReport(const QString& kind);  // "20" or "21"
  // Stores field 27 as the device's terminal id in the registry.
  QCoro::Task<void> updateTerminalId(std::map<int, QString> fields);
  // Ends the running job without a word (dispose).
  void stopListeningToTerminal();
  bool inPasJobRunning() const;

  // ---- Test prints (ТЕСТОВЫЙ ЧЕК) ----
  QCoro::Task<void> runTestPrint();
  QCoro::Task<void> printTestCheck(std::optional<QString> address, std::optional<qint64> port);
  QCoro::Task<void> printTestSticker(std::optional<QString> address, std::optional<qint64> port);
  QCoro::Task<void> printFiscalTestCheck(std::optional<QString> bluetoothAddress, std::optional<QString> address,
                                         std::optional<qint64> port, std::optional<QString> serialNumber);
  QCoro::Task<void> printFiscalTestCheckStrikh(std::optional<QString> address);
  // Closes the test sticker's connection, if any.
  void _closeSocket();
  // The printing channel's messenger; null: the engine's.
  engine::BinaryMessenger* printingMessenger = nullptr;

  // ---- Bank totals (СВЕРКА ИТОГОВ) ----
  QCoro::Task<void> checkTotals();
  QCoro::Task<void> sberCheckTotalsThroughKiosk();
  QCoro::Task<void> startListeningToTerminalAndCheckTotals();
  QCoro::Task<void> sberCheckTotalsThroughTrellion();
  QCoro::Task<void> pbfCheckTotals();

  // What the card shows: the numbers of its rows (1 to 29) and the object names of its buttons,
  // top to bottom.
  std::vector<int> shownRows() const { return _shownRows; }
  QStringList shownButtons() const;
  QPushButton* button(const QString& objectName) const;
  bool isBound() const { return _device->bindedDateTime.has_value(); }
  keyboard::VirtualKeyboardTextField* nameField() const { return _nameField; }
  keyboard::KeyboardTextController* nameText() const { return _nameText; }

  void rebuild();

 private:
  void finishBinding();
  void resetAfterBinding();
  // The card busy while one InPas job runs, and idle again when it ends, with the no-connection message or not.
  void _runInPasJob(const bank::InPasServiceRequest& request, bool silentMode);
  void _endInPasJob(bool tellNoConnection);
  void _startInPasJob(const bank::InPasServiceRequest& request, bool silentMode);
  QCoro::Task<void> _inPasJobEnded(bank::InPasTotalsResult result, bool silentMode, bool afterBinding);
  // Ends a test print that failed after all: the test-print dialog and its log line.
  void _testPrintFailed(const QString& error);
  QCoro::Task<void> _callFiscalChannel(QString method, sales::PrinterDevice target, fiscal_registers::BluetoothArgument bluetooth);
  QWidget* makeRow(int number, QWidget* content);

  AppStateModel& _model;
  DevicePtr _device;
  bool _busy = false;
  std::function<void()> _onBound;
  std::function<void()> _onUnbound;
  // Shared with the card's requests, which may outlive it.
  std::shared_ptr<references::DevicesRepository> _repository;
  std::shared_ptr<bank::BankTerminalService> _bankService;
  // terminalSocket: the running InPas job holds the link and its timers.
  QPointer<bank::InPasTotalsExchange> _terminalJob;
  // Set while the binding's silent test runs: its answer ends the binding.
  bool _bindingTest = false;
  std::unique_ptr<labels::StickerPrinterConnection> _stickerSocket;
  keyboard::KeyboardTextController* _nameText = nullptr;
  keyboard::VirtualKeyboardTextField* _nameField = nullptr;
  QVBoxLayout* _outer = nullptr;
  QPointer<QWidget> _content;
  QPointer<QPushButton> _bindButton;
  std::vector<int> _shownRows;
};

}  // namespace zelmora::ui
