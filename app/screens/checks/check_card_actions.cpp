/*
 * Decides which action buttons and which operation history a check's card shows, and runs the work
 * behind each button. The rules in check_actions turn the model and the check into rows of action
 * names; checkActionsShown adds captions and enabled states, and buildCheckActionRows makes the
 * widgets and connects the clicks. The history goes the same way through checkHistoryShown and
 * buildCheckHistory, with loadCardHistory fetching the records. Four hooks, set during static
 * initialisation, hand these functions to the card. Handlers that wait hold the card through a
 * QPointer, since it may be destroyed before they resume.
 */
#include "screens/checks/check_card_actions.h"

#include "components/account_currency.h"
#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/loading_widget.h"
#include "components/rebuild_events.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/organization.h"
#include "records/payment_method.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/staff_member.h"
#include "screens/checks/check_list_item.h"
#include "screens/checks/check_list_item_hooks.h"
#include "screens/checks/check_list_item_rules.h"
#include "screens/checks/operation_history_view.h"
#include "screens/fiscal_return/fiscal_return_entry.h"
#include "screens/payment/payment_page.h"
#include "screens/reservation_add/reservation_add_page.h"
#include "services/check_editing/check_creation.h"
#include "services/checks/checks_repository.h"
#include "services/checks/fiscal_reprint.h"
#include "services/checks/journal_precheck.h"
#include "services/checks/operation_history.h"
#include "services/fiscal_registers/register_router.h"
#include "services/pricing/pricing_engine.h"
#include "state/app_state_model.h"
#include "state/fiscal_register_route.h"
#include "state/kitchen/state_kitchen_bill_host.h"
#include "state/kitchen/state_kitchen_send_host.h"
#include "state/payment/state_payment_host.h"
#include "utils/debug_log.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::ui {

namespace {

// Border colours of the history block. This grey is the dark mode default; checkHistoryShown picks
// the others by the check's state.
const QColor kActionsGrey300 = QColor::fromRgb(0xE0, 0xE0, 0xE0);
const QColor kActionsRed200 = QColor::fromRgb(0xEF, 0x9A, 0x9A);
const QColor kActionsOrange200 = QColor::fromRgb(0xFF, 0xCC, 0x80);
const QColor kActionsPurple200 = QColor::fromRgb(0xCE, 0x93, 0xD8);

// Told to the staff member when a return, correction or payment change is stopped for want of an
// INN.
QString cardInnMissingText() {
  return QStringLiteral("У сотрудника не указан ИНН. Проставьте сотруднику ИНН и повторите действие.");
}
QString cardNoPaymentMethodText() {
  return QStringLiteral("Способы оплаты не загружены. Обновите настройки кассы и повторите действие.");
}

// An empty token counts as no token, so both block the rules that need one.
bool cardActionsHaveToken(AppStateModel& model) {
  const std::optional<QString> token = model.getTerminalToken();
  return token && !token->isEmpty();
}

// The model holds the name of one check at a time here, so a fiscal operation on one check leaves
// the buttons of the others alone.
bool cardActionsFiscalLoading(AppStateModel& model, const sales::Check& check) {
  const auto& loading = model.fiscalLoadingForCheckTechnicalName();
  return loading && *loading == check.checkTechnicalName;
}

// Without a token no issue is reported at all. cardStoreRefusesDeletion asks the model directly
// instead, so its refusals do not depend on the token.
std::optional<checks::CheckIssue> cardActionsIssue(AppStateModel& model, const sales::Check& check) {
  return cardActionsHaveToken(model) ? model.getCheckIssue(check) : std::nullopt;
}

// False when nobody is signed in, and when the INN is unset or empty.
bool cardStaffHasInn(AppStateModel& model) {
  const auto& staff = model.getAuthenticatedStaffMember();
  return staff && staff->inn && !staff->inn->isEmpty();
}

// The check store's own refusal of a deletion: another venue, an unfinished
// payment, or money taken that no return gave back.
bool cardStoreRefusesDeletion(AppStateModel& model, const sales::Check& check) {
  const std::optional<checks::CheckIssue> issue = model.getCheckIssue(check);
  if (issue == checks::CheckIssue::differentVenue) return true;
  // The stored copy is judged first, with the card's own copy as the fallback. `stored` must live
  // as long as `s`, which refers into it.
  std::shared_ptr<sales::Check> stored = model.getLocalCheckByTechnicalName(check.checkTechnicalName);
  const sales::Check& s = stored ? *stored : check;
  if (model.hasPendingGiftPayment(s)) return true;
  // Gift money blocks deletion until the group's returns cover what was paid. With a gift
  // certificate in the group, 500 paid and 300 returned refuses; 500 paid and 500 returned passes
  // this test.
  for (const auto& g : s.fiscalGroups)
    if (g && g->giftCertificateCents >= 1 && sales::valueOr0(g->paidTotal) > sales::valueOr0(g->fiscalReturnAmount))
      return true;
  if (model.isCheckPaymentPending(check.checkTechnicalName)) return true;
  // Evidence on an incomplete check counts only when the model also reports an issue with it.
  if (issue && model.incompleteCheckHasPaymentEvidence(check)) return true;
  // Both copies are asked, because evidence found in either one is enough to refuse.
  return check_editing::hasUnreturnedPaymentEvidence(s) || check_editing::hasUnreturnedPaymentEvidence(check);
}

// Null when the id is unset or no unit has it. The loop runs to the end, so with duplicate ids the
// last unit wins.
std::shared_ptr<sales::BusinessUnit> cardActionsUnit(AppStateModel& model, const std::optional<QString>& id) {
  std::shared_ptr<sales::BusinessUnit> found;
  if (!id) return found;
  for (const auto& unit : model.businessUnits())
    if (unit && unit->id == *id) found = unit;
  return found;
}

// The button has no parent yet: the layout or the caller that receives it must take ownership.
QPushButton* cardActionButton(const QString& name, const QString& text, const QColor& color, int textSize) {
  auto* b = new QPushButton(text);
  b->setObjectName(check_actions::buttonObjectName(name));
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(theme::font(textSize, QFont::DemiBold));
  b->setMinimumHeight(40);
  // A disabled button keeps its hue in a lighter shade, so each action stays recognisable while it
  // cannot be pressed.
  b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:8px;padding:0 12px;}"
                                  "QPushButton:disabled{background:%2;}")
                       .arg(color.name(), color.lighter(150).name(), theme::white.name()));
  return b;
}

