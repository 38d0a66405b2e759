#include "screens/shipments/recognition_operations_list.h"

#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/flow_layout.h"
#include "components/navigator.h"
#include "components/stock/stock_document_card.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "components/url_launcher.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "screens/shipments/shipment_scan_document_page.h"
#include "services/shipments/recognition_operations_repository.h"
#include "services/shipments/recognition_photos.h"
#include "services/stock/stock_document_costs.h"
#include "state/app_state_model.h"
#include "state/list_load_slot.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace zelmora::ui {

namespace {

constexpr const char* kFinishQuestion = "Вы уверены, что хотите остановить распознавание? Это действие необратимо.";

// The pictures this list has of its own: a photo and a document scanner.
enum class RecognitionGlyph { Photo, Scanner };

class RecognitionGlyphView final : public QWidget {
 public:
  RecognitionGlyphView(RecognitionGlyph glyph, int size, QColor color, QWidget* parent)
      : QWidget(parent), _glyph(glyph), _color(std::move(color)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = width();
    const auto at = [s](double x, double y) { return QPointF(x * s / 24, y * s / 24); };
    p.setPen(QPen(_color, std::max(1.4, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (_glyph == RecognitionGlyph::Photo) {
      p.drawRoundedRect(QRectF(at(3, 5), at(21, 19)), s / 10, s / 10);
      p.drawEllipse(at(9, 10), s / 12, s / 12);
      p.drawPolyline(QPolygonF(QList<QPointF>{at(4, 18), at(10, 13), at(14, 16), at(17, 13), at(20, 16)}));
      return;
    }
    // Four corner brackets around a page, a scan line across it.
    static constexpr std::array<std::array<double, 4>, 4> corners{
        {{3, 3, 1, 1}, {21, 3, -1, 1}, {3, 21, 1, -1}, {21, 21, -1, -1}}};
    for (const auto& [x, y, dx, dy] : corners) {
      p.drawLine(at(x, y), at(x + 5 * dx, y));
      p.drawLine(at(x, y), at(x, y + 5 * dy));
    }
    p.drawRect(QRectF(at(8, 6.5), at(16, 17.5)));
    p.drawLine(at(5, 12), at(19, 12));
  }

 private:
  RecognitionGlyph _glyph;
  QColor _color;
};

StockGlyph operationGlyph(const std::optional<QString>& status) {
  if (status == u"ocr_ok" || status == u"ocr_finished") return StockGlyph::TickCircle;
  if (status == u"ocr_fail") return StockGlyph::CrossCircle;
  return StockGlyph::Clock;
}

QColor operationColor(const std::optional<QString>& status, bool dark) {
  return QColor::fromRgba(AppStateModel::getRecognitionOperationStatusColor(status, dark));
}

// One metadata item: an optional glyph and a text, muted or in `color`.
QWidget* metaItem(QWidget* glyph, const QString& text, const QColor& color, QWidget* parent) {
  auto* pair = new QWidget(parent);
  pair->setObjectName(QStringLiteral("recognitionMetaItem"));
  auto* row = new QHBoxLayout(pair);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  if (glyph) {
    glyph->setParent(pair);
    row->addWidget(glyph);
  }
  auto* label = new QLabel(text, pair);
  label->setFont(theme::font(12, QFont::Medium));
  label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(color.name()));
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(label);
  return pair;
}

QPushButton* actionButton(const char* name, const QString& text, const QColor& color, int size, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(44);
  b->setFont(theme::font(size, QFont::Bold));
  b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:10px;padding:0 10px;}"
                                  "QPushButton:disabled{background:%2;}")
                       .arg(color.name(), theme::lightGrey.name(), theme::white.name()));
  return b;
}

QString operationKey(const stock::RecognitionOperation& operation, std::size_t index) {
  return operation.id ? QStringLiteral("id:") + *operation.id : QStringLiteral("#%1").arg(index);
}

}  // namespace

// ---- one card ------------------------------------------------------------------------------

