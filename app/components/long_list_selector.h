#pragma once
// The searchable picker of long lists (ingredients, products, staff, tables,
// checks, halls, ...): a field that shows the current choice and opens a
// bottom sheet with a title, a search field served by the on-screen keyboard
// and the matching items. Items are maps with at least "itemId", "itemName"
// and "type"; the whole map is handed back on a choice, so callers may carry
// keys of their own through the picker.
//
//   showLongListSelectorSheet(this, {.items = items, .onItemSelected = [](const Json* item) { ... },
//                                    .title = u"Выбор зала"_s, .showAllOption = true, .limit = 30});

#include "components/list_bar_icons.h"
#include "keyboard/keyboard_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

class QScrollArea;

namespace zelmora::ui {

class Route;

// Positions in `items` (a JSON array) of the items the sheet shows: the chosen item(s) first,
// then every other item whose name contains the search text in any letter case, in list order;
// at most `limit` of them.
std::vector<std::size_t> shownPickerItems(const Json& items, const std::optional<QString>& selectedItemId,
                                          const QString& searchText, std::optional<int> limit);

// What a row shows of an item, from the state object's checks, tables, halls and staff.
struct PickerRowFacts {
  QString name;       // prefix, item name, warehouse hint and suffix
  QString typeLabel;  // "(ТТК)", "(П/Ф)", "(ингр-т)", "(<hall>)", "(<staff member>)" or empty
  QString warning;    // why a check cannot be chosen
  bool disabled = false;
  bool tableIcon = false;
};
PickerRowFacts pickerRowFacts(AppStateModel& model, const Json& item, const std::optional<QString>& warehouseId,
                              const std::optional<QString>& organizationId);

struct PickerSheetOptions {
  std::shared_ptr<const Json> items;                      // a JSON array of item maps
  std::function<void(const Json* item)> onItemSelected;   // null: the all row
  QString title;                                          // shown through the message translation
  bool showAllOption = false;
  std::optional<QString> selectedItemId;
  std::optional<QString> warehouseId;
  std::optional<QString> organizationId;
  std::optional<int> limit;
  std::function<QWidget*(const Json& item)> itemBuilder;  // none: the standard row text
};

// The sheet's content.
class LongIngredientListSelectorModalBodyWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit LongIngredientListSelectorModalBodyWidget(PickerSheetOptions options, QWidget* parent = nullptr);
  ~LongIngredientListSelectorModalBodyWidget() override;

  const QString& searchText() const { return _searchText; }
  keyboard::VirtualKeyboardTextField* searchField() const { return _search; }
  // The rows as shown, top to bottom (the all row first when there is one).
  QList<QWidget*> rows() const;
  // Chooses the shown row `index` as a tap does (ignored for a dimmed row).
  void chooseRow(int index);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuildList();
  void choose(const Json* item);
  // The list's room while the on-screen keyboard takes `keyboardHeight` of the window.
  void fitList(double keyboardHeight);

  PickerSheetOptions _options;
  QString _searchText;
  keyboard::KeyboardTextController* _controller;
  keyboard::VirtualKeyboardTextField* _search = nullptr;
  QWidget* _list = nullptr;
  QVBoxLayout* _listLayout = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _keyboardRoom = nullptr;
  bool _chosen = false;
  bool _keyboardAsked = false;
};

// Opens the sheet on the navigator of `context`; reports through options.onItemSelected once and closes.
Route* showLongListSelectorSheet(QWidget* context, PickerSheetOptions options);

struct LongListSelectorOptions {
  std::shared_ptr<const Json> items;
  QString title;
  std::function<void(const Json& item)> onItemSelected;
  std::function<void()> onClear;
  std::optional<BarIcon> icon;
  std::optional<QString> selectedItemId;
  std::optional<QString> selectedItemName;
  std::optional<QString> warehouseId;
  std::optional<QString> organizationId;
  QString placeholder;
  bool showClearButton = false;
  bool showChevron = false;
  bool boldName = false;
};

// The field: a tap anywhere opens the sheet with at most 30 items; the clear button only clears.
class LongListSelectorWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit LongListSelectorWidget(LongListSelectorOptions options, QWidget* parent = nullptr);
  const LongListSelectorOptions& options() const { return _options; }
  QString shownText() const;
  QWidget* clearButton() const { return _clear; }
  Route* openSheet();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  LongListSelectorOptions _options;
  QLabel* _name = nullptr;
  QWidget* _clear = nullptr;
};

}  // namespace zelmora::ui
