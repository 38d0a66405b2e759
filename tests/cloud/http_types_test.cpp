#include "cloud_fixture.h"

#include "services/cloud/plain_http_client.h"

#include <chrono>
#include <thread>

using namespace zelmora;
using namespace zelmora::cloud;
using namespace zelmora::cloud::testing;

namespace {

// An answer let go by its caller is never failed a second time: the binary's
// guard fails a test on Qt's warning about it.
class ReplyDropTest : public CloudTest {};

TEST_F(ReplyDropTest, ErrorAnswersDroppedAtTheirHeadAreFailedOnce) {
  cloud.route("GET", "/bad", HttpAnswer::json("{\"error\":\"X\"}", 503));
  PlainHttpClient plain;
  for (bool restBehind : {false, true}) {
    SCOPED_TRACE(restBehind ? "the rest of the answer queued behind the head" : "dropped at once");
    for (int round = 0; round < 10; ++round) {
      HttpRequest r;
      r.url = QUrl(cloud.url("/bad"));
      auto answer = runTask(plain.send(std::move(r)));
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->statusCode, 503);
      // The network thread meanwhile reads the body and queues the reply's error and end.
      if (restBehind) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      answer->body->cancel();
      zelmora::testing::pumpEvents(std::chrono::milliseconds(5));
    }
  }
  zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
}

}  // namespace
