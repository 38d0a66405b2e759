// The HTTP answer reader of the device clients and the sent-once exchanges,
// fed damaged answers of every framing: it ends in an answer, a refusal or a
// wait for more, never a crash, never a body longer than its bytes, and the
// same however the bytes are split.

#include "fuzz_support.h"

#include "services/cloud/http_answer_reader.h"

#include <gtest/gtest.h>

namespace zelmora::fuzz {
namespace {

std::vector<QByteArray> httpAnswers() {
  return {
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 24\r\n\r\n{\"response\":{\"a\":\"b\"}}\n\n",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\n{\"a\":\r\n3\r\n\"b\"\r\n1\r\n}\r\n0\r\nT: 1\r\n\r\n",
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\n{}",
      "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n",
      "HTTP/1.1 304 Not Modified\r\nETag: \"x\"\r\n\r\n",
      "HTTP/1.0 500 Internal\r\n\r\nbusy",
      "HTTP/1.1 200 OK\nContent-Length: 2\n\n{}",
      "HTTP/1.1 200 OK\nTransfer-Encoding: gzip, chunked\n\n2\n{}\n0\n\n",
      "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\nX-Folded: a\r\n b\r\n\r\n{}",
      "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}x",
      "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n{}",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFF\r\n{}\r\n0\r\n\r\n",
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n",
  };
}

struct AnswerRead {
  bool done = false;
  bool malformed = false;
  bool headDone = false;
  int status = 0;
  QByteArray body;
  bool operator==(const AnswerRead&) const = default;
};

// Fed in pieces of the sizes `random` picks (the whole at once when it is null).
AnswerRead readAnswer(const QByteArray& bytes, const QByteArray& method, bool closed, Random* random) {
  cloud::HttpAnswerReader reader(method);
  AnswerRead out;
  for (qsizetype at = 0; at < bytes.size();) {
    const qsizetype n = random ? 1 + random->below(qsizetype(std::min<qsizetype>(bytes.size() - at, 40)))
                               : bytes.size() - at;
    reader.feed(QByteArrayView(bytes.constData() + at, n));
    out.body += reader.takeBody();
    at += n;
  }
  if (closed) reader.peerClosed();
  out.body += reader.takeBody();
  out.done = reader.done();
  out.malformed = reader.malformed();
  out.headDone = reader.headDone();
  out.status = reader.statusCode();
  EXPECT_FALSE(out.done && out.malformed);
  if (out.malformed) {
    EXPECT_FALSE(reader.fault().isEmpty());
  }
  return out;
}

TEST(HttpAnswerFuzz, DamagedAnswersReadTheSameHoweverTheyAreSplit) {
  Random random(seed(20261219));
  const std::vector<QByteArray> answers = httpAnswers();
  const int count = rounds(3000);
  int whole = 0;
  int refused = 0;
  for (int round = 0; round < count; ++round) {
    const QByteArray answer = round < int(answers.size()) ? answers[round] : mutateBytes(random, random.pick(answers), answers);
    const QByteArray method = random.oneIn(8) ? QByteArray("HEAD") : QByteArray("POST");
    const bool closed = random.oneIn(2);
    const AnswerRead atOnce = readAnswer(answer, method, closed, nullptr);
    const AnswerRead split = readAnswer(answer, method, closed, &random);
    EXPECT_TRUE(atOnce == split) << answer.toStdString();
    EXPECT_LE(atOnce.body.size(), answer.size());
    if (atOnce.done) {
      ++whole;
      EXPECT_TRUE(atOnce.headDone);
      EXPECT_GE(atOnce.status, 200);
      EXPECT_LE(atOnce.status, 999);
    }
    if (atOnce.malformed) ++refused;
  }
  EXPECT_GT(whole, count / 10);
  EXPECT_GT(refused, count / 20);
  // Noise, and heads that never end: a refusal or a wait, within the head's bound.
  for (int round = 0, noise = rounds(500); round < noise; ++round) {
    QByteArray bytes = (round % 2 ? QByteArray("HTTP/1.1 200 OK\r\n") : QByteArray()) + random.bytes(200);
    if (round % 50 == 0) bytes += QByteArray(cloud::HttpAnswerReader::maxHeadBytes + 1, 'h');
    const AnswerRead o = readAnswer(bytes, "GET", round % 3 == 0, &random);
    if (bytes.size() > cloud::HttpAnswerReader::maxHeadBytes + 20) {
      EXPECT_TRUE(o.malformed || o.headDone);
    }
  }
}

}  // namespace
}  // namespace zelmora::fuzz
