#pragma once
// What the tests of the EGAIS pages share over the cloud fixture: the
// hardware scanner's channel, a window with its navigator showing the page in
// a language, a list's loads waited on, pictures and scans from the host.

#include "egais/egais_cloud_fixture.h"

#include "components/navigator.h"
#include "components/pull_to_refresh.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "services/scanning/scanner_channel.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace zelmora::testing {

class EgaisScreensFixture : public EgaisCloudTest {
 protected:
  // The scanner talks to the test's host side.
  void connectScanner() {
    engine::BinaryMessenger::connectSides(hostSide, appSide);
    scanning::ScannerChannel::setMessenger(&appSide);
  }
  void TearDown() override {
    window.reset();
    scanning::ScannerChannel::remove();
    scanning::ScannerChannel::setMessenger(nullptr);
    EgaisCloudTest::TearDown();
  }

  // A new window `width` wide, in `language` (none: Russian), showing a new `Page`.
  template <typename Page>
  Page* showPage(int width, const char* language) {
    window = std::make_unique<QWidget>();
    if (language) {
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    auto [host, nav] = showNavigatorWindow(*window, QSize(width, 1000));
    navigator = nav;
    auto* page = new Page(*state);
    nav->push(page, {.name = QStringLiteral("page")});
    return page;
  }
  template <typename List>
  bool loaded(List* list, int loads = 1) {
    return advanceFakeClockUntil(clock, [&] {
      return !list->isLoading() && list->loadCount() >= loads && !list->refresher()->isRefreshing();
    }, 50);
  }
  void settle(int ms = 150) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  void shoot(const QString& name) {
    settle(100);
    saveScreenshot(window.get(), name);
  }
  void hostScan(const QString& code) {
    engine::MethodChannel(&hostSide, QLatin1String(scanning::barcodeChannelName))
        .invokeMethod(QLatin1String(scanning::barcodeScannedMethod), engine::EncodableValue(code.toStdString()));
  }

  engine::BinaryMessenger hostSide;
  engine::BinaryMessenger appSide;
  std::unique_ptr<QWidget> window;
  ui::Navigator* navigator = nullptr;
};

}  // namespace zelmora::testing
