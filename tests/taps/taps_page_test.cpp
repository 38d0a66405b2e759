// The taps page and the tap form against the cloud stand-in: the grid with a
// tap in every state, the page's states, a new tap whose repeated save after
// a failure is the same tap, a rename, a refused delete, the pages of a
// history, and reloads on a new taps hash only while the page is on top.

#include "taps/taps_cloud_fixture.h"

#include "components/navigator.h"
#include "components/taps/tap_card.h"
#include "components/taps/tap_illustration.h"
#include "components/taps/tap_presentation.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "keyboard/text_controller.h"
#include "l10n/app_localizations.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "screens/checks/operation_history_view.h"
#include "screens/taps/tap_form_page.h"
#include "screens/taps/tap_history.h"
#include "screens/taps/taps_page.h"
#include "services/platform/haptic_feedback.h"
#include "services/taps/taps_repository.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace zelmora::testing {
namespace {

using namespace ui;
namespace st = standin::taps;

Json kegRow(const char* id, const char* cis, double capacity, double remaining, const char* expires) {
  return Json{{"_id", id},
              {"productName", "Пиво светлое нефильтрованное"},
              {"cis", cis},
              {"ingredientId", "ing-beer"},
              {"businessUnitId", "demo-bu-2"},
              {"capacityLitres", capacity},
              {"remainingLitres", remaining},
              {"connectedDateTime", "2024-03-02T15:30:00.000Z"},
              {"expiresDateTime", expires ? Json(expires) : Json()}};
}

// Owns the window with everything shown in it. The pages work on the fixture's state by reference,
// so the window must not outlive that state.
class TapsPageTest : public TapsCloudTest {
 protected:
  void TearDown() override {
    // Goes before the base class's TearDown, so that the page is destroyed while the state and the
    // cloud it uses still exist.
    window.reset();
    TapsCloudTest::TearDown();
  }

  // Opens a new window with the taps page of the bar on its navigator. A second call replaces the
  // window, after which pointers to the earlier page, its cards and its form must not be used.
  TapsPage* open(QSize size = {1280, 800}, const char* language = nullptr) {
    window = std::make_unique<QWidget>();
    if (language) {
      // The scope is a child of the window and is deleted with it, hence no owner here.
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    auto [host, nav] = showNavigatorWindow(*window, size);
    navigator = nav;
    auto* page = new TapsPage(*state, bar());
    nav->push(page, {.name = QStringLiteral("taps")});
    return page;
  }
  // Waits for the end of loading as well as for the number of loads. After a reload is triggered,
  // "not loading" alone could already be true before the reload begins.
  bool settled(TapsPage* page, int loads = 1) {
    return advanceFakeClockUntil(clock, [&] { return !page->loading() && page->loadCount() >= loads; }, 50);
  }
  // Runs a real event loop for the given milliseconds without moving the fake clock, so that
  // layout, painting and queued events get their turn.
  void settle(int ms = 120) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  void shoot(const QString& name) {
    settle(80);
    saveScreenshot(window.get(), name);
  }
  // Gives null when nothing is on the navigator or when the top page is not the tap form. The
  // tests use this to wait both for the form to open and for it to close.
  _TapFormPage* form() const {
    return qobject_cast<_TapFormPage*>(navigator->top() ? navigator->top()->content() : nullptr);
  }
  // Finds a card by its tap's name and gives null if there is none; with equal names the first one
  // wins.
  TapCard* card(TapsPage* page, const QString& name) {
    for (TapCard* c : page->grid()->cards())
      if (c->tap()->name == name) return c;
    return nullptr;
  }
  // Visibility is judged relative to the given widget, so labels count even while one of its own
  // ancestors is hidden.
  static QStringList texts(QWidget* w) {
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
      if (l->isVisibleTo(w)) out << l->text();
    return out;
  }
  bool until(const std::function<bool()>& condition) { return advanceFakeClockUntil(clock, condition, 50); }
  // The assertions leave only this helper, not the test that calls it, so a disabled button is
  // reported but the calling test goes on to its next line.
  void clickWhenDone(QPushButton* b) {
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->isEnabled());
    b->click();
  }
  // Searches by object name and skips hidden dialogs, so a dialog that was closed but not yet
  // deleted is not taken for an open one.
  QWidget* confirmation() const {
    for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("confirmationDialog")))
      if (w->isVisible()) return w;
    return nullptr;
  }

  std::unique_ptr<QWidget> window;
  // Belongs to the window; it dangles once the window is reset and is valid again after the next
  // open().
  Navigator* navigator = nullptr;
};

