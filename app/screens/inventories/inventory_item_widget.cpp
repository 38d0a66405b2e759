/*
 * Shows one inventory checklist as a card and starts it or resumes it in the runner page. A model
 * notice, a reload or a press leads to the same rebuild, which compares a snapshot of what should
 * be visible with the last one and touches the widgets on a difference. The checklist object is
 * shared with the runner, so progress made there shows here at the next rebuild. Starting is
 * asynchronous and may outlive the card, while continuing opens the runner at once.
 */
#include "screens/inventories/inventory_item_widget.h"

#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "screens/inventories/inventories_theme.h"
#include "screens/inventories/inventory_icons.h"
#include "screens/inventory_runner/inventory_runner_page.h"
#include "services/stock/inventories_repository.h"
#include "state/app_state_model.h"

#include <qcoro/qcorotask.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

using stock::InventoryChecklist;

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

QString inventoryDateText(const DateTime& instant, const QString& languageTag) {
  // The wall-clock fields go to ICU as a GMT instant, so its own zone cannot shift them.
  const DateTime local = instant.toLocal();
  // A local time of 14:05 becomes 14:05 UTC here, a different instant with the same clock fields;
  // formatted in GMT below, it reads 14:05 again.
  const DateTime wall =
      DateTime::utc(local.year(), local.month(), local.day(), local.hour(), local.minute(), local.second());
  UErrorCode status = U_ZERO_ERROR;
  // An empty tag falls back to Russian. The numbers keyword keeps Latin digits in languages whose
  // locale data prefers other ones, as in "ar@numbers=latn".
  const QByteArray tag = (languageTag.isEmpty() ? QByteArrayLiteral("ru") : languageTag.toLatin1()) + "@numbers=latn";
  icu::SimpleDateFormat format(icu::UnicodeString(u"HH:mm, dd MMMM"), icu::Locale(tag.constData()), status);
  // If ICU cannot build the format, the text shrinks to the time without the date, for example
  // "09:05".
  if (U_FAILURE(status)) return twoDigits(local.hour()) + u':' + twoDigits(local.minute());
  // The format takes ownership of the new time zone, so it must not be deleted here.
  format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT")));
  icu::UnicodeString out;
  format.format(double(wall.millisecondsSinceEpoch()), out);
  // The length is passed because ICU's buffer need not end in a null character. Both sides hold
  // 16-bit UTF-16 units, which is what allows the cast, and QString copies them before the ICU
  // string goes away.
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

QString inventoryChecklistTitle(const AppStateModel& model, const InventoryChecklist& checklist) {
  QString inside;
  if (const auto organization = model.getOrganizationById(checklist.organizationId)) inside = organization->spotName;
  // The warehouse is named from two warehouses upwards: "Bar (Centre)" with one, "Bar (Centre,
  // Cellar)" with two.
  if (model.getWarehousesByOrganizationId(checklist.organizationId).size() >= 2) {
    inside += QStringLiteral(", ");
    if (const auto warehouse = model.getStockWarehouse(checklist.organizationId, checklist.warehouseId)) {
      inside += warehouse->name;
    }
  }
  return checklist.name + QStringLiteral(" (") + inside + u')';
}

InventoryItemWidget::InventoryItemWidget(AppStateModel& model, std::shared_ptr<InventoryChecklist> checklist,
                                         std::function<void()> onInventoryUpdated, QWidget* parent)
    : Screen(parent),
      _model(model),
      _checklist(std::move(checklist)),
      _onInventoryUpdated(std::move(onInventoryUpdated)),
      _repository(std::make_shared<stock::InventoriesRepository>()) {
  setObjectName(QStringLiteral("inventoryItemWidget"));
  // The rounded background comes from paintEvent, so a style sheet must not fill the rectangle
  // behind it.
  setAttribute(Qt::WA_StyledBackground, false);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(8);

  auto* first = new QHBoxLayout;
  first->setSpacing(10);
  _title = new QLabel;
  _title->setObjectName(QStringLiteral("inventoryTitle"));
  _title->setWordWrap(true);
  _title->setFont(theme::font(16, QFont::Bold));
  first->addWidget(_title, 1);
  _iconBox = new QWidget;
  _iconBox->setFixedSize(28, 28);
  new QHBoxLayout(_iconBox);
  _iconBox->layout()->setContentsMargins(0, 0, 0, 0);
  first->addWidget(_iconBox, 0, Qt::AlignTop);
  column->addLayout(first);

  _dates = new QVBoxLayout;
  _dates->setSpacing(2);
  column->addLayout(_dates);

  _secondRow = new QWidget;
  _secondRow->setObjectName(QStringLiteral("inventorySecondRow"));
  auto* row = new QHBoxLayout(_secondRow);
  row->setContentsMargins(0, 4, 0, 0);
  _button = new QPushButton;
  _button->setObjectName(QStringLiteral("inventoryButton_") + _checklist->id.value_or(QString()));
  _button->setCursor(Qt::PointingHandCursor);
  _button->setMinimumHeight(44);
  _button->setFont(theme::font(16, QFont::ExtraBold));
  connect(_button, &QPushButton::clicked, this, [this] { press(); });
  _spinner = new LoadingWidget(36, 0, theme::green);
  _spinner->setObjectName(QStringLiteral("inventorySpinner"));
  row->addStretch(1);
  row->addWidget(_button);
  row->addWidget(_spinner);
  row->addStretch(1);
  column->addWidget(_secondRow);

  // The title's organization and warehouse (references, or a full pass), the staff member's roles (session).
  listenTo(model, area::session | area::references);
  // No snapshot exists yet, so this first pass cannot return early and fills in the labels, icon
  // and button.
  rebuild();
}

InventoryItemWidget::~InventoryItemWidget() = default;

// Visibility is asked relative to the card, so the answer reflects the button's own state even
// while the card or its page is not on screen.
QPushButton* InventoryItemWidget::button() const { return _button->isVisibleTo(this) ? _button : nullptr; }

QStringList InventoryItemWidget::dateLines() const {
  QStringList out;
  for (int i = 0; i < _dates->count(); ++i)
    if (auto* label = qobject_cast<QLabel*>(_dates->itemAt(i)->widget())) out << label->text();
  return out;
}

void InventoryItemWidget::rebuild() {
  const auto& t = l10n::l10n(this);
  const InventoryChecklist& c = *_checklist;
  const bool dark = theme::isDarkMode();
  // The button needs three things together: a checklist that is not finished, a staff member with
  // access to it, and at least one item to count.
  const bool offered = c.status != InventoryChecklist::finishedStatus() &&
                       _model.staffHasAccessToThisInventoryCheklist(c) && !c.items.empty();
  // The snapshot must hold whatever the code below shows; a value left out would not refresh the
  // card when it alone changed. The texts are compared by address, so a different set of texts
  // counts as a change.
  Shown now{&t, dark, inventoryChecklistTitle(_model, c), c.status, c.startedDateTime, c.finishedDateTime,
            c.items.empty(), offered, _busy};
  if (_shown == now) return;
  _shown = std::move(now);
  ++_contentChanges;
  _title->setText(_shown->title);
  _title->setStyleSheet(QStringLiteral("color:%1;").arg(dark ? theme::white.name() : theme::ink.name()));

  InventoryGlyph glyph = InventoryGlyph::Rocket;
  QColor color = theme::green;
  if (c.status == InventoryChecklist::finishedStatus()) {
    glyph = InventoryGlyph::CheckCircle;
    color = inventoryDoneGrey;
  } else if (c.status == InventoryChecklist::inProgressStatus()) {
    glyph = InventoryGlyph::Speedometer;
    color = inventoryYellow;
  }
  // Each glyph goes with one colour in the choice above, so comparing the glyph is enough to know
  // whether the icon is out of date. Deleting the old widget also takes it out of the layout.
  if (!_statusIcon || _statusIcon->glyph() != glyph) {
    delete _statusIcon;
    _statusIcon = new InventoryGlyphView(glyph, 26, color);
    _statusIcon->setObjectName(QStringLiteral("inventoryStatusIcon"));
    _iconBox->layout()->addWidget(_statusIcon);
  }

  // takeAt hands over the layout item but not the label in it, which still belongs to the card.
  // Both are deleted, or old lines would stay visible under the new ones.
  while (QLayoutItem* item = _dates->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  QStringList lines;
  if (c.status == InventoryChecklist::waitingStatus()) {
    lines << (c.items.empty() ? t.terminal450c3880fb()    // "В этой инвентаризации нет ингредиентов."
                              : t.terminal6ce16491ae());  // "Ожидает прохождения."
  }
  const QString language = t.localeName();
  if (c.startedDateTime) lines << t.terminal93a8c448b3(inventoryDateText(*c.startedDateTime, language));  // "Начата в {0}"
  // An end date alone is not enough: the line also needs the finished status, so a checklist in
  // another status does not show one.
  if (c.finishedDateTime && c.status == InventoryChecklist::finishedStatus()) {
    lines << t.terminaleb8f3fd7b7(inventoryDateText(*c.finishedDateTime, language));  // "Закончена в {0}"
  }
  for (const QString& line : lines) {
    auto* label = new QLabel(line);
    label->setObjectName(QStringLiteral("inventoryDateLine"));
    label->setWordWrap(true);
    label->setFont(theme::font(13));
    label->setStyleSheet(QStringLiteral("color:%1;").arg(theme::tabLabelGrey.name()));
    _dates->addWidget(label);
  }

  const bool inProgress = c.status == InventoryChecklist::inProgressStatus();
  _spinner->setVisible(_busy);
  _button->setVisible(!_busy && offered);
  _button->setText(inProgress ? t.terminalc2b4237e96()    // "ПРОДОЛЖИТЬ"
                              : t.terminal8f4c071c3f());  // "ПОЕХАЛИ!"
  const QColor fill = inProgress ? inventoryYellow : theme::green;
  _button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;padding:0 28px;}"
                                        "QPushButton:pressed{background:%3;}")
                             .arg(fill.name(), inProgress ? theme::ink.name() : theme::white.name(),
                                  fill.darker(115).name()));
  // The button's 44 plus the row's top margin of 4 make 48. Holding that height while busy keeps
  // the row from shrinking when the spinner takes the button's place.
  _secondRow->setMinimumHeight(_busy || offered ? 48 : 0);
  update();
}

void InventoryItemWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::isDarkMode() ? inventories_theme::cardDark : theme::white);
  // The half-pixel inset keeps the antialiased edge inside the widget, where it is not clipped.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// Continuing is synchronous, so the busy flag is set and cleared around the call. Starting leaves
// it set until the coroutine has its answer, which blocks a second press meanwhile. A status that
// is neither finished nor in progress takes the starting path.
void InventoryItemWidget::press() {
  if (_busy) return;
  const auto& status = _checklist->status;
  if (status == InventoryChecklist::finishedStatus()) return;
  if (status == InventoryChecklist::inProgressStatus()) {
    _busy = true;
    continueInventoryChecklist();
    _busy = false;
    rebuild();
    return;
  }
  _busy = true;
  rebuild();
  // The coroutine runs at once up to its first wait, and QCoro lets it go on after this handle is
  // destroyed.
  QCoro::Task<void> starting = startInventoryChecklist();
}

QCoro::Task<void> InventoryItemWidget::startInventoryChecklist() {
  QPointer<InventoryItemWidget> self(this);
  // Kept apart from the card: the page's reload below may replace it.
  const std::shared_ptr<InventoryChecklist> checklist = _checklist;
  const std::function<void()> onUpdated = _onInventoryUpdated;
  AppStateModel& model = _model;
  // Looked up before the wait, since finding it needs a living card. The guarded pointer turns
  // null if the navigator itself is deleted meanwhile.
  QPointer<Navigator> navigator = Navigator::of(this);
  // The request outlives a card deleted meanwhile.
  const std::shared_ptr<stock::InventoriesRepository> repository = _repository;
  // The status changes before the request so that the request is built from a checklist already in
  // progress and the card shows the new state without waiting.
  checklist->status = InventoryChecklist::inProgressStatus();
  rebuild();
  const auto& staff = model.getAuthenticatedStaffMember();
  const QString staffName = staff ? staff->name : QString();
  QCoro::Task<Json> sending = repository->updateInventoryChecklistState(
      model.mobileApiHost(), *checklist, staffName, QString::fromLatin1(stock::kUpdateStartedDateTime));
  const Json answer = co_await std::move(sending);
  Q_UNUSED(answer);  // a failed start is not reported: the reload shows what the cloud holds
  // From here on the card may be gone: its members are reached through the guard, and the rest
  // uses the local copies.
  if (self) {
    self->_busy = false;
    self->rebuild();
  }
  // The callback runs before the runner is pushed, and the runner gets the local checklist, so it
  // works on the same object even if the callback replaced this card.
  if (onUpdated) onUpdated();
  if (!navigator) co_return;
  navigator->push(new InventoryRunnerPage(model, checklist, onUpdated), {.name = QStringLiteral("InventoryRunnerPage")});
}

void InventoryItemWidget::continueInventoryChecklist() { openRunner(); }

// The runner receives the card's own checklist pointer, not a copy, and so opens at the item index
// stored in it. Without a navigator nothing happens.
void InventoryItemWidget::openRunner() {
  Navigator* navigator = Navigator::of(this);
  if (!navigator) return;
  navigator->push(new InventoryRunnerPage(_model, _checklist, _onInventoryUpdated),
                  {.name = QStringLiteral("InventoryRunnerPage")});
}

}  // namespace zelmora::ui