RecognitionOperationListItem::RecognitionOperationListItem(AppStateModel& model,
                                                           std::shared_ptr<const stock::RecognitionOperation> operation,
                                                           std::function<void()> onChanged, QWidget* parent)
    : Screen(parent),
      _model(model),
      _operation(std::move(operation)),
      _onChanged(std::move(onChanged)),
      _repository(std::make_unique<stock::RecognitionOperationsRepository>()) {
  setObjectName(QStringLiteral("recognitionOperationListItem"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The card reads nothing of the state but the language and theme.
  listenTo(model, area::session);
  rebuild();
}

RecognitionOperationListItem::~RecognitionOperationListItem() = default;

void RecognitionOperationListItem::setRecognitionOperation(std::shared_ptr<const stock::RecognitionOperation> operation) {
  _operation = std::move(operation);
  rebuild();
}

void RecognitionOperationListItem::toggle() {
  _isExpanded = !_isExpanded;
  rebuild();
}

void RecognitionOperationListItem::rebuild() {
  const auto& t = l10n::l10n(this);
  const stock::RecognitionOperation& op = *_operation;
  const bool dark = theme::isDarkMode();
  const Shown now{_operation.get(), &t, dark, _isExpanded, _isFinishing,
                  windowDeviceMode(*this) == QStringLiteral("phonePortrait")};
  if (_card && _shown == now) return;
  _shown = now;
  ++_cardBuilds;
  const QColor color = operationColor(op.status, dark);
  QPointer<RecognitionOperationListItem> self(this);

  auto* card = new StockCardShell(this);
  card->setObjectName(QStringLiteral("recognitionOperationCard"));
  card->setFrame(stock::stockDocumentDecoration(dark, color));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 12, 14, 14);
  column->setSpacing(10);

  StockDocumentHeader::Fields header;
  header.title = op.createdDateTime ? stockDocumentDateText(*op.createdDateTime) : t.terminal089ab0c991();  // "Дата не указана"
  header.subtitle = l10n::localizeTerminalMessage(this, AppStateModel::getRecognitionOperationHumanStatus(op.status));
  header.icon = operationGlyph(op.status);
  header.color = color;
  header.isDark = dark;
  header.expanded = _isExpanded;
  header.onToggle = [self] {
    if (self) self->toggle();
  };
  header.toggleTooltip = _isExpanded ? t.terminalb4bf4695e7()   // "Скрыть действия"
                                     : t.terminalcb36a536c6();  // "Показать действия"
  _header = new StockDocumentHeader(std::move(header), card);
  column->addWidget(_header);

  // The metadata.
  const QColor muted = stockMutedColor(dark);
  auto* meta = new QWidget(card);
  meta->setObjectName(QStringLiteral("recognitionMetadata"));
  auto* flow = new FlowLayout(meta, 14, 4, FlowLayout::ItemHeight::ForWidth);
  _metadata.clear();
  const auto add = [&](QWidget* glyph, const QString& text, const QColor& c) {
    flow->addWidget(metaItem(glyph, text, c, meta));
    _metadata << text;
  };
  add(nullptr, QStringLiteral("№ ") + op.operationNumberText().value_or(QStringLiteral("—")), muted);
  if (op.staffName && !op.staffName->isEmpty()) add(new StockGlyphView(StockGlyph::Person, 15, muted, meta), *op.staffName, muted);
  if (op.sourceImageLinks.is_array()) {
    add(new RecognitionGlyphView(RecognitionGlyph::Photo, 15, muted, meta),
        t.terminalfe4384572a(qint64(op.sourceImageLinks.size())), muted);  // "Фотографий: {0}"
  }
  _pdf = nullptr;
  if (op.preprocessedPdfLink) {
    _pdf = new QPushButton(meta);
    _pdf->setObjectName(QStringLiteral("recognitionPdfLink"));
    _pdf->setFlat(true);
    _pdf->setCursor(Qt::PointingHandCursor);
    _pdf->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;padding:0;}"));
    auto* inner = new QHBoxLayout(_pdf);
    inner->setContentsMargins(0, 0, 0, 0);
    const QString text = t.terminal8395e7a271();  // "Посмотреть PDF"
    inner->addWidget(metaItem(new StockGlyphView(StockGlyph::Document, 15, theme::green, nullptr), text, theme::green, _pdf));
    _pdf->setMinimumSize(inner->sizeHint());
    connect(_pdf, &QPushButton::clicked, this, [self] {
      if (self) self->openPdf();
    });
    flow->addWidget(_pdf);
    _metadata << text;
  }
  column->addWidget(meta);

  // The actions, while expanded.
  _create = nullptr;
  _finish = nullptr;
  if (_isExpanded) {
    const int size = windowDeviceMode(*this) == QStringLiteral("phonePortrait") ? 12 : 14;
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    if (op.status == u"ocr_ok") {
      _create = actionButton("recognitionCreateShipment", t.terminale3a0b3d716(), theme::green, size, card);  // "СОЗДАТЬ ПОСТАВКУ"
      connect(_create, &QPushButton::clicked, this, [self] {
        if (self) self->openShipmentCreation();
      });
      actions->addWidget(_create, 1);
    }
    if (op.status != u"ocr_finished") {
      const bool closes = op.status == u"ocr_ok" || op.status == u"ocr_fail";
      _finish = actionButton("recognitionFinish", closes ? t.terminal5d5d86549e()    // "ЗАКРЫТЬ"
                                                         : t.terminal65dfa2cbab(),  // "ОСТАНОВИТЬ"
                             theme::red, size, card);
      _finish->setEnabled(!_isFinishing);
      connect(_finish, &QPushButton::clicked, this, [self] {
        if (!self) return;
        QCoro::Task<void> asking = self->askToFinish();
        Q_UNUSED(asking);
      });
      actions->addWidget(_finish, 1);
    }
    if (actions->count() > 0) column->addLayout(actions);
    else delete actions;
  }

  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  if (_card) {
    layout->removeWidget(_card);
    _card->hide();
    _card->deleteLater();
  }
  _card = card;
  layout->addWidget(card);
}