// The card's entries built from its loaded records, kept until the records,
// the catalog or the currency change: a repaint follows every state notice.
class CardHistoryCache final : public QObject {
 public:
  // The card is the parent, so the cache is destroyed together with it.
  explicit CardHistoryCache(QObject* card) : QObject(card) { setObjectName(QStringLiteral("checkHistoryCache")); }
  // Finds the cache by its object name among the card's direct children, or creates it on first
  // use. The name must match the one set in the constructor, or each call would add a new cache.
  static CardHistoryCache& of(CheckListItem& card) {
    if (auto* c = card.findChild<CardHistoryCache*>(QStringLiteral("checkHistoryCache"), Qt::FindDirectChildrenOnly))
      return *c;
    return *new CardHistoryCache(&card);
  }
  quint64 recordsGeneration = 0;  // raised whenever the card takes new records
  // The value of recordsGeneration at the time `entries` was built; equal values mean the entries
  // still match the records.
  quint64 builtGeneration = 0;
  // Compared by address, to notice that the card's language texts are now another catalog.
  const l10n::AppLocalizations* builtCatalog = nullptr;
  QString builtCurrency;
  std::vector<Json> entries;
};

// ---- Actions ------------------------------------------------------------------------

QCoro::Task<void> cardPressDelete(QPointer<CheckListItem> card) {
  if (!card) co_return;
  // The model and the check are taken before the first wait, so the deletion can go on even if the
  // card is destroyed while the question is open.
  AppStateModel& model = card->model();
  const std::shared_ptr<sales::Check> check = card->check();
  // A check with an issue gets a different question, one that asks staff to make sure no payment
  // went through before they cancel it.
  const bool issue = cardActionsIssue(model, *check).has_value();
  const QString question =
      issue ? QStringLiteral("Перед отменой проверьте на банковском терминале и кассе, что оплаты не было. Отменить этот чек?")
            : QStringLiteral("Вы уверены, что хотите удалить чек? Это действие необратимо.");
  auto asking = DialogManager::showMaterialConfirmationDialog(card, question, [] {});
  const bool yes = co_await std::move(asking);
  if (!yes) co_return;
  // C++ does not allow co_await inside a catch handler, so the message is carried out of the
  // handler and the dialog is shown afterwards.
  std::optional<QString> failure;
  try {
    auto deleting = model.markCheckDeleted(check);
    co_await std::move(deleting);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  if (failure) {
    auto showing = DialogManager::showErrorDialog(*failure);
    co_await std::move(showing);
    co_return;
  }
  // Giving the card its own check again makes it take up the changed state. The same call ends the
  // other handlers that wait.
  if (card) card->setCheck(card->check());
}

// Lets plain functions show an error without waiting: a QCoro task starts at once and runs on when
// its handle is dropped. The text is taken by value so that it lives in the coroutine's frame.
QCoro::Task<void> cardShowActionError(QString text) {
  auto showing = DialogManager::showErrorDialog(std::move(text));
  co_await std::move(showing);
}

// A missing INN stops the return only when the check has a group under a unit with fiscalization.
// For other checks the sheet opens without an INN.
void cardPressReturn(CheckListItem& card) {
  AppStateModel& model = card.model();
  if (!cardStaffHasInn(model) && check_actions::isFiscalCorrectionAllowed(model, *card.check())) {
    cardShowActionError(cardInnMissingText());
    return;
  }
  openFiscalReturnSheet(&card, model, card.check());
}

// The reservation's prepayments alone, where the refund is taken.
void cardPressPrepaymentRefund(CheckListItem& card) {
  const std::optional<QString> reservationId = card.check()->reservationId;
  if (!reservationId) return;
  // The page can report a change after the card has gone, so the callback holds a QPointer and
  // tests it before the reload.
  QPointer<CheckListItem> self(&card);
  ReservationAddInputs inputs;
  inputs.reservationId = reservationId;
  inputs.prepaymentsOnly = true;
  inputs.onChanged = [self] {
    if (!self) return;
    auto loading = self->loadAvailablePrepayment();
    Q_UNUSED(loading);
  };
  ReservationAddPage::open(Navigator::of(&card), card.model(), std::move(inputs));
}

// The INN is required here whatever the check holds, unlike in cardPressReturn. The button itself
// appears only when isFiscalCorrectionAllowed agrees.
void cardPressCorrection(CheckListItem& card) {
  AppStateModel& model = card.model();
  if (!cardStaffHasInn(model)) {
    cardShowActionError(cardInnMissingText());
    return;
  }
  openFiscalCorrectionSheet(&card, model, card.check());
}

// Opens the payment page in its method change mode, with the first method in sorted order
// preselected.
QCoro::Task<void> cardPressPaymentChange(QPointer<CheckListItem> card) {
  if (!card) co_return;
  AppStateModel& model = card->model();
  if (!cardStaffHasInn(model) && check_actions::isFiscalCorrectionAllowed(model, *card->check())) {
    auto showing = DialogManager::showErrorDialog(cardInnMissingText());
    co_await std::move(showing);
    co_return;
  }
  std::vector<std::shared_ptr<sales::PaymentMethod>> methods;
  // Null entries are dropped first, because the comparison below dereferences each method.
  for (const auto& m : model.getPaymentMethods())
    if (m) methods.push_back(m);
  // Methods with an order come before those without, lower numbers first, and ties go by name.
  // Orders are compared as numbers, so 9 comes before 10. For example, A with order 2, B with
  // order 1 and C with none sort as B, A, C, and B becomes the default.
  std::stable_sort(methods.begin(), methods.end(), [](const auto& a, const auto& b) {
    if (a->order && b->order && a->order->toDouble() != b->order->toDouble()) return a->order->toDouble() < b->order->toDouble();
    if (a->order.has_value() != b->order.has_value()) return a->order.has_value();
    return a->name < b->name;
  });
  if (methods.empty()) {
    // The payment screen preselects a tender; without one there is nothing to pay with.
    auto showing = DialogManager::showErrorDialog(cardNoPaymentMethodText());
    co_await std::move(showing);
    co_return;
  }
  payment::PaymentPageInputs inputs;
  inputs.check = card->check();
  inputs.defaultPaymentMethod = methods.front()->technicalName;
  inputs.paymentMethodChange = true;
  inputs.returnPrepayment = false;
  auto pushing = pushPaymentPage(card, model, std::move(inputs));
  co_await std::move(pushing);
  if (card) card->setCheck(card->check());
}

// Makes the check current in the model and moves to the tab where it is worked on. The table and
// hall are set before the check, and the rebuild event goes out last, so that listeners find all
// of it in place.
QCoro::Task<void> cardPressOpen(QPointer<CheckListItem> card) {
  if (!card) co_return;
  AppStateModel& model = card->model();
  const std::shared_ptr<sales::Check> check = card->check();
  RebuildEvents* events = card->rebuildEvents();
  const QString table = check->tableName.value_or(QString());
  // A check without a table clears the current table and leaves the hall untouched. The hall is
  // looked up only for a check that has a table.
  if (table.isEmpty()) {
    model.setCurrentTable(nullptr);
  } else {
    if (auto t = model.getTableByName(table)) model.setCurrentTable(t);
    if (const QString hall = check->hallName.value_or(QString()); !hall.isEmpty())
      if (auto h = model.getHallByName(hall)) model.setCurrentHall(h);
  }
  auto setting = model.setCurrentCheck(check);
  co_await std::move(setting);
  // The index must be a position in the filtered list, as the tabs in view depend on it, so the
  // tab is searched for by name after the wait. If there is no such tab, the current one stays.
  const auto& items = model.getNavigationItemsFiltered();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].name == QStringLiteral("Касса")) {
      model.setCurrentTabIndex(int(i));
      break;
    }
  }
  if (events && !events->isClosed()) events->add(QString::fromLatin1(kRebuildAuthenticatedWithPinTrue));
}

