// The real main window, engine and channel host in-process, with a small app
// entry of the test's own on the app's side of the messenger.

#include "engine/plugins/charset_converter_plugin.h"
#include "engine/plugins/firebase_core_plugin.h"
#include "host/about.h"
#include "host/channel_host.h"
#include "host/host_window.h"
#include "host/platform/platform.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

namespace zelmora::host {
namespace {

using engine::EncodableValue;
using engine::MethodChannel;
using engine::MethodResponse;
using zelmora::testing::pumpEvents;
using zelmora::testing::waitUntil;

// The OS boundary only: adapters are scripted, the instance lock is not used in-process.
class ScriptedPlatform final : public Platform {
 public:
  InstanceLock acquireSingleInstance() override { return InstanceLock::acquired; }
  void releaseSingleInstance() override {}
  bool listenForSecondStarts(std::function<void()>) override { return true; }
  bool activateRunningInstance() override { return false; }
  std::optional<std::vector<NetworkAdapter>> networkAdapters() override { return adapters; }
  void applySystemTheme(QWidget*) override {}

  std::optional<std::vector<NetworkAdapter>> adapters;
};

// What the test app saw.
struct TestApp {
  engine::AppContext* context = nullptr;
  QPointer<QLineEdit> field;
  QStringList scanned;
  bool failStartup = false;
};
TestApp* testApp = nullptr;

int testEntry(engine::AppContext* context, int, const char* const*) {
  testApp->context = context;
  if (testApp->failStartup) {
    context->reportStartupFailure(QStringLiteral("the store could not be opened"));
    return 0;
  }
  auto* field = new QLineEdit;
  testApp->field = field;
  context->setRootView(field);
  field->setFocus();
  MethodChannel(context->messenger(), QLatin1String(barcodeChannelName))
      .setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResult result) {
        if (call.method == QLatin1String("onBarcodeScanned")) testApp->scanned << call.arguments.text();
        result.success();
      });
  return 0;
}

class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApp = &_app;
  }
  void TearDown() override {
    _window.reset();
    pumpEvents(std::chrono::milliseconds(5));
    testApp = nullptr;
  }

  void start(bool failStartup = false) {
    _app.failStartup = failStartup;
    engine::EngineProject project;
    project.entryOverride = &testEntry;
    project.version = productVersion();
    project.productName = productName();
    _window = std::make_unique<HostWindow>(project, _platform);
    ASSERT_TRUE(_window->CreateMainWindow(productName(), QPoint(10, 10), QSize(1280, 720)));
    EXPECT_FALSE(_window->isVisible());  // never before the first frame
    ASSERT_TRUE(waitUntil([this] { return _window->isVisible(); }));
    if (failStartup) return;
    ASSERT_TRUE(waitUntil([this] { return QApplication::focusWidget() == _app.field.data(); }));
  }

  QWindow* window() const { return _window->windowHandle(); }

  // A key as the platform delivers it: to the window, stamped with its time.
  void key(int code, const QString& text, std::uint32_t time, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text, autoRepeat);
    press.setTimestamp(time);
    QCoreApplication::sendEvent(window(), &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text, autoRepeat);
    release.setTimestamp(time);
    QCoreApplication::sendEvent(window(), &release);
  }
  void type(const QString& text, std::uint32_t start, std::uint32_t step = 10) {
    std::uint32_t t = start;
    for (const QChar c : text) {
      const int code = c == u'\r' ? int(Qt::Key_Return) : c == u'\t' ? int(Qt::Key_Tab) : int(c.toUpper().unicode());
      key(code, QString(c), t);
      t += step;
    }
  }

  MethodResponse call(const char* channel, const QString& method, const EncodableValue& arguments = {}) {
    std::optional<MethodResponse> reply;
    MethodChannel(_app.context->messenger(), QLatin1String(channel))
        .invokeMethod(method, arguments, [&reply](const MethodResponse& r) { reply = r; });
    EXPECT_TRUE(waitUntil([&reply] { return reply.has_value(); }));
    return reply.value_or(MethodResponse::error("no_reply"));
  }

  ScriptedPlatform _platform;
  TestApp _app;
  std::unique_ptr<HostWindow> _window;
};

TEST_F(HostWindowTest, OpensFullScreenOnTheFirstFrameWithTheAboutData) {
  start();
  EXPECT_EQ(_window->windowTitle(), QStringLiteral("Zelmora"));
  EXPECT_TRUE(_window->isFullScreen());
  EXPECT_TRUE(_window->channelHost()->isFullScreen());
  EXPECT_EQ(_window->geometry(), _window->screen()->geometry());
  EXPECT_EQ(_app.context->version(), QStringLiteral("17.7.2+581"));
  EXPECT_EQ(_app.context->productName(), QStringLiteral("Zelmora"));
  EXPECT_EQ(_window->engine()->registeredPluginNames(),
            (QStringList{"AudioPlayerPlugin", "CameraPlugin", "CharsetConverterPlugin", "FileSelectorPlugin",
                         "FirebaseCorePlugin", "TimeZonePlugin", "PermissionsPlugin", "UrlLauncherPlugin",
                         "VideoPlayerPlugin"}));
  auto* converter = _app.context->plugin<engine::CharsetConverterPlugin>();
  ASSERT_NE(converter, nullptr);
  EXPECT_EQ(converter->encode(QStringLiteral("Итого"), QStringLiteral("cp866")), QByteArray("\x88\xe2\xae\xa3\xae"));
  EXPECT_EQ(_app.context->plugin<engine::FirebaseCorePlugin>()->pluginName(), QStringLiteral("FirebaseCorePlugin"));
}

