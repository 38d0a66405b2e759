/*
 * Shows a waybill position as a line of counts and a wrapping row of bottles, with "+N" for those
 * beyond a limit. The position and status are condensed into _progress, and build() creates all
 * child widgets from these and the display limit. setPosition and showMore only change that input
 * and then call build(), which discards the previous widgets, so pointers to glyphs do not outlive
 * a rebuild.
 */
#include "components/egais/egais_bottles.h"

#include "components/egais/egais_bottle.h"
#include "components/flow_layout.h"
#include "components/stock/stock_document_card.h"
#include "components/theme.h"
#include "l10n/localization.h"

#include <nlohmann/json.hpp>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

// Compares the serialised form, so a difference in any field that toJson writes counts as a new
// position.
bool egaisSamePosition(const egais::EgaisTTNPosition& a, const egais::EgaisTTNPosition& b) {
  return a.toJson() == b.toJson();
}

}  // namespace

EgaisBottles::EgaisBottles(egais::EgaisTTNPosition position, QString status, QString key, QWidget* parent)
    : QWidget(parent), _position(std::move(position)), _status(std::move(status)), _key(std::move(key)),
      _progress(_position, _status) {
  setObjectName(QStringLiteral("egaisBottles"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 0);
  column->setSpacing(6);
  build();
}

void EgaisBottles::setPosition(egais::EgaisTTNPosition position, QString status) {
  const bool samePosition = egaisSamePosition(position, _position);
  // The sheet hands the same position on every keystroke: glyphs made anew would be laid out a turn
  // late, and a field placed above the keyboard meanwhile would be placed by their missing height.
  if (samePosition && status == _status) return;
  // Another position starts folded again, while a mere change of status keeps the bottles the user
  // has unfolded.
  if (!samePosition) _displayLimit = glyphLimit;
  _position = std::move(position);
  _status = std::move(status);
  _progress = egais::EgaisBottleProgress(_position, _status);
  build();
}

// Reads the row's direct children, which come in the order build() created them; empty when there
// is nothing to count.
std::vector<EgaisBottle*> EgaisBottles::glyphs() const {
  std::vector<EgaisBottle*> out;
  if (!_row) return out;
  for (QObject* child : _row->children())
    if (auto* bottle = qobject_cast<EgaisBottle*>(child)) out.push_back(bottle);
  return out;
}

std::vector<EgaisBottles::More> EgaisBottles::moreMarks() const { return _more; }

// Raises the limit for every group except the written-off ones, which build() holds at glyphLimit.
void EgaisBottles::showMore() {
  _displayLimit += glyphLimit;
  build();
}

int EgaisBottles::heightForWidth(int width) const {
  return layout() ? layout()->totalHeightForWidth(width) : sizeHint().height();
}

void EgaisBottles::build() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      // Deletion waits for the event loop because build() may be running from a click on the "+N"
      // button inside this very row; deleting it at once would destroy the sender during its own
      // signal. Hiding makes the old widgets vanish meanwhile.
      w->deleteLater();
    }
    delete item;
  }
  _counts = nullptr;
  _row = nullptr;
  _flow = nullptr;
  _more.clear();
  // With nothing to count the whole widget hides, so it takes no room in its parent's layout.
  setVisible(_progress.countable && _progress.total > 0);
  if (!_progress.countable || _progress.total <= 0) return;

  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  const QString muted = stockMutedColor(dark).name();
  const QString green = theme::green.name();
  // Labels are escaped because the counts are shown as rich text.
  auto part = [](const QString& label, int value, const QString& color) {
    return QStringLiteral("<span style=\"color:%1\">%2: %3</span>").arg(color, label.toHtmlEscaped()).arg(value);
  };
  QStringList parts;
  parts << part(t.egaisBottles(), _progress.total, muted);  // "Бутылок / банок"
  parts << part(t.egaisAccepted(), _progress.accepted, green);  // "Принято"
  if (_progress.tracked) parts << part(t.egaisWrittenOff(), _progress.writtenOff, green);  // "Списано"
  if (_progress.waiting > 0) parts << part(t.egaisWaiting(), _progress.waiting, muted);  // "Не принято"
  _counts = new QLabel(parts.join(QStringLiteral("&nbsp;&nbsp; ")), this);
  _counts->setObjectName(QStringLiteral("egaisBottleCounts"));
  _counts->setTextFormat(Qt::RichText);
  _counts->setWordWrap(true);
  _counts->setFont(theme::font(12));
  column->addWidget(_counts);

  _row = new QWidget(this);
  _row->setObjectName(QStringLiteral("egaisBottleRow"));
  _flow = new FlowLayout(_row, 0, 4, FlowLayout::ItemHeight::ForWidth);
  const QString name = _position.fullName.value_or(_position.shortName.value_or(QString()));
  const egais::EgaisMarkSet rejected = _position.marks("rejectedMarks");
  int index = 0;
  for (const egais::EgaisBottleGroup& group : _progress.groups) {
    const int limit = group.state == egais::EgaisBottleState::writtenOff ? glyphLimit : _displayLimit;
    const int drawn = std::min(group.count, limit);
    // index runs on across the groups, which keeps each glyphKey distinct within this widget.
    for (int j = 0; j < drawn; ++j, ++index) {
      // A group can count more bottles than it has marks; the surplus gets an empty mark and is
      // drawn without a code.
      const QString mark = j < int(group.marks.size()) ? group.marks[std::size_t(j)] : QString();
      egais::EgaisBottleState state = group.state;
      // A rejected waybill turns every bottle red. Otherwise only a waiting one can turn red, and
      // not while the status is "Created": either its mark is among the rejected ones, or the
      // waybill is accepted with an accepted quantity set. This affects the drawing alone; the
      // counts above still come from _progress.
      if (_status == QStringLiteral("Rejected")) {
        state = egais::EgaisBottleState::rejected;
      } else if (group.state == egais::EgaisBottleState::waiting && _status != QStringLiteral("Created") &&
                 ((!mark.isEmpty() && rejected.contains(mark)) ||
                  (_status == QStringLiteral("Accepted") && _position.acceptedQuantity))) {
        state = egais::EgaisBottleState::rejected;
      }
      auto* bottle = new EgaisBottle(mark, name, _progress.unmarked, false, state, _row);
      bottle->setProperty("glyphKey", QString(_key + u'-' + QString::number(index)));
      _flow->addWidget(bottle);
    }
    if (group.count > limit) {
      const int rest = group.count - limit;
      const QString text = QStringLiteral("+%1").arg(rest);
      // The button appears only while there are marks left to unfold. With a limit of 30, a count
      // of 75 and 40 marks it reads "+45"; raised to 60, the limit exceeds the marks and a plain
      // "+15" remains.
      const bool button = group.state != egais::EgaisBottleState::writtenOff && int(group.marks.size()) > _displayLimit;
      _more.push_back({text, button});
      if (button) {
        auto* more = new QPushButton(text, _row);
        more->setObjectName(QStringLiteral("egaisBottlesMore"));
        more->setFlat(true);
        more->setCursor(Qt::PointingHandCursor);
        more->setFont(theme::font(12, QFont::DemiBold));
        more->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:0 6px;}").arg(green));
        // The height of a bottle glyph, so the text sits level with the row.
        more->setFixedHeight(56);
        connect(more, &QPushButton::clicked, this, [this] { showMore(); });
        _flow->addWidget(more);
      } else {
        auto* label = new QLabel(text, _row);
        label->setObjectName(QStringLiteral("egaisBottlesRest"));
        label->setFont(theme::font(12));
        label->setStyleSheet(QStringLiteral("color:%1;padding:0 6px;").arg(muted));
        label->setFixedHeight(56);
        _flow->addWidget(label);
      }
    }
  }
  column->addWidget(_row);
  // Tells the parent layout that the size has changed with the new content.
  updateGeometry();
}

}  // namespace zelmora::ui