// Hands the receipt printing to reprintFiscalReceipts, with callbacks for everything it needs from
// the screen.
QCoro::Task<void> cardPressFiscal(QPointer<CheckListItem> card) {
  if (!card) co_return;
  AppStateModel& model = card->model();
  auto host = std::make_shared<StatePaymentHost>(model);
  checks::FiscalReprintUi ui;
  ui.showError = [](QString text) { return cardShowActionError(std::move(text)); };
  QPointer<CheckListItem> context = card;
  // This lambda is itself a coroutine and reads its capture through the closure object, so the
  // closure must outlive the call. `ui` stays in this frame until the printing below has ended.
  ui.confirm = [context](QString question) -> QCoro::Task<bool> {
    auto asking = DialogManager::showMaterialConfirmationDialog(context, std::move(question), [] {});
    const bool yes = co_await std::move(asking);
    co_return yes;
  };
  AppStateModel* state = &model;
  ui.reloadTables = [state]() -> QCoro::Task<void> {
    auto loading = state->loadTables(state->getCloudInformation());
    co_await std::move(loading);
  };
  // Can be called after the card has closed, when it does nothing.
  ui.repaint = [context] {
    if (context) context->setCheck(context->check());
  };
  auto printing = checks::reprintFiscalReceipts(host, card->check(), ui);
  co_await std::move(printing);
  if (card) card->setCheck(card->check());
}

