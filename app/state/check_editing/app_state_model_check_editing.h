#pragma once
// Check creation, recorded check changes, check lines and moving lines: one
// area of AppStateModel's members. AppStateModel derives from this class;
// members reach the rest of the state object through self().
//
// Every change works on the check record it is given (or a copy where said),
// raises the revision counter, queues one operation carrying the whole check
// and saves the record through the check store.

#include "records/number.h"
#include "records/sales_fwd.h"
#include "services/check_editing/check_creation.h"
#include "services/check_editing/check_transfer.h"
#include "state/check_editing/check_line_change.h"
#include "utils/async_lock.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::pricing {
class PricingEngine;
struct PricingContext;
}  // namespace zelmora::pricing

namespace zelmora::checks {
enum class CheckIssue;
}

namespace zelmora {

class AppStateModel;
class PendingOperation;

// The named options of AppStateModel::createNewCheck.
struct NewCheckOptionsOfCheckEditing {
  // An online or kiosk order whose data the check takes over (never stacked).
  std::optional<check_editing::OrderForCheck> order;
  // The check lines will be moved from: the new check takes its discount mode.
  std::shared_ptr<sales::Check> transferSource;
  int guestsNumber = 1;
  bool doNotCreateServingsAndTablePersons = false;
  // Build and answer the check only: nothing queued, stored, selected or sent.
  bool doNotSave = false;
  bool doNotCompletePendingOperations = false;
};

class AppStateCheckEditing {
 public:
  using CheckPtr = std::shared_ptr<sales::Check>;
  using LinePtr = std::shared_ptr<sales::Product>;
  using DiscountPtr = std::shared_ptr<sales::Discount>;

  // The loaded organization and business units as check creation reads them.
  struct OrganizationFacts {
    std::optional<QString> cloudPrefix;
    std::vector<QString> businessUnits;
    bool allowMultipleDiscounts = false;
  };
  struct BusinessUnitFacts {
    QString id;
    std::optional<QString> cloudPrefix;
    std::optional<QString> inn;
    std::optional<sales::Number> taxationType;
    std::optional<sales::Number> nds;
  };

  // ---- Check creation -----------------------------------------------------
  using NewCheckOptions = NewCheckOptionsOfCheckEditing;
  // Only `settingsUnavailable` is ever answered.
  std::optional<checks::CheckIssue> getCheckCreationIssue() const;
  // Answers the new check once stored; raises CheckBlockedException (nothing changed).
  QCoro::Task<CheckPtr> createNewCheck(NewCheckOptions options = {});

  // The order's table (by id, else by names) within the terminal organization, or none.
  std::shared_ptr<sales::GuestTable> tableForOrder(const check_editing::OrderForCheck& order) const {
    return _tableForOrder(order);
  }

  // ---- Recorded check changes ----------------------------------------------
  QCoro::Task<void> updateCheckOpenedBy(CheckPtr check, std::optional<QString> openedBy,
                                        std::optional<QString> openedById);
  QCoro::Task<void> updateCheckTable(CheckPtr check, std::optional<QString> tableName,
                                     std::optional<QString> hallName);
  QCoro::Task<void> updateCheckCommentAndBadge(CheckPtr check);
  // The loyalty guest of the check: attached with the points and gift cents
  // chosen for it (UPDATE_CHECK_GUEST), or removed (DELETE_CHECK_GUEST).
  // Both refuse through ensureCheckCanBeEdited before anything changes.
  QCoro::Task<void> updateCheckGuest(CheckPtr check, std::shared_ptr<sales::Guest> guest, qint64 bonusPoints,
                                     qint64 giftCents);
  QCoro::Task<void> deleteCheckGuest(CheckPtr check);
  CheckPtr selectCheckDiscount(const CheckPtr& check, const DiscountPtr& discount, bool selected);
  QCoro::Task<void> updateCheckDiscount(CheckPtr check, bool afterTransfer = false, bool completePending = true);
  LinePtr selectProductDiscount(const CheckPtr& check, const LinePtr& line, const DiscountPtr& discount,
                                bool selected);
  void validateProductDiscountSelection(const CheckPtr& check, const LinePtr& line);
  QCoro::Task<void> markCheckDeleted(CheckPtr check);
  bool incompleteCheckHasPaymentEvidence(const sales::Check& check) const;
  bool canUpdateProductMarking(const sales::Check& check, const sales::Product& line) const;
  QCoro::Task<void> updateProductMarkingCodes(CheckPtr check, QString uniqueIdInCheck,
                                              std::vector<std::shared_ptr<sales::CheckedKmCode>> codes,
                                              bool ignoreMarkCheckError);

