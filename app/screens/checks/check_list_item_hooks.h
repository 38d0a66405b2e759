#pragma once
// The places of the check card that the card's actions and its operation
// history fill: each hook builds a widget for an expanded card (or returns
// null to leave its place empty). Until they are registered the card shows
// neither.

#include <functional>

class QWidget;

namespace zelmora::ui {

class CheckListItem;

// The action rows (open, precheck, receipt; correction and payment change;
// return, prepayment refund and delete), shown when the check has no issue.
std::function<QWidget*(CheckListItem& card)>& checkCardActionRowsHook();
// The delete button alone, shown under the issue text when deletion is allowed.
std::function<QWidget*(CheckListItem& card)>& checkCardIssueDeleteHook();
// The history control and list, under the lines.
std::function<QWidget*(CheckListItem& card)>& checkCardHistoryHook();

}  // namespace zelmora::ui
