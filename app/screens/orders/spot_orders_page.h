#pragma once
// The orders-on-the-spot page. On the till tab it shows the floor plan
// (table mode) while table mode is on and neither a table nor a check is
// chosen, else the order screen: the menu beside the check editor on tablets
// (the menu panel's width stored per orientation, resized by its handle), one
// of them at a time on phones. Opened for a reservation it edits the
// reservation's preorder in a check of its own and returns the saved
// reservation.

#include "components/tab_page.h"
#include "components/page_frame.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QMetaType>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace zelmora::reservations {
class ReservationsRepository;
}

namespace zelmora::ui {

class AppBar;
class CurrentCheckWidget;
struct CurrentCheckWidgetInputs;
struct QuickOrderMenuInputs;
class Navigator;
class Route;
class TableModeView;
class OrderPanelHandle;
class QuickOrderMenu;
class WarningStrip;

class SpotOrdersPage final : public TabPage {
  Q_OBJECT

 public:
  using ReservationPtr = std::shared_ptr<sales::Reservation>;
  using RepositoryPtr = std::shared_ptr<reservations::ReservationsRepository>;

  // The till tab's page.
  SpotOrdersPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  // The preorder of `reservation`, saved through `repository`.
  SpotOrdersPage(AppStateModel& model, ReservationPtr reservation, RepositoryPtr repository,
                 QWidget* parent = nullptr);
  ~SpotOrdersPage() override;

  // Opens the preorder page as a full-height sheet ("/reservationPreorder");
  // its result is the saved reservation (a ReservationPtr), null when closed.
  static Route* openReservationPreorder(Navigator* navigator, AppStateModel& model, ReservationPtr reservation,
                                        RepositoryPtr repository);

  void onTabSelected() override;

  bool isPreorder() const { return _reservation != nullptr; }
  AppBar* appBar() const { return _frame.appBar(); }
  QPushButton* staffNameButton() const { return _staffName; }
  QLabel* terminalNameLabel() const { return _terminalName; }
  QPushButton* closeButton() const { return _close; }
  TableModeView* tableMode() const { return _tableMode; }
  // Shown now: the plan, or the order screen.
  bool showsTableMode() const;
  // The order screen's parts; asking for one builds what is not built yet.
  QWidget* menuPane() { return builtOrderScreen()._menuPane; }
  QuickOrderMenu* quickOrderMenu() { return builtOrderScreen()._menu; }
  QWidget* checkPane() { return builtOrderScreen()._checkPane; }
  CurrentCheckWidget* checkEditor() { return builtOrderScreen()._editor; }
  OrderPanelHandle* panelHandle() { return builtOrderScreen()._handle; }
  WarningStrip* soonStrip() const { return _soon; }
  WarningStrip* exceededStrip() const { return _exceeded; }
  QWidget* updateStrip() const { return _update; }
  double panelWidth() const { return _panelWidth; }
  bool texturesPrecached() const { return _texturesPrecached; }
  bool saving() const { return _saving; }
  const std::shared_ptr<sales::Check>& preorderCheck() const { return _pageCheck; }
  std::optional<qint64> selectedServing() const { return _selectedServing; }
  std::optional<qint64> selectedGuest() const { return _selectedGuest; }
  // The check editor's title in the preorder setting.
  QString preorderTitle() const;

  // 0.69 × width − 20 when wide, else 0.56 × width − 20.
  static double getInitialLeftPanelWidth(bool wideLayout, double screenWidth);
  static bool isWideLayout(double width, double height);
  static bool isMobileTerminal(const QString& deviceMode);
  // Which of the two 24-hour strips the minutes left of the open shift show.
  struct ShiftStrips {
    bool soon = false;
    bool exceeded = false;
    bool operator==(const ShiftStrips&) const = default;
  };
  static ShiftStrips shiftStripsFor(qint64 minutesUntil24h);

  // Saves the preorder into the reservation; closes the page with it on success.
  QCoro::Task<void> saveReservationPreorder();

  // The handle's long press, as the handle reports it (window x).
  void startResizing();
  void resizeTo(double windowX);
  void endResizing();

 protected:
  void rebuild() override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent*) override { PageFrame::paintBackground(this); }

 private:
  void buildHomeBar();
  void buildPreorderBar();
  void buildBody();
  // The menu and the check editor, built a turn after the page while the plan
  // is shown (each costs most of a frame), at once when the screen is needed.
  void buildOrderMenu();
  void buildOrderEditor();
  void buildOrderScreenLater();
  SpotOrdersPage& builtOrderScreen();
  void readPanelWidthOnce();
  void layoutOrderMode();
  void precacheTableTextures();
  void signOutStaff();
  QString deviceMode() const;
  void openReservationForm(const QString& reservationId);
  CurrentCheckWidgetInputs editorInputs();
  QuickOrderMenuInputs menuInputs();

  AppStateModel& _model;
  ReservationPtr _reservation;
  RepositoryPtr _repository;
  PageFrame _frame;
  QPushButton* _staffName = nullptr;
  QString _staffNameShown;
  int _staffNameRoom = -1;
  QLabel* _terminalName = nullptr;
  QPushButton* _close = nullptr;
  QVBoxLayout* _column = nullptr;
  QWidget* _update = nullptr;
  std::optional<QString> _shownVersion;
  bool _updateBuilt = false;
  WarningStrip* _soon = nullptr;
  WarningStrip* _exceeded = nullptr;
  QStackedLayout* _main = nullptr;
  TableModeView* _tableMode = nullptr;
  QWidget* _orderScreen = nullptr;
  QWidget* _menuPane = nullptr;
  QuickOrderMenu* _menu = nullptr;
  QWidget* _checkPane = nullptr;
  OrderPanelHandle* _handle = nullptr;
  CurrentCheckWidget* _editor = nullptr;
  bool _editorPhone = false;
  std::shared_ptr<sales::Check> _pageCheck;
  std::optional<qint64> _selectedServing;
  std::optional<qint64> _selectedGuest;
  double _panelWidth = 0;
  bool _dependenciesRead = false;
  bool _texturesPrecached = false;
  bool _precacheScheduled = false;
  bool _resizing = false;
  bool _checkShown = false;
  bool _saving = false;
};

}  // namespace zelmora::ui

Q_DECLARE_METATYPE(std::shared_ptr<zelmora::sales::Reservation>)
