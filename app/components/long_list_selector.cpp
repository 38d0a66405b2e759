/*
 * Builds the searchable bottom sheet for picking one item and the field that opens it. openSheet()
 * copies the field's options into the sheet's, whose constructor settles the item array and builds
 * the widgets. After that, a search edit goes through rebuildList(), which discards the rows and
 * makes them again from shownPickerItems() and pickerRowFacts(). Rows refer to items by position,
 * so the sheet's array must stay as it is after construction. A tap runs from PickerRow::tap() to
 * choose(), which reports the item and then pops the route. Check, table and staff details come
 * from AppStateModel::instance(); without a model the rows show bare item names.
 */
#include "components/long_list_selector.h"

#include "components/account_currency.h"
#include "components/bottom_sheet.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/check.h"
#include "records/staff_member.h"
#include "services/pricing/pricing_engine.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

namespace {

// A number as the cloud's apps write it: the shortest form, with at least one decimal digit.
QString pickerAmountText(double value) {
  QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
  // Only plain whole numbers get the extra digit: 1250 becomes "1250.0" and 99.5 stays "99.5".
  // Exponent forms, infinities and NaN are left alone, since ".0" after them would not read as a
  // number.
  if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf") && !text.contains(u"nan")) {
    text += QStringLiteral(".0");
  }
  return text;
}

// A tappable row of the sheet.
class PickerRow final : public QWidget {
 public:
  PickerRow(std::function<void()> onTap, bool enabled) : _onTap(std::move(onTap)), _enabled(enabled) {
    setObjectName(QStringLiteral("pickerRow"));
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setMinimumHeight(44);
    if (!enabled) {
      // The effect dims the whole row with its labels and icons, so the children need no disabled
      // look of their own.
      auto* dim = new QGraphicsOpacityEffect(this);
      dim->setOpacity(0.4);
      setGraphicsEffect(dim);
    }
  }
  bool enabled() const { return _enabled; }
  void tap() {
    if (!_enabled) return;
    // The function is called through a copy because the tap may close the sheet and destroy this
    // row, and _onTap with it, while the call is still running.
    if (auto fn = _onTap) fn();
  }

 protected:
  // Accepting the press makes this row the receiver of the matching release, which is where the
  // tap is decided.
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    e->accept();
    // A release outside the row cancels the tap, so a finger can slide off to change its mind.
    if (rect().contains(e->position().toPoint())) tap();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(theme::divider);
    p.drawLine(0, height() - 1, width(), height() - 1);
  }

 private:
  std::function<void()> _onTap;
  bool _enabled;
};

QLabel* pickerLabel(const QString& text, bool bold, const QColor& color, const char* name) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(theme::font(15, bold ? QFont::Bold : QFont::Normal));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
  // Mouse events pass through the label to the row beneath, so a tap on the text counts as a tap
  // on the row.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

// Works in two passes and returns positions, not copies, so a caller can find the original item
// again. With items Tea, Coffee and Milk, Milk chosen and "te" typed, the result is {2, 0}: the
// chosen item stays on top even though its name does not match. An empty search text matches every
// name, and anything but an array gives an empty result.
std::vector<std::size_t> shownPickerItems(const Json& items, const std::optional<QString>& selectedItemId,
                                          const QString& searchText, std::optional<int> limit) {
  std::vector<std::size_t> out;
  if (!items.is_array()) return out;
  const QString needle = searchText.toLower();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The test of selectedItemId comes first because two empty optionals compare equal: without
    // it, items lacking an id would count as chosen when nothing is selected.
    if (selectedItemId && json::lenientText(items[i], "itemId") == selectedItemId) out.push_back(i);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Chosen items are already in the result, so skipping them here keeps them from appearing
    // twice.
    if (selectedItemId && json::lenientText(items[i], "itemId") == selectedItemId) continue;
    if (json::lenientText(items[i], "itemName").value_or(QString()).toLower().contains(needle)) out.push_back(i);
  }
  // The limit counts the chosen items too: with a limit of 30 and one item chosen, 29 others fit.
  // Chosen items come first, so the cut takes them last. A negative limit means no limit, and 0
  // gives an empty list.
  if (limit && *limit >= 0 && out.size() > std::size_t(*limit)) out.resize(std::size_t(*limit));
  return out;
}