QCoro::Task<void> cardPressPrecheck(QPointer<CheckListItem> card) {
  if (!card) co_return;
  AppStateModel& model = card->model();
  // The peers get bare pointers to these hosts. The shared pointers in this frame keep both alive
  // until the awaited printing ends, so they must not be moved into a narrower scope.
  auto send = std::make_shared<StateKitchenSendHost>(model);
  auto bill = std::make_shared<StateKitchenBillHost>(model);
  checks::JournalPrecheckPeers peers;
  peers.send = send.get();
  peers.bill = bill.get();
  AppStateModel* state = &model;
  // The register route is worked out anew for each device asked about, so a route changed during
  // the printing is picked up.
  peers.relayBoxFor = [state](const sales::PrinterDevice& device) {
    return fiscal_registers::relayBoxForRegister(registerRouteOf(*state), device);
  };
  peers.recordPrinting = [state](kitchen::CheckPtr check) -> QCoro::Task<void> {
    auto recording = state->recordPrecheckPrinting(std::move(check));
    co_await std::move(recording);
  };
  peers.tellUser = [](QString text) { return cardShowActionError(std::move(text)); };
  auto printing = checks::reprintPrecheck(peers, card->check());
  co_await std::move(printing);
  if (card) card->setCheck(card->check());
}

// Fetches the check's operation records and leaves them on the card, together with a first build
// of the entries.
QCoro::Task<void> loadCardHistory(QPointer<CheckListItem> card) {
  if (!card) co_return;
  AppStateModel& model = card->model();
  const QString name = card->check()->checkTechnicalName;
  // Set before setCheck, because checkHistoryShown tests this flag first and shows the loading
  // widget while it is set.
  card->isHistoryLoading = true;
  card->setCheck(card->check());
  std::optional<Json> answer;
  {
    auto fetching = card->checksRepository().fetchCheckHistory(model.mobileApiHost(), name);
    answer = co_await std::move(fetching);
  }
  if (!card) co_return;
  if (!card->isHistoryLoading) co_return;  // dropped meanwhile (collapse or reload)
  // An answer is used only if it is an array and the card still shows the check it was asked for.
  // Otherwise the earlier records stay, and only the loading state ends below.
  if (answer && answer->is_array() && card->check()->checkTechnicalName == name) {
    card->historyOperations = *answer;
    // Marks the cached entries as outdated, so the next checkHistoryShown builds them from the new
    // records.
    ++CardHistoryCache::of(*card).recordsGeneration;
    std::vector<Json> records(answer->begin(), answer->end());
    checks::HistoryLookups lookups;
    lookups.productName = [&model](const QString& id) -> std::optional<QString> {
      if (auto p = model.getProductByRealId(id)) return p->name;
      return std::nullopt;
    };
    lookups.discountById = [&model](const QString& id) { return model.getDiscountById(id); };
    // Built here without a language catalog. Their main use is to tell checkHistoryShown that
    // there is something to show; it then builds the displayed entries from historyOperations with
    // the card's own catalog and currency.
    card->historyEntries = checks::getOperationHistory(lookups, records, name, std::nullopt, nullptr);
  }
  card->isHistoryLoading = false;
  card->setCheck(card->check());
}