bool RecognitionOperationListItem::openPdf() {
  if (!_operation->preprocessedPdfLink) return false;
  const std::optional<QUrl> url = shipments::openableCloudLink(*_operation->preprocessedPdfLink);
  if (!url) return false;  // only the cloud's https links
  return openExternalUrl(*url);
}

void RecognitionOperationListItem::openShipmentCreation() {
  // A light haptic tick belongs here; terminals have no vibration motor.
  if (_operation->status != u"ocr_ok") return;
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  QPointer<RecognitionOperationListItem> self(this);
  ShipmentScanDocumentPage::Options options;
  options.recognitionOperation = _operation;
  options.onFinished = [self] {
    if (self && self->_onChanged) self->_onChanged();
  };
  auto* page = new ShipmentScanDocumentPage(_model, std::move(options));
  nav->push(page, {.name = QStringLiteral("RecognitionOperationsPage/") + _operation->id.value_or(QString())});
}

QCoro::Task<void> RecognitionOperationListItem::askToFinish() {
  // A light haptic tick belongs here; terminals have no vibration motor.
  if (_isFinishing) co_return;
  QPointer<RecognitionOperationListItem> self(this);
  QCoro::Task<bool> asking = DialogManager::showMaterialConfirmationDialog(this, QString::fromUtf8(kFinishQuestion), [self] {
    if (!self) return;
    QCoro::Task<void> finishing = self->finishRecognition();
    Q_UNUSED(finishing);
  });
  co_await std::move(asking);
}

QCoro::Task<void> RecognitionOperationListItem::finishRecognition() {
  if (_isFinishing) co_return;
  QPointer<RecognitionOperationListItem> self(this);
  _isFinishing = true;
  rebuild();
  const std::shared_ptr<const stock::RecognitionOperation> operation = _operation;  // as loaded
  QCoro::Task<bool> finishing = _repository->finishRecognitionOperation(_model.getCloudApiUrl(), *operation);
  co_await std::move(finishing);  // the reload shows what the cloud made of it
  if (!self) co_return;
  self->_isFinishing = false;
  self->rebuild();
  if (self->_onChanged) self->_onChanged();
}

// ---- the list ------------------------------------------------------------------------------

