#pragma once
// The action rows and the history section of an expanded journal card: which
// buttons show (each rule read again on every repaint), what each does, and
// the card's operation history. The card's hooks are filled when the app
// library loads.

#include "records/sales_fwd.h"
#include "screens/checks/check_list_item_hooks.h"
#include "state/app_state_model_fwd.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace zelmora::ui {

class CheckListItem;

namespace check_actions {

bool canDeleteCheck(AppStateModel& model, const sales::Check& check);
bool canReturnCheck(AppStateModel& model, const sales::Check& check, bool includeZeroPricedProducts = true);
bool isFiscalCorrectionAllowed(AppStateModel& model, const sales::Check& check);
bool isPaymentChangeForbidden(AppStateModel& model, const sales::Check& check);
bool canOpenCheck(AppStateModel& model, const sales::Check& check);
// The bill was printed before and the check is still open and not returned.
bool canPrintPrecheck(const sales::Check& check);
bool showsPrecheck(AppStateModel& model, const sales::Check& check);
bool showsPrepaymentRefund(AppStateModel& model, const sales::Check& check, qint64 availablePrepaymentCents);
bool canPrintFiscalCheckOn(AppStateModel& model, const sales::Check& check);

// The names of the buttons of each row, top to bottom ("open", "precheck",
// "fiscal"; "correction", "paymentChange"; "prepaymentRefund"; "return",
// "prepaymentRefund", "delete"); rows without buttons are left out.
std::vector<QStringList> actionRows(AppStateModel& model, const sales::Check& check, const QString& deviceMode,
                                    qint64 availablePrepaymentCents);

// Object names of the buttons: "checkAction" + the button's name with a capital.
QString buttonObjectName(const QString& name);

}  // namespace check_actions

// What the card's action rows and history show, and the widgets built from exactly that.
CheckCardActionsShown checkActionsShown(CheckListItem& card, bool underIssue);
QWidget* buildCheckActionRows(CheckListItem& card, const CheckCardActionsShown& shown);
CheckCardHistoryShown checkHistoryShown(CheckListItem& card);
QWidget* buildCheckHistory(CheckListItem& card, const CheckCardHistoryShown& shown);

}  // namespace zelmora::ui