QString actionsCurrencyCode(AppStateModel& model) { return accountCurrencyCode(model); }

QString cardDeviceMode(const CheckListItem& card) { return windowDeviceMode(card); }

// Fills the card's places when the library loads.
const bool kCheckActionHooksInstalled = [] {
  // Hooks come in pairs: the "shown" one gathers plain data, and the other builds widgets from
  // that data. Only the lambdas are stored during static initialisation; no model or widget is
  // touched until a card calls them.
  checkCardActionsShownHook() = [](CheckListItem& card, bool underIssue) { return checkActionsShown(card, underIssue); };
  checkCardActionRowsHook() = [](CheckListItem& card, const CheckCardActionsShown& shown) {
    return buildCheckActionRows(card, shown);
  };
  checkCardHistoryShownHook() = [](CheckListItem& card) { return checkHistoryShown(card); };
  checkCardHistoryHook() = [](CheckListItem& card, const CheckCardHistoryShown& shown) {
    return buildCheckHistory(card, shown);
  };
  return true;
}();

}  // namespace

namespace check_actions {

// Raises the first letter of the action name: "paymentChange" gives "checkActionPaymentChange".
QString buttonObjectName(const QString& name) {
  return QStringLiteral("checkAction") + name.left(1).toUpper() + name.mid(1);
}

// Refusals come first and apply to everyone, with or without the removal right; only a check that
// passes them all reaches the question of rights.
bool canDeleteCheck(AppStateModel& model, const sales::Check& check) {
  const std::optional<checks::CheckIssue> issue = cardActionsIssue(model, check);
  if (issue == checks::CheckIssue::differentVenue) return false;
  if (model.isCheckPaymentPending(check.checkTechnicalName)) return false;
  if (issue && model.incompleteCheckHasPaymentEvidence(check)) return false;
  if (!cardActionsHaveToken(model)) return false;
  if (cardActionsFiscalLoading(model, check)) return false;
  // No right overrides the store: it refuses a check whose money was not given back.
  if (cardStoreRefusesDeletion(model, check)) return false;
  const bool deleted = check.deleted.value_or(false);
  // With the removal right, any check not yet deleted may go. Without it, the check must have
  // nothing paid and no product lines: one line with 0 paid is already too much.
  if (model.staffHasAccessToCheckRemoval() && !deleted) return true;
  return !deleted && sales::valueOr0(check.checkPaidTotal) == 0 && check.productsOrdered.empty();
}

// True when a closed, undeleted check has at least one line with something left to return. A line
// of 300 with 100 returned qualifies; with 300 returned it does not.
bool canReturnCheck(AppStateModel& model, const sales::Check& check, bool includeZeroPricedProducts) {
  if (!check.closedDateTime || check.deleted.value_or(false)) return false;
  if (cardActionsFiscalLoading(model, check)) return false;
  if (check.productsOrdered.empty()) return false;
  for (const auto& line : check.productsOrdered) {
    if (!line) continue;
    const double amount = pricing::PricingEngine::getProductFiscalAmount(*line);
    // A zero-priced line has no amount to compare, so its quantity decides: 2 sold and 1 returned
    // leaves one to return. Without the flag such a line falls to the amount test, where 0 > 0
    // fails.
    if (includeZeroPricedProducts && amount == 0) {
      if (sales::valueOr0(line->quantity) > sales::valueOr0(line->fiscalReturnQuantity)) return true;
    } else if (amount > sales::valueOr0(line->fiscalReturnAmount)) {
      return true;
    }
  }
  return false;
}

// One group under a known unit with fiscalization is enough. An unknown unit, or one whose flag is
// unset, counts as no.
bool isFiscalCorrectionAllowed(AppStateModel& model, const sales::Check& check) {
  if (!cardActionsHaveToken(model)) return false;
  for (const auto& g : check.fiscalGroups) {
    if (!g) continue;
    auto unit = cardActionsUnit(model, g->businessUnitId);
    if (unit && unit->fiscalization.value_or(false)) return true;
  }
  return false;
}

// Any applied gift money forbids the change outright. Without a token the answer is "not
// forbidden", but actionRows asks only after isFiscalCorrectionAllowed, which already requires the
// token.
bool isPaymentChangeForbidden(AppStateModel& model, const sales::Check& check) {
  if (check.appliedGiftCents > 0) return true;
  if (!cardActionsHaveToken(model)) return false;
  for (const auto& g : check.fiscalGroups) {
    if (!g || !cardActionsUnit(model, g->businessUnitId)) continue;
    std::shared_ptr<sales::Organization> organization;
    for (const auto& o : model.organizations())
      if (o && check.organizationId && o->id == *check.organizationId) organization = o;
    // The organization's ban takes effect only through a group that has payment methods recorded;
    // with none listed there is no payment to protect.
    if (organization && organization->paymentChangeForbidden.value_or(false) && g->paymentMethods &&
        !g->paymentMethods->empty())
      return true;
  }
  return false;
}

// An open check can be opened by the staff member who opened it, or by anyone with the kassa admin
// right.
bool canOpenCheck(AppStateModel& model, const sales::Check& check) {
  if (!cardActionsHaveToken(model) || !check_card::isOpenCheck(check)) return false;
  const auto& staff = model.getAuthenticatedStaffMember();
  if (staff && check.openedById && *check.openedById == staff->id) return true;
  return model.staffHasAccessToKassaAdmin();
}

// Covers repeat printing only: the check must already carry the time of an earlier precheck.
bool canPrintPrecheck(const sales::Check& check) {
  return check.precheckPrintedDateTime && !check.closedDateTime && !check.deleted.value_or(false) &&
         !check_card::isCheckReturned(check);
}

bool showsPrecheck(AppStateModel& model, const sales::Check& check) {
  return cardActionsHaveToken(model) && model.terminalPrintPrecheckEnabled() && canPrintPrecheck(check);
}

// The check must belong to this terminal's organization. Its id is tested for presence first, so a
// check without one never counts as a match.
bool showsPrepaymentRefund(AppStateModel& model, const sales::Check& check, qint64 availablePrepaymentCents) {
  return check.reservationId && cardActionsHaveToken(model) && check.organizationId &&
         check.organizationId == model.getTerminalOrganization() && availablePrepaymentCents > 0;
}

// Gives the action names row by row, and rows with no action are left out. The names are keys:
// checkActionsShown and buildCheckActionRows choose caption, colour and handler by them.
std::vector<QStringList> actionRows(AppStateModel& model, const sales::Check& check, const QString& deviceMode,
                                    qint64 availablePrepaymentCents) {
  std::vector<QStringList> rows;
  const bool phone = deviceMode.startsWith(QStringLiteral("phone"));
  const bool refund = showsPrepaymentRefund(model, check, availablePrepaymentCents);
  QStringList first;
  if (canOpenCheck(model, check)) first << QStringLiteral("open");
  if (showsPrecheck(model, check)) first << QStringLiteral("precheck");
  if (canPrintFiscalCheckOn(model, check)) first << QStringLiteral("fiscal");
  if (!first.isEmpty()) rows.push_back(first);
  if (isFiscalCorrectionAllowed(model, check) && canReturnCheck(model, check)) {
    QStringList second{QStringLiteral("correction")};
    // Stricter than the correction: zero-priced lines are not counted. A check whose only
    // returnable lines cost 0 gets "correction" without "paymentChange".
    if (!isPaymentChangeForbidden(model, check) && canReturnCheck(model, check, false))
      second << QStringLiteral("paymentChange");
    rows.push_back(second);
  }
  // On phones the refund has a row to itself; on other devices it sits between "return" and
  // "delete" in the last row.
  if (phone && refund) rows.push_back({QStringLiteral("prepaymentRefund")});
  QStringList last;
  if (cardActionsHaveToken(model) && canReturnCheck(model, check)) last << QStringLiteral("return");
  if (!phone && refund) last << QStringLiteral("prepaymentRefund");
  if (canDeleteCheck(model, check)) last << QStringLiteral("delete");
  if (!last.isEmpty()) rows.push_back(last);
  return rows;
}

bool canPrintFiscalCheckOn(AppStateModel& model, const sales::Check& check) {
  return checks::canPrintFiscalCheck(check, model.fiscalLoadingForCheckTechnicalName());
}

}  // namespace check_actions

