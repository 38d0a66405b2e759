#include "screens/checklists/checklist_list_item.h"

#include "components/device_mode.h"
#include "components/elided_label.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/organization.h"
#include "screens/checklists/checklist_runner.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

using checklists::Checklist;

QString checklistTimeText(const DateTime& instant) {
  const DateTime local = instant.toLocal();
  return QStringLiteral("%1:%2, %3.%4")
      .arg(local.hour(), 2, 10, QLatin1Char('0'))
      .arg(local.minute(), 2, 10, QLatin1Char('0'))
      .arg(local.day(), 2, 10, QLatin1Char('0'))
      .arg(local.month(), 2, 10, QLatin1Char('0'));
}

ChecklistListItem::ChecklistListItem(AppStateModel& model, std::shared_ptr<Checklist> checklist,
                                     std::function<void()> onUpdate, QWidget* parent)
    : Screen(parent), _model(model), _checklist(std::move(checklist)), _onUpdate(std::move(onUpdate)) {
  setObjectName(QStringLiteral("checklistListItem"));
  setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);

  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  _status = new QLabel;
  _status->setObjectName(QStringLiteral("checklistStatus"));
  _status->setAlignment(Qt::AlignCenter);
  row->addWidget(_status, 0, Qt::AlignVCenter);
  _name = new ElidedLabel;
  _name->setObjectName(QStringLiteral("checklistName"));
  row->addWidget(_name, 1, Qt::AlignVCenter);
  _staff = new QLabel;
  _staff->setObjectName(QStringLiteral("checklistStaff"));
  row->addWidget(_staff, 0, Qt::AlignVCenter);
  column->addLayout(row);

  _details = new QWidget;
  _details->setObjectName(QStringLiteral("checklistDetails"));
  auto* detailRow = new QHBoxLayout(_details);
  detailRow->setContentsMargins(0, 0, 0, 0);
  detailRow->setSpacing(12);
  _lines = new QVBoxLayout;
  _lines->setSpacing(4);
  detailRow->addLayout(_lines, 1);
  _open = new QPushButton;
  _open->setObjectName(QStringLiteral("checklistOpenButton"));
  _open->setCursor(Qt::PointingHandCursor);
  _open->setMinimumHeight(44);
  connect(_open, &QPushButton::clicked, this, [this] { openRunner(); });
  detailRow->addWidget(_open, 0, Qt::AlignBottom);
  column->addWidget(_details);

  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  // The venue's name and the language; the checklist itself comes with a load.
  listenTo(model, area::references | area::session);
  rebuild();
}

ChecklistListItem::~ChecklistListItem() = default;

void ChecklistListItem::setExpanded(bool expanded) {
  _expanded = expanded;
  rebuild();
}

QStringList ChecklistListItem::detailLines() const {
  QStringList out;
  for (int i = 0; i < _lines->count(); ++i)
    if (auto* label = qobject_cast<QLabel*>(_lines->itemAt(i)->widget())) out << label->text();
  return out;
}

ChecklistListItem::Shown ChecklistListItem::shown() const {
  const Checklist& c = *_checklist;
  Shown s;
  s.status = c.status;
  s.name = c.name;
  s.staffName = c.staffName.value_or(QString());
  if (const auto organization = _model.getOrganizationById(c.organizationId)) s.venue = organization->spotName;
  s.done = c.doneDateTime;
  s.created = c.createdDateTime;
  s.dark = theme::isDarkMode();
  s.small = windowDeviceMode(*this) == QLatin1String("phonePortrait");
  s.expanded = _expanded;
  s.texts = &l10n::l10n(this);
  return s;
}

void ChecklistListItem::showEvent(QShowEvent* event) {
  Screen::showEvent(event);
  rebuild();
}

void ChecklistListItem::rebuild() {
  Shown now = shown();
  if (_shown == now) return;
  build(now);
  _shown = std::move(now);
}

void ChecklistListItem::build(const Shown& shown) {
  ++_builds;
  const auto& t = l10n::l10n(this);
  const Checklist& c = *_checklist;
  const bool dark = shown.dark;
  const bool small = shown.small;
  const QString ink = dark ? theme::white.name() : theme::ink.name();

  const QString label = AppStateModel::getChecklistHumanStatus(c.status);
  _status->setText(label.isEmpty() ? QString() : l10n::localizeTerminalMessage(this, label));
  _status->setFont(theme::font(small ? 11 : 13, QFont::Bold));
  const QColor patch = QColor::fromRgba(AppStateModel::getChecklistStatusColor(c.status, dark));
  _status->setStyleSheet(QStringLiteral("QLabel{color:%2;background:%1;border-radius:8px;padding:4px 10px;}")
      .arg(patch.name(), theme::white.name()));
  _status->setMinimumWidth(small ? 24 : 32);
  _name->setText(c.name);
  _name->setFont(theme::font(small ? 14 : 17, QFont::Bold));
  _name->setStyleSheet(QStringLiteral("color:%1;").arg(ink));
  _staff->setText(c.staffName.value_or(QString()));
  _staff->setFont(theme::font(small ? 12 : 14));
  _staff->setStyleSheet(QStringLiteral("color:%1;").arg(theme::secondaryText.name()));

  while (QLayoutItem* item = _lines->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  QStringList lines;
  lines << t.terminal11751f0624(shown.venue);  // "Заведение: {0}"
  if (c.doneDateTime) lines << t.terminalb33e93fa08(checklistTimeText(*c.doneDateTime));  // "Пройден в {0}"
  // A checklist the cloud sent without its creation instant has no such line.
  if (c.createdDateTime) lines << t.terminal3797c9a47a(checklistTimeText(*c.createdDateTime));  // "Создан в {0}"
  for (const QString& line : lines) {
    auto* text = new QLabel(line);
    text->setObjectName(QStringLiteral("checklistDetailLine"));
    text->setWordWrap(true);
    text->setFont(theme::font(small ? 12 : 14));
    text->setStyleSheet(QStringLiteral("color:%1;").arg(ink));
    _lines->addWidget(text);
  }
  _open->setText(t.terminalb8b89f7eb9());  // "ОТКРЫТЬ"
  _open->setFont(theme::font(small ? 13 : 15, QFont::Bold));
  _open->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:10px;padding:0 24px;}"
                                      "QPushButton:pressed{background:%2;}")
                           .arg(theme::green.name(), theme::green.darker(115).name(), theme::white.name()));
  _details->setVisible(_expanded);
  update();
}

void ChecklistListItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::isDarkMode() ? theme::darkSurface : theme::white);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void ChecklistListItem::mousePressEvent(QMouseEvent* event) {
  _pressed = event->button() == Qt::LeftButton;
  event->accept();
}

void ChecklistListItem::mouseReleaseEvent(QMouseEvent* event) {
  const bool tapped = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  if (tapped) setExpanded(!_expanded);
  event->accept();
}

void ChecklistListItem::openRunner() {
  Navigator* navigator = Navigator::of(this);
  if (!navigator) return;
  navigator->push(new ChecklistRunner(_model, _checklist, _onUpdate), {.name = QStringLiteral("ChecklistRunner")});
}

}  // namespace zelmora::ui
