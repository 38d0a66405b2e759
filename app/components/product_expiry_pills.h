#pragma once
// The expiry batches of a product's recipe ingredients that one organization
// holds, coloured by how close the expiry is: one rounded pill per batch in a
// horizontally scrolling row (the product selector), or one short text line
// per batch (the stop-list rows). A single timer repaints the component when
// the next batch changes colour; nothing polls in between.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/change_notifier.h"
#include "utils/date_time.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QScrollArea;

namespace zelmora::ui {

// One batch as shown.
struct ExpiryBatchView {
  enum class State { undated, expired, soon, fine };
  State state = State::undated;
  QColor color;
  QString ingredientName;
  QString amountText;  // "1,5 кг"
  QString expiryText;  // "Годен до 00:30, 02.05.24"
  // When this batch changes colour next; none once expired or undated.
  std::optional<DateTime> nextChange;
};

// Less than this before the expiry a batch is amber.
inline constexpr qint64 expirySoonUs = 6LL * 3600 * 1000000;

// The batches of `product` held by `organizationId` that belong to its recipe
// and have a quantity above 0, in list order. `timeZone`: the organization's
// zone when it has one (an empty or unknown name gives UTC); none: the
// terminal's local time. `context` picks the interface language.
std::vector<ExpiryBatchView> productExpiryBatches(const sales::Product& product, const QString& organizationId,
                                                  const DateTime& now, const std::optional<QString>& timeZone,
                                                  const QObject* context);
// How many batches productExpiryBatches shows, without reading their dates.
int productExpiryBatchCount(const sales::Product& product, const QString& organizationId);
// The same with the id already in UTF-8, for counting over many products.
int productExpiryBatchCount(const sales::Product& product, const std::string& organizationKey);
// The colour of a text line: amber reads darker on a light background.
QColor expiryTextLineColor(const ExpiryBatchView& view, bool dark);
// The platform timer takes at most this many milliseconds; a later change is waited for in steps.
inline constexpr qint64 expiryTimerStepMs = 2147483647;

class ProductExpiryPills final : public QWidget {
  Q_OBJECT

 public:
  enum class Form { Pills, TextLines };

  // `organizationId` empty: nothing is shown. `fontSize`: of the text lines.
  ProductExpiryPills(AppStateModel& model, QString productRealId, QString organizationId, QWidget* parent = nullptr,
                     Form form = Form::Pills, int fontSize = 12);
  static constexpr int textLinesGap = 2;  // above and below the text lines
  // The height of `lines` text lines of `fontSize`, with their gaps.
  static int textLinesHeight(int lines, int fontSize);
  ~ProductExpiryPills() override;

  // The batches shown now and when the row repaints next (tests).
  const std::vector<ExpiryBatchView>& batches() const { return _batches; }
  std::optional<DateTime> nextRefresh() const { return _nextRefresh; }
  Form form() const { return _form; }
  // The text lines as shown, with their colours.
  QStringList textLines() const;
  std::vector<QColor> textLineColors() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  // Dragging the row sideways scrolls it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _rebuild();
  void _cancelTimer();
  void _armTimer();

  AppStateModel& _model;
  QString _productRealId;
  QString _organizationId;
  Form _form = Form::Pills;
  int _fontSize = 12;
  QWidget* _lines = nullptr;
  const sales::Product* _shownProduct = nullptr;
  std::vector<ExpiryBatchView> _batches;
  std::optional<DateTime> _nextRefresh;
  quint64 _timer = 0;
  Subscription _subscription;
  QScrollArea* _scroll = nullptr;
  QWidget* _row = nullptr;
  QHBoxLayout* _rowLayout = nullptr;
  std::optional<qreal> _dragFromX;
  int _dragFromValue = 0;
};

}  // namespace zelmora::ui
