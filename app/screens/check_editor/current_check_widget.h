#pragma once
// The check editor: the right-hand panel of the orders page in which the open
// check is shown and worked on, and the preorder block of the reservation
// editor. At every repaint it chooses what the panel shows: the two
// reservation-print buttons, the waiting view of an unresolved card payment,
// the blocked-check panel, the shift-opening column, the empty editor that
// opens a new check, or the check with its lines and footer.
//
// In current-check mode the view repaints only when one of its selected
// values of the state object changes, never on every notice.

#include "components/screen.h"
#include "records/sales_fwd.h"
#include "screens/check_editor/current_check_item_widget.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace zelmora::ui {

class CurrentCheckWidgetState;

struct CurrentCheckWidgetInputs {
  using CheckPtr = std::shared_ptr<sales::Check>;
  // Reservation-print mode: asked for the check to print (none prints nothing).
  std::function<QCoro::Task<CheckPtr>(QString action)> reservationPrint;
  bool printDisabled = false;
  // Preorder mode: the check edited in memory.
  CheckPtr ownCheck;
  std::optional<double> selectedServingNumber;
  std::optional<double> selectedGuestNumber;
  std::function<void(std::optional<double> servingNumber, std::optional<double> guestNumber)> onPreorderSelection;
  std::function<void()> onChange;
  QString title;
  bool preorderSaving = false;
  std::function<void()> onSavePreorder;
  CurrentCheckItemInputs::TapCallback onLineSelected;
  std::function<void()> resetMenu;
  std::function<void()> clearSelection;
  std::function<void()> showMenu;
  std::function<void()> afterPayment;
  std::optional<QString> selectedLineId;
};

class CurrentCheckWidget final : public Screen {
  Q_OBJECT

 public:
  using CheckPtr = std::shared_ptr<sales::Check>;
  using CheckList = std::vector<CheckPtr>;

  enum class Content { reservationPrint, pendingPayment, preorder, blocked, shiftOpening, emptyEditor, check };

  CurrentCheckWidget(AppStateModel& model, CurrentCheckWidgetInputs inputs = {}, QWidget* parent = nullptr);
  ~CurrentCheckWidget() override;

  CurrentCheckWidgetState& editorState() const { return *_state; }
  const CurrentCheckWidgetInputs& inputs() const { return _inputs; }
  // The page rebuilt the editor with other inputs: the state stays.
  void setInputs(CurrentCheckWidgetInputs inputs);
  Content content() const { return _content; }
  bool checkHasProducts() const;
  // The checks the check selector offers.
  CheckList selectorChecks() const;
  // The reservation-print buttons' action.
  QCoro::Task<void> printReservation(QString action);
  // The pay button's action: the payment page, then the page's selection cleared.
  QCoro::Task<void> openPayment(CheckPtr check);
  // Repaints now (tests; the screen repaints by itself on its notices).
  void repaintNow() { rebuild(); }

  // The line views of the lists. While the shown check stays the same object
  // and nothing around its lines changed, a repaint rebuilds only the views
  // whose line changed (through `rebuildView`, with the line as it is now);
  // the rest stay as painted.
  using LineViewFactory = std::function<CurrentCheckItemWidget*(std::shared_ptr<sales::Product> line)>;
  void registerLineView(CurrentCheckItemWidget* view, LineViewFactory rebuildView);
  // The engine of the repaint in progress, inside its quote scope; null outside a repaint.
  const pricing::PricingEngine* listEngine() const { return _listEngine; }
  // Line views the last repaint built (all of them after a full one).
  int lineViewsBuilt() const { return _lineViewsBuilt; }
  bool lastRepaintInPlace() const { return _lastInPlace; }