// Collects what the card's buttons should show without creating a widget. Under an issue the only
// possible button is "delete"; when that is refused too, the rows stay empty and nothing is built.
CheckCardActionsShown checkActionsShown(CheckListItem& card, bool underIssue) {
  AppStateModel& model = card.model();
  const sales::Check& check = *card.check();
  const QString mode = cardDeviceMode(card);
  const l10n::AppLocalizations& t = l10n::l10n(&card);
  CheckCardActionsShown shown;
  shown.underIssue = underIssue;
  shown.textSize = mode == u"phonePortrait" ? 12 : 14;
  if (underIssue) {
    if (check_actions::canDeleteCheck(model, check))
      shown.rows.push_back({{QStringLiteral("delete"), t.terminal8a9c96e1e2(), true}});  // "УДАЛИТЬ"
    return shown;
  }
  // The flag belongs to the model and not to one check, so a precheck in progress disables "open"
  // and "precheck" on the other cards as well.
  const bool precheckLoading = model.getPrecheckLoading();
  for (const QStringList& row : check_actions::actionRows(model, check, mode, card.availablePrepaymentCents)) {
    // The reference holds for this pass only: the next emplace_back may move the rows.
    std::vector<CheckCardButtonShown>& line = shown.rows.emplace_back();
    for (const QString& name : row) {
      CheckCardButtonShown b{name, {}, true};
      if (name == u"open") {
        b.caption = t.terminalb8b89f7eb9();  // "ОТКРЫТЬ"
        b.enabled = !precheckLoading;
      } else if (name == u"precheck") {
        b.caption = precheckLoading ? QStringLiteral("…") : t.terminal7bdb3d0f7b();  // "ПРЕЧЕК"
        b.enabled = !precheckLoading;
      } else if (name == u"fiscal") {
        b.caption = t.terminalc5fdaf2ae6();  // "ФИСК. ЧЕК"
      } else if (name == u"correction") {
        b.caption = t.terminala0abb96bac();  // "КОРРЕКЦИЯ"
      } else if (name == u"paymentChange") {
        b.caption = t.terminal2480f6f07d();  // "ЗАМЕНА ОПЛАТЫ"
      } else if (name == u"prepaymentRefund") {
        b.caption = t.terminaleade683452();  // "ВОЗВРАТ ПРЕДОПЛАТЫ"
      } else if (name == u"return") {
        b.caption = t.terminal1938a1d087();  // "ВОЗВРАТ"
      } else if (name == u"delete") {
        b.caption = t.terminal8a9c96e1e2();  // "УДАЛИТЬ"
      } else {
        // A name without a caption gets no button. A new action therefore needs a branch here, and
        // a handler and perhaps a colour in buildCheckActionRows.
        continue;
      }
      line.push_back(std::move(b));
    }
  }
  return shown;
}

