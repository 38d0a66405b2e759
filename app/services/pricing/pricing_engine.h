#pragma once
// The money engine of a check: single-discount and stacked prices, totals,
// coupons, bonuses and certificates, fiscal positions in whole cents and the
// frozen fiscal snapshot. Pure logic: the loaded reference lists, the terminal
// organization and the check store's payment guards come in through
// PricingContext; nothing here reads a clock, a box or the network.
//
// Refusals are raised as PricingError with the user's Russian text. Operations
// that rewrite a check work on copies and write back last, unless said so.

#include "services/pricing/fiscal_line.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zelmora::sales {
class Check;
class Product;
class ModifierOption;
class Modifier;
class Discount;
class Coupon;
class ProductCategory;
class FiscalGroup;
}  // namespace zelmora::sales

namespace zelmora::pricing {

// The check store's answers about money already committed on a check.
struct CheckGuards {
  // Money is committed on the check (closed, paid, certificate applied, printed…).
  std::function<bool(const sales::Check&)> hasCommittedPayment;
  // A gift-certificate payment is pending on the check.
  std::function<bool(const sales::Check&)> hasPendingGiftPayment;
  // The group part of the committed-payment test, for one fiscal group.
  std::function<bool(const sales::FiscalGroup&)> isGroupCommitted;
};

struct PricingContext {
  std::optional<QString> terminalOrganization;
  std::vector<std::shared_ptr<sales::Discount>> discounts;
  std::vector<std::shared_ptr<sales::Coupon>> coupons;
  std::vector<std::shared_ptr<sales::ProductCategory>> categories;  // in the order loaded
  std::vector<std::shared_ptr<sales::Modifier>> modifiers;
  CheckGuards guards;
};

// What the quote of a new check reads of an online order (none without an order).
struct GuestOrderFacts {
  std::optional<QString> id;
  bool internal = false;
  bool thirdPartyOrder = false;
  std::optional<QString> yandexEatsOrderId;
  std::optional<QString> kioskApiKey;
  qint64 appliedGiftCents = 0;
  bool hasGiftCertificateLine = false;  // among the order's lines
  std::optional<double> totalCost;
};

enum class DiscountSource { none, personal, product, check };
QString discountSourceText(DiscountSource source);

// Cents per discount record, keyed by the record's identity, in entry order.
class DiscountCents {
 public:
  void enter(const std::shared_ptr<sales::Discount>& discount);  // adds with 0 when new
  void add(const std::shared_ptr<sales::Discount>& discount, qint64 cents);
  qint64 at(const sales::Discount* discount) const;
  qint64 sum() const;
  const std::vector<std::pair<std::shared_ptr<sales::Discount>, qint64>>& entries() const { return _entries; }
  // The place of a record among the entries, if entered.
  std::optional<std::size_t> indexOf(const sales::Discount* discount) const;

 private:
  std::size_t* slotOf(const sales::Discount* discount);
  std::optional<std::size_t> find(const sales::Discount* discount) const;

  std::vector<std::pair<std::shared_ptr<sales::Discount>, qint64>> _entries;
  // Entry places + 1 by record, open addressing over a power of two (0: free).
  std::vector<std::size_t> _slots;
};

namespace detail {
struct StackedPass;
struct CategoryIndex;
struct QuoteMemo;
struct RefreshMemo;
}  // namespace detail

class PricingEngine {
 public:
  using CheckPtr = std::shared_ptr<sales::Check>;
  using LinePtr = std::shared_ptr<sales::Product>;
  using OptionPtr = std::shared_ptr<sales::ModifierOption>;
  using DiscountPtr = std::shared_ptr<sales::Discount>;

  explicit PricingEngine(PricingContext context);
  ~PricingEngine();
  PricingEngine(const PricingEngine& other);
  PricingEngine& operator=(const PricingEngine& other);
  const PricingContext& context() const { return _context; }
  // The lists are indexed when first priced; a change through this reference
  // is seen by the prices asked after the next call of it.
  PricingContext& context();

  // While a scope lives, the prices of lines that depend on the whole check
  // (percentage and check discounts in the stacked mode) are read from one
  // calculation per check, so a repaint prices a check once, not once per
  // line. The checks asked about must not change while the scope lives.
  class QuoteScope {
   public:
    explicit QuoteScope(const PricingEngine& engine);
    ~QuoteScope();
    QuoteScope(const QuoteScope&) = delete;
    QuoteScope& operator=(const QuoteScope&) = delete;

   private:
    const PricingEngine& _engine;
    std::shared_ptr<detail::QuoteMemo> _previous;
  };
  QuoteScope rememberCheckQuotes() const { return QuoteScope(*this); }

  // --- guards taken from the check store ---
  bool hasCommittedPayment(const sales::Check& check) const;
  bool hasPendingGiftPayment(const sales::Check& check) const;
  bool hasFrozenFiscalSnapshot(const sales::Check& check) const;

