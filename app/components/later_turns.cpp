/*
 * Keeps one first-in, first-out queue of jobs and one zero-interval timer that drains it. Queuing
 * a job starts the timer if it is idle, and each timeout runs at most one job. Queue and timer are
 * shared statics without a lock, so calls belong on the application's thread.
 */
#include "components/later_turns.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <utility>

namespace zelmora::ui {

namespace {

struct LaterPiece {
  QPointer<QObject> context;
  std::function<void()> job;
};

std::deque<LaterPiece>& laterPieces() {
  static std::deque<LaterPiece> pieces;
  return pieces;
}

void runOneLaterPiece();

// One timer for the app: the timer turn runs each timer once, so one piece per turn.
QTimer* laterTimer() {
  static QPointer<QTimer> timer;
  if (!timer) {
    timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, &runOneLaterPiece);
    QObject::connect(timer, &QObject::destroyed, [] { laterPieces().clear(); });
  }
  return timer;
}

void runOneLaterPiece() {
  std::deque<LaterPiece>& pieces = laterPieces();
  while (!pieces.empty()) {
    LaterPiece piece = std::move(pieces.front());
    pieces.pop_front();
    // A piece whose context has died is dropped without using up the turn.
    if (!piece.context) continue;
    // Rearmed before the job runs, so the remaining pieces still get their turns if the job opens
    // a nested event loop.
    if (!pieces.empty()) laterTimer()->start();
    piece.job();
    return;
  }
}

}  // namespace

void runInALaterTurn(QObject* context, std::function<void()> job) {
  if (!context || !job) return;
  laterPieces().push_back({context, std::move(job)});
  QTimer* timer = laterTimer();
  if (!timer->isActive()) timer->start();
}

}  // namespace zelmora::ui
