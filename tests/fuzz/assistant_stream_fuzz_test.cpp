// The assistant's streamed answer in any pieces and with any damage: a stream
// reads to the same events however the link cuts it (between CR and LF, inside
// a character, byte by byte), and damage ends the answer only with the
// reader's two refusals.

#include "fuzz_support.h"

#include "cloud/assistant_endpoints.h"
#include "services/assistant/assistant_event_reader.h"
#include "services/assistant/assistant_exception.h"
#include "services/assistant/assistant_repository.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

namespace zelmora::fuzz {
namespace {

using assistant::AssistantDecodeError;
using assistant::AssistantEventReader;
using assistant::AssistantException;

struct Outcome {
  enum class End { whole, decodeError, assistantError } end = End::whole;
  std::vector<std::string> events;  // each event's text
  std::string error;

  std::string describe() const {
    std::string out = end == End::whole ? "whole" : end == End::decodeError ? "decode error" : "assistant error";
    out += " after " + std::to_string(events.size()) + " events";
    return out;
  }
};

// Reads `stream` cut at `cuts` (ascending offsets; a repeated one feeds an
// empty piece); any other exception fails the test.
Outcome readCut(const QByteArray& stream, const std::vector<qsizetype>& cuts) {
  AssistantEventReader reader;
  Outcome out;
  const AssistantEventReader::Sink sink = [&out](Json&& e) {
    EXPECT_TRUE(e.is_object());
    out.events.push_back(jsonText(e));
    return true;
  };
  try {
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
      reader.feed(stream.mid(from, cut - from), sink);
      from = cut;
    }
    reader.feed(stream.mid(from), sink);
    reader.finish(sink);
  } catch (const AssistantDecodeError& e) {
    out.end = Outcome::End::decodeError;
    out.error = e.what();
  } catch (const AssistantException& e) {
    out.end = Outcome::End::assistantError;
    out.error = e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not a refusal of the reader: " << e.what();
  }
  return out;
}

bool validUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);  // the decoding happens here, not in decode()
  return !decoder.hasError();
}

const char* const texts[] = {"Откройте смену 🙂", "x", "", "a\\nb", "€ — ₸ ß", "\\r\\n", "data: inside", "日本語", "🙂🙂🙂",
                             "| Столбец | 2 |\\n|---|---|", "> цитата", "```\\ncode\\n```"};

// A well-formed answer: a started event, deltas (some split over several
// data lines), the comments, event and id lines the cloud may add, a done
// event; each line ends its own way.
QByteArray wellFormedStream(Random& random) {
  std::vector<nlohmann::ordered_json> events;
  events.push_back({{"type", "started"}, {"messageId", "a1"}, {"userId", "u1"}});
  for (int i = random.below(5); i-- > 0;) {
    events.push_back({{"type", random.oneIn(6) ? "ping" : "delta"}, {"text", random.pick(texts)}});
  }
  if (random.oneIn(2)) events.push_back({{"type", "done"}, {"messageId", "a1"}});
  QByteArray base = standin::AssistantEndpoints::sse(events);
  // Split some data lines at a comma or colon into two data lines, and add lines that carry no event.
  QByteArray out;
  static const char* const endings[] = {"\n", "\r\n", "\r"};
  static const char* const quiet[] = {": keep-alive", "event: message", "id: 7", "retry: 10", ":"};
  bool afterCr = false;
  // A line's end; a blank line after a CR never starts with LF, which would make that CR a CR LF.
  const auto ending = [&](bool blank) {
    const char* e = random.pick(endings);
    while (blank && afterCr && e[0] == '\n') e = random.pick(endings);
    afterCr = e[0] == '\r' && e[1] == '\0';
    return QByteArray(e);
  };
  for (const QByteArray& rawLine : base.split('\n')) {
    QByteArray line = rawLine;
    if (random.oneIn(4)) out += QByteArray(random.pick(quiet)) + ending(false);
    if (line.startsWith("data: ") && random.oneIn(3)) {
      const qsizetype comma = line.indexOf(',');
      if (comma > 0) {
        out += line.left(comma + 1) + ending(false);
        line = "data:" + QByteArray(random.below(3), random.oneIn(2) ? ' ' : '\t') + line.mid(comma + 1);
      }
    }
    out += line + ending(line.isEmpty());
  }
  return out;
}

// Cut points: random, every CR|LF pair split, inside characters, byte by byte, empty pieces.
std::vector<qsizetype> cutsOf(Random& random, const QByteArray& stream) {
  std::vector<qsizetype> cuts;
  switch (random.below(5)) {
    case 0:
      for (qsizetype at = 0; at < stream.size();) {
        at += 1 + random.below(qsizetype(9));
        if (at < stream.size()) cuts.push_back(at);
      }
      break;
    case 1:
      for (qsizetype at = 1; at < stream.size(); ++at) {
        if (stream[at - 1] == '\r' && stream[at] == '\n') cuts.push_back(at);
      }
      break;
    case 2:
      for (qsizetype at = 1; at < stream.size(); ++at) {
        if ((quint8(stream[at]) & 0xC0) == 0x80 && random.oneIn(2)) cuts.push_back(at);
      }
      break;
    case 3:
      for (qsizetype at = 1; at < stream.size(); ++at) cuts.push_back(at);
      break;
    default:
      for (qsizetype at = 0; at <= stream.size(); at += random.below(qsizetype(12))) {
        cuts.push_back(at);
        if (random.oneIn(3)) cuts.push_back(at);  // an empty piece
      }
  }
  return cuts;
}