  // ---- Check lines -----------------------------------------------------------
  QCoro::Task<void> upsertProductInCheck(CheckPtr check, LinePtr line, std::optional<QString> uniqueIdInCheck,
                                         bool doNotSave = false);
  // Refuses (CheckEditError with the text to show) a change of `check` here:
  // its issue, an unresolved card or gift payment, a closed, deleted or paid check.
  void ensureLineChangeAllowed(const sales::Check& check) const;
  // The guarded, recorded line change every caller shares (check_line_change.h):
  // `uniqueIdInCheck` names the line replaced, none for a new line; `diff` is
  // the selector's change description. Raises CheckEditError before anything
  // is queued or changed.
  QCoro::Task<CheckLineChange> changeLineInCheck(CheckPtr check, LinePtr line, std::optional<QString> uniqueIdInCheck,
                                                 Json diff);
  // Removes every line with the id and queues DELETE_PRODUCT_FROM_CHECK with the
  // check after the removal; answers that check, stored as the current one.
  QCoro::Task<CheckPtr> deleteLineFromCheck(CheckPtr check, QString uniqueIdInCheck, QString productName);
  static bool checkIfModifiersAndDiscountsAreSame(const sales::Product& a, const sales::Product& b);
  Json generateProductDiffWithCurrentCheck(const sales::Product& line, const std::optional<QString>& uniqueIdInCheck,
                                           const sales::Check* checkBefore = nullptr);
  static QString buildModifierSignature(const std::vector<std::shared_ptr<sales::Modifier>>& modifiers);
  void refreshCheckProductsPricesWithDiscounts(sales::Check& check) const;
  void refreshProductDataAndPricesWithDiscounts(const CheckPtr& check, const LinePtr& line) const;
  void applyAutomatedDiscounts(const CheckPtr& check, const LinePtr& line) const;

  // ---- Moving lines between checks --------------------------------------------
  check_editing::CheckTransfer prepareCheckTransfer(const CheckPtr& source, const CheckPtr& target,
                                                    const check_editing::TransferSelection& selection,
                                                    bool toNewCheck) const;
  static Json generateCheckTransferData(const sales::Check& source, const sales::Check& target,
                                        const std::vector<std::pair<QString, LinePtr>>& moved);

  // The money engine over the loaded lists and the check store's guards.
  pricing::PricingEngine checkEditingPricingEngine() const;

  // Empties this area's lists and session state in place at sign-out.
  void _clearCheckEditingOnSignOut();

 protected:
  AppStateCheckEditing();
  ~AppStateCheckEditing();
  AppStateCheckEditing(const AppStateCheckEditing&) = delete;
  AppStateCheckEditing& operator=(const AppStateCheckEditing&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

 private:
  // Name and id of the signed-in staff member.
  std::pair<std::optional<QString>, std::optional<QString>> _signedInStaffOfCheckEditing() const;
  // The loaded organization / business units as check creation reads them.
  std::optional<OrganizationFacts> _organizationFacts(const QString& id) const;
  std::vector<BusinessUnitFacts> _businessUnitFacts() const;
  // The loaded discounts, coupons, categories and modifiers with the check
  // store's payment guards, for the money engine.
  pricing::PricingContext _pricingContext() const;
  bool _tableModeOnOfCheckEditing() const;
  // The order's table (by id, else by names) within the terminal organization.
  std::shared_ptr<sales::GuestTable> _tableForOrder(const check_editing::OrderForCheck& order) const;
  // The name of a loaded hall.
  std::optional<QString> _hallNameOfCheckEditing(const QString& hallId) const;
  // Raises the check's counter by one (none counts as 0) and answers it.
  static sales::Number _raiseCheckOperationNumber(sales::Check& check);
  PendingOperation _checkOperation(const sales::Check& check, const Json& data, const QString& type) const;
  // {"check": whole check, "checkTechnicalName": ...} followed by `extra`.
  static Json _checkOperationData(const sales::Check& check, const Json& extra);
  void _startTablesReload();
  // The store part of a line change: stacked partial selections expanded,
  // the last edit time, the current check, the tables reloaded.
  QCoro::Task<void> _storeCheckAfterLineChange(CheckPtr check);
  CheckPtr _latestOfLineChange(CheckPtr check) const;
  void _startQueueDelivery();
  QCoro::Task<void> _finishHeaderChange(CheckPtr check, bool asCurrent);
  QCoro::Task<CheckPtr> _createNewCheckLocked(NewCheckOptions options);

  // Creations one at a time: two never take the same queue number.
  AsyncLock _checkCreationLock;
  // Line changes one at a time: a change that waited builds on the check the
  // one before it stored, so neither line is lost.
  AsyncLock _lineChangeLock;
};

}  // namespace zelmora