  // Parts other screens of the editor fill; each answers a widget or null.
  struct Parts {
    std::function<QWidget*(CurrentCheckWidget&, const CheckList& checks, CheckPtr edited)> checkSelector;
    std::function<QWidget*(CurrentCheckWidget&)> tableName;
    std::function<QWidget*(CurrentCheckWidget&)> businessUnitList;
    std::function<QWidget*(CurrentCheckWidget&)> shiftOpening;
    std::function<QWidget*(CurrentCheckWidget&, CheckPtr check)> servingsList;
    std::function<QWidget*(CurrentCheckWidget&, CheckPtr check)> addServingButton;
    std::function<QWidget*(CurrentCheckWidget&, CheckPtr check)> badgeField;
    std::function<QWidget*(CurrentCheckWidget&, CheckPtr check)> commentField;
    std::function<QWidget*(CurrentCheckWidget&, CheckPtr check)> discountsAndCheckMove;
    // The comment button's press (loading or saving the two fields); none: only the flag turns over.
    std::function<void(CurrentCheckWidget&)> commentToggle;
    // True while the shift-opening panel is open (the show-menu button then hides on phones).
    std::function<bool(CurrentCheckWidget&)> shiftOpeningPanelOpen;
  };
  static Parts& parts();

 protected:
  void rebuild() override;

 private:
  void _subscribe();
  bool _isPhone() const;
  QWidget* _buildReservationPrint();
  QWidget* _buildPreorder();
  QWidget* _buildShiftOpeningColumn();
  QWidget* _buildEmptyEditor(const CheckList& selector);
  QWidget* _buildCurrentCheckStack(const CheckList& selector);
  QWidget* _buildLineArea(const CheckPtr& check);
  QWidget* _buildQuickCheckMode(const CheckPtr& check);
  QWidget* _buildTableCheckMode(const CheckPtr& check);
  QWidget* _buildProductRows(const CheckPtr& check);
  QWidget* _buildMobileViewChoiceButton(std::function<void()> action);
  QWidget* _buildCheckFooter(const CheckPtr& check);
  QWidget* _buildFloatingButtons(QWidget* stack, const CheckPtr& check);
  QCoro::Task<void> _openDiscountPanel();
  bool _refreshInPlace();
  // One line as its view shows it: the line's fields and its highlight.
  struct LineShown {
    Json line;
    bool selected = false;
    bool operator==(const LineShown&) const = default;
  };
  // Where a line stands in the stack: its serving and its guest (-1: none).
  struct LineSlot {
    QString id;
    double serving = -1;
    double person = -1;
    bool operator==(const LineSlot&) const = default;
  };
  // All the check stack shows but its lines' own fields.
  struct FrameShown {
    Json check;  // the check's fields without its lines
    std::vector<LineSlot> places;
    std::vector<std::pair<QString, QString>> offered;  // the selector's checks: technical and human names
    bool commentEditing = false;
    bool discountPanelOpen = false;
    bool creating = false;
    bool phone = false;
    bool tableMode = false;
    double selectedServing = -1;
    double selectedPerson = -1;
    QString staffId;
    quint64 inputsGeneration = 0;
    bool operator==(const FrameShown&) const = default;
  };
  struct CheckShown {
    FrameShown frame;
    std::shared_ptr<std::map<QString, Json>> lines;  // uniqueIdInCheck -> the line's fields
    bool complete = true;                            // every line has an id of its own
  };
  CheckShown _shownOf(const sales::Check& check) const;
  QCoro::Task<void> _leaveBlockedCheck();

  AppStateModel& _model;
  CurrentCheckWidgetInputs _inputs;
  CurrentCheckWidgetState* _state;
  QVBoxLayout* _root = nullptr;
  QWidget* _shown = nullptr;
  Content _content = Content::emptyEditor;

  struct LineView {
    QPointer<CurrentCheckItemWidget> view;
    QString key;
    LineShown shown;
    LineViewFactory rebuild;
  };
  std::vector<LineView> _lineViews;
  // What the shown check stack was built from: the check object, and all it shows but the lines.
  std::shared_ptr<sales::Check> _stackCheck;
  FrameShown _frameShown;
  std::shared_ptr<const std::map<QString, Json>> _buildingLines;  // key -> line fields, while building
  QPointer<QWidget> _footer;
  const pricing::PricingEngine* _listEngine = nullptr;
  bool _refreshing = false;
  bool _lastInPlace = false;
  int _lineViewsBuilt = 0;
  quint64 _inputsGeneration = 0;
};

}  // namespace zelmora::ui
