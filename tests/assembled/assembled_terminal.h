#pragma once
// The assembled terminal driven by touch: the host's window and engine over the
// app in this process at 1920×1080, against the stand-in programs, with the
// steps a finger or a scanner does: the kill harness drives its child with it.

#include "assembled/finger.h"
#include "assembled/standin_programs.h"

#include "components/long_list_selector.h"
#include "components/order_item/order_widget.h"
#include "host/host_window.h"
#include "keyboard/keyboard.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "screens/home/home_tab_bar.h"
#include "screens/online_orders/orders_grid.h"
#include "screens/order_menu/categories_and_products_grid.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "host/platform/platform.h"
#include "services/cloud/cloud_settings.h"
#include "state/app_state_model.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

extern "C" int zelmora_app_main(zelmora::engine::AppContext* context, int argc, const char* const* argv);

namespace zelmora::testing {

using Json = nlohmann::ordered_json;

// The interface's text of a Russian text: the English one in an English run
// (the Russian one where no English text exists).
inline QStringList tr(const QString& russian) {
  static const auto table = [] {
    std::multimap<QString, QString> englishOf;
    const QDir data(qEnvironmentVariable("ZELMORA_SOURCE_DIR") + QStringLiteral("/app/l10n/data"));
    QStringList folders{QString()};
    for (const QString& sub : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) folders << sub;
    for (const QString& sub : folders) {
      const QDir folder(sub.isEmpty() ? data : QDir(data.filePath(sub)));
      QFile ru(folder.filePath(QStringLiteral("ru.json")));
      QFile en(folder.filePath(QStringLiteral("en.json")));
      if (!ru.open(QIODevice::ReadOnly) || !en.open(QIODevice::ReadOnly)) continue;
      const Json r = Json::parse(ru.readAll().toStdString(), nullptr, false);
      const Json e = Json::parse(en.readAll().toStdString(), nullptr, false);
      if (!r.is_object() || !e.is_object()) continue;
      for (const auto& [key, value] : r.items())
        if (value.is_string() && e.contains(key) && e[key].is_string())
          englishOf.emplace(QString::fromStdString(value.get<std::string>()), QString::fromStdString(e[key].get<std::string>()));
    }
    return englishOf;
  }();
  if (qEnvironmentVariable("ZELMORA_ASSEMBLED_LANGUAGE") != u"en") return {russian};
  QStringList texts;
  for (auto [it, end] = table.equal_range(russian); it != end; ++it) texts << it->second;
  if (texts.isEmpty()) texts << russian;
  return texts;
}

inline QString language() { return qEnvironmentVariable("ZELMORA_ASSEMBLED_LANGUAGE", QStringLiteral("ru")); }

class TouchTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    QStandardPaths::setTestModeEnabled(true);
    ASSERT_TRUE(_folder.isValid());
    _standIns = std::make_unique<StandInPrograms>(qEnvironmentVariable("ZELMORA_ASSEMBLED_ADDRESS", QStringLiteral("127.0.0.61")),
                                                  _folder.filePath(QStringLiteral("prints")));
    // A child of the kill harness runs against its parent's stand-ins, on the documents it keeps across kills.
    const QString kept = qEnvironmentVariable("ZELMORA_ASSEMBLED_DOCUMENTS");
    if (kept.isEmpty()) {
      ASSERT_TRUE(_standIns->start());
    } else {
      _standIns->mobilePort = quint16(qEnvironmentVariableIntValue("ZELMORA_ASSEMBLED_MOBILE_PORT"));
      _standIns->publicPort = quint16(qEnvironmentVariableIntValue("ZELMORA_ASSEMBLED_PUBLIC_PORT"));
    }
    _standIns->exportTerminalSettings(kept.isEmpty() ? _folder.filePath(QStringLiteral("documents")) : kept);
    cloud::setCloudSettings(cloud::CloudSettings::fromEnvironment());
    _platform = host::createPlatform();
    openWindow();
  }
  // The program's window over the app, as a start makes it.
  void openWindow() {
    engine::EngineProject project;
    project.dataDirectory = buildDir() + QStringLiteral("/data");
    project.entryOverride = &zelmora_app_main;
    project.version = QStringLiteral("17.7.2+581");
    project.productName = QStringLiteral("Zelmora");
    _window = std::make_unique<host::HostWindow>(project, *_platform);
    QString error;
    ASSERT_TRUE(_window->CreateMainWindow(QStringLiteral("Zelmora"), QPoint(0, 0), QSize(1920, 1080), &error))
        << error.toStdString();
    // Generous: a start over a long queue reads a large box first, slowly on a busy disk.
    ASSERT_TRUE(waitUntil([&] { return _window->isVisible(); }, std::chrono::seconds(120)));
    _finger = std::make_unique<Finger>(_window.get());
  }

  void TearDown() override {
    _window.reset();
    pumpEvents(std::chrono::milliseconds(200));
    _standIns.reset();
  }

  // Saves the window as step `n` of this language's run.
  void shot(const QString& step) {
    saveScreenshot(_window.get(), QStringLiteral("%1-%2-%3").arg(language()).arg(++_step, 2, 10, QChar(u'0')).arg(step));
  }
  // Waits (the real clock running) until `ready`; false after `seconds`.
  bool waitFor(const std::function<bool()>& ready, int seconds = 20) {
    return waitUntil(ready, std::chrono::seconds(seconds));
  }
  // The settings grid's card, scrolled into view and tapped, until `page` shows.
  bool openFromSettings(const QString& card, const QString& page, int seconds = 20) {
    return openSettingsCard([&](ui::SettingsGrid* grid) { return grid->itemNamed(card); }, page, seconds);
  }
  // The same for the card that opens `route`.
  bool openSettingsRoute(const QString& route, const QString& page, int seconds = 20) {
    return openSettingsCard([&](ui::SettingsGrid* grid) -> ui::SettingsItem* {
      for (ui::SettingsItem* i : grid->items())
        if (i->card().route == route) return i;
      return nullptr;
    }, page, seconds);
  }
  // The same for the card `card` answers on the grid.
  bool openSettingsCard(const std::function<ui::SettingsItem*(ui::SettingsGrid*)>& card, const QString& page,
                        int seconds = 20) {
    if (!tapNameUntil(QStringLiteral("settingsButton"), [&] { return _finger->byName(QStringLiteral("settingsGrid")) != nullptr; }))
      return false;
    const auto item = [&]() -> ui::SettingsItem* {
      auto* grid = qobject_cast<ui::SettingsGrid*>(_finger->byName(QStringLiteral("settingsGrid")));
      ui::SettingsItem* found = grid ? card(grid) : nullptr;
      if (!found || !found->isVisible()) return nullptr;
      if (auto* scroll = grid->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(found);
      return found;
    };
    // The grid slides in and lays its cards out as the rights come: a tap it took opens nothing.
    return tapUntil(item, [&] { return _finger->byName(page) != nullptr; }, seconds);
  }
  QWidget* waitForName(const QString& name, int seconds = 20) {
    QWidget* w = nullptr;
    waitFor([&] { return (w = _finger->byName(name)) != nullptr; }, seconds);
    return w;
  }
  QWidget* byText(const QStringList& texts) const {
    return _finger->find([&](QWidget* w) { return texts.contains(Finger::textOf(w), Qt::CaseInsensitive); });
  }
  QWidget* waitForText(const QStringList& texts, int seconds = 20) {
    QWidget* w = nullptr;
    waitFor([&] { return (w = byText(texts)) != nullptr; }, seconds);
    return w;
  }
  // Taps the widget showing that text (or named so) once the screen holds still.
  bool tapText(const QString& russian, int seconds = 20) {
    return tapFound([&] { return byText(tr(russian)); }, seconds);
  }
  // Taps a text field until it holds the focus (a form scrolling under the finger moves it), then types on the panel.
  bool typeInto(const QString& name, const QString& text) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (!tapName(name)) return false;
      const QPointer<QWidget> field = _finger->byName(name);  // a form may make it anew meanwhile
      if (waitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return field && focus && (focus == field || field->isAncestorOf(focus));
          }, std::chrono::milliseconds(1500))) {
        if (!panelInPlace(field)) continue;  // its panel did not open: tapped again
        return typeOnPanelOf(field, text);
      }
    }
    return false;
  }
  // Types on the keys of `field`'s own panel once it has slid into place: the field was tapped, or
  // opened its panel itself. Every typing step goes this way.
  bool typeOnPanelOf(const QPointer<QWidget>& field, const QString& text) {
    const QPointer<QWidget> panel = panelInPlace(field);
    if (!panel) {
      ADD_FAILURE() << "the field's own panel did not slide in";
      return false;
    }
    pumpEvents(std::chrono::milliseconds(500));  // the form scrolls the field above the panel
    return _finger->typeOnKeyboard(text, panel);
  }
  // The same for one action key (the erase key) of the field's own panel.
  bool tapKeyOnPanelOf(const QPointer<QWidget>& field, keyboard::VirtualKeyboardKeyAction action) {
    const QPointer<QWidget> panel = panelInPlace(field);
    return panel && _finger->tapKey(action, panel);
  }
  // The keys of a text field's own panel once it has slid into place; nothing for another kind of field.
  // A finger's tap does not reach the window here, so the panel of the field typed in before stays open
  // under the new one: while the new one slides in, the keys found would be the old field's.
  QWidget* panelInPlace(const QPointer<QWidget>& field) {
    if (!qobject_cast<keyboard::VirtualKeyboardTextField*>(field.data())) return nullptr;
    const auto panel = [&]() -> keyboard::VirtualKeyboard* {
      auto* typed = qobject_cast<keyboard::VirtualKeyboardTextField*>(field.data());
      return typed && typed->overlay() && typed->overlay()->slideProgress() >= 1.0 ? typed->keyboard() : nullptr;
    };
    waitUntil([&] { return panel() != nullptr; }, std::chrono::seconds(30));
    return panel();
  }
  bool tapName(const QString& name, int seconds = 20) {
    return tapFound([&] { return _finger->byName(name); }, seconds);
  }
  // Taps what `find` answers once, when a press takes there: shown, enabled, not covered, and in one
  // place over `_still`. A page sliding in or a card settling moves it from under the finger (a press
  // and a release in two places are no tap), and a button waiting for a load takes none. Found anew
  // after every wait.
  bool tapFound(const std::function<QWidget*()>& find, int seconds = 20) {
    return tapWhenReady(find, std::chrono::seconds(seconds), {});
  }
  // Taps what `find` answers, once it takes presses, until `done`: for a tap that a second time does
  // nothing more (what it opens is open). A tap that prints, charges or sends goes by tapFound, once.
  bool tapUntil(const std::function<QWidget*()>& find, const std::function<bool()>& done, int seconds = 20) {
    const QDeadlineTimer deadline(std::chrono::seconds{seconds});
    while (!done()) {
      if (deadline.hasExpired() || !tapWhenReady(find, left(deadline), done)) return done();
      // What a taken tap opens shows within a few turns; only a tap nothing took is made again.
      waitUntil(done, std::min(left(deadline), std::chrono::milliseconds(_still * 5)));
    }
    return true;
  }
  // Taps the named control until what it opens is there.
  bool tapNameUntil(const QString& name, const std::function<bool()>& opened, int seconds = 20) {
    return tapUntil([&] { return _finger->byName(name); }, opened, seconds);
  }
  // On an order card the orders grid has just placed: a press there does nothing for a while.
  static bool onSettlingOrder(QWidget* w) {
    for (QWidget* a = w; a; a = a->parentWidget())
      if (auto* card = qobject_cast<ui::OrderWidget*>(a)) {
        for (QWidget* g = card->parentWidget(); g; g = g->parentWidget())
          if (auto* grid = qobject_cast<ui::OrdersGrid*>(g)) return grid->settling(card->key());
        return false;
      }
    return false;
  }
  static std::chrono::milliseconds left(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
  }
  // One tap once `find`'s widget takes presses; false at the deadline or, untapped, once `done`.
  bool tapWhenReady(const std::function<QWidget*()>& find, std::chrono::milliseconds within,
                    const std::function<bool()>& done) {
    const QDeadlineTimer deadline(within);
    // Covered or not: the finger's own tap says (a label that lets taps through is tapped on its holder).
    const auto takes = [&](QWidget* w) { return w && w->isVisible() && w->isEnabled() && !onSettlingOrder(w); };
    const auto place = [&](QWidget* w) { return QRect(w->mapTo(_window.get(), QPoint()), w->size()); };
    for (;;) {
      QWidget* w = nullptr;
      if (!waitUntil([&] { return (done && done()) || takes(w = find()); }, left(deadline)) || (done && done()))
        return false;
      const QRect at = place(w);
      pumpEvents(_still);
      if (done && done()) return false;
      w = find();
      if (takes(w) && place(w) == at && _finger->tap(w)) return true;
      if (deadline.hasExpired()) return false;
    }
  }
  // Picks `name` in the open picker sheet by a tap on its row, the sheet's keyboard closed and the row
  // scrolled up as a finger would (the list runs on under the keyboard).
  bool pickInSheet(const QString& name) {
    return pickInSheetWhere([&](const QString& text) { return text == name; });
  }
  // The same for the first row whose name `shows` takes.
  bool pickInSheetWhere(const std::function<bool(const QString&)>& shows) {
    auto* sheet = qobject_cast<ui::LongIngredientListSelectorModalBodyWidget*>(waitForName(QStringLiteral("longListSelectorSheet")));
    if (!sheet) return false;
    pumpEvents(_still);
    closeKeyboard();
    const QPointer<ui::LongIngredientListSelectorModalBodyWidget> open(sheet);
    const auto shownRow = [&]() -> QWidget* {
      if (!open) return nullptr;
      for (QWidget* r : open->rows())
        for (QLabel* l : r->findChildren<QLabel*>(QStringLiteral("pickerName")))
          if (shows(l->text())) {
            if (auto* scroll = open->findChild<QScrollArea*>(QStringLiteral("pickerScroll"))) scroll->verticalScrollBar()->setValue(r->y());
            return l;
          }
      return nullptr;
    };
    // The sheet fills its rows as it opens; a tap taken by its own settling is tapped again.
    for (int attempt = 0; attempt < 3 && open; ++attempt) {
      if (!waitFor([&] { return shownRow() != nullptr; }, 10)) return false;
      pumpEvents(_still);
      QWidget* shown = shownRow();
      if (shown && _finger->tap(shown) && waitUntil([&] { return !open || !open->isVisible(); }, std::chrono::seconds(3)))
        return true;
    }
    return !open || !open->isVisible();
  }
  // Taps the home tab with that label where the tab bar draws it.
  bool tapTab(const QString& russian) {
    auto* bar = qobject_cast<ui::HomeTabBar*>(waitForName(QStringLiteral("btm_app_bar")));
    if (!bar) return false;
    const QStringList labels = tr(russian);
    int index = -1;
    waitFor([&] {
      for (int i = 0; i < int(bar->items().size()); ++i)
        if (labels.contains(bar->items()[i].label)) index = i;
      return index >= 0;
    });
    if (index < 0) return false;
    // Tabs come and go as the first load brings rights: one that moved before the finger came down
    // opened its neighbour, and the cashier taps again on the one she wants.
    const auto onIt = [&] {
      const int current = bar->currentIndex();
      return current >= 0 && current < int(bar->items().size()) && labels.contains(bar->items()[size_t(current)].label);
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
      for (int i = 0; i < int(bar->items().size()); ++i)
        if (labels.contains(bar->items()[size_t(i)].label)) index = i;
      if (!_finger->tapAt(bar->mapTo(_window.get(), bar->itemRect(index).center()))) return false;
      if (waitFor(onIt, 10)) return true;
    }
    return false;
  }
  // While the flow is being learnt: the screen after a pause, as a picture and as text.
  void look(const QString& step) {
    pumpEvents(std::chrono::milliseconds(2000));
    shot(step);
    std::printf("=== %s\n%s\n", qPrintable(step), screen().c_str());
  }
  // The panel's enter key closes it.
  void closeKeyboard() {
    auto* enter = _finger->find([](QWidget* w) {
      auto* k = qobject_cast<keyboard::KeyboardKeyButton*>(w);
      return k && k->key().isAction(keyboard::VirtualKeyboardKeyAction::enter);
    });
    if (enter) _finger->tap(enter);
    pumpEvents(std::chrono::milliseconds(500));
  }
  QStringList openedUnits;
  // Opens the drop-down by a tap and taps its first item that `wanted` takes.
  bool chooseInCombo(QComboBox* combo, const std::function<bool(const QString&)>& wanted) {
    const QPointer<QComboBox> box(combo);
    if (!tapFound([&]() -> QWidget* { return box.data(); })) {
      ADD_FAILURE() << "the drop-down cannot be tapped";
      return false;
    }
    QAbstractItemView* list = combo->view();
    if (!waitUntil([&] { return list->isVisible(); }, std::chrono::seconds(3))) {
      ADD_FAILURE() << "the drop-down's list did not open (" << combo->count() << " items)";
      return false;
    }
    // A release within the double-click time after the list opened is not a choice.
    pumpEvents(std::chrono::milliseconds(QApplication::doubleClickInterval() + 200));
    for (int row = 0; row < combo->count(); ++row) {
      if (!wanted(combo->itemText(row))) continue;
      const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
      const QString item = combo->itemText(row);
      const QString name = combo->objectName();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
      // The panel may build its drop-down again around the choice.
      return waitUntil([&] {
        auto* now = qobject_cast<QComboBox*>(_finger->byName(name));
        return now && now->currentText() == item;
      }, std::chrono::seconds(3));
    }
    return false;
  }
  // Taps the menu tile (category or product) showing `name` where the grid draws it.
  bool tapTile(const QString& name) {
    ui::CategoriesAndProductsGrid* grid = nullptr;
    int index = -1;
    waitFor([&] {
      grid = qobject_cast<ui::CategoriesAndProductsGrid*>(_finger->byName(QStringLiteral("categoriesAndProductsGrid")));
      index = grid ? grid->indexOfTile(name) : -1;
      return index >= 0;
    });
    if (index < 0) {
      ADD_FAILURE() << "no tile " << name.toStdString();
      return false;
    }
    pumpEvents(_still * 3 / 4);
    QWidget* canvas = grid->scrollArea()->widget();
    const bool tapped = _finger->tapAt(canvas->mapTo(_window.get(), grid->tileRect(index).center()));
    pumpEvents(_still * 5 / 4);
    return tapped;
  }
  // The total the check's footer shows.
  QString footerTotal() const {
    QWidget* amount = _finger->byName(QStringLiteral("footerAmount"));
    return amount ? Finger::textOf(amount) : QString();
  }
  std::string screen() const { return _finger->dump().toStdString(); }

  // Signs in as a cashier does: the cloud's terminal password on a fresh terminal, then the manager's PIN.
  // `byEnter`: the fields are left by the panel's Enter, which moves on to the password and signs in.
  bool signIn(const QString& cloud = QStringLiteral("demo"), bool byEnter = false) {
    if (!waitFor([&] { return _finger->byName(QStringLiteral("loginPage")) || _finger->byName(QStringLiteral("loginTerminalPage")) ||
                                _finger->byName(QStringLiteral("btm_app_bar")); }, 30))
      return false;
    if (_finger->byName(QStringLiteral("loginPage"))) {
      // A second after it shows, the page scrolls its form to the end: let that pass, then bring the
      // mode switch back into view, as a finger scrolling up would.
      pumpEvents(std::chrono::milliseconds(1500));
      auto* form = qobject_cast<QScrollArea*>(_finger->byName(QStringLiteral("scrollingForm")));
      const QStringList mode = tr(QStringLiteral("Терминал кассы"));
      for (QWidget* w : _window->findChildren<QWidget*>())
        if (form && w->isVisible() && form->isAncestorOf(w) && mode.contains(Finger::textOf(w))) form->ensureWidgetVisible(w);
      if (byEnter) {
        if (!tapText(QStringLiteral("Терминал кассы")) || !typeInto(QStringLiteral("cloudPrefixField"), cloud)) return false;
        closeKeyboard();  // Enter: the password's panel opens
        const QPointer<QWidget> password = _finger->byName(QStringLiteral("passwordField"));
        if (!waitFor([&] {
              QWidget* focus = QApplication::focusWidget();
              return password && focus && password->isAncestorOf(focus);
            }, 10))
          return false;
        if (!typeOnPanelOf(password, QStringLiteral("demo-terminal-2468"))) return false;
        closeKeyboard();  // Enter: signs in
      } else if (!tapText(QStringLiteral("Терминал кассы")) || !typeInto(QStringLiteral("cloudPrefixField"), cloud) ||
                 !typeInto(QStringLiteral("passwordField"), QStringLiteral("demo-terminal-2468")) ||
                 !tapName(QStringLiteral("signInButton"))) {
        return false;
      }
    }
    if (!waitFor([&] { return _finger->byName(QStringLiteral("loginTerminalPage")) || _finger->byName(QStringLiteral("btm_app_bar")); }, 30))
      return false;
    if (_finger->byName(QStringLiteral("loginTerminalPage"))) {
      // The keypad holds still once shown: the digits follow each other as a cashier types them.
      if (!tapName(QStringLiteral("numberKey9"))) return false;
      for (int digit = 1; digit < 4; ++digit) {
        pumpEvents(std::chrono::milliseconds(100));  // the loop runs between taps: no sleep on the UI thread
        if (!_finger->tap(_finger->byName(QStringLiteral("numberKey9")))) return false;
      }
    }
    return waitForName(QStringLiteral("btm_app_bar"), 30) != nullptr;
  }
  // On the floor plan, a table tapped: the shifts the editor asks for opened with 5 000 in the till.
  bool openShiftsAt(const QString& table) {
    if (!tapName(table)) return false;
    if (!waitFor([&] {
          return _finger->byName(QStringLiteral("shiftOpeningColumn")) || _finger->byName(QStringLiteral("openCheckButton"));
        }))
      return false;
    pumpEvents(std::chrono::milliseconds(3000));
    for (int entity = 0; entity < 2 && _finger->byName(QStringLiteral("shiftOpeningColumn")); ++entity) {
      pumpEvents(std::chrono::milliseconds(400));
      if (!tapNameUntil(QStringLiteral("showShiftOpening"), [&] {
            return _finger->byName(QStringLiteral("openingCashField")) || _finger->byName(QStringLiteral("openCheckButton"));
          }))
        return false;
      if (!_finger->byName(QStringLiteral("openingCashField"))) break;
      auto* units = qobject_cast<QComboBox*>(waitForName(QStringLiteral("businessUnitsDropdown")));
      if (!units) return false;
      if (units->currentIndex() < 0 || openedUnits.contains(units->currentText())) {
        if (!chooseInCombo(units, [&](const QString& item) { return !openedUnits.contains(item); })) return false;
        units = qobject_cast<QComboBox*>(_finger->byName(QStringLiteral("businessUnitsDropdown")));
      }
      openedUnits << units->currentText();
      if (!typeInto(QStringLiteral("openingCashField"), QStringLiteral("5000"))) return false;
      closeKeyboard();
      if (!tapName(QStringLiteral("openShiftButton"))) return false;
      // The form goes once the shift is open; on a slow machine that takes a while.
      if (!waitFor([&] {
            return !_finger->byName(QStringLiteral("openingCashField")) &&
                   (_finger->byName(QStringLiteral("showShiftOpening")) || _finger->byName(QStringLiteral("openCheckButton")));
          }, 60))
        return false;
      pumpEvents(_still);
    }
    return waitFor([&] { return _finger->byName(QStringLiteral("openCheckButton")) != nullptr; }, 30);
  }

  QTemporaryDir _folder;
  std::unique_ptr<StandInPrograms> _standIns;
  std::unique_ptr<host::Platform> _platform;
  std::unique_ptr<host::HostWindow> _window;
  std::unique_ptr<Finger> _finger;
  int _step = 0;
  // How long the screen is let hold still before a tap (an opening page or sheet animates).
  std::chrono::milliseconds _still{400};
};