// Returns null when there is nothing to show; otherwise a widget without a parent, which the
// caller must place.
QWidget* buildCheckActionRows(CheckListItem& card, const CheckCardActionsShown& shown) {
  if (shown.rows.empty()) return nullptr;
  QPointer<CheckListItem> self(&card);
  auto makeButton = [&](const CheckCardButtonShown& shownButton, QObject* owner) -> QPushButton* {
    const QString& name = shownButton.name;
    QColor color = theme::green;
    if (name == u"correction" || name == u"paymentChange") color = theme::orange;
    if (name == u"prepaymentRefund" || name == u"return" || name == u"delete") color = theme::red;
    QPushButton* b = cardActionButton(name, shownButton.caption, color, shown.textSize);
    b->setEnabled(shownButton.enabled);
    // Qt drops the connection when its context object is destroyed. The rows share their box as
    // context, while a lone button under an issue has no box and serves as its own.
    if (!owner) owner = b;
    // The coroutine handlers take the QPointer and test it themselves. The plain functions take a
    // reference, so their lambdas must test the pointer before the call.
    if (name == u"open") {
      QObject::connect(b, &QPushButton::clicked, owner, [self] { cardPressOpen(self); });
    } else if (name == u"precheck") {
      QObject::connect(b, &QPushButton::clicked, owner, [self] { cardPressPrecheck(self); });
    } else if (name == u"fiscal") {
      QObject::connect(b, &QPushButton::clicked, owner, [self] { cardPressFiscal(self); });
    } else if (name == u"correction") {
      QObject::connect(b, &QPushButton::clicked, owner, [self] {
        if (self) cardPressCorrection(*self);
      });
    } else if (name == u"paymentChange") {
      QObject::connect(b, &QPushButton::clicked, owner, [self] { cardPressPaymentChange(self); });
    } else if (name == u"prepaymentRefund") {
      QObject::connect(b, &QPushButton::clicked, owner, [self] {
        if (self) cardPressPrepaymentRefund(*self);
      });
    } else if (name == u"return") {
      QObject::connect(b, &QPushButton::clicked, owner, [self] {
        if (self) cardPressReturn(*self);
      });
    } else if (name == u"delete") {
      QObject::connect(b, &QPushButton::clicked, owner, [self] { cardPressDelete(self); });
    }
    return b;
  };
  // Under an issue the card gets the bare button without a box. Taking the first of the first row
  // holds because checkActionsShown adds only rows with a button there, and empty rows have
  // returned above.
  if (shown.underIssue) {
    return makeButton(shown.rows.front().front(), nullptr);
  }
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("checkActionRows"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(8);
  for (const std::vector<CheckCardButtonShown>& row : shown.rows) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    // Rows with "open", "precheck" or "fiscal" keep their buttons at natural width, with a stretch
    // filling the rest. In the other rows the buttons expand to share the whole width.
    const bool packed = std::any_of(row.begin(), row.end(), [](const CheckCardButtonShown& b) {
      return b.name == u"open" || b.name == u"precheck" || b.name == u"fiscal";
    });
    for (const CheckCardButtonShown& shownButton : row) {
      QPushButton* b = makeButton(shownButton, box);
      if (!packed) b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      line->addWidget(b);
    }
    if (packed) line->addStretch(1);
    column->addLayout(line);
  }
  return box;
}

