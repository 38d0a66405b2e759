#pragma once
// The kitchen check card: one check on the kitchen screen, its lines grouped
// by serving with their cooking timers. The grid creates one card per check,
// keyed by checkTechnicalName, and hands it a changed check with setCheck();
// the card keeps its running finish feedback across that. Rows and the
// comment map are prepared on creation and on setCheck() only; painting
// reads what was prepared.

#include "records/number.h"
#include "records/sales_fwd.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace zelmora {
class AppStateModel;
class ClockTimer;
}  // namespace zelmora
class QPainter;

namespace zelmora::ui {

class KitchenItemWidgetState;

class KitchenItemWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 longPressMs = 500;

  KitchenItemWidget(AppStateModel& model, std::shared_ptr<sales::Check> check, QWidget* parent = nullptr);
  ~KitchenItemWidget() override;

  // The grid's identity of the card: the check's checkTechnicalName.
  const QString& key() const { return _key; }
  const std::shared_ptr<sales::Check>& check() const { return _check; }
  // A new configuration for the same card (the grid's rebuild after a notice):
  // comments and rows are prepared again, sweeps and presses go on. The card is
  // laid out and painted again only when what it shows changed (the check's
  // contents, its total, a timer's minute or colour), or with `force` (a new
  // language or theme).
  void setCheck(std::shared_ptr<sales::Check> check, bool force = false);
  // Layouts and paints since the card was made (tests count them).
  int contentChanges() const { return _contentChanges; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

  KitchenItemWidgetState& state() { return *_state; }
  const KitchenItemWidgetState& state() const { return *_state; }

  // Where a line, an image or a retry button sits at the current width (tests tap them).
  enum class HitKind { line, constructor, image, labelRetry };
  struct Hit {
    HitKind kind;
    QRect rect;
    std::shared_ptr<sales::ProductDateTimesObject> record;
    std::shared_ptr<sales::Product> product;
  };
  std::vector<Hit> hits() const;
  // The texts the card paints, in order (tests read them).
  QStringList paintedTexts() const;
  // Whether taps finish lines: a terminal signed in, no staff member.
  bool terminalMode() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  friend class KitchenItemWidgetState;
  struct Pass;

  // Lays the card out at `width`; paints when `painter` is set. Answers the height.
  int _render(QPainter* painter, int width, std::vector<Hit>* hits, QStringList* texts) const;
  void _contentChanged();
  void _animationStarted();
  void _tick();
  bool _animating() const;
  void _longPress();

  AppStateModel& _model;
  std::shared_ptr<sales::Check> _check;
  QString _key;
  std::unique_ptr<KitchenItemWidgetState> _state;
  // What the card shows, compared on every setCheck(): the check's stored form when the
  // grid hands a new object, the fields a finish changes in place when it hands the same one,
  // and the timers the clock moves on.
  struct RecordStamp {
    const void* record = nullptr;
    sales::Number quantity;
    sales::Number cancelled;
    std::optional<DateTime> printed;
    std::optional<DateTime> finished;
    std::optional<sales::Number> serving;
    std::optional<sales::Number> person;
    bool operator==(const RecordStamp&) const = default;
  };
  struct Shown {
    std::vector<RecordStamp> records;
    std::vector<const void*> lines;
    std::optional<DateTime> closed;
    std::optional<DateTime> makeUntil;
    std::optional<sales::Number> paid;
    QString total;
    std::vector<std::tuple<qint64, qint64, bool, bool, QString>> times;
    bool operator==(const Shown&) const = default;
  };
  Shown _shownNow() const;
  Shown _shown;
  Json _shownCheck;
  // Until then no timer of the card reads otherwise (set with every look at what it shows).
  mutable qint64 _timesUntilUs = 0;
  int _contentChanges = 0;
  mutable int _cachedWidth = -1;
  mutable int _cachedHeight = 0;
  QTimer _frames;
  std::unique_ptr<ClockTimer> _longPressTimer;
  QPoint _pressAt;
  bool _pressing = false;
  bool _longPressed = false;
  QMetaObject::Connection _imageConnection;
  mutable QSet<QString> _imageUrls;  // the pictures of the last paint
};

}  // namespace zelmora::ui
