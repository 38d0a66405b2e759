/*
 * Draws the operations of one tap in a single column that is emptied and rebuilt from the members
 * at each change. The constructor only draws; a button click starts the load coroutine, which asks
 * the repository for the page at the current index, appends its operations, merges its kegs by id
 * and redraws. A load redraws at its start and at its end, so the spinner and buttons follow the
 * flags. Operations are kept as received JSON and turned into lines at each redraw, so a keg that
 * comes with a later page also names operations of earlier pages.
 */
#include "screens/taps/tap_history.h"

#include "components/loading_widget.h"
#include "components/taps/tap_presentation.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "screens/checks/operation_history_view.h"
#include "screens/taps/tap_scaffold.h"
#include "services/platform/haptic_feedback.h"
#include "services/taps/taps_repository.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

// A missing key, a null or a value of another type gives an empty string, so callers test for
// empty and need no type checks. A map that is not an object finds nothing either.
QString tapHistoryText(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

// Anything but a number reads as 0.0, so the line is still made and shows zero litres.
double tapHistoryLitres(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The button is made without a parent; it gets one when the caller adds it to the column.
QPushButton* tapHistoryButton(const QString& text, const char* name) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:18px;padding:8px 20px;color:%1;"
                                  "background:transparent;font-weight:600;font-size:14px}"
                                  "QPushButton:disabled{border-color:%2;color:%2}")
                       .arg(theme::green.name(), theme::lightGrey.name()));
  return b;
}

}  // namespace

_TapHistory::_TapHistory(AppStateModel& model, std::shared_ptr<sales::DraftTap> tap,
                         std::shared_ptr<taps::TapsRepository> client, QString host, QWidget* parent)
    : QWidget(parent), _model(model), _tap(std::move(tap)), _client(std::move(client)), _host(std::move(host)) {
  setObjectName(QStringLiteral("tapHistory"));
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(0, 8, 0, 8);
  _column->setSpacing(8);
  _show();
}

std::vector<Json> _TapHistory::historyLines(const l10n::AppLocalizations& t, const std::vector<Json>& operations,
                                            const std::map<QString, Json>& kegs) {
  // Reason texts by code, built once per call. A code that is not listed is shown as received.
  std::map<QString, QString> reasons;
  for (const TapWriteoffReason& r : _tapWriteoffReasons(t)) reasons[r.code] = r.text;
  std::vector<Json> lines;
  for (const Json& op : operations) {
    // Entries that are not objects are skipped, so there can be fewer lines than operations.
    if (!op.is_object()) continue;
    const QString type = tapHistoryText(op, "type");
    // A missing or unknown type falls through to the loss label.
    const QString label = type == u"connect" ? t.tapsConnected()
                          : type == u"finish" ? t.tapsFinish()
                          : type == u"sale"   ? t.terminal9be19a0ebe()  // "Продажа"
                                              : t.tapsLoss();
    QStringList parts;
    // A missing kegId searches for the empty key, which _load() does not store, so the product
    // name is simply left out.
    const auto keg = kegs.find(tapHistoryText(op, "kegId"));
    if (keg != kegs.end()) parts << tapHistoryText(keg->second, "productName");
    const QString reason = tapHistoryText(op, "reason");
    if (!reason.isEmpty()) {
      const auto known = reasons.find(reason);
      parts << (known == reasons.end() ? reason : known->second);
    }
    // The comment and the staff name are added even when empty; removeAll() below drops the empty
    // parts, so no separator is left standing with nothing beside it.
    parts << tapHistoryText(op, "comment");
    const auto actor = op.find("actor");
    if (actor != op.end() && actor->is_object()) parts << tapHistoryText(*actor, "staffName");
    parts << t.tapsRemaining() + QStringLiteral(": ") + tapLitres(t, tapHistoryLitres(op, "remainingLitres"));
    parts.removeAll(QString());
    Json line = Json::object();
    // The operation is const, and operator[] on a const object needs the key to exist, hence the
    // contains() test. A missing time becomes a JSON null.
    line["createdDateTime"] = op.contains("createdDateTime") ? op["createdDateTime"] : Json();
    line["textObject"] = Json::object();
    // The bold part ends with a separator because the regular part follows it directly; that part
    // holds at least the remaining litres.
    line["textObject"]["boldPartOne"] =
        u8(label + QStringLiteral(" · ") + tapLitres(t, tapHistoryLitres(op, "quantityLitres")) + QStringLiteral(" · "));
    line["textObject"]["regularPart"] = u8(parts.join(QStringLiteral(" · ")));
    lines.push_back(std::move(line));
  }
  return lines;
}

