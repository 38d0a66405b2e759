// The plan a catalog run keeps between its steps, against a new plan over
// the same manifest that takes in each step's list from scratch.
#include "services/catalog/catalog_run_plan.h"

#include <gtest/gtest.h>

#include <random>

namespace zelmora::catalog {
namespace {

// Items are their ids.
CatalogItem item(const QString& id) { return std::make_shared<QString>(id); }
QString idOf(const CatalogItem& i) { return *std::static_pointer_cast<QString>(i); }

QStringList ids(const CatalogItems& items) {
  QStringList out;
  for (const auto& i : items) out << idOf(i);
  return out;
}

// A new plan over the manifest `plan` holds now.
std::unique_ptr<CatalogRunPlan> newPlanLike(const CatalogRunPlan& plan) {
  auto out = std::make_unique<CatalogRunPlan>();
  for (const auto& [id, hash] : plan.entries()) EXPECT_TRUE(out->add(id, hash));
  return out;
}

struct Answer {
  std::vector<QString> toFetch;
  CatalogItems items;
  SyncHashes hashes;
  qint64 remaining = 0;
  qsizetype size = 0;
};

Answer answerOf(const CatalogRunPlan& plan, qsizetype limit) {
  return {plan.toFetch(limit), plan.items(), plan.hashes(), plan.remaining(), plan.size()};
}

void expectSame(const Answer& a, const Answer& b) {
  EXPECT_EQ(a.toFetch, b.toFetch);
  EXPECT_EQ(ids(a.items), ids(b.items));
  for (size_t i = 0; i < std::min(a.items.size(), b.items.size()); ++i)
    EXPECT_EQ(a.items[i].get(), b.items[i].get()) << "item " << i;
  EXPECT_EQ(a.hashes, b.hashes);
  EXPECT_EQ(a.remaining, b.remaining);
  EXPECT_EQ(a.size, b.size);
}

TEST(CatalogRunPlanTest, AKeptPlanAnswersWhatANewPlanOverTheSameManifestAnswers) {
  struct Case {
    unsigned seed;
    int entries;
    qsizetype limit;
  };
  const Case cases[] = {{1, 30, 4}, {2, 60, 7}, {3, 12, 50}, {4, 45, 1}, {5, 80, 10}, {6, 25, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    std::mt19937 random(c.seed);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };

    CatalogRunPlan kept;
    CatalogItems stored;
    SyncHashes hashes;
    for (int i = 0; i < c.entries; ++i) {
      const QString id = u"p" + QString::number(i);
      const QString hash = u"h" + QString::number(i);
      ASSERT_TRUE(kept.add(id, hash));
      // A stored list with current, outdated, unhashed, duplicate and unlisted items.
      if (chance(60)) {
        stored.push_back(item(id));
        if (chance(80)) hashes.insert(id, chance(70) ? hash : QStringLiteral("old"));
        if (chance(5)) stored.push_back(item(id));
      }
      if (chance(10)) {
        const QString gone = u"gone" + QString::number(i);
        stored.push_back(item(gone));
        hashes.insert(gone, QStringLiteral("x"));
      }
      if (chance(10)) hashes.insert(u"orphan" + QString::number(i), QStringLiteral("y"));
    }
    EXPECT_FALSE(kept.add(QStringLiteral("p0"), QStringLiteral("again")));

    int added = 0;
    for (int step = 0; step < 200; ++step) {
      SCOPED_TRACE(step);
      kept.takeIn(stored, hashes, idOf);
      const auto scratch = newPlanLike(kept);
      scratch->takeIn(stored, hashes, idOf);
      const Answer before = answerOf(kept, c.limit);
      expectSame(before, answerOf(*scratch, c.limit));
      if (before.toFetch.empty()) break;

      // The cloud delivers, reports missing or postpones each id, never all postponed.
      std::vector<CatalogRunPlan::Delivered> delivered;
      std::vector<QString> missing;
      for (const QString& id : before.toFetch) {
        const int roll = int(random() % 10);
        if (roll < 6) {
          delivered.push_back({id, chance(20) ? u"new-" + id : QString(), item(id)});
          if (delivered.back().hash.isEmpty()) delivered.back().hash = u"h" + id.mid(1);
        } else if (roll < 8) {
          missing.push_back(id);
        }
      }
      if (delivered.empty() && missing.empty()) missing.push_back(before.toFetch.front());
      // Now and then an id the manifest did not list comes with the batch.
      if (chance(5)) delivered.push_back({u"extra" + QString::number(++added), QStringLiteral("e"), item(u"extra" + QString::number(added))});

      // A step that goes stale puts everything back.
      if (chance(25)) {
        CatalogRunPlan::Undo change = kept.apply(delivered, missing);
        kept.undo(std::move(change));
        expectSame(answerOf(kept, c.limit), before);
      }
      kept.apply(delivered, missing);
      scratch->apply(delivered, missing);
      const Answer after = answerOf(kept, c.limit);
      expectSame(after, answerOf(*scratch, c.limit));
      EXPECT_EQ(kept.entries(), scratch->entries());
      EXPECT_EQ(kept.removed(), scratch->removed());

      stored = after.items;
      hashes = after.hashes;
      // Now and then the stored list is rewritten behind the plan's back.
      if (chance(10) && !stored.empty()) {
        const size_t dropped = random() % stored.size();
        hashes.remove(idOf(stored[dropped]));
        stored[dropped] = item(idOf(stored[dropped]));
      }
    }
    EXPECT_EQ(kept.remaining(), 0);
  }
}

// What a step answers in the cases the sync's log reports.
TEST(CatalogRunPlanTest, RemovedCountsTheStoredItemsNoLongerHeld) {
  CatalogRunPlan plan;
  for (const char* id : {"a", "b", "c", "d"}) plan.add(QString::fromLatin1(id), QStringLiteral("h"));
  const CatalogItems stored = {item("a"), item("b"), item("b"), item("gone"), item("gone"), item("x")};
  SyncHashes hashes{{QStringLiteral("a"), QStringLiteral("h")}, {QStringLiteral("b"), QStringLiteral("old")},
                    {QStringLiteral("gone"), QStringLiteral("h")}};
  plan.takeIn(stored, hashes, idOf);
  EXPECT_EQ(plan.toFetch(10), (std::vector<QString>{"b", "c", "d"}));
  EXPECT_EQ(plan.hashes(), (SyncHashes{{QStringLiteral("a"), QStringLiteral("h")}, {QStringLiteral("b"), QStringLiteral("old")}}));
  // b's two stored copies leave with it; "x" is held again under its own id.
  plan.apply({{QStringLiteral("c"), QStringLiteral("h"), item("c")}, {QStringLiteral("x"), QStringLiteral("h2"), item("x")}},
             {QStringLiteral("b")});
  EXPECT_EQ(plan.removed(), 4);  // b twice, gone twice
  EXPECT_EQ(ids(plan.items()), (QStringList{"a", "c", "x"}));
  EXPECT_EQ(plan.toFetch(10), (std::vector<QString>{"d"}));
  EXPECT_EQ(plan.remaining(), 1);
  EXPECT_EQ(plan.size(), 4);  // a, c, d, x

  // The next step starts from this answer and recounts nothing.
  plan.takeIn(plan.items(), plan.hashes(), idOf);
  plan.apply({}, {QStringLiteral("d")});
  EXPECT_EQ(plan.removed(), 0);
  EXPECT_EQ(plan.remaining(), 0);
}

}  // namespace
}  // namespace zelmora::catalog
