// The tips QR code of a bill: which code a device gets, the image fetched
// from the tips host for a device on the network, and what is printed when
// that host answers a page that is no picture, or nothing.

#include "guest_bill/guest_bill_fixture.h"
#include "support/fake_clock_drive.h"

#include <QFile>

namespace zelmora::testing {
namespace {

class TipsQrTest : public GuestBillFixture {
 protected:
  void SetUp() override {
    GuestBillFixture::SetUp();
    organization->tipsNetmonet = true;
    organization->tipsSber = false;
    setWaiter(Json{{"tipsQrCode", "https://tips.invalid/w1"},
                   {"tipsQrCodeBmp", u8(tipsHost.baseUrl() + QStringLiteral("/qr.bmp"))},
                   {"tipsNetmonetCode", "NM-1"},
                   {"tipsQrCodeSber", "https://sber.invalid/w1"},
                   {"tipsSberCode", "null"}});
  }

  // Runs the print while the fake clock moves a second at a time (the download's deadline is on it).
  void printOnClock(const std::shared_ptr<sales::Check>& check) {
    std::unique_ptr<kitchen::KitchenSend> bill = state->makeKitchenBill(check);
    auto st = std::make_shared<detail::TaskState<void>>();
    auto* driver = new QCoro::Task<void>(detail::drive<void>(bill->printPrecheck(check), st));
    QDeadlineTimer overall(std::chrono::seconds(20));
    while (!st->done && !overall.hasExpired()) {
      pumpEvents(std::chrono::milliseconds(100));
      if (!st->done) {
        zelmora::testing::awaitCallsBeforeFakeStep();
        clock.advanceMs(1000);
      }
    }
    ASSERT_TRUE(st->done);
    delete driver;
    if (st->error) std::rethrow_exception(st->error);
  }
};

TEST_F(TipsQrTest, OnlyAPictureAnsweredWithin5SecondsIsPrinted) {
  struct Case {
    const char* name;
    standin::HttpAnswer answer;
    bool image;
  };
  standin::HttpAnswer silent;
  silent.neverAnswer = true;
  const Case cases[] = {
      {"a picture", standin::HttpAnswer{200, {{"Content-Type", "image/png"}}, pngBytes()}, true},
      {"an HTML 404 page", standin::HttpAnswer::text("<html><body>Not found</body></html>", 404), false},
      {"a 200 page that is no picture", standin::HttpAnswer::text("<html>maintenance</html>"), false},
      {"silence", silent, false},
  };
  useDevices({networkRegister()});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    channelCalls.clear();
    QFile::remove(tipsQrFile());
    tipsHost.queue("GET", QStringLiteral("/qr.bmp"), c.answer);
    auto check = servedCheck(QStringLiteral("T-1"));
    printOnClock(check);
    ASSERT_EQ(channelCalls.size(), 1u);
    const Json& payload = channelCalls[0].second;
    EXPECT_EQ(payload["tipsQrCodeUrl"], u8(tipsHost.baseUrl() + QStringLiteral("/qr.bmp")));
    EXPECT_EQ(payload["tipsNetmonetCode"], "NM-1");
    EXPECT_TRUE(payload["tipsSberCode"].is_null());
    EXPECT_EQ(QFile::exists(tipsQrFile()), c.image);
    if (c.image) {
      EXPECT_EQ(payload["tipsQrCode"], u8(tipsQrFile()));
      QFile file(tipsQrFile());
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), pngBytes());
    } else {
      EXPECT_TRUE(payload["tipsQrCode"].is_null());
    }
    EXPECT_TRUE(told.empty());
  }
}

TEST_F(TipsQrTest, ARegisterBehindTheBoxGetsTheCodeItselfAndSberReplacesNetmonet) {
  organization->tipsSber = true;
  useDevices({relayBoxDevice(), billRegister()});
  auto check = servedCheck(QStringLiteral("T-2"));
  printOnClock(check);
  const auto commands = precheckCommands();
  ASSERT_EQ(commands.size(), 1u);
  const Json& body = commands[0].body;
  EXPECT_EQ(body["tipsQrCodeUrl"], "https://sber.invalid/w1");
  EXPECT_TRUE(body["tipsQrCode"].is_null());
  EXPECT_EQ(body["tipsNetmonetCode"], "NM-1");
  EXPECT_TRUE(body["tipsSberCode"].is_null());  // stored as the text "null"

  // A check without servings looks for no tips QR code.
  auto plain = makeKitchenCheck(QStringLiteral("T-3"));
  plain->productsOrdered = {kitchenLine(QStringLiteral("a"))};
  runVoidTask(state->setCurrentCheck(plain));
  printOnClock(plain);
  const auto again = precheckCommands();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_TRUE(again[1].body["tipsQrCodeUrl"].is_null());
  EXPECT_EQ(again[1].body["guestsNumber"], 0);
}

}  // namespace
}  // namespace zelmora::testing