// A disabled run `test` of this binary in a process of its own, with the
// system locale of `locale` and the stand-ins on `address` (a 127.0.0.x of its
// own per run): the test fails when the child fails or dies.
// A PulseAudio server with a null sink, in a folder of its own: the audio
// output a till with a sound card has. Stopped with this object.
class SoundServer {
 public:
  bool start() {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() || !_folder.isValid()) return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _folder.path());
    env.remove(QStringLiteral("PULSE_SERVER"));
    _server.setProcessEnvironment(env);
    _server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _server.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                   QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=error"),
                   QStringLiteral("--load=module-null-sink sink_name=zelmora"), QStringLiteral("--load=module-native-protocol-unix")});
    if (!_server.waitForStarted(5000)) return false;
    for (int i = 0; i < 100 && !QFile::exists(socket()); ++i) QThread::msleep(50);
    return QFile::exists(socket());
  }
  QString socket() const { return _folder.filePath(QStringLiteral("pulse/native")); }
  ~SoundServer() {
    if (_server.state() == QProcess::NotRunning) return;
    _server.terminate();
    if (!_server.waitForFinished(3000)) _server.kill();
    _server.waitForFinished(1000);
  }

 private:
  QTemporaryDir _folder;
  QProcess _server;
};

inline bool withAudioOutput() { return qEnvironmentVariable("ZELMORA_ASSEMBLED_AUDIO") == u"1"; }