RecognitionOperationsList::RecognitionOperationsList(AppStateModel& model, QWidget* children, QWidget* parent)
    : Screen(parent), _model(model), _children(children) {
  setObjectName(QStringLiteral("recognitionOperationsList"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("recognitionOperationsScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("recognitionOperationsContent"));
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 16, 0, 0);
  outer->setSpacing(0);
  // The cards in the introduction's centred column, at most 600 wide.
  auto* centre = new QHBoxLayout;
  centre->setContentsMargins(20, 0, 20, 0);
  auto* cardsColumn = new QWidget(content);
  cardsColumn->setObjectName(QStringLiteral("recognitionOperationsColumn"));
  cardsColumn->setMaximumWidth(600);
  centre->addStretch(1);
  centre->addWidget(cardsColumn, 100);
  centre->addStretch(1);
  outer->addLayout(centre);
  _cardsLayout = new QVBoxLayout(cardsColumn);
  _cardsLayout->setContentsMargins(0, 0, 0, 0);
  _cardsLayout->setSpacing(10);

  _headerBox = new QWidget(cardsColumn);
  _headerBox->setObjectName(QStringLiteral("recognitionOperationsHeader"));
  _headerBox->setAttribute(Qt::WA_StyledBackground);
  auto* headerRow = new QHBoxLayout(_headerBox);
  headerRow->setContentsMargins(14, 12, 14, 12);
  headerRow->setSpacing(10);
  headerRow->addWidget(new RecognitionGlyphView(RecognitionGlyph::Scanner, 26, theme::green, _headerBox));
  _headerTitle = new QLabel(_headerBox);
  _headerTitle->setObjectName(QStringLiteral("recognitionOperationsTitle"));
  _headerTitle->setFont(theme::font(18, QFont::Bold));
  _headerTitle->setWordWrap(true);
  headerRow->addWidget(_headerTitle, 1);
  _cardsLayout->addWidget(_headerBox);

  _gap = new QWidget(content);
  _gap->setFixedHeight(14);
  outer->addWidget(_gap);
  _error = new QLabel(content);
  _error->setObjectName(QStringLiteral("recognitionOperationsError"));
  _error->setAlignment(Qt::AlignCenter);
  _error->setWordWrap(true);
  _error->setFont(theme::font(16, QFont::DemiBold));
  _error->setContentsMargins(30, 12, 30, 12);
  outer->addWidget(_error);
  _empty = new QLabel(content);
  _empty->setObjectName(QStringLiteral("recognitionOperationsEmpty"));
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setWordWrap(true);
  _empty->setFont(theme::font(20, QFont::DemiBold));
  _empty->setContentsMargins(30, 40, 30, 12);
  outer->addWidget(_empty);
  if (_children) {
    _children->setParent(content);
    outer->addWidget(_children, 1);
  } else {
    outer->addStretch(1);
  }
  _scroll->setWidget(content);
  layout->addWidget(_scroll);

  QPointer<RecognitionOperationsList> self(this);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    const QPointer<RecognitionOperationsList> list = self;  // the frame's own copy: the lambda may go first
    if (!list) co_return;
    QCoro::Task<void> loading = list->runLoads();
    co_await std::move(loading);
  });
  // The list shows its own load; only the language and theme come from the state.
  listenTo(model, area::session);
  rebuild();
  // The first load, with the indicator, after the first frame.
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    QCoro::Task<void> loading = self->loadRecognitionOperations(true);
    Q_UNUSED(loading);
  });
}

RecognitionOperationsList::~RecognitionOperationsList() = default;

QCoro::Task<void> RecognitionOperationsList::loadRecognitionOperations(bool showReload) {
  if (isDisposed()) co_return;
  if (_isLoading) {
    // The running load ends first; this one then runs, so the list shows the latest.
    _reloadQueued = true;
    co_return;
  }
  if (showReload && !_refresher->isRefreshing()) {
    _refresher->show();  // runs the load under the indicator
    co_return;
  }
  QCoro::Task<void> loading = runLoads();
  co_await std::move(loading);
}