TEST_F(HostWindowTest, ScannerBurstsBecomeCodesAndStillReachTheFocusedField) {
  start();
  const QString gs(QChar(29));
  type(QStringLiteral("460123456789\r"), 1000);                      // twelve characters then Enter
  type(QStringLiteral("12345\r"), 2000);                             // too short
  type(QStringLiteral("123456\r"), 3000);                            // just long enough
  type(QStringLiteral("999"), 4000);                                 // dropped by the pause
  type(QStringLiteral("7654321\r"), 4020 + 51);
  key(Qt::Key_BracketRight, QStringLiteral("01046") + gs + QStringLiteral("21AB"), 5000);  // one event, many units
  key(Qt::Key_Return, QStringLiteral("\r"), 5005);
  type(QStringLiteral("1234567\t890\r"), 6000);                      // a tab discards the start
  type(QStringLiteral("1234567"), 7000);
  key(Qt::Key_Return, QStringLiteral("\r"), 7060 + 51);              // Enter too late
  ASSERT_TRUE(waitUntil([this] { return _app.scanned.size() >= 4; }));
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_EQ(_app.scanned, (QStringList{QStringLiteral("460123456789"), QStringLiteral("123456"),
                                       QStringLiteral("7654321"), QStringLiteral("01046") + gs + QStringLiteral("21AB")}));
  // The keys were not swallowed: the focused field got the typing (QLineEdit keeps no control characters).
  EXPECT_TRUE(_app.field->text().startsWith(QStringLiteral("46012345678912345123456")))
      << _app.field->text().toStdString();
}

TEST_F(HostWindowTest, FocusLeavingTheViewClearsAHalfTypedCode) {
  start();
  type(QStringLiteral("4601234"), 1000);
  auto* other = new QLineEdit;  // another window takes the focus
  other->show();
  other->activateWindow();
  other->setFocus();
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == other; }));
  EXPECT_TRUE(_window->channelHost()->scannerState().buffer.isEmpty());
  delete other;
  _window->activateWindow();
  _app.field->setFocus();
  ASSERT_TRUE(waitUntil([this] { return QApplication::focusWidget() == _app.field.data(); }));
  type(QStringLiteral("56\r"), 1075);
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_TRUE(_app.scanned.isEmpty());
}

TEST_F(HostWindowTest, AScanRightAfterTheFocusedWidgetWentIsTaken) {
  start();
  // The focus goes with nothing taking it, as when the focused button of a sheet closes with it.
  _app.field->clearFocus();
  ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() == nullptr; }));
  type(QStringLiteral("4607001234562\r"), 1000);
  ASSERT_TRUE(waitUntil([this] { return !_app.scanned.isEmpty(); }));
  EXPECT_EQ(_app.scanned, QStringList{QStringLiteral("4607001234562")});
}

TEST_F(HostWindowTest, F11TogglesOncePerPressAndClearsTheScannerBuffer) {
  start();
  ASSERT_TRUE(_window->isFullScreen());
  type(QStringLiteral("1234"), 1000);
  key(Qt::Key_F11, QString(), 1040);
  EXPECT_FALSE(_window->channelHost()->isFullScreen());
  EXPECT_TRUE(_window->channelHost()->scannerState().buffer.isEmpty());
  for (std::uint32_t t = 1050; t < 1300; t += 30) key(Qt::Key_F11, QString(), t, true);  // held down
  EXPECT_FALSE(_window->channelHost()->isFullScreen());
  ASSERT_TRUE(waitUntil([this] { return !_window->isFullScreen(); }));
  key(Qt::Key_F11, QString(), 1400);
  EXPECT_TRUE(_window->channelHost()->isFullScreen());
  ASSERT_TRUE(waitUntil([this] { return _window->isFullScreen(); }));
  key(Qt::Key_F11, QString(), 1500);
  EXPECT_FALSE(_window->channelHost()->isFullScreen());
  // Leaving full screen returns to the placement it had before.
  ASSERT_TRUE(waitUntil([this] { return _window->geometry() == QRect(10, 10, 1280, 720); }));
  type(QStringLiteral("56\r"), 1520);
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_TRUE(_app.scanned.isEmpty());
}