// The first state that applies wins: loading, then entries, then the button that asks for the
// history. With none of them the result stays empty and buildCheckHistory returns null.
CheckCardHistoryShown checkHistoryShown(CheckListItem& card) {
  AppStateModel& model = card.model();
  const sales::Check& check = *card.check();
  CheckCardHistoryShown shown;
  shown.dark = theme::isDarkMode();
  shown.deviceMode = cardDeviceMode(card);
  if (card.isHistoryLoading) {
    shown.loading = true;
    return shown;
  }
  if (!card.historyEntries.empty()) {
    // Built from the loaded records in the card's language, kept while they, the language and the currency stay.
    std::vector<Json> entries = card.historyEntries;
    CardHistoryCache& cache = CardHistoryCache::of(card);
    const l10n::AppLocalizations* catalog = &l10n::l10n(&card);
    const QString currency = actionsCurrencyCode(model);
    // After a first load recordsGeneration is 1 and builtGeneration 0, so the entries are built
    // and stored. Later repaints find 1 and 1 and reuse them, until a new load makes it 2 or the
    // catalog or currency changes.
    if (card.historyOperations && card.historyOperations->is_array() && cache.recordsGeneration != 0 &&
        cache.builtGeneration == cache.recordsGeneration && cache.builtCatalog == catalog &&
        cache.builtCurrency == currency) {
      entries = cache.entries;
    } else if (card.historyOperations && card.historyOperations->is_array()) {
      checks::HistoryLookups lookups;
      lookups.productName = [&model](const QString& id) -> std::optional<QString> {
        if (auto p = model.getProductByRealId(id)) return p->name;
        return std::nullopt;
      };
      lookups.discountById = [&model](const QString& id) { return model.getDiscountById(id); };
      lookups.currencyCode = currency;
      const std::vector<Json> records(card.historyOperations->begin(), card.historyOperations->end());
      entries = checks::getOperationHistory(lookups, records, check.checkTechnicalName, std::nullopt, catalog);
      // At generation 0 loadCardHistory has stored no records, so nothing would signal a change in
      // those on the card. Such entries are built each time and not kept.
      if (cache.recordsGeneration != 0) {
        cache.entries = entries;
        cache.builtGeneration = cache.recordsGeneration;
        cache.builtCatalog = catalog;
        cache.builtCurrency = currency;
      }
    }
    // The tests run in order and the last that holds wins: a closed check both deleted and
    // returned gets orange, and an open, undeleted one gets purple even if returned.
    QColor border = shown.dark ? kActionsGrey300 : theme::lightGrey;
    if (check.deleted.value_or(false)) border = kActionsRed200;
    if (check_card::isCheckReturned(check)) border = kActionsOrange200;
    if (!check.closedDateTime && !check.deleted.value_or(false)) border = kActionsPurple200;
    shown.border = border;
    shown.entries = std::move(entries);
    return shown;
  }
  // The records come from the cloud, so the button is offered only while the connection is alive.
  if (model.cloudConnectionAlive()) shown.buttonCaption = l10n::l10n(&card).terminalc1c86dae60();  // "ПОСМОТРЕТЬ ИСТОРИЮ"
  return shown;
}

// Tests the states in the same order as checkHistoryShown fills them. The widget has no parent,
// and null means that the card shows no history part.
QWidget* buildCheckHistory(CheckListItem& card, const CheckCardHistoryShown& shown) {
  if (shown.loading) {
    auto* w = new LoadingWidget(24);
    w->setObjectName(QStringLiteral("checkHistoryLoading"));
    return w;
  }
  if (!shown.entries.empty()) return new OperationHistory(shown.border, shown.dark, shown.deviceMode, shown.entries);
  if (shown.buttonCaption.isEmpty()) return nullptr;
  auto* b = new QPushButton(shown.buttonCaption);
  b->setObjectName(QStringLiteral("checkHistoryButton"));
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(theme::font(14, QFont::DemiBold));
  b->setMinimumHeight(36);
  const QString ink = (shown.dark ? theme::white : theme::black).name();
  b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:1px solid %1;border-radius:18px;"
                                  "padding:0 16px;}")
                       .arg(ink));
  // The card may go before the button is pressed; loadCardHistory tests the pointer and then does
  // nothing.
  QPointer<CheckListItem> self(&card);
  QObject::connect(b, &QPushButton::clicked, b, [self] { loadCardHistory(self); });
  return b;
}

}  // namespace zelmora::ui