// Runs one request at a time. A failure leaves the page index and the received data as they were,
// so Retry asks for the same page: after two good pages _page is 2, and it stays 2 until the third
// arrives.
QCoro::Task<void> _TapHistory::_load() {
  if (_loading) co_return;
  // The widget can be destroyed while the request is awaited, so no member is touched after the
  // await until this pointer is tested.
  QPointer<_TapHistory> self(this);
  _loading = true;
  _show();
  std::exception_ptr failure;
  Json answer;
  try {
    // This copy keeps the repository alive across the await even if the widget goes.
    const std::shared_ptr<taps::TapsRepository> client = _client;
    QCoro::Task<Json> asking = client->history(_host, _tap->id, _page);
    answer = co_await std::move(asking);
  } catch (...) {
    // Only stored here; it goes into the member after the test that the widget still exists.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    _failure = failure;
  } else {
    if (const auto ops = answer.find("operations"); ops != answer.end() && ops->is_array()) {
      for (const Json& op : *ops) _operations.push_back(op);
    }
    if (const auto kegs = answer.find("kegs"); kegs != answer.end() && kegs->is_array()) {
      for (const Json& keg : *kegs) {
        const QString id = keg.is_object() ? tapHistoryText(keg, "_id") : QString();
        // A keg repeated on a later page replaces the earlier record. Kegs without an id are
        // dropped.
        if (!id.isEmpty()) _kegs[id] = keg;
      }
    }
    const auto count = answer.find("count");
    // Without a numeric count the total is 0, which hides the "Show more" button.
    _count = count != answer.end() && count->is_number() ? count->get<int>() : 0;
    ++_page;
    _loaded = true;
    _failure = nullptr;
  }
  _loading = false;
  _show();
}

void _TapHistory::_show() {
  // takeAt() hands over the layout item but not its widget. Widgets are deleted later because this
  // can run inside the click of one of these buttons, and hidden now so that they do not overlap
  // the new ones.
  while (QLayoutItem* item = _column->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  QPointer<_TapHistory> self(this);
  auto load = [self] {
    if (!self) return;
    // A QCoro task starts at once and runs on after its Task object is gone, so the result can be
    // dropped.
    QCoro::Task<void> loading = self->_load();
    (void)loading;
  };
  if (!_loaded && !_loading && !_failure) {
    QPushButton* view = tapHistoryButton(t.terminalc1c86dae60(), "tapHistoryView");  // "ПОСМОТРЕТЬ ИСТОРИЮ"
    connect(view, &QPushButton::clicked, this, [load] {
      platform::lightHapticFeedback();
      load();
    });
    _column->addWidget(view, 0, Qt::AlignHCenter);
  }
  if (_loading) _column->addWidget(new LoadingWidget(20), 0, Qt::AlignHCenter);
  if (_loaded) {
    auto* heading = new QLabel(t.terminald5fec7479b());  // "История"
    heading->setObjectName(QStringLiteral("tapHistoryHeading"));
    heading->setFont(theme::font(18, QFont::Bold));
    heading->setStyleSheet(QStringLiteral("color:%1").arg(dark ? theme::white.name() : theme::black.name()));
    _column->addWidget(heading);
    if (_operations.empty()) {
      auto* empty = new QLabel(t.tapsHistoryEmpty());  // "No operations yet."
      empty->setObjectName(QStringLiteral("tapHistoryEmpty"));
      empty->setAlignment(Qt::AlignCenter);
      empty->setFont(theme::font(15));
      empty->setStyleSheet(QStringLiteral("color:%1").arg(theme::grey.name()));
      _column->addWidget(empty);
    } else {
      const QWidget* w = window();
      const QString mode = AppStateModel::getDeviceMode(w ? w->width() : 0, w ? w->height() : 0);
      const QColor divider = dark ? theme::darkGreyText : theme::grey;
      _column->addWidget(new OperationHistory(divider, dark, mode, historyLines(t, _operations, _kegs)));
    }
  }
  if (_failure) {
    std::function<void()> retry;
    // The old failure stays in place while a retry runs; the empty callback disables Retry for
    // that time.
    if (!_loading) retry = load;
    _column->addWidget(new _TapError(_tapError(t, _failure), std::move(retry)));
  }
  // With 20 operations received of 45 the button is shown, with 45 it is gone. It also gives way
  // to a failure, whose Retry asks for the same page.
  if (_loaded && int(_operations.size()) < _count && !_failure) {
    QPushButton* more = tapHistoryButton(t.tapsMore(), "tapHistoryMore");  // "Show more"
    more->setEnabled(!_loading);
    connect(more, &QPushButton::clicked, this, load);
    _column->addWidget(more, 0, Qt::AlignHCenter);
  }
}

}  // namespace zelmora::ui