TEST_F(TapsPageTest, TheGridShowsAFreeAFilledAnExpiredAndADemoTap) {
  Json rows = standin::stock::stockList("taps");
  rows.push_back(Json{{"_id", "demo-tap-7"},
                      {"organizationId", "demo-org-2"},
                      {"name", "Демо"},
                      {"hasKegHistory", true},
                      {"currentKeg", kegRow("k7", "ZM2-DEMO-KEG-1f7d", 20, 20, nullptr)}});
  standin::stock::setStockList("taps", rows);
  TapsPage* page = open({1280, 800});
  ASSERT_TRUE(settled(page));
  const auto& t = l10n::l10n(page);
  ASSERT_EQ(page->grid()->cards().size(), 5u);
  settle();  // the grid takes the page's width on the next layout pass
  EXPECT_EQ(page->grid()->columns(), 6);
  struct Case {
    QString name;
    QString state;
    QColor colour;
    double litres;  // negative: no keg
    // The state label is hidden for a keg that is simply in use. The state text is still set and
    // still part of the accessible name.
    bool stateShown;
    bool demo;
  };
  const Case cases[] = {{u"Кран бара"_qs, t.tapsFree(), theme::grey, -1, true, false},
                        {u"Светлое"_qs, t.tapsRemaining(), theme::green, 32.75, false, false},
                        {u"Тёмное"_qs, t.tapsExpired(), theme::red, 4.2, true, false},
                        {u"Демо"_qs, t.tapsRemaining(), theme::green, 20, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    TapCard* tap = card(page, c.name);
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->stateText(), c.state);
    EXPECT_EQ(tap->stateColor(), c.colour);
    // A free tap shows a dash in place of litres, but the dash is left out of the accessible name
    // built below.
    const QString litres = c.litres < 0 ? u"—"_qs : tapLitres(t, c.litres);
    EXPECT_EQ(tap->litresText(), litres);
    EXPECT_EQ(tap->findChild<QLabel*>(QStringLiteral("tapState"))->isVisibleTo(tap), c.stateShown);
    EXPECT_EQ(tap->findChild<QLabel*>(QStringLiteral("tapDemo"))->isVisibleTo(tap), c.demo);
    EXPECT_EQ(tap->connectButton() != nullptr, c.litres < 0) << "the connect plus lies only on a free tap";
    QString label = c.name + u", "_qs + c.state;
    if (c.litres >= 0) label += u", "_qs + litres;
    EXPECT_EQ(tap->accessibleName(), label);
  }
  // Equal cells with 12-pixel gaps.
  const auto& cards = page->grid()->cards();
  // QRect's right() is the last pixel inside the card, so one more is subtracted: a card at 0 with
  // width 100 ends at 99, and the next one at 112 leaves 112 - 99 - 1 = 12.
  EXPECT_EQ(cards[1]->x() - cards[0]->geometry().right() - 1, TapGrid::gap);
  // A width that does not divide evenly may leave one card a pixel wider.
  EXPECT_LE(std::abs(cards[0]->width() - cards[4]->width()), 1);
  shoot(QStringLiteral("taps_grid_tablet"));

  // A phone: three columns at most, the short last row as wide as the others.
  window->resize(420, 860);
  settle();
  EXPECT_EQ(page->grid()->columns(), 2);
  // Five cards in two columns leave a single card in the last row, which must not stretch over the
  // free column.
  EXPECT_EQ(cards[4]->width(), cards[0]->width());
  // The card with index 4 lies in row 4 / 2 = 2, below two cards and two gaps.
  EXPECT_EQ(cards[4]->y(), 2 * (TapGrid::cardHeight + TapGrid::gap));
  shoot(QStringLiteral("taps_grid_phone"));
}

