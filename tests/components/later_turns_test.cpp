// Work put off to later turns: one piece per turn for the whole app, in the
// order put off, none of a context that is gone.

#include "components/later_turns.h"

#include "support/run_task.h"

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelmora::ui {
namespace {

TEST(LaterTurns, OnePiecePerTurnInTheOrderPutOffNoneOfAContextGone) {
  // A timer of its own beats in every timer turn: two pieces run in one turn see the same beat.
  int beats = 0;
  QTimer beat;
  beat.setInterval(0);
  QObject::connect(&beat, &QTimer::timeout, [&] { ++beats; });
  beat.start();
  QObject page;
  auto gone = std::make_unique<QObject>();
  struct Ran {
    int piece;
    int beat;
  };
  std::vector<Ran> ran;
  const auto piece = [&](int n) { return [&ran, &beats, n] { ran.push_back({n, beats}); }; };
  runInALaterTurn(&page, piece(1));
  runInALaterTurn(gone.get(), piece(99));
  runInALaterTurn(&page, [&] {
    ran.push_back({2, beats});
    runInALaterTurn(&page, piece(4));  // after the ones put off before it
  });
  runInALaterTurn(&page, piece(3));
  gone.reset();
  ASSERT_TRUE(testing::waitUntil([&] { return ran.size() == 4; }));
  for (std::size_t i = 0; i < ran.size(); ++i) {
    EXPECT_EQ(ran[i].piece, int(i) + 1);
    if (i > 0) {
      EXPECT_GT(ran[i].beat, ran[i - 1].beat) << "piece " << ran[i].piece << " shared a turn";
    }
  }
}

}  // namespace
}  // namespace zelmora::ui