inline void runInChild(const char* test, const char* language, const char* locale, const char* address,
                       bool audio = false) {
  const QString screenConfig = QDir::temp().filePath(QStringLiteral("zelmora-assembled-screen-%1.json").arg(QCoreApplication::applicationPid()));
  {
    QFile config(screenConfig);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"screens":[{"name":"terminal","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  }
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screenConfig);
  env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
  env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
  env.remove(QStringLiteral("LANGUAGE"));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_LANGUAGE"), QString::fromLatin1(language));
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_ADDRESS"), runAddress(QString::fromLatin1(address)));
  // With an audio output the child's sounds go to a server of its own; without,
  // to none, whatever this machine has.
  SoundServer sound;
  if (audio) {
    ASSERT_TRUE(sound.start()) << "no PulseAudio server for the run with an audio output";
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + sound.socket());
  } else {
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/zelmora-no-sound"));
  }
  env.insert(QStringLiteral("ZELMORA_ASSEMBLED_AUDIO"), audio ? QStringLiteral("1") : QStringLiteral("0"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + QString::fromLatin1(test)});
  ASSERT_TRUE(child.waitForStarted(5000));
  ASSERT_TRUE(child.waitForFinished(10 * 60 * 1000));
  QFile::remove(screenConfig);
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the terminal died during the " << language << " run";
  EXPECT_EQ(child.exitCode(), 0);
}

}  // namespace zelmora::testing
