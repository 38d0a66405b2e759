#pragma once
// The card of one device on the devices page, bound or found: what is known
// about it, the binding form (name, business unit, cooking place, printer
// type, encoding and the switches), binding and unbinding in the cloud device
// registry, and a relay box's address refresh. A failed binding keeps the
// form and says so; a failed unbinding keeps the device and says so.

#include "records/printer_device.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QWidget>

#include <functional>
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
namespace zelmora::keyboard {
class KeyboardTextController;
class VirtualKeyboardTextField;
}  // namespace zelmora::keyboard
namespace zelmora::references {
class DevicesRepository;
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

  // ---- Fixed lists ----
  static QString getBankProtocolName(const std::optional<QString>& protocol);
  static QString getEncodingNameFromId(const std::optional<QString>& encoding);
  static QString getSubtypeNameFromId(const std::optional<QString>& subtype);
  QString getCookingPlaceNameFromId(const std::optional<QString>& id) const;

  void checkValidity();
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

  // The device-checks members; until they are built they end at once.
  QCoro::Task<void> printTestCheck();
  QCoro::Task<void> testInPasConnection(bool silent);
  QCoro::Task<void> printInPasReport(bool full);
  QCoro::Task<void> checkTotals();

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
  QWidget* makeRow(int number, QWidget* content);

  AppStateModel& _model;
  DevicePtr _device;
  bool _busy = false;
  std::function<void()> _onBound;
  std::function<void()> _onUnbound;
  // Shared with the card's requests, which may outlive it.
  std::shared_ptr<references::DevicesRepository> _repository;
  keyboard::KeyboardTextController* _nameText = nullptr;
  keyboard::VirtualKeyboardTextField* _nameField = nullptr;
  QVBoxLayout* _outer = nullptr;
  QPointer<QWidget> _content;
  std::vector<int> _shownRows;
};

}  // namespace zelmora::ui
