#pragma once
// The devices screen: on the left the devices bound to the terminal, in a
// list that reloads from the cloud; on the right the search actions, the
// manual search form, the search progress and the devices the last search
// found. On phones one panel at a time. The search itself is the page
// state's (DevicesPageState).

#include "components/page_screen.h"
#include "keyboard/keyboard_fwd.h"
#include "records/printer_device.h"
#include "screens/common/screen_forward.h"
#include "screens/devices/devices_page_state.h"
#include "utils/change_notifier.h"

#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

class DeviceItem;
class LoadingWidget;

// The refreshing list of bound devices.
class DevicesListWithRefresher final : public QWidget {
  Q_OBJECT

 public:
  DevicesListWithRefresher(AppStateModel& model, bool busy, QWidget* parent = nullptr);
  ~DevicesListWithRefresher() override;
  QCoro::Task<void> loadDevices();
  void setBusy(bool busy);
  bool isRefreshing() const { return _refreshing; }
  const std::map<sales::PrinterDevice*, QPointer<DeviceItem>>& cards() const { return _cards; }
  QScrollArea* scrollArea() const { return _scroll; }
  QLabel* emptyText() const { return _empty; }
  void rebuild();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppStateModel& _model;
  bool _busy = false;
  bool _refreshing = false;
  int _pressY = -1;
  QScrollArea* _scroll = nullptr;
  QVBoxLayout* _column = nullptr;
  LoadingWidget* _indicator = nullptr;
  QLabel* _empty = nullptr;
  std::map<sales::PrinterDevice*, QPointer<DeviceItem>> _cards;
  // What the cards show, in their order: a notice or reload that changes none of it touches no card.
  std::vector<Json> _builtDevices;
  std::vector<QPointer<DeviceItem>> _builtCards;
  bool _builtOnce = false;
  Subscription _subscription;
};

class DevicesPage final : public PageScreen {
  Q_OBJECT

 public:
  explicit DevicesPage(AppStateModel& model, QWidget* parent = nullptr);
  ~DevicesPage() override;

  DevicesPageState& state() const { return *_state; }
  std::shared_ptr<DevicesPageState> sharedState() const { return _state; }
  DevicesListWithRefresher* boundList() const { return _boundList; }
  bool restricted() const { return _restricted; }

  // The panel width rule.
  static double getLeftPanelSize(const QString& deviceMode, bool wide, double screenWidth, bool networkPanel);
  static bool isWide(double width, double height);
  static QString getDeviceTypeName(const std::optional<QString>& type);

  void setNetworkPanel(bool on);
  void setManualMode(bool on);
  void chooseDeviceType(const QString& type);
  void chooseBankProtocol(const QString& protocol);
  // The three flows of the buttons; none starts while busy.
  void startFullDiscovery();
  void startManualSearch();
  void startAutoRepair();

  QWidget* boundPanel() const { return _left; }
  QWidget* networkPanel() const { return _right; }
  QList<DeviceItem*> foundCards() const;
  keyboard::VirtualKeyboardTextField* addressField() const { return _addressField; }
  keyboard::VirtualKeyboardTextField* portField() const { return _portField; }
  keyboard::KeyboardTextController* addressText() const { return _addressText; }
  keyboard::KeyboardTextController* portText() const { return _portText; }

  void rebuild() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildActions(bool wide);
  QWidget* buildManualForm(bool wide);
  void rebuildFound(bool wide, bool landscape);
  QCoro::Task<void> pickDeviceType();
  QCoro::Task<void> pickBankProtocol();
  void reloadBound();

  AppStateModel& _model;
  std::shared_ptr<DevicesPageState> _state;
  bool _restricted = false;
  bool _networkPanel = false;
  QWidget* _left = nullptr;
  QWidget* _right = nullptr;
  QVBoxLayout* _leftColumn = nullptr;
  QVBoxLayout* _rightColumn = nullptr;
  DevicesListWithRefresher* _boundList = nullptr;
  QPointer<QWidget> _leftTop;
  QPointer<QWidget> _rightTop;
  QScrollArea* _foundScroll = nullptr;
  QPointer<QWidget> _foundContent;
  std::map<sales::PrinterDevice*, QPointer<DeviceItem>> _foundCards;
  // What the page's own widgets were last built from: a notice that changes none of it rebuilds
  // nothing, so a field being typed into keeps its place and its focus.
  struct Shape {
    int width = 0;
    int height = 0;
    bool busy = false;
    bool networkPanel = false;
    bool manualMode = false;
    bool dark = false;
    std::optional<QString> deviceType;
    std::optional<QString> bankProtocol;
    const void* texts = nullptr;
    std::vector<const sales::PrinterDevice*> found;
    bool operator==(const Shape&) const = default;
  };
  std::optional<Shape> _builtShape;
  struct LeftShape {
    bool phone = false;
    bool dark = false;
    const void* texts = nullptr;
    bool operator==(const LeftShape&) const = default;
  };
  LeftShape _builtLeft;
  keyboard::KeyboardTextController* _addressText = nullptr;
  keyboard::KeyboardTextController* _portText = nullptr;
  keyboard::VirtualKeyboardTextField* _addressField = nullptr;
  keyboard::VirtualKeyboardTextField* _portField = nullptr;
};

}  // namespace zelmora::ui