  // --- single-discount prices ---
  double getProductPriceWithoutDiscount(const sales::Product& line) const;
  double getModifierOptionPriceWithoutDiscount(const sales::ModifierOption& option) const;
  double applyProductMaximumRetailPrice(const sales::Product& line, double price) const;
  static double getPriceByDiscountType(double price, double amount, const QString& type);
  double getProductPriceWithPersonalDiscount(const sales::Product& line, const sales::Check& check) const;
  double getModifierOptionPriceWithPersonalDiscount(const sales::ModifierOption& option, const sales::Product& line,
                                                    const sales::Check& check) const;
  bool _productCategoriesAllowPersonalDiscount(const sales::Product& line) const;
  bool isDiscountAssignedToProduct(const sales::Product& line, const std::optional<QString>& discountId) const;
  DiscountSource _getWinningDiscountSource(const sales::Product& line, const sales::Check& check) const;
  double getProductPriceWithDiscount(const LinePtr& line, const sales::Check& check) const;
  double getModifierOptionPriceWithDiscount(const LinePtr& line, const OptionPtr& option,
                                            const sales::Check* check) const;
  bool isDiscountAvailableForCheck(const sales::Check& check, const sales::Discount& discount) const;
  std::vector<DiscountPtr> getDiscountsAvailableForCheck(const sales::Check& check) const;
  std::vector<DiscountPtr> getDiscountsAvailableForProduct(const sales::Product& line) const;
  std::vector<std::shared_ptr<sales::Modifier>> getModifiersAvailable() const;
  // The line's category ids and all their ancestors, in discovery order.
  std::vector<QString> getProductCategoryAndAncestorIds(const sales::Product& line) const;

  // --- totals, check discount and coupons ---
  double getCheckTotal(const CheckPtr& check) const;
  double getCheckTotalWithoutDiscounts(const sales::Check& check) const;
  double _originalCheckTotal(const sales::Check& check) const;
  double getCheckTotalWithoutDiscountsAfterPersonalDiscount(const sales::Check& check) const;
  bool meetsDiscountActivationThreshold(const sales::Check& check, const sales::Discount& discount) const;
  double _checkDiscountAmount(const sales::Check& check, const sales::Discount& discount) const;
  void _validateCheckDiscountTotal(const sales::Check& check) const;
  double applyCoupons(const std::vector<LinePtr>& lines, const std::optional<QString>& couponId, double total) const;
  double lowerTheTotalWithCoupon(sales::Product& line, const sales::Coupon& coupon, double total) const;
  bool isCouponApplicableToProduct(const sales::Product& line, const sales::Coupon& coupon) const;
  bool isCouponAvailable(const std::vector<LinePtr>& lines, const sales::Coupon& coupon) const;
  static std::optional<qint64> _checkGuestQuoteCents(const sales::Check& check);
  static std::optional<qint64> _guestOrderQuoteCents(const GuestOrderFacts* order);

  // --- stacked discounts ---
  static bool usesStackedDiscounts(const sales::Check& check);
  std::vector<DiscountPtr> _stackedSelections(const sales::Product& line, const sales::Check& check) const;
  double _stackedComponentPrice(const LinePtr& line, const sales::Check& check, const OptionPtr& modifier = nullptr,
                                DiscountCents* totals = nullptr, bool validateMaximum = true) const;
  void _calculateStackedPrices(sales::Check& check, bool forPrecheck = false) const;
  void _refreshStackedPrices(sales::Check& check) const;
  static bool _needsAllocatedDiscountPrices(const sales::Check& check, const sales::Product& line);
  double _stackedPriceIncludingCheckReductions(const LinePtr& line, const sales::Check& check,
                                               const OptionPtr& modifier = nullptr) const;

  // --- re-pricing of the lines after a change of discounts ---
  void refreshCheckProductsPricesWithDiscounts(sales::Check& check) const;

  // --- fiscal lines ---
  std::vector<FiscalLine> buildFiscalLines(sales::Check& check) const;
  static void _reduceFiscalLines(std::vector<FiscalLine>& positions, qint64 amount);
  void _freezeFiscalLines(sales::Check& check, const std::vector<FiscalLine>& positions) const;

  // --- fiscal preparation and frozen totals ---
  void prepareCheckForFiscalPrinting(sales::Check& check) const;
  void applyCertificateToFiscalGroup(double amount, sales::Check& check, sales::FiscalGroup& group) const;
  static double getFrozenCheckTotal(const sales::Check& check);
  double _stackedRedemption(const sales::Check& check, double total, bool includeCertificate = true) const;
  CheckPtr prepareStackedPrecheck(const CheckPtr& check) const;
  static double getProductFiscalAmount(const sales::Product& line);
  static bool fiscalGroupHasNotReturnedProducts(const sales::Check& check, const sales::FiscalGroup& group);
  // `salesGroupGiftCents` and `salesGroupGiftReturnedCents` come from the shift's sales figures.
  static double getRetainedGroupCertificate(const sales::Check& check, const sales::FiscalGroup& group,
                                            qint64 salesGroupGiftCents, qint64 salesGroupGiftReturnedCents);
  static double getCheckPaidTotalFromFiscalGroups(const sales::Check& check);
  static double getCheckAppliedCertificateTotal(const sales::Check& check);
  static std::optional<int> getFiscalGroupNumberForBusinessUnitInCheck(const sales::Check& check,
                                                                       const std::optional<QString>& businessUnitId);

