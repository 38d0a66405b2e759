#pragma once
// The whole terminal against the stand-in cloud: a fresh store in a temporary
// folder, the state object, the root view in a window, the demo venue's
// endpoints on two loopback TLS stand-ins, and a fake clock.

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "components/text_field_provider.h"
#include "keyboard/keyboard.h"
#include "keyboard/key_button.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/text_controller.h"
#include "keyboard/text_view.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/pending_operation.h"
#include "state/app_state_model.h"
#include "screens/zelmora_app.h"
#include "services/cloud/cloud_key_values.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/cloud/plain_http_client.h"
#include "services/signin/pin_attempts.h"
#include "services/store/box.h"
#include "services/store/storage_cleanup.h"
#include "support/cloud_stand_in_settings.h"
#include "services/store/store.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"
#include "support/started_writes.h"
#include "utils/clock.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace zelmora::ui::testing {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    clock.setNowUs(DateTime::local(2024, 3, 5, 12, 0, 0).microsecondsSinceEpoch());
    setClock(&clock);
    ASSERT_NE(internet.start(), 0);
    ASSERT_NE(mobile.start(), 0);
    ASSERT_NE(publicApi.start(), 0);
    publicApi.setHealthService(QStringLiteral("zelmora-public-api"));
    mobile.setBrokerAnswer(zelmora::testing::dedicatedBrokerAnswer(mobile, publicApi));
    cloud::InterceptorHttpClient::clearApiHealth();
    cloud::CloudSettings s = zelmora::testing::standInCloudSettings(mobile, publicApi, internet);
    s.endpointBrokerUrl = mobile.url(QStringLiteral("/broker"));
    cloud::setCloudSettings(s);

    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    cloud::setDefaultCloudKeyValues(nullptr);
    zelmora::testing::runVoidTask(store::StorageCleanup::openBoxes(*store));
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
    provider = std::make_unique<TextFieldProvider>();
    TextFieldProvider::setInstance(provider.get());
    signin::PinAttemptThrottle::instance().reset();
    // Errors an earlier test raised with no window of its own would open over this one.
    DialogManager::takeWaitingErrors();
  }

  void TearDown() override {
    window.reset();
    zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
    // A pass the start began runs on after the page a test waited for; its answers would land in a
    // state object that is gone. Bounded in real time: a loaded machine ends it late.
    if (state) {
      EXPECT_TRUE(waitWhileTickingUpTo([&] {
        return cloud::PlainHttpClient::requestsInFlight() == 0 && !state->syncTickRunning() && !state->uploadRunning() &&
               state->runningJobCount() == 0;
      })) << "the app's jobs did not end";
    }
    // Calls the app started and never waited for come back before the state
    // they belong to goes; the next test must not receive them.
    QDeadlineTimer deadline(std::chrono::seconds(5));
    for (int quiet = 0; quiet < 5 && !deadline.hasExpired();) {
      zelmora::testing::pumpEvents(std::chrono::milliseconds(5));
      quiet = cloud::PlainHttpClient::requestsInFlight() == 0 ? quiet + 1 : 0;
    }
    zelmora::testing::awaitStartedWrites(store.get());
    provider.reset();
    state.reset();
    cloud::setDefaultCloudKeyValues(nullptr);
    store.reset();
    store::Store::setInstance(nullptr);
    setClock(nullptr);
  }

  // Starts the root view in a window of `size`.
  void startApp(QSize size = {1280, 800}) {
    // The tests read the Russian texts: the device's own language would decide otherwise.
    if (!stored("interfaceLanguage")) put("interfaceLanguage", "ru");
    state->loadInterfaceLanguageFromStorage();
    app = showInWindow<ZelmoraApp>(size, [&](QWidget* w) { return new ZelmoraApp(*state, w); });
  }

  // A window of `size` filled by the one widget `make(window)` gives.
  template <typename T, typename Make>
  T* showInWindow(QSize size, Make make) {
    window = std::make_unique<QWidget>();
    window->resize(size);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    T* content = make(window.get());
    layout->addWidget(content);
    window->show();
    zelmora::testing::pumpEvents();
    return content;
  }

  store::Box& box(const char* name) { return *store->box(QString::fromLatin1(name)); }
  std::optional<Json> stored(const char* key) { return cloud::defaultCloudKeyValues()->get(QString::fromLatin1(key)); }
  void put(const char* key, Json value) {
    zelmora::testing::runVoidTask(cloud::defaultCloudKeyValues()->safePut(QString::fromLatin1(key), std::move(value)));
  }

  // Moves the fake clock in steps and lets the loop deliver what became due; the clock stands while
  // a call is on its way (zelmora::testing::fakeClockMayMove).
  void advance(qint64 ms, qint64 step = 100) {
    for (qint64 done = 0; done < ms;) {
      if (!zelmora::testing::fakeClockMayMove()) {
        zelmora::testing::pumpEvents(std::chrono::milliseconds(1));
        continue;
      }
      clock.advanceMs(std::min(step, ms - done));
      done += step;
      zelmora::testing::pumpEvents();
    }
  }
  // `steps` steps of 100 ms of the fake clock until `condition` holds, held the same way.
  template <typename F>
  bool tickSteps(F condition, int steps) {
    for (int i = 0; i < steps && !condition();) {
      if (!zelmora::testing::fakeClockMayMove()) {
        zelmora::testing::pumpEvents(std::chrono::milliseconds(1));
        continue;
      }
      clock.advanceMs(100);
      ++i;
      zelmora::testing::pumpEvents(std::chrono::milliseconds(5));
    }
    return condition();
  }
  // Waits while moving the fake clock (retries and time-outs on it come due), held the same way.
  // When the steps run out, a loaded machine may still be doing the app's own work the condition
  // waits for (its workers, its store, the hand-backs of answers): up to `loadedGrace` of real time
  // more, the clock creeping on a step per 200 ms.
  static constexpr std::chrono::milliseconds loadedGrace = zelmora::testing::loadedGrace;
  template <typename F>
  bool waitWhileTicking(F condition, int steps = 300) {
    return tickSteps(condition, steps) || graceAfterSteps(condition);
  }
  template <typename F>
  bool graceAfterSteps(F condition) {
    return zelmora::testing::graceAfterFakeSteps(clock, condition, 100);
  }
  // The same, bounded by real time instead of a count of steps: for what comes once the app's own
  // work is done (its worker, its passes), which a loaded machine finishes late in real time while
  // the steps run out. The clock moves on slowly meanwhile.
  template <typename F>
  bool waitWhileTickingUpTo(F condition, std::chrono::milliseconds real = std::chrono::seconds(60)) {
    const QDeadlineTimer deadline(real);
    while (!tickSteps(condition, 10)) {
      if (deadline.hasExpired()) return false;
      zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
    }
    return true;
  }
  // The same, but the clock stands while a call to the cloud or the relay box is on its way: on a
  // slow machine the answer then still comes within the ticks it comes within on a fast one.
  template <typename F>
  bool waitWhileTickingAnswered(F condition, int steps = 300) {
    return tickStepsAnswered(condition, steps) || graceAfterSteps(condition);
  }
  template <typename F>
  bool tickStepsAnswered(F condition, int steps) {
    for (int i = 0; i < steps && !condition(); ++i) {
      QDeadlineTimer held(std::chrono::seconds(10));
      while (zelmora::testing::callsOnTheirWay() > 0 && !condition() && !held.hasExpired())
        zelmora::testing::pumpEvents(std::chrono::milliseconds(5));
      clock.advanceMs(100);
      zelmora::testing::pumpEvents(std::chrono::milliseconds(5));
    }
    return condition();
  }
  // Waits in real time, the fake clock standing. Sleeps between events rather than spinning the
  // loop: a spinning loop takes the core the store's workers need to finish the writes waited on.
  template <typename F>
  bool waitFor(F condition, std::chrono::milliseconds deadline = std::chrono::seconds(15)) {
    return zelmora::testing::waitUntil(condition, deadline);
  }

  template <typename T>
  T* find(const char* objectName = nullptr) const {
    const auto all = window->findChildren<T*>(objectName ? QString::fromLatin1(objectName) : QString());
    for (T* w : all)
      if (w->isVisible()) return w;
    return nullptr;
  }
  // The first child of `root` of type T named `name` that shows in the window; none without a root.
  template <typename T = QWidget>
  T* visibleIn(const QWidget* root, const QString& name) const {
    if (!root) return nullptr;
    for (T* w : root->findChildren<T*>(name))
      if (w->isVisibleTo(window.get())) return w;
    return nullptr;
  }
  // The visible page of the given kind on top of everything.
  template <typename T>
  T* page() const {
    return find<T>();
  }

  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
    zelmora::testing::pumpEvents();
  }

  // The dialog on top of the navigator, its message, and a press on one of its buttons.
  QWidget* topDialog() const {
    Route* r = app ? app->navigator()->top() : nullptr;
    return r && r->kind() == RouteKind::Dialog ? r->content() : nullptr;
  }
  QString dialogMessage() const {
    QWidget* d = topDialog();
    auto* label = d ? d->findChild<QLabel*>(QStringLiteral("dialogMessage")) : nullptr;
    return label ? label->text() : QString();
  }
  void pressInDialog(const QString& label) {
    ASSERT_NE(topDialog(), nullptr) << label.toStdString();
    for (auto* b : topDialog()->findChildren<QPushButton*>())
      if (b->text() == label) return click(b);
    FAIL() << label.toStdString();
  }

  // An operation of this terminal in the queue, on disk.
  void queueOperationOfThisTerminal() {
    auto op = PendingOperation::generateNewPendingOperation(Json::object(), std::nullopt,
                                                            QString::fromLatin1(standin::demo::terminalId),
                                                            QStringLiteral("OPEN_SHIFT"));
    zelmora::testing::runVoidTask(state->addToPendingOperationsDurable(op));
  }

  // The field's whole text replaced, reported as the keyboard reports a change.
  static void report(keyboard::VirtualKeyboardTextField* field, const QString& text) {
    field->options().controller->setText(text);
    field->options().onChanged(field->options().controller->text(), field->options().controller->value());
  }

  // Types into a keyboard field through its keyboard: digits and letters key by
  // key, anything else through the keyboard's paste chip.
  void type(keyboard::VirtualKeyboardTextField* field, const QString& text, bool paste = false) {
    ASSERT_NE(field, nullptr);
    if (paste) QGuiApplication::clipboard()->setText(text);
    QTest::mouseClick(field->textView(), Qt::LeftButton);  // opens (or keeps) its keyboard
    zelmora::testing::pumpEvents();
    advance(400, 50);
    auto* kb = field->keyboard();
    ASSERT_NE(kb, nullptr);
    if (paste) {
      ASSERT_NE(kb->pasteChip(), nullptr);
      QTest::mouseClick(kb->pasteChip(), Qt::LeftButton);
    } else {
      for (const QChar c : text) {
        auto* key = kb->keyWithLabel(QString(c));
        ASSERT_NE(key, nullptr) << QString(c).toStdString();
        QTest::mouseClick(key, Qt::LeftButton);
      }
    }
    advance(200, 50);  // the field reports after its debounce
  }

  QTemporaryDir dir;
  FakeClock clock;
  standin::CloudStandIn internet;
  standin::CloudStandIn mobile;
  standin::CloudStandIn publicApi;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  std::unique_ptr<TextFieldProvider> provider;
  std::unique_ptr<QWidget> window;
  QPointer<ZelmoraApp> app;  // the window owns it: null once the window goes
};

}  // namespace zelmora::ui::testing
