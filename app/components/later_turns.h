#pragma once
// Work put off to later turns of the event loop (the pages behind the one shown, the till's
// order screen, the fonts warmed): one piece per turn for the whole app, each in a timer turn
// of its own. Pieces put off by several screens never add up in one turn, and the paints and
// the input come between them. A zero-time single shot is a posted call: every one posted
// while the posted calls run would run in the same turn.
//
//   runInALaterTurn(this, [this] { buildNextPage(); });

#include <QObject>

#include <functional>

namespace zelmora::ui {

// Runs `job` in a later turn, after the pieces put off before it; never once `context` is gone.
void runInALaterTurn(QObject* context, std::function<void()> job);

}  // namespace zelmora::ui
