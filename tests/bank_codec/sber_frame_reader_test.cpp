// Cutting TTK2 frames out of a terminal's byte stream.

#include "services/bank/sber_frame_reader.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include "bank_terminals/sber_terminal_stand_in.h"

#include <QTcpSocket>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace zelmora::bank {
namespace {

using testing::runTask;

// Builds a reply frame: a two-byte length, high byte first, then 97 F2 and the fill. The length
// counts the two marker bytes but not itself, so 300 field bytes give 302, written 01 2E, and a
// frame of 304 bytes.
QByteArray frameOf(int fieldBytes, char fill = 'x') {
  const int n = fieldBytes + 2;
  return QByteArray(1, char(n >> 8)) + QByteArray(1, char(n & 0xFF)) + QByteArray("\x97\xF2", 2) +
         QByteArray(fieldBytes, fill);
}

// Runs a read and turns its failure into text. The handler for E comes before the one for the
// common base, so an error of another type is reported as such and its message cannot pass for the
// expected one.
template <typename E>
QString failureOf(SberFrameReader& reader, std::optional<qint64> timeout = std::nullopt) {
  try {
    runTask(reader.readFrame(timeout));
  } catch (const E& e) {
    return e.message();
  } catch (const BankTerminalError& e) {
    return QStringLiteral("other error: ") + e.message();
  }
  return QStringLiteral("no error");
}

TEST(SberFrameReader, TwoRepliesInOneChunkGiveTwoReadsWithoutWaiting) {
  SberFrameReader reader;
  const QByteArray a = frameOf(5, 'a');
  const QByteArray b = frameOf(300, 'b');
  // The zero byte needs its explicit length of 1, as a plain C string would end before it.
  reader.feed(a + b + QByteArray("\x00", 1));
  EXPECT_EQ(runTask(reader.readFrame()), a);
  EXPECT_EQ(runTask(reader.readFrame()), b);
  EXPECT_EQ(reader.buffered(), 1);  // the start of the next frame stays
}

TEST(SberFrameReader, AFrameFedByteByByte) {
  SberFrameReader reader;
  // A length of 60002 is EA 62. The high byte is above 7F, so a reader that treated it as signed
  // would get the length wrong.
  const QByteArray frame = frameOf(60000);
  auto read = [&reader]() -> QCoro::Task<QByteArray> { co_return co_await reader.readFrame(); };
  QByteArray got;
  bool done = false;
  auto driver = [&]() -> QCoro::Task<void> {
    got = co_await read();
    done = true;
  };
  // The read begins on an empty buffer and is suspended there; the bytes are fed afterwards, so it
  // must wake and keep waiting until the last one is in.
  QCoro::Task<void> task = driver();
  for (char c : frame) reader.feed(QByteArray(1, c));
  EXPECT_TRUE(testing::waitUntil([&] { return done; }));
  EXPECT_EQ(got, frame);
  EXPECT_EQ(reader.buffered(), 0);
}

TEST(SberFrameReader, LengthErrorsEmptyTheBuffer) {
  struct Case {
    QByteArray bytes;
    const char* message;
  };
  const Case cases[] = {
      {QByteArray::fromHex("0001"), "Invalid TTK2 message length: 1"},
      {QByteArray::fromHex("0000AA"), "Invalid TTK2 message length: 0"},
  };
  for (const Case& c : cases) {
    SberFrameReader reader;
    reader.feed(c.bytes);
    EXPECT_EQ(failureOf<TtkFormatError>(reader), QString::fromLatin1(c.message));
    EXPECT_EQ(reader.buffered(), 0);
  }
  // The cap: 2^20 bytes after the length field. The length field holds 16 bits,
  // so only the lower bound can be reached on the wire.
  EXPECT_EQ(SberFrameReader::maxFrameLength, 1048576);
}

TEST(SberFrameReader, TheEndOfTheStreamAndTheTimeOut) {
  {
    // An end with nothing buffered has its own message, different from an end in the middle of a
    // frame.
    SberFrameReader reader;
    reader.endStream();
    EXPECT_EQ(failureOf<TerminalSocketError>(reader), QStringLiteral("Sber terminal connection was closed"));
  }
  {
    SberFrameReader reader;
    // Seven of the frame's 14 bytes.
    reader.feed(frameOf(10).left(7));
    reader.endStream();
    EXPECT_EQ(failureOf<TerminalSocketError>(reader),
              QStringLiteral("Sber terminal connection was closed before complete TTK2 frame"));
    EXPECT_EQ(reader.buffered(), 7);  // kept, for whoever looks
  }
  {
    FakeClock clock;
    setClock(&clock);
    SberFrameReader reader;
    reader.feed(frameOf(10).left(5));
    bool failed = false;
    auto read = [&]() -> QCoro::Task<void> {
      try {
        co_await reader.readFrame(30000);
      } catch (const TerminalTimeoutError&) {
        failed = true;
      }
    };
    QCoro::Task<void> task = read();
    testing::pumpEvents();
    zelmora::testing::awaitCallsBeforeFakeStep();
    // One millisecond short of the limit the read still waits; the next one ends it.
    clock.advanceMs(29999);
    testing::pumpEvents();
    EXPECT_FALSE(failed);
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(1);
    EXPECT_TRUE(testing::waitUntil([&] { return failed; }));
    // A time-out keeps the partial frame, whereas a bad length empties the buffer.
    EXPECT_EQ(reader.buffered(), 5);
    setClock(nullptr);
  }
}

TEST(SberFrameReader, NoReaderIsASocketError) {
  try {
    runTask(readDirectSberFrame(nullptr));
    // Reached when nothing was thrown, which would otherwise let the test pass.
    ADD_FAILURE() << "read without a reader";
  } catch (const TerminalSocketError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Sber terminal stream is not available"));
  }
}

// The purchase as the stand-in delivers it, read off a real socket.
struct SocketCase {
  // The frames to read are the interim messages plus the answer: 2 + 1 = 3 for the normal row. A
  // double answer adds one, and a frame cut by the drop is not counted, as it ends in the error
  // checked for endsClosed.
  standin::SberTerminalStandIn::Delivery delivery;
  int interim;
  int framesToRead;
  bool endsClosed;
};

class SberFrameReaderSocket : public ::testing::TestWithParam<SocketCase> {};

TEST_P(SberFrameReaderSocket, ReadsWhatTheTerminalSends) {
  const SocketCase c = GetParam();
  standin::SberTerminalStandIn terminal;
  ASSERT_NE(terminal.listen(), 0);
  standin::SberTerminalStandIn::Script script;
  script.delivery = c.delivery;
  script.interimMessages = c.interim;
  terminal.setScript(QStringLiteral("PUR"), script);
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, terminal.port());
  ASSERT_TRUE(socket.waitForConnected(5000));
  SberFrameReader reader;
  reader.attach(&socket);
  // A purchase request of the stand-in's liking: 01 PUR, 03 ERN, 04 amount, 5F0A id 7.
  const QByteArray fields = QByteArray::fromHex("0103505552030341424304033130305F0A0407000000");
  // The 22 field bytes plus two marker bytes give 24, so the length goes out as 00 18.
  const int n = int(fields.size()) + 2;
  socket.write(QByteArray(1, char(n >> 8)) + QByteArray(1, char(n)) + QByteArray("\x96\xF2", 2) + fields);
  for (int i = 0; i < c.framesToRead; ++i) {
    const QByteArray frame = *runTask(reader.readFrame(5000));
    // Replies carry 97 where the request above carries 96.
    EXPECT_EQ(quint8(frame.at(2)), 0x97);
    // The announced length plus its own two bytes must be the frame's size, so a frame cut short
    // or run into the next one fails here.
    EXPECT_EQ((quint8(frame.at(0)) << 8 | quint8(frame.at(1))) + 2, frame.size());
  }
  if (c.endsClosed) {
    EXPECT_EQ(failureOf<TerminalSocketError>(reader, 5000),
              QStringLiteral("Sber terminal connection was closed before complete TTK2 frame"));
  }
  ASSERT_EQ(terminal.operations().size(), 1);
  // The id is sent as 07 00 00 00, low byte first.
  EXPECT_EQ(terminal.operations().front().requestId, 7u);
}

using D = standin::SberTerminalStandIn::Delivery;
INSTANTIATE_TEST_SUITE_P(Deliveries, SberFrameReaderSocket,
                         ::testing::Values(SocketCase{D::normal, 2, 3, false}, SocketCase{D::splitChunks, 1, 2, false},
                                           SocketCase{D::glued, 3, 4, false}, SocketCase{D::answerTwice, 0, 2, false},
                                           SocketCase{D::dropMidFrame, 1, 1, true}));

}  // namespace
}  // namespace zelmora::bank