TEST_F(TapsPageTest, ThePageLoadingUnavailableEmptyAndFailed) {
  // The delayed answer leaves time to see the page while it is still loading; the check comes
  // after only 60 ms.
  standin::stock::setStockFault(QStringLiteral("/tap"), {600, 200});
  TapsPage* page = open({1000, 700});
  settle(60);
  ASSERT_TRUE(page->loading());
  EXPECT_TRUE(page->findChild<LoadingWidget*>());
  shoot(QStringLiteral("taps_page_loading"));
  // Real time only: the stand-in's delay runs on it, the client's limits on the fake clock.
  ASSERT_TRUE(waitUntil([&] { return !page->loading(); }));
  standin::stock::clearStockFaults();

  // A first load that fails shows the failure and Retry, never the empty drawing.
  standin::stock::setStockFault(QStringLiteral("/tap"), {0, 500});
  window.reset();
  page = open({1000, 700});
  ASSERT_TRUE(settled(page));
  ASSERT_TRUE(page->failure());
  auto* error = page->findChild<_TapError*>();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text(), l10n::l10n(page).tapsRequestFailed());
  EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("tapsEmpty")));
  shoot(QStringLiteral("taps_page_failed"));
  standin::stock::clearStockFaults();
  // Leaves only the taps of other organizations, so the repeated load succeeds but has nothing to
  // show for the bar.
  Json others = Json::array();
  for (const Json& row : standin::stock::stockList("taps"))
    if (row["organizationId"] != "demo-org-2") others.push_back(row);
  standin::stock::setStockList("taps", others);
  error->retryButton()->click();
  // The failed load counts as the first, so the retry is the second.
  ASSERT_TRUE(settled(page, 2));
  EXPECT_FALSE(page->failure());
  EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("tapsEmpty")));
  EXPECT_TRUE(page->findChild<TapIllustration*>());
  shoot(QStringLiteral("taps_page_empty"));

  // Another cloud: the unavailable text, and no add button.
  ASSERT_TRUE(page->tapActions());
  // The stored prefix is changed first, then read into the state, and only then are listeners
  // told. Notifying earlier would let the page look at the old prefix.
  put("cloudPrefix", "other");
  state->loadCloudPrefixFromStorage();
  state->notify();
  settle();
  EXPECT_FALSE(page->available());
  EXPECT_FALSE(page->tapActions());
  EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("tapsUnavailable")));
  shoot(QStringLiteral("taps_page_unavailable"));
}