 private:
  std::optional<double> organizationPrice(const sales::Product& line) const;
  std::optional<double> organizationOptionPrice(const sales::ModifierOption& option) const;
  const sales::ProductCategory* categoryById(const QString& id) const;
  std::shared_ptr<sales::Coupon> couponById(const QString& id) const;
  std::shared_ptr<sales::Discount> discountById(const QString& id) const;
  bool anyGroupCommitted(const sales::Check& check) const;
  double linePriceForSource(const sales::Product& line, const sales::Check& check, const sales::Discount* discount,
                            bool personalDiscount) const;
  void validateGiftCertificates(const sales::Check& check) const;
  // The positions a fiscal preparation sends and the cents it takes off them
  // (negative: raised to an online quote), reckoned on `copy`, which is re-priced.
  struct FiscalReckoning {
    std::vector<FiscalLine> positions;
    qint64 amount = 0;
  };
  FiscalReckoning reckonFiscalPositions(sales::Check& copy) const;
  double liveSingleDiscountTotal(const sales::Check& check) const;

  // The single-discount price of a line and of an option with the line's
  // winning source already known; the steps before it are the callers'.
  double singleDiscountLinePrice(const sales::Product& line, const sales::Check& check, DiscountSource source) const;
  double singleDiscountOptionPrice(const sales::Product& line, const sales::ModifierOption& option,
                                   const sales::Check& check, DiscountSource source) const;
  bool meetsThreshold(const sales::Check& check, const sales::Discount& discount, detail::StackedPass* pass) const;
  double checkDiscountAmount(const sales::Check& check, const sales::Discount& discount,
                             detail::StackedPass* pass) const;
  std::vector<DiscountPtr> stackedSelections(const sales::Product& line, const sales::Check& check,
                                             detail::StackedPass* pass) const;
  double stackedComponentPrice(const LinePtr& line, const sales::Check& check, const OptionPtr& modifier,
                               DiscountCents* totals, bool validateMaximum, const std::vector<DiscountPtr>& selections,
                               detail::StackedPass* pass) const;
  double quoteIncludingCheckReductions(const LinePtr& line, const sales::Check& check,
                                       const OptionPtr& modifier) const;
  // `place`: the first place of the line among the check's lines.
  std::optional<double> rememberedQuote(const LinePtr& line, const sales::Check& check,
                                        const OptionPtr& modifier, std::size_t place) const;
  const detail::CategoryIndex* categoryIndex() const;
  // `ownRecords`: the check is a copy the engine made, so no caller holds its
  // discount and option records either.
  // `frozen`, when given: the positions of the lines as the freeze left
  // them, as buildFiscalLines builds them.
  void calculateStackedPrices(sales::Check& check, bool forPrecheck, bool ownRecords,
                              std::vector<FiscalLine>* frozen = nullptr) const;
  void freezeFiscalLines(sales::Check& check, const std::vector<FiscalLine>& positions, bool ownLines,
                         bool ownRecords = false, std::vector<FiscalLine>* frozen = nullptr) const;
  // What a stacked refresh reads of the check besides its lines and selections.
  detail::RefreshMemo refreshFacts(const sales::Check& check) const;
  // Whether a stacked reckoning of the check would write back the values it holds now.
  bool refreshWritesWhatItHolds(const sales::Check& check) const;
  // Remembers that the stacked reckoning of the check, as it holds now, wrote
  // `written` and `writtenSelections`, records of the engine's own equal to the check's.
  void rememberWrittenAsHeld(const sales::Check& check, std::vector<LinePtr> written,
                             std::optional<std::vector<DiscountPtr>> writtenSelections) const;
  // The fiscal preparation of a stacked check that holds what its reckoning
  // would write and has nothing taken off: its positions are built from the
  // check itself, which keeps its records. False, with the check as it was,
  // when it does not hold such values.
  bool prepareAsItHolds(sales::Check& check) const;
  // The preparation's totals written to the check from its positions.
  static void writePreparedTotals(sales::Check& check, const std::vector<FiscalLine>& positions);

  PricingContext _context;
  mutable std::shared_ptr<const detail::CategoryIndex> _categories;
  mutable std::shared_ptr<detail::QuoteMemo> _quotes;
  mutable std::shared_ptr<detail::RefreshMemo> _refreshed;
};

}  // namespace zelmora::pricing
