#pragma once
// The places of the check card that the card's actions and its operation
// history fill. Each place has two hooks: one reads what the place shows
// (compared at every notice, so the card rebuilds only when it changed), the
// other builds the widget from exactly that (or returns null to leave the
// place empty). Until they are registered the card shows neither.

#include "utils/json.h"

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace zelmora::ui {

class CheckListItem;

// One action button as shown: its name ("open", "fiscal", ...), caption and whether it takes a press.
struct CheckCardButtonShown {
  QString name;
  QString caption;
  bool enabled = true;
  bool operator==(const CheckCardButtonShown&) const = default;
};

// The action rows (open, precheck, receipt; correction and payment change;
// return, prepayment refund and delete) when the check has no issue; under
// the issue text, the delete button alone when deletion is allowed.
struct CheckCardActionsShown {
  bool underIssue = false;
  int textSize = 14;
  std::vector<std::vector<CheckCardButtonShown>> rows;
  bool operator==(const CheckCardActionsShown&) const = default;
};

// The history section: the spinner, the entries or the button that loads them.
struct CheckCardHistoryShown {
  bool loading = false;
  std::vector<Json> entries;
  QColor border;
  bool dark = false;
  QString deviceMode;
  QString buttonCaption;  // empty: no button (entries shown, or the cloud out of reach)
  bool operator==(const CheckCardHistoryShown&) const = default;
};

std::function<CheckCardActionsShown(CheckListItem& card, bool underIssue)>& checkCardActionsShownHook();
std::function<QWidget*(CheckListItem& card, const CheckCardActionsShown& shown)>& checkCardActionRowsHook();
std::function<CheckCardHistoryShown(CheckListItem& card)>& checkCardHistoryShownHook();
std::function<QWidget*(CheckListItem& card, const CheckCardHistoryShown& shown)>& checkCardHistoryHook();

}  // namespace zelmora::ui