TEST_F(HostWindowTest, WindowsChannelAnswersTheAppOverTheRealCodec) {
  start();
  UnicastAddress address;
  address.bytes = {192, 168, 5, 20};
  NetworkAdapter wifi;
  wifi.up = true;
  wifi.type = AdapterType::wireless;
  wifi.hasGateway = true;
  wifi.addresses = {address};
  _platform.adapters = std::vector{wifi};
  // The test main's ZELMORA_LOCAL_IP is answered in place of the adapter's address.
  MethodResponse ip = call(windowsChannelName, QStringLiteral("getLocalIp"));
  ASSERT_TRUE(ip.isSuccess());
  EXPECT_EQ(ip.value, EncodableValue(qgetenv("ZELMORA_LOCAL_IP").toStdString()));
  {
    // Without the setting the adapter's address is answered (only answered: nothing sweeps here).
    struct SettingRemoved {
      QByteArray value = qgetenv("ZELMORA_LOCAL_IP");
      SettingRemoved() { qunsetenv("ZELMORA_LOCAL_IP"); }
      ~SettingRemoved() { qputenv("ZELMORA_LOCAL_IP", value); }
    } removed;
    ip = call(windowsChannelName, QStringLiteral("getLocalIp"));
    ASSERT_TRUE(ip.isSuccess());
    EXPECT_EQ(ip.value, EncodableValue("192.168.5.20"));

    _platform.adapters = std::vector<NetworkAdapter>{};
    ip = call(windowsChannelName, QStringLiteral("getLocalIp"));
    ASSERT_TRUE(ip.isSuccess());
    EXPECT_TRUE(ip.value.isNull());
  }

  MethodResponse r = call(windowsChannelName, QStringLiteral("setFullscreen"), false);
  EXPECT_TRUE(r.isSuccess());
  EXPECT_TRUE(r.value.isNull());
  EXPECT_FALSE(_window->channelHost()->isFullScreen());
  r = call(windowsChannelName, QStringLiteral("setFullscreen"), true);
  EXPECT_TRUE(r.isSuccess());
  EXPECT_TRUE(_window->channelHost()->isFullScreen());

  struct Refused {
    const char* name;
    EncodableValue argument;
  };
  const Refused refused[] = {{"text", "true"}, {"missing", {}}, {"number", 1}};
  for (const Refused& c : refused) {
    r = call(windowsChannelName, QStringLiteral("setFullscreen"), c.argument);
    ASSERT_TRUE(r.isError()) << c.name;
    EXPECT_EQ(r.errorCode, "invalid_arguments") << c.name;
    EXPECT_EQ(r.errorMessage, std::optional<std::string>("Expected a fullscreen flag")) << c.name;
    EXPECT_TRUE(r.errorDetails.isNull()) << c.name;
  }
  EXPECT_TRUE(_window->channelHost()->isFullScreen());  // a refused call changes nothing
  EXPECT_TRUE(call(windowsChannelName, QStringLiteral("minimize")).isNotImplemented());
}

TEST_F(HostWindowTest, PrintingChannelTellsEveryCallerToUseTheRelayBox) {
  start();
  const std::string failure = "{\"success\":false,\"errorString\":\"На Windows подключите кассу через Trellion.\"}";
  struct Case {
    const char* method;
    EncodableValue argument;
    EncodableValue reply;
  };
  const Case cases[] = {
      {"connectRegistratorAndGetInformation", "{\"ip\":\"10.0.0.5\"}", "FAIL"},
      {"connectRegistrator", {}, "FAIL"},
      {"connectRegistratorStrikh", 1, "FAIL"},
      {"printXReport", "{}", failure},
      {"openDrawer", {}, failure},
      {"printXReportStrikh", engine::EncodableMap{{"a", 1}}, failure},
      {"getBondedDevices", {}, engine::EncodableList{}},
  };
  for (const Case& c : cases) {
    const MethodResponse r = call(printingChannelName, QString::fromLatin1(c.method), c.argument);
    ASSERT_TRUE(r.isSuccess()) << c.method;
    EXPECT_EQ(r.value, c.reply) << c.method;
  }
  // To the byte, as the app's register layer compares it.
  EXPECT_EQ(printingStubFailureText().toUtf8(),
            QByteArray("{\"success\":false,\"errorString\":\"\xd0\x9d\xd0\xb0 Windows "
                       "\xd0\xbf\xd0\xbe\xd0\xb4\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87\xd0\xb8\xd1\x82\xd0\xb5 "
                       "\xd0\xba\xd0\xb0\xd1\x81\xd1\x81\xd1\x83 \xd1\x87\xd0\xb5\xd1\x80\xd0\xb5\xd0\xb7 Trellion.\"}"));
}

TEST_F(HostWindowTest, AFailedStartUpIsShownAndEndsWithCodeOne) {
  start(true);
  EXPECT_EQ(_window->exitCode(), 1);
  auto* label = _window->findChild<QLabel*>(QStringLiteral("startupFailure"));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().contains(QStringLiteral("the store could not be opened")));
  EXPECT_TRUE(label->isVisible());
}

TEST(ToUtf8, ALoneSurrogateBecomesEmpty) {
  EXPECT_EQ(ToUtf8(QStringLiteral("Код 𝄞")), "Код 𝄞");
  EXPECT_EQ(ToUtf8(QString(QChar(0xD834)) + QStringLiteral("abc")), "");
}

}  // namespace
}  // namespace zelmora::host