// Collects the parts of the row text by item type and joins them at the end. A loaded check named
// "12" on table "5" with a total of 1250 reads "5 | Чек №12", then the warehouse label, then " |
// 1250.0" and the currency symbol. A check the model does not find keeps only "Чек №" and its
// name, and its row stays enabled.
PickerRowFacts pickerRowFacts(AppStateModel& model, const Json& item, const std::optional<QString>& warehouseId,
                              const std::optional<QString>& organizationId) {
  PickerRowFacts facts;
  const QString type = json::lenientText(item, "type").value_or(QString());
  const std::optional<QString> id = json::lenientText(item, "itemId");
  QString prefix;
  QString suffix;
  if (type == u"check") {
    const auto check = id ? model.getLocalCheckByTechnicalName(id) : nullptr;
    if (check) {
      const auto current = model.getCurrentCheck();
      const bool hasTable = check->tableName && !check->tableName->isEmpty();
      if (hasTable) {
        facts.tableIcon = true;
        prefix = *check->tableName + QStringLiteral(" | ");
      }
      const double total = model.checkEditingPricingEngine().getCheckTotal(check);
      suffix = QStringLiteral(" | ") + pickerAmountText(total) + u' ' + accountCurrencySymbol(model);
      // The check being edited cannot be picked as its own counterpart. This case is tested first,
      // so its warning wins over the stage warning below.
      if (current && current->checkTechnicalName == check->checkTechnicalName) {
        facts.disabled = true;
        // Warnings and type labels are set in Russian here and translated in rebuildList() when
        // the labels are made.
        facts.warning = QStringLiteral(" Это текущий чек.");
      } else if (hasTable && current &&
                 check->sentToKitchenDateTime.has_value() != current->sentToKitchenDateTime.has_value()) {
        // Only whether each check has a kitchen time matters, not the times themselves: two checks
        // sent at different hours are on the same stage. Checks without a table skip this
        // comparison.
        facts.disabled = true;
        facts.warning = QStringLiteral(" Этот чек на другом этапе.");
      }
    }
    prefix += QStringLiteral("Чек №");
    if (const auto openedBy = json::lenientText(item, "openedBy")) {
      if (const auto staff = model.getStaffMemberById(*openedBy)) facts.typeLabel = u'(' + staff->name + u')';
    }
  } else if (type == u"table") {
    // A table or hall that is not loaded gets no label.
    const auto table = id ? model.getTableById(*id) : nullptr;
    if (table && table->hallId) {
      if (const auto hall = model.getHallById(*table->hallId)) facts.typeLabel = u'(' + hall->name + u')';
    }
  } else if (type == u"product") {
    facts.typeLabel = QStringLiteral("(ТТК)");
  } else if (type == u"preparation") {
    facts.typeLabel = QStringLiteral("(П/Ф)");
  } else if (type == u"ingredient") {
    facts.typeLabel = QStringLiteral("(ингр-т)");
  }
  facts.name = prefix + json::lenientText(item, "itemName").value_or(QString()) +
               model.stockItemWarehouseLabel(item, warehouseId, organizationId) + suffix;
  return facts;
}

