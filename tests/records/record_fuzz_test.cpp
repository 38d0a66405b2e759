// Seeded fuzzing of the record readers with what the relay box, the cloud or a
// stored file could hold: every read ends in a record or a JsonReadError.

#include "records/check.h"
#include "records/cooking_place.h"
#include "records/pending_operation.h"
#include "records/preparation.h"
#include "records/product.h"
#include "records/product_category.h"
#include "records/product_date_times_object.h"

#include "fuzz/fuzz_support.h"
#include "record_test_support.h"
#include "utils/clock.h"

#include <functional>
#include <limits>
#include <random>
#include <vector>

using namespace zelmora;
using namespace zelmora::sales;
using zelmora::testing::js;
using zelmora::testing::sampleJson;
using zelmora::fuzz::nodesOf;

namespace {

// Makes random JSON values and random edits from one seeded generator. The same seed and the same
// order of calls give the same edits, so an extra draw anywhere changes everything that follows
// it.
class Mutator {
 public:
  explicit Mutator(unsigned seed) : _random(seed) {}

  // Gives a number from 0 to n - 1, or 0 for an empty range without dividing by zero.
  std::size_t below(std::size_t n) { return n ? _random() % n : 0; }

  Json value(int depth = 0) {
    static const char* texts[] = {"", "x", "300000-01-01T00:00:00Z", "-300000-01-01T00:00:00Z",
                                  "99999-12-31T23:59:59.999999Z", "-99999-01-01 00:00:00.000",
                                  "2024-03-05 14:07:09.120", "2024-03-05T11:07:09.120456Z", "2024-13-45T99:99:99",
                                  "2024-03-05T12:00:00+99:99", "true", "1e999", "\xD0\x96", "stack_original_v1"};
    // Beyond depth 2 the choice runs from 0 to 8, which leaves out the two cases that recurse.
    // This bounds the nesting, and so the recursion.
    switch (below(depth > 2 ? 9 : 11)) {
      case 0: return nullptr;
      case 1: return bool(below(2));
      // The two integer extremes: the second one does not fit a signed 64-bit integer. The next
      // case gives small numbers from -3 to 3.
      case 2: return std::numeric_limits<std::int64_t>::min();
      case 3: return std::numeric_limits<std::uint64_t>::max();
      case 4: return std::int64_t(below(7)) - 3;
      case 5: {
        // These reals probe conversions to integers: -9.2e18 still fits signed 64 bits, 1e19 and
        // 1e308 do not, and 0.5 and 12.7 have a fraction to lose.
        static const double reals[] = {1e308, -1e308, 0.5, -0.0, 12.7, 4.9e-324, -9.2e18, 1e19};
        return reals[below(std::size(reals))];
      }
      case 6:
      case 7: return texts[below(std::size(texts))];
      case 8: return Json::object();
      case 9: {
        Json list = Json::array();
        for (std::size_t i = below(3); i-- > 0;) list.push_back(value(depth + 1));
        return list;
      }
      default: {
        Json map = Json::object();
        // The keys come from the same texts as the values. A key drawn twice overwrites the first,
        // so the map can have fewer members than were drawn.
        for (std::size_t i = below(3); i-- > 0;) map[texts[below(std::size(texts))]] = value(depth + 1);
        return map;
      }
    }
  }

  // A few random edits of the tree: a value replaced, a member removed, a
  // container's member copied into another place.
  void mutate(Json& root) {
    for (std::size_t edit = 1 + below(3); edit-- > 0;) {
      // The pointers are collected again for every edit, since the previous edit may have
      // destroyed or moved the values they pointed to.
      std::vector<Json*> nodes = nodesOf(root);
      Json& target = *nodes[below(nodes.size())];
      switch (below(4)) {
        case 0:
          if (target.is_object() && !target.empty()) {
            auto it = target.begin();
            std::advance(it, long(below(target.size())));
            target.erase(it.key());
            break;
          }
          // A target with no member to remove is replaced instead.
          [[fallthrough]];
        case 1: target = value(); break;
        case 2: {
          // The separate copy lets the chosen node lie inside target, or be target itself, because
          // it no longer depends on the tree when target is overwritten.
          const Json copy = *nodes[below(nodes.size())];
          target = copy;
          break;
        }
        default:
          // Here the container stays and one of its members is replaced, which keeps most of the
          // record intact and so reaches deeper into the readers than replacing a whole node.
          if (target.is_object() && !target.empty()) {
            auto it = target.begin();
            std::advance(it, long(below(target.size())));
            it.value() = value();
          } else if (target.is_array() && !target.empty()) {
            target[below(target.size())] = value();
          } else {
            target = value();
          }
      }
    }
  }

 private:
  std::mt19937 _random;
};

struct Reader {
  const char* name;
  Json seed;
  std::function<void(const Json&)> read;  // reads, then uses the record as callers do
};

}  // namespace

