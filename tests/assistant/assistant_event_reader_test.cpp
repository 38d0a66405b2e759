/*
 * Feeds byte streams to the event reader in chosen pieces and compares the events that reach the
 * sink, and the way a reading fails, with fixed expectations. One helper cuts a stream at given
 * offsets, calls feed for each piece and then finish; the helpers built on it collect the events,
 * or the events followed by a failure marker. The main rule checked is that the result depends on
 * the bytes and not on where they were cut. Each stream gets a fresh reader, since a reader
 * carries unfinished lines and characters from one feed to the next.
 */
#include "services/assistant/assistant_event_reader.h"

#include "services/assistant/assistant_exception.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <random>

namespace zelmora::assistant {
namespace {

std::vector<std::string> typesOf(const std::vector<Json>& events) {
  std::vector<std::string> out;
  // An event without a type yields an empty string, so it keeps its place in the list and still
  // breaks a comparison.
  for (const auto& e : events) out.push_back(e.value("type", std::string()));
  return out;
}

// Reads `stream` fed in pieces cut at `cuts`, then finishes.
void readCut(const QByteArray& stream, const std::vector<int>& cuts, const AssistantEventReader::Sink& sink) {
  AssistantEventReader reader;
  int from = 0;
  // The offsets must rise and stay inside the stream, as each piece is cut - from bytes long. Ten
  // bytes with cuts {3, 7} are fed as bytes 0-2, 3-6 and 7-9, the last piece after the loop.
  for (int cut : cuts) {
    reader.feed(stream.mid(from, cut - from), sink);
    from = cut;
  }
  reader.feed(stream.mid(from), sink);
  // Until this call more bytes could follow, so an event without its blank line or a half-received
  // character can be settled here at the earliest.
  reader.finish(sink);
}

std::vector<Json> readWhole(const QByteArray& stream, const std::vector<int>& cuts = {}) {
  std::vector<Json> out;
  readCut(stream, cuts, [&out](Json&& e) {
    out.push_back(std::move(e));
    return true;
  });
  return out;
}

// An answer as the cloud streams it: a comment, event and id lines, a
// two-line data field, Cyrillic and an emoji (two- and four-byte sequences).
const QByteArray example = QByteArray(
    ": keep-alive\n"
    "event: message\n"
    "id: 1\n"
    "data: {\"type\":\"started\",\"messageId\":\"a1\",\"userId\":\"u1\"}\n"
    "\n"
    "data:\t{\"type\":\"delta\",\n"
    "data:    \"text\":\"Откройте смену 🙂\"}\n"
    "\n"
    "\n"
    "data:{\"type\":\"done\"}\n"
    "\n");

// The second event's two data lines join into one JSON object, and the extra blank line behind it
// delivers nothing, so three events come out.
TEST(AssistantEventReader, DeliversTheExampleStreamWithEveryLineEnding) {
  for (const QByteArray& ending : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
    QByteArray stream = example;
    stream.replace("\n", ending);
    const auto events = readWhole(stream);
    // Fatal on purpose: the index accesses below need at least two events.
    ASSERT_EQ(typesOf(events), (std::vector<std::string>{"started", "delta", "done"})) << ending.toHex().toStdString();
    EXPECT_EQ(events[0]["messageId"], "a1");
    EXPECT_EQ(events[1]["text"], "Откройте смену 🙂");
  }
}

TEST(AssistantEventReader, SeededRandomSplitsDeliverTheSameEvents) {
  QByteArray crlf = example;
  crlf.replace("\n", "\r\n");
  const std::vector<Json> expected = readWhole(crlf);
  // A fixed seed repeats the same 500 sets of cuts on each run, so a reported round can be
  // reproduced.
  std::mt19937 random(20241216);
  for (int round = 0; round < 500; ++round) {
    std::vector<int> cuts;
    for (int at = 0; at < crlf.size();) {
      // Pieces are 1 to 7 bytes long. A step that reaches or passes the end adds no cut; the
      // remaining bytes become the last piece.
      at += 1 + int(random() % 7);
      if (at < crlf.size()) cuts.push_back(at);
    }
    ASSERT_EQ(readWhole(crlf, cuts), expected) << "round " << round;
  }
  // Every single cut: inside each multi-byte character and between every CR and LF.
  for (int at = 1; at < crlf.size(); ++at) ASSERT_EQ(readWhole(crlf, {at}), expected) << "cut at " << at;
  // Byte by byte.
  std::vector<int> everyByte;
  for (int at = 1; at < crlf.size(); ++at) everyByte.push_back(at);
  EXPECT_EQ(readWhole(crlf, everyByte), expected);
}

TEST(AssistantEventReader, ALoneCrBeforeAnLfInTheNextPieceEndsOneLineOnly) {
  // "\r" ends a piece and "\n" starts the next: one line end, so the event
  // still needs its blank line, and no empty line is seen in between.
  const QByteArray stream = "data: {\"type\":\"delta\",\r\ndata: \"text\":\"x\"}\r\n\r\n";
  // The first CR is at offset 22, so the cut at 23 makes it the last byte of the first piece. Were
  // the LF then taken for a second line end, the half object before it would be parsed as an event
  // and fail.
  const int cr = int(stream.indexOf('\r'));
  const auto events = readWhole(stream, {cr + 1});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["text"], "x");
}

TEST(AssistantEventReader, MalformedUtf8FailsTheAnswer) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // ED A0 80 has the shape of a three-byte character but works out to U+D800, and C0 AF would be a
  // two-byte "/"; both need a check of the decoded value, not just of the byte pattern.
  const Case cases[] = {
      {"stray continuation byte", "data: {\"type\":\"delta\",\"text\":\"\x80\"}\n\n"},
      {"overlong slash", "data: {\"type\":\"delta\",\"text\":\"\xC0\xAF\"}\n\n"},
      {"encoded surrogate", "data: {\"type\":\"delta\",\"text\":\"\xED\xA0\x80\"}\n\n"},
      {"cut sequence at the end", "data: {\"type\":\"delta\",\"text\":\"x\"}\n\n\xD0"},
      {"invalid byte", "data: {\"type\":\"delta\",\"text\":\"\xFF\"}\n\n"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(readWhole(c.bytes), AssistantDecodeError) << c.name;
    // Also when the bad byte arrives alone.
    EXPECT_THROW(readWhole(c.bytes, {int(c.bytes.size()) - 4}), AssistantDecodeError) << c.name;
  }
}

// What a reading hands on: the events' texts (or types), then how it failed.
std::vector<std::string> outcomeOf(const QByteArray& stream, const std::vector<int>& cuts) {
  // Declared outside the try so that events handed on before a failure stay in the list, ahead of
  // the "! " entry.
  std::vector<std::string> out;
  try {
    readCut(stream, cuts, [&out](Json&& e) {
      // The text wins over the type: a delta with text "x" is recorded as "x", a started event
      // without text as "started".
      out.push_back(e.value("text", e.value("type", std::string())));
      return true;
    });
  } catch (const AssistantDecodeError&) {
    out.push_back("! malformed");
  } catch (const AssistantException& e) {
    out.push_back("! " + e.text().value_or(QString()).toStdString());
  }
  return out;
}

// Each stream read whole, cut once at every byte, and byte by byte.
void expectTheSameForEveryCut(const QByteArray& stream, const std::vector<std::string>& expected) {
  EXPECT_EQ(outcomeOf(stream, {}), expected);
  std::vector<int> everyByte;
  for (int at = 1; at < stream.size(); ++at) {
    // A fatal failure here leaves this helper but not its caller, so a loop over several streams
    // goes on with the next one.
    ASSERT_EQ(outcomeOf(stream, {at}), expected) << "cut at " << at;
    everyByte.push_back(at);
  }
  EXPECT_EQ(outcomeOf(stream, everyByte), expected);
}

TEST(AssistantEventReader, EveryCharacterStaysWhereverTheLinkCutsTheBytes) {
  // U+FEFF opening a text, inside it and alone; only the mark that opens the
  // stream itself is not text.
  const QByteArray stream =
      "\xEF\xBB\xBF"
      "data: {\"type\":\"delta\",\"text\":\"\xEF\xBB\xBF\xD0\x9E\xEF\xBB\xBFk\"}\n\n"
      "data: {\"type\":\"delta\",\"text\":\"\xEF\xBB\xBF\"}\n\n";
  // The stream's opening mark is absent from the expected text. If it were kept, the first field
  // name would no longer be "data" and the first event would be lost.
  expectTheSameForEveryCut(stream, {"\xEF\xBB\xBF\xD0\x9E\xEF\xBB\xBFk", "\xEF\xBB\xBF"});
}

TEST(AssistantEventReader, EventsBeforeMalformedBytesAreHandedOnFirstWhereverTheCut) {
  struct Case {
    const char* name;
    QByteArray stream;
    std::vector<std::string> outcome;
  };
  // Two complete events precede the failure in each case. Fed as one piece, they are lost if the
  // reader validates the whole piece before handing events on; likewise the server's error must
  // win over the bad bytes behind it.
  const QByteArray before = "data: {\"type\":\"started\"}\n\ndata: {\"type\":\"delta\",\"text\":\"\xD0\x9E\"}\n\n";
  const Case cases[] = {
      {"bad bytes after two events", before + "data: {\"type\":\"delta\",\"text\":\"\xFF\"}\n\n",
       {"started", "\xD0\x9E", "! malformed"}},
      {"the server's error before bad bytes",
       before + "data: {\"type\":\"error\",\"code\":\"LIMIT_REACHED\"}\n\n\xC0\xAF",
       {"started", "\xD0\x9E", "! LIMIT_REACHED"}},
      {"a surrogate right after a blank line", before + "\xED\xA0\x80", {"started", "\xD0\x9E", "! malformed"}},
      {"a sequence cut by a plain byte", before + "data: \xF0\x9F" + "x\n\n", {"started", "\xD0\x9E", "! malformed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectTheSameForEveryCut(c.stream, c.outcome);
  }
}

TEST(AssistantEventReader, ErrorEventsFailWithTheirCode) {
  try {
    readWhole("data: {\"type\":\"started\"}\n\ndata: {\"type\":\"error\",\"code\":\"LIMIT_REACHED\"}\n\n");
    FAIL() << "no failure";
  } catch (const AssistantException& e) {
    EXPECT_EQ(e.text(), QStringLiteral("LIMIT_REACHED"));
  }
  try {
    // Without a code the reader supplies CHAT_UNAVAILABLE, so the exception still has a text.
    readWhole("data: {\"type\":\"error\"}\n\n");
    FAIL() << "no failure";
  } catch (const AssistantException& e) {
    EXPECT_EQ(e.text(), QStringLiteral("CHAT_UNAVAILABLE"));
  }
}

TEST(AssistantEventReader, LinesThatCarryNoEvent) {
  struct Case {
    const char* name;
    QByteArray stream;
    std::vector<std::string> types;
  };
  // Events need a data line: the event, id and comment lines produce none, even with a blank line
  // after them. The two "last event" cases lack the blank line and depend on finish to deliver.
  const Case cases[] = {
      {"blank lines alone", "\n\n\r\n\r", {}},
      {"event, id and comments only", "event: delta\nid: 7\n: hi\n\n", {}},
      {"last event ends the body", "data: {\"type\":\"done\"}", {"done"}},
      {"last event ends after its LF", "data: {\"type\":\"done\"}\n", {"done"}},
      {"other types are delivered", "data: {\"type\":\"ping\"}\n\n", {"ping"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typesOf(readWhole(c.stream)), c.types) << c.name;
  }
}

TEST(AssistantEventReader, EventsBeforeAFailureAreHandedOnAndAStoppedSinkEndsTheReading) {
  AssistantEventReader reader;
  std::vector<Json> got;
  const QByteArray stream = "data: {\"type\":\"started\"}\n\ndata: {\"type\":\"error\"}\n\n";
  // The error event throws out of feed and is not passed to the sink, which is why one event is
  // counted below, not two.
  EXPECT_THROW(reader.feed(stream, [&got](Json&& e) {
    got.push_back(std::move(e));
    return true;
  }),
               AssistantException);
  EXPECT_EQ(got.size(), 1u);

  AssistantEventReader stopping;
  int calls = 0;
  const QByteArray two = "data: {\"type\":\"delta\"}\n\ndata: {\"type\":\"error\"}\n\n";
  // A sink returning false makes feed return false as well; had the reader gone on, the error
  // event would have thrown here.
  EXPECT_FALSE(stopping.feed(two, [&calls](Json&&) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);  // the error after it is never read
}

TEST(AssistantEventReader, EventsThatAreNotObjectsFail) {
  // The first and third are valid JSON of the wrong kind, the second is broken JSON; callers get
  // the same error type for both.
  for (const QByteArray& stream : {QByteArray("data: [1,2]\n\n"), QByteArray("data: {\"type\":\n\n"),
                                   QByteArray("data: \"text\"\n\n")}) {
    EXPECT_THROW(readWhole(stream), AssistantDecodeError) << stream.toStdString();
  }
}

}  // namespace
}  // namespace zelmora::assistant