TEST_F(TapsPageTest, ANewTapIsSavedOnceAndItsRepeatCarriesTheSameCreation) {
  TapsPage* page = open();
  ASSERT_TRUE(settled(page));
  auto* add = page->tapActions()->findChild<QPushButton*>(QStringLiteral("tapsAdd"));
  clickWhenDone(add);
  ASSERT_TRUE(until([&] { return form() != nullptr; }));
  _TapFormPage* f = form();
  EXPECT_FALSE(f->saveButton()->isEnabled()) << "a blank name";
  f->nameController()->setText(QString(121, QChar(u'К')));
  EXPECT_FALSE(f->saveButton()->isEnabled()) << "121 characters";
  // The text has 123 characters with its three spaces. The limit of 120 applies to the trimmed
  // name, unlike the keg comment, whose spaces are counted.
  f->nameController()->setText(QStringLiteral("  ") + QString(120, QChar(u'К')) + QStringLiteral(" "));
  EXPECT_TRUE(f->saveButton()->isEnabled()) << "120 characters after trimming";
  f->nameController()->setText(u" Кран 3 "_qs);
  shoot(QStringLiteral("tap_form_create"));

  st::setTapsFault(QStringLiteral("POST /tap"), {500, 3});
  f->saveButton()->click();
  // The form is busy as soon as click() returns, before any answer, so a second press cannot start
  // another save.
  EXPECT_TRUE(f->busy());
  EXPECT_FALSE(navigator->maybePop()) << "back is refused while the save runs";
  EXPECT_EQ(form(), f);
  // From here the form must be idle again with its text kept, so that the next click repeats the
  // same tap.
  ASSERT_TRUE(until([&] { return !f->busy(); }));
  EXPECT_EQ(f->errorText(), l10n::l10n(f).tapsRequestFailed());
  EXPECT_EQ(form(), f) << "a failure keeps the form";
  clickWhenDone(f->saveButton());
  ASSERT_TRUE(until([&] { return form() == nullptr; }));
  ASSERT_TRUE(settled(page, 2)) << "the page reloads when the form closes";
  EXPECT_TRUE(card(page, u"Кран 3"_qs));

  const std::vector<Json> bodies = sent("POST /tap");
  // Two clicks led to four requests, since a failed request is also repeated within a save. The
  // first and the last must carry the same creationId, or a repeat could create a second tap.
  ASSERT_EQ(bodies.size(), 4u);
  static const QRegularExpression hex24(QStringLiteral("^[0-9a-f]{24}$"));
  const Json& first = bodies.front()["tap"];
  EXPECT_TRUE(hex24.match(qs(first["creationId"].get<std::string>())).hasMatch()) << first.dump();
  // The id is made by the form, so the expected body borrows it from the request. The rest is
  // fixed: the trimmed name, and no key beyond these three.
  EXPECT_EQ(first.dump(), (Json{{"creationId", first["creationId"]}, {"organizationId", "demo-org-2"}, {"name", "Кран 3"}}).dump());
  EXPECT_EQ(bodies.back()["tap"]["creationId"], first["creationId"]);
  EXPECT_FALSE(first.contains("_id"));
}

TEST_F(TapsPageTest, ARenameSendsTheTapsIdAndARefusedDeleteKeepsTheForm) {
  // The cloud knows a history the list does not tell yet.
  st::setTapHistory(QStringLiteral("demo-tap-3"), Json::array(), Json::array());
  TapsPage* page = open();
  ASSERT_TRUE(settled(page));
  clickWhenDone(card(page, u"Кран бара"_qs)->editButton());
  ASSERT_TRUE(until([&] { return form() != nullptr; }));
  _TapFormPage* f = form();
  EXPECT_EQ(f->mode(), QStringLiteral("edit"));
  EXPECT_FALSE(f->saveButton()->isEnabled()) << "the unchanged name";
  ASSERT_TRUE(f->deleteButton()) << "a tap without keg and without keg history";
  std::vector<platform::HapticPulse> pulses;
  platform::setHapticObserver([&](platform::HapticPulse p) { pulses.push_back(p); });
  clickWhenDone(f->deleteButton());
  EXPECT_EQ(pulses, std::vector<platform::HapticPulse>{platform::HapticPulse::light}) << "a light tick, then the question";
  // The observer holds a reference to the local list, so it is removed before the list goes out of
  // scope and before later clicks.
  platform::setHapticObserver(nullptr);
  ASSERT_TRUE(until([&] { return confirmation() != nullptr; }));
  shoot(QStringLiteral("tap_form_delete_confirmation"));
  // findChildren follows the order in which the buttons were created, so the test relies on the
  // confirming button being the first.
  const auto buttons = confirmation()->findChildren<QPushButton*>();
  ASSERT_GE(buttons.size(), 2);
  buttons.front()->click();  // "Да"
  // Waiting for "not busy" alone could end before the delete was sent, so the recorded request is
  // awaited too.
  ASSERT_TRUE(until([&] { return !sent("DELETE /tap").empty() && !f->busy(); }));
  EXPECT_EQ(f->errorText(), u"Кран с историей подключений нельзя удалить."_qs);
  EXPECT_EQ(form(), f);

  f->nameController()->setText(u"Кран у окна"_qs);
  clickWhenDone(f->saveButton());
  ASSERT_TRUE(until([&] { return form() == nullptr; }));
  const Json tap = sent("POST /tap").back()["tap"];
  // An existing tap is named by its _id and carries no creationId, the reverse of a new tap.
  EXPECT_EQ(tap.dump(), (Json{{"_id", "demo-tap-3"}, {"organizationId", "demo-org-2"}, {"name", "Кран у окна"}}).dump());
  ASSERT_TRUE(settled(page, 2));
  EXPECT_TRUE(card(page, u"Кран у окна"_qs));

  // No delete for a keg or a keg history.
  clickWhenDone(card(page, u"Сидр"_qs)->editButton());
  ASSERT_TRUE(until([&] { return form() != nullptr; }));
  EXPECT_FALSE(form()->deleteButton());
}