QCoro::Task<void> RecognitionOperationsList::runLoads() {
  if (_isLoading) {
    _reloadQueued = true;
    co_return;
  }
  QPointer<RecognitionOperationsList> alive(this);
  do {
    _reloadQueued = false;
    _isLoading = true;
    _hasError = false;
    ++_loads;
    rebuild();
    try {
      QCoro::Task<ListLoad<Json>> loading = _model.loadRecognitionOperations();
      ListLoad<Json> answer = co_await std::move(loading);
      if (!alive || alive->isDisposed()) co_return;
      // A load the slot cancelled keeps what is shown.
      if (!answer.cancelled) {
        stock::RecognitionOperationList read;
        for (const Json& row : answer.value)
          read.push_back(stock::RecognitionOperation::fromJson(row, json::lenientText(row, "_id")));
        _operations = std::move(read);
      }
    } catch (...) {
      debugLog(u"Не удалось загрузить процессы распознавания: " + errorText(std::current_exception()));
      if (!alive || alive->isDisposed()) co_return;
      _hasError = true;
    }
    _isLoading = false;
  } while (_reloadQueued);
  rebuild();
}

std::vector<RecognitionOperationListItem*> RecognitionOperationsList::cards() const {
  std::vector<RecognitionOperationListItem*> out;
  for (std::size_t i = 0; i < _operations.size(); ++i) {
    const auto it = _cards.find(operationKey(*_operations[i], i));
    if (it != _cards.end() && it->second) out.push_back(it->second);
  }
  return out;
}

RecognitionOperationListItem* RecognitionOperationsList::cardOf(const QString& id) const {
  const auto it = _cards.find(QStringLiteral("id:") + id);
  return it == _cards.end() ? nullptr : it->second.data();
}

void RecognitionOperationsList::placeCards() {
  std::map<QString, QPointer<RecognitionOperationListItem>> kept;
  QPointer<RecognitionOperationsList> self(this);
  const auto reload = [self] {
    if (!self) return;
    QCoro::Task<void> loading = self->loadRecognitionOperations();
    Q_UNUSED(loading);
  };
  QWidget* column = _headerBox->parentWidget();
  for (std::size_t i = 0; i < _operations.size(); ++i) {
    const QString key = operationKey(*_operations[i], i);
    RecognitionOperationListItem* card = nullptr;
    if (const auto it = _cards.find(key); it != _cards.end() && it->second) {
      card = it->second;
      if (card->recognitionOperation() != _operations[i]) card->setRecognitionOperation(_operations[i]);
    } else {
      card = new RecognitionOperationListItem(_model, _operations[i], reload, column);
    }
    kept[key] = card;
    // Under the header box, in the cloud's order.
    if (_cardsLayout->indexOf(card) != int(i) + 1) {
      _cardsLayout->removeWidget(card);
      _cardsLayout->insertWidget(int(i) + 1, card);
    }
    card->show();
  }
  for (auto& [key, card] : _cards) {
    if (card && !kept.count(key)) {
      _cardsLayout->removeWidget(card);
      card->hide();
      card->deleteLater();
    }
  }
  _cards = std::move(kept);
}

void RecognitionOperationsList::rebuild() {
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  const QString text = dark ? theme::white.name() : theme::ink.name();
  const bool any = !_operations.empty();
  const bool haveChildren = _children != nullptr;
  placeCards();
  _headerBox->setVisible(any);
  _headerBox->parentWidget()->setVisible(any);
  _headerTitle->setText(t.terminal87d7ad0a31());  // "Ваши операции распознания"
  _headerTitle->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(text));
  _headerBox->setStyleSheet(QStringLiteral("#recognitionOperationsHeader{background:%1;border-radius:14px;}")
                                .arg(dark ? theme::darkSurface.name() : theme::stockCardFill.name()));
  _gap->setVisible(any && haveChildren);
  _error->setVisible(_hasError);
  _error->setText(t.terminal5976f1d85c());  // "Не удалось загрузить процессы распознавания. Потяните вниз, чтобы повторить."
  _error->setStyleSheet(QStringLiteral("color:%1;").arg(text));
  _empty->setVisible(!_isLoading && !_hasError && !any && !haveChildren);
  _empty->setText(t.terminal69959dff14());  // "У Вас нет запущенных операций распознавания поставок! 🤓"
  _empty->setStyleSheet(QStringLiteral("color:%1;").arg(text));
}

}  // namespace zelmora::ui