TEST(AssistantStreamFuzz, WellFormedStreamsReadAlikeInAnyPieces) {
  Random random(seed(20261219));
  const int count = rounds(400);
  for (int round = 0; round < count; ++round) {
    const QByteArray stream = wellFormedStream(random);
    const Outcome whole = readCut(stream, {});
    ASSERT_EQ(whole.end, Outcome::End::whole) << whole.error << "\n" << stream.toStdString();
    ASSERT_FALSE(whole.events.empty());
    for (int split = 0; split < 3; ++split) {
      const std::vector<qsizetype> cuts = cutsOf(random, stream);
      const Outcome cut = readCut(stream, cuts);
      ASSERT_EQ(cut.end, Outcome::End::whole) << cut.error << "\n" << stream.toStdString();
      ASSERT_EQ(cut.events, whole.events) << stream.toStdString();
    }
  }
}

TEST(AssistantStreamFuzz, DamagedStreamsEndInTheReadersRefusals) {
  Random random(seed(20261220));
  std::vector<QByteArray> donors;
  for (int i = 0; i < 8; ++i) donors.push_back(wellFormedStream(random));
  donors.push_back(standin::AssistantEndpoints::sse({{{"type", "error"}, {"code", "LIMIT_REACHED"}}}));
  donors.push_back("data: [1,2]\n\ndata: \"text\"\n\ndata: {\"type\":\n\n");
  const int count = rounds(1200);
  int malformedText = 0;
  for (int round = 0; round < count; ++round) {
    const QByteArray stream = mutateBytes(random, random.pick(donors), donors);
    const Outcome whole = readCut(stream, {});
    const Outcome cut = readCut(stream, cutsOf(random, stream));
    if (validUtf8(stream)) {
      // Pieces change nothing about what is read, nor how it ends.
      EXPECT_EQ(cut.end, whole.end) << cut.describe() << " / " << whole.describe() << "\n" << stream.toHex().toStdString();
      EXPECT_EQ(cut.events, whole.events) << stream.toHex().toStdString();
    } else {
      ++malformedText;
      // The answer fails, and the events before the bad bytes are handed on
      // first, however the link cut the bytes.
      EXPECT_NE(whole.end, Outcome::End::whole) << stream.toHex().toStdString();
      EXPECT_EQ(cut.end, whole.end) << cut.describe() << " / " << whole.describe() << "\n" << stream.toHex().toStdString();
      EXPECT_EQ(cut.events, whole.events) << stream.toHex().toStdString();
    }
  }
  EXPECT_GT(malformedText, 0);
  EXPECT_LT(malformedText, count);
}

// The assistant's plain replies (chats, history, upload slots, refusals): an
// object at 200, else the refusal with the server's error text.
TEST(AssistantStreamFuzz, DamagedRepliesEndInAnObjectOrARefusal) {
  const std::vector<Json> replies = {
      parseJson(std::string_view(R"({"chats":[{"id":"c1","title":"Смена","updatedAt":"2024-03-05T10:00:00Z","mode":"ai",
        "busy":false,"operatorPresent":false}],"hasMore":false})")),
      parseJson(std::string_view(R"({"messages":[{"id":"m1","position":3,"role":"assistant","content":"Готово 🙂"}],
        "chat":{"id":"c1"}})")),
      parseJson(std::string_view(R"({"error":"FORBIDDEN"})")),
      parseJson(std::string_view(R"({"uploadUrl":"http://127.0.0.1:1/put","attachmentId":"a1"})"))};
  std::vector<QByteArray> texts;
  for (const Json& r : replies) texts.push_back(jsonBytes(r));
  Random random(seed(20261228));
  const int count = rounds(1500);
  for (int round = 0; round < count; ++round) {
    QByteArray body;
    if (round % 2) {
      body = mutateBytes(random, random.pick(texts), texts);
    } else {
      Json j = random.pick(replies);
      mutateJson(random, j, replies);
      body = QByteArray::fromStdString(wireText(j));
    }
    const int status = random.oneIn(3) ? 403 : 200;
    try {
      EXPECT_TRUE(assistant::readAssistantReply(status, body).is_object());
      EXPECT_EQ(status, 200);
    } catch (const AssistantDecodeError&) {
    } catch (const AssistantException&) {
      EXPECT_NE(status, 200);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not a refusal of the reader: " << e.what() << "\n" << body.toStdString();
    }
  }
}

// Overlong lines and piles of data lines: read through, no quadratic stall to a hang.
TEST(AssistantStreamFuzz, LongLinesAndManyDataLines) {
  const QByteArray longText(1 << 18, 'w');
  const QByteArray longEvent = "data: {\"type\":\"delta\",\"text\":\"" + longText + "\"}\r\n\r\n";
  QByteArray manyLines;
  for (int i = 0; i < 5000; ++i) manyLines += "data: \n";
  manyLines += "data: {\"type\":\"done\"}\n\n";
  Random random(seed(20261221));
  for (const QByteArray& stream : {longEvent, manyLines}) {
    const Outcome whole = readCut(stream, {});
    ASSERT_EQ(whole.end, Outcome::End::whole) << whole.error;
    ASSERT_EQ(whole.events.size(), 1u);
    std::vector<qsizetype> cuts;
    for (qsizetype at = 0; at < stream.size(); at += 1 + random.below(qsizetype(4096))) cuts.push_back(at);
    EXPECT_EQ(readCut(stream, cuts).events, whole.events);
  }
}

}  // namespace
}  // namespace zelmora::fuzz