TEST_F(TapsPageTest, AHistoryOf120OperationsComesInThreePages) {
  TapsPage* page = open({1280, 900});
  ASSERT_TRUE(settled(page));
  clickWhenDone(card(page, u"Сидр"_qs)->editButton());
  ASSERT_TRUE(until([&] { return form() != nullptr; }));
  _TapHistory* history = form()->history();
  ASSERT_TRUE(history);
  auto button = [&](const char* name) { return history->findChild<QPushButton*>(QString::fromLatin1(name)); };
  int ticks = 0;
  // Adds one for each light pulse and nothing for other kinds. The observer is removed right after
  // the click, so presses on the "more" button are not counted.
  platform::setHapticObserver([&](platform::HapticPulse p) { ticks += p == platform::HapticPulse::light; });
  clickWhenDone(button("tapHistoryView"));
  platform::setHapticObserver(nullptr);
  EXPECT_EQ(ticks, 1);
  // The pages add up instead of replacing each other: 50, then 100, then the last 20 to make 120.
  for (int shown : {50, 100, 120}) {
    ASSERT_TRUE(until([&] { return !history->loading() && int(history->operations().size()) == shown; })) << shown;
    settle(30);
    // Looked up again in every round, so the test does not depend on the list widget surviving the
    // loading of another page.
    auto* lines = history->findChild<OperationHistory*>();
    ASSERT_TRUE(lines);
    EXPECT_EQ(texts(history).contains(l10n::l10n(history).terminald5fec7479b()), true);
    if (shown < 120) {
      clickWhenDone(button("tapHistoryMore"));
    } else {
      // With all 120 operations shown there is nothing further to ask for, so the button is gone.
      EXPECT_FALSE(button("tapHistoryMore"));
    }
  }
  EXPECT_EQ(history->page(), 3);
  shoot(QStringLiteral("tap_form_history"));
}

TEST_F(TapsPageTest, ANewHashReloadsOnlyWhileThePageIsOnTop) {
  TapsPage* page = open();
  ASSERT_TRUE(settled(page));
  clickWhenDone(card(page, u"Светлое"_qs)->editButton());
  ASSERT_TRUE(until([&] { return form() != nullptr; }));
  shoot(QStringLiteral("tap_form_edit_keg"));
  // The new hash is stored before the listeners are notified, so the page finds it when the notice
  // arrives.
  Json info = standin::demo::cloudInformation();
  info["latestTapsHash"] = "taps-changed";
  put("cloudInformation", info);
  state->notify();
  settle();
  EXPECT_EQ(page->loadCount(), 1) << "the form lies on top";
  navigator->pop();
  // The closed form's reload may answer before the clock moves on to the
  // reload the notice scheduled: that one finds the hash shown and stays.
  QDeadlineTimer deadline(10000);
  // Handles real events without advancing the fake clock, so the reload caused by closing the form
  // is finished before a scheduled one can start.
  while (!(page->loadCount() == 2 && !page->loading()) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(settled(page, 2));
  // Now the fake clock moves on and lets the scheduled reload come due. The count must stay at 2,
  // because the list shown already belongs to the new hash.
  settleFakeClock(clock, 5, 50);
  EXPECT_EQ(page->loadCount(), 2);
  state->notify();
  settle();
  EXPECT_EQ(page->loadCount(), 2) << "the shown hash is the current one";
}

}  // namespace
}  // namespace zelmora::testing