TEST(RecordFuzz, MutatedMapsEndInARecordOrAReadError) {
  FakeClock clock{DateTime::local(2024, 3, 5, 17, 50).microsecondsSinceEpoch()};
  setClock(&clock);
  // The full check is both a seed of its own and the payload of the pending operation, so edits to
  // the latter can also land inside a nested check.
  const Json check = sampleJson("check_full.json");
  const auto pending = PendingOperation::generateNewPendingOperationV3(
      QStringLiteral("12"), Number(0), QStringLiteral("demo_x"), check, QStringLiteral("T-1"),
      QStringLiteral("CREATE_NEW_CHECK"));
  const std::vector<Reader> readers = {
      {"check", check,
       [](const Json& j) {
         // After the read, the check is used in several ways, as a value that passed the reader
         // could still make a later step throw. Results are discarded because an exception is the
         // sole thing looked for. Entries of productsDateTimes can be null, hence the test before
         // use.
         const auto c = Check::fromJson(j, QStringLiteral("id"));
         for (const auto& t : c->productsDateTimes) {
           if (t) t->recomputeVisualFields(c->makeUntilDateTime);
         }
         (void)c->electronicCertificateCents();
         (void)c->state();
         (void)jsonText(c->makeCopy()->toJson());
         (void)c->toString();
       }},
      {"minimal check", sampleJson("check_minimal.json"),
       [](const Json& j) { (void)jsonText(Check::fromJson(j, std::nullopt)->toJson()); }},
      {"product", sampleJson("product_catalog.json"),
       [](const Json& j) {
         const auto p = Product::fromJson(j, QStringLiteral("prod1"));
         (void)jsonText(p->makeCopy()->toJson());
       }},
      {"kitchen timing",
       js(R"({"name":"x","_id":"k","quantity":3,"cancelledQuantity":1,"cookingTime":10,"cookingTimeMultiplier":4,)"
          R"("productPrintedDateTime":"2024-03-05T12:00:00.000","productFinishedDateTime":null,"modifiers":[]})"),
       [](const Json& j) {
         const auto t = ProductDateTimesObject::fromJson(j, QStringLiteral("k"));
         // A fixed moment is passed in, so the outcome depends on the mutated record and not on
         // the time of the run.
         t->recomputeVisualFields(DateTime::local(2024, 3, 5, 18, 0));
         (void)jsonText(t->toJson());
       }},
      {"category", js(R"({"_id":"c1","name":"Напитки","cloudPrefix":"p","parentCategoryId":"c0","orderInKassa":2,)"
                      R"("discountsAvailable":[{"_id":"d","name":"n","type":"percentage","amount":5}]})"),
       [](const Json& j) { (void)jsonText(ProductCategory::fromJson(j, QStringLiteral("c1"))->toJson()); }},
      {"preparation",
       js(R"({"_id":"p1","cloudPrefix":"p","name":"Соус","outputWeight":1000,"costsPerOrganization":{"o1":500},)"
          R"("ingredients":[{"ingredientId":"i","quantity":0.5}],"kcalDetails":{"carbs":1,"fat":2.5}})"),
       [](const Json& j) { (void)jsonText(Preparation::fromJson(j, QStringLiteral("p1"))->toJson()); }},
      {"cooking place", js(R"({"_id":"k1","cloudPrefix":"p","name":"Горячий цех","roles":["r1"],"printChecks":true})"),
       [](const Json& j) { (void)jsonText(CookingPlace::fromJson(j, QStringLiteral("k1"))->toJson()); }},
      {"pending operation", pending.toJson(),
       [](const Json& j) { (void)jsonText(PendingOperation::fromJson(j).toJson()); }},
  };
  // One generator serves all readers in turn. Adding or moving a reader, or changing the number of
  // rounds, gives the later readers different edits.
  Mutator mutator(20261215);
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    // The untouched seed has to read first. With a broken seed nearly every round would end in a
    // read error, which counts as a pass, and the loop would test very little.
    ASSERT_NO_THROW(r.read(parseJson(jsonText(r.seed))));
    int read = 0;
    const int count = fuzz::rounds(1500);
    for (int round = 0; round < count; ++round) {
      // Every round starts from the seed again, so edits do not pile up over the rounds.
      Json j = r.seed;
      mutator.mutate(j);
      // The edited tree goes through text and the parser, as real input does, and the same text is
      // printed on failure to reproduce the case.
      const std::string text = jsonText(j);
      try {
        r.read(parseJson(text));
        ++read;
      } catch (const JsonReadError&) {
      } catch (const std::exception& e) {
        ADD_FAILURE() << "not a read error: " << e.what() << "\n" << text;
      }
    }
    // At least one edited input must be accepted, or the steps after the read were not exercised
    // on changed data.
    EXPECT_GT(read, 0);
  }
  setClock(nullptr);
}

// Any record's date field far beyond the calendar fails the read as a wrong date does.
TEST(RecordFuzz, DatesBeyondTheRangeFailTheRead) {
  // The form resembles a date, but the years 300000, -300000 and 999999 are too large. Years up to
  // 99999 either side of zero are accepted by the timing record.
  const char* dates[] = {"300000-01-01T00:00:00Z", "-300000-01-01 00:00:00.000", "+999999-12-31T23:59:59Z"};
  for (const char* date : dates) {
    SCOPED_TRACE(date);
    for (const char* key : {"createdDateTime", "makeUntilDateTime", "closedDateTime"}) {
      // A fresh check for each key, so an error can be traced to the one field that was set.
      Json j = sampleJson("check_minimal.json");
      j[key] = date;
      EXPECT_THROW(Check::fromJson(j, std::nullopt), JsonReadError) << key;
    }
    Json timing = js(R"({"name":"x","quantity":1})");
    timing["productPrintedDateTime"] = date;
    EXPECT_THROW(ProductDateTimesObject::fromJson(timing, std::nullopt), JsonReadError);
  }
}