LongIngredientListSelectorModalBodyWidget::LongIngredientListSelectorModalBodyWidget(PickerSheetOptions options,
                                                                                     QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _controller(new keyboard::KeyboardTextController(this)) {
  setObjectName(QStringLiteral("longListSelectorSheet"));
  // rebuildList() dereferences the array without a test, so a null pointer is replaced by an empty
  // array.
  if (!_options.items) _options.items = std::make_shared<const Json>(Json::array());
  // Checks are offered only while a check is open for editing.
  AppStateModel* state = AppStateModel::instance();
  // The caller's array is shared and const, so checks are dropped by building a new array.
  // Positions used later refer to that filtered array, and so does the pointer passed to
  // onItemSelected; a callback that keeps the item past the sheet's life must copy it.
  if (_options.items->is_array() && !(state && state->getCurrentCheck())) {
    Json kept = Json::array();
    // The is_object() test must precede value(), which throws on JSON that is not an object.
    for (const Json& item : *_options.items)
      if (!(item.is_object() && item.value("type", Json()) == "check")) kept.push_back(item);
    if (kept.size() != _options.items->size()) _options.items = std::make_shared<const Json>(std::move(kept));
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(10);
  auto* title = new QLabel(l10n::localizeTerminalMessage(this, _options.title));
  title->setObjectName(QStringLiteral("pickerTitle"));
  title->setFont(theme::font(18, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  column->addWidget(title);

  keyboard::VirtualKeyboardTextFieldOptions field;
  field.controller = _controller;
  field.placeholder = l10n::l10n(this).terminalc916b508e3();  // "Фильтр по названию"
  field.prefix = new BarIconView(BarIcon::Search, 20, theme::grey);
  field.autofocus = true;
  field.fontSize = 16;
  field.onChanged = [this](const QString& text, const keyboard::TextValue&) {
    _searchText = text;
    rebuildList();
  };
  // The stored search text is emptied here as well as the controller, because rebuildList()
  // filters by _searchText alone.
  field.onClear = [this] {
    _controller->clear();
    _searchText.clear();
    rebuildList();
  };
  // The keyboard opens over the bottom of the window: the sheet stands on it, so its rows can be seen and tapped.
  field.onKeyboardHeightChanged = [this](double height) {
    // The search field is created before the spacer, so a height reported in between has nothing
    // to resize yet.
    if (!_keyboardRoom) return;
    // Rounded up so that a fractional height, say 250.4, reserves 251 pixels and the keyboard
    // covers no part of the last row.
    _keyboardRoom->setFixedHeight(int(std::ceil(height)));
    fitList(height);
  };
  _search = new keyboard::VirtualKeyboardTextField(std::move(field));
  _search->setObjectName(QStringLiteral("pickerSearch"));
  column->addWidget(_search);

  auto* scroll = _scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("pickerScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  _list = new QWidget;
  _list->setAutoFillBackground(false);
  _listLayout = new QVBoxLayout(_list);
  _listLayout->setContentsMargins(0, 0, 0, 0);
  _listLayout->setSpacing(0);
  scroll->setWidget(_list);
  column->addWidget(scroll, 1);
  // An empty spacer under the list, 0 high until the keyboard reports its height; growing it
  // pushes the rest of the sheet up.
  _keyboardRoom = new QWidget;
  _keyboardRoom->setObjectName(QStringLiteral("pickerKeyboardRoom"));
  _keyboardRoom->setFixedHeight(0);
  column->addWidget(_keyboardRoom);
  rebuildList();
}

// Sets a minimum height, not a fixed one, so the layout may still give the list more. In a window
// 1000 high with a keyboard of 300, the room is 600 - 300 = 300: rows 800 high scroll within at
// least 300, while rows 132 high ask for just 132. A keyboard taller than 60 % of the window
// leaves 0.
void LongIngredientListSelectorModalBodyWidget::fitList(double keyboardHeight) {
  // The list is as tall as its rows, up to 60 % of the window less the keyboard.
  const int room = std::max(0, int(window()->height() * 0.6 - keyboardHeight));
  _scroll->setMinimumHeight(std::min(_list->sizeHint().height(), room));
}

LongIngredientListSelectorModalBodyWidget::~LongIngredientListSelectorModalBodyWidget() = default;

void LongIngredientListSelectorModalBodyWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The keyboard opens after the sheet's first frame.
  if (_keyboardAsked) return;
  // Set once and kept, so showing the same sheet again does not reopen a keyboard the user has
  // closed.
  _keyboardAsked = true;
  // The field may be gone or hidden by the time the delayed call runs, hence the guarded pointer
  // and the visibility test.
  QPointer<keyboard::VirtualKeyboardTextField> field = _search;
  appClock().callAfter(
      0,
      [field] {
        if (field && field->isVisible()) field->showKeyboard();
      },
      this);
  fitList(_keyboardRoom->height());
}

QList<QWidget*> LongIngredientListSelectorModalBodyWidget::rows() const {
  QList<QWidget*> out;
  for (int i = 0; i < _listLayout->count(); ++i) {
    // The stretch at the end of the layout has no widget and is skipped.
    if (QWidget* w = _listLayout->itemAt(i)->widget()) out.push_back(w);
  }
  return out;
}

void LongIngredientListSelectorModalBodyWidget::chooseRow(int index) {
  const QList<QWidget*> shown = rows();
  if (index < 0 || index >= shown.size()) return;
  // The cast relies on addRow() putting nothing but PickerRow widgets into the list layout. With
  // the all row shown, index 0 is that row and index 1 the first item.
  static_cast<PickerRow*>(shown[index])->tap();
}

void LongIngredientListSelectorModalBodyWidget::choose(const Json* item) {
  // The flag is set before the callback, so a second tap during closing, or a nested call from the
  // callback, reports nothing more.
  if (_chosen) return;
  _chosen = true;
  if (_options.onItemSelected) _options.onItemSelected(item);
  // The route is popped after the callback has returned, so the item pointer still refers to a
  // living sheet when the callback starts.
  if (Navigator* nav = Navigator::of(this)) {
    if (Route* route = nav->routeOf(this)) nav->popRoute(route);
  }
}

void LongIngredientListSelectorModalBodyWidget::rebuildList() {
  while (QLayoutItem* old = _listLayout->takeAt(0)) {
    if (QWidget* w = old->widget()) {
      // takeAt() hands over the layout item but leaves its widget in the parent. Hiding removes
      // the old row from view at once, while deleteLater() frees it only back in the event loop.
      w->hide();
      w->deleteLater();
    }
    delete old;
  }
  const bool dark = theme::isDarkMode();
  const QColor text = dark ? theme::white : theme::black;
  auto addRow = [&](PickerRow* row, bool chosen, bool tableIcon, QWidget* name, const QString& typeLabel,
                    const QString& warning) {
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 8, 4, 8);
    line->setSpacing(6);
    if (chosen) line->addWidget(new BarIconView(BarIcon::Check, 18, theme::green), 0, Qt::AlignVCenter);
    if (tableIcon) line->addWidget(new BarIconView(BarIcon::Table, 18, text), 0, Qt::AlignVCenter);
    line->addWidget(name, 0, Qt::AlignVCenter);
    if (!typeLabel.isEmpty()) {
      line->addWidget(pickerLabel(l10n::localizeTerminalMessage(this, typeLabel), chosen, theme::grey, "pickerType"),
                      0, Qt::AlignVCenter);
    }
    if (!warning.isEmpty()) {
      line->addWidget(pickerLabel(l10n::localizeTerminalMessage(this, warning), false, theme::red, "pickerWarning"),
                      0, Qt::AlignVCenter);
    }
    line->addStretch(1);
    _listLayout->addWidget(row);
  };
  if (_options.showAllOption) {
    // No selected id means that "all" is the current choice, so this row gets the check mark.
    const bool chosen = !_options.selectedItemId;
    auto* row = new PickerRow([this] { choose(nullptr); }, true);
    row->setObjectName(QStringLiteral("pickerAllRow"));
    addRow(row, chosen, false, pickerLabel(l10n::l10n(this).terminalfd08da7a63(), true, text, "pickerName"), {}, {});  // "Все"
  }
  AppStateModel* model = AppStateModel::instance();
  const Json& items = *_options.items;
  for (std::size_t index : shownPickerItems(items, _options.selectedItemId, _searchText, _options.limit)) {
    const Json& item = items[index];
    const bool chosen = _options.selectedItemId && json::lenientText(item, "itemId") == _options.selectedItemId;
    PickerRowFacts facts;
    if (model) {
      facts = pickerRowFacts(*model, item, _options.warehouseId, _options.organizationId);
    } else {
      facts.name = json::lenientText(item, "itemName").value_or(QString());
    }
    // The row captures a position and looks the item up at the tap, in the same array that
    // shownPickerItems() was given.
    auto* row = new PickerRow([this, index] { choose(&(*_options.items)[index]); }, !facts.disabled);
    QWidget* name = _options.itemBuilder ? _options.itemBuilder(item) : nullptr;
    // A builder may return null for an item, which then falls back to the standard text.
    if (!name) name = pickerLabel(facts.name, chosen, text, "pickerName");
    // With a builder set, the type label is left out, but the table icon, the warning and the
    // disabled state still come from the facts.
    addRow(row, chosen, facts.tableIcon, name, _options.itemBuilder ? QString() : facts.typeLabel, facts.warning);
  }
  // Takes up the spare height, so a short list stays at the top instead of spreading out.
  _listLayout->addStretch(1);
}

Route* showLongListSelectorSheet(QWidget* context, PickerSheetOptions options) {
  auto* body = new LongIngredientListSelectorModalBodyWidget(std::move(options));
  return showModalBottomSheet(context ? Navigator::of(context) : Navigator::root(), body,
                              {.fullHeight = false, .dismissible = true});
}

LongListSelectorWidget::LongListSelectorWidget(LongListSelectorOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
  setObjectName(QStringLiteral("longListSelector"));
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(48);
  const bool dark = theme::isDarkMode();
  const QColor text = dark ? theme::white : theme::black;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(8);
  if (_options.icon) row->addWidget(new BarIconView(*_options.icon, 20, text), 0, Qt::AlignVCenter);
  // The text depends on the name and the chevron's colour below on the id, so an id without a name
  // shows the placeholder beside a chevron in the text colour.
  if (_options.selectedItemName) {
    _name = pickerLabel(*_options.selectedItemName, _options.boldName, text, "selectorName");
  } else {
    _name = pickerLabel(l10n::localizeTerminalMessage(this, _options.placeholder), false, theme::grey,
                        "selectorPlaceholder");
  }
  _name->setWordWrap(true);
  row->addWidget(_name, 1, Qt::AlignVCenter);
  if (_options.showClearButton) {
    _clear = new BarIconView(BarIcon::Trash, 22, theme::red);
    _clear->setObjectName(QStringLiteral("selectorClear"));
    _clear->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    row->addWidget(_clear, 0, Qt::AlignVCenter);
  }
  if (_options.showChevron) {
    row->addWidget(new BarIconView(BarIcon::ChevronDown, 20, _options.selectedItemId ? text : theme::grey), 0,
                   Qt::AlignVCenter);
  }
}

QString LongListSelectorWidget::shownText() const { return _name->text(); }

void LongListSelectorWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme::lightGrey, 1));
  p.setBrush(Qt::NoBrush);
  // The half-pixel inset centres the 1 pixel pen inside the widget; drawn on the bare rectangle,
  // the outer half of the stroke would be cut off.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

Route* LongListSelectorWidget::openSheet() {
  PickerSheetOptions sheet;
  sheet.items = _options.items;
  sheet.title = _options.title;
  sheet.selectedItemId = _options.selectedItemId;
  sheet.warehouseId = _options.warehouseId;
  sheet.organizationId = _options.organizationId;
  sheet.limit = 30;
  // Captures a copy of the callback rather than this, so the sheet can still report if the field
  // is destroyed while it is open. The field does not change its own text on a choice; that is up
  // to the callback's owner.
  sheet.onItemSelected = [onSelected = _options.onItemSelected](const Json* item) {
    if (item && onSelected) onSelected(*item);
  };
  return showLongListSelectorSheet(this, std::move(sheet));
}

void LongListSelectorWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!rect().contains(event->position().toPoint())) return;
  // Tested before opening the sheet, and it returns even when no onClear is set, so a tap on the
  // clear icon does not fall through to openSheet().
  if (_clear && _clear->geometry().contains(event->position().toPoint())) {
    if (_options.onClear) _options.onClear();
    return;
  }
  openSheet();
}

}  // namespace zelmora::ui
