// The fiscal parts of a line are compared field by field; the reference here
// is the earlier comparison of their written forms, run beside it over random
// parts and random checks.

#include "pricing_fixture.h"

#include "services/pricing/line_fields.h"
#include "services/pricing/line_parts.h"

#include "records/gift_certificate_purchase.h"
#include "records/kcal_details.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

using namespace zelmora;
using namespace zelmora::pricing;
using namespace zelmora::pricing::testing;

namespace {

// --- the reference: forms written out and compared as text ---

std::string referenceOptionKey(const sales::ModifierOption& option) {
  // Drops the two fields in which the pieces of one split option differ, price and quantity.
  // Options with equal keys are therefore the same option at different cents.
  Json j = option.toJson();
  j.erase("addPriceWithDiscounts");
  j.erase("appliedQuantity");
  return jsonText(j);
}

Json referencePartForm(const sales::Product& line) {
  // Id, quantity, price and codes belong to a single part, so they are left out. The options keep
  // their discounted prices in this form, which is why the merge below joins options before it
  // compares parts.
  Json j = line.toJson();
  for (const char* key : {"uniqueIdInCheck", "quantity", "priceWithDiscounts", "kmCodes", "kmCodesObjects"})
    j.erase(key);
  // A missing list loses its key while an empty one stays as [], so the two count as different.
  if (line.appliedDiscounts) {
    Json list = Json::array();
    for (const auto& d : *line.appliedDiscounts) {
      // The spread fields are levelled on a copy, so comparing two lines does not change their
      // discounts.
      auto copy = d->makeCopy();
      copy->appliedQuantity = Number(qint64(1));
      copy->appliedProductQuantity.reset();
      copy->appliedTotalCents.reset();
      list.push_back(copy->toJson());
    }
    j["appliedDiscounts"] = list;
  } else {
    j.erase("appliedDiscounts");
  }
  return j;
}

bool referenceSamePart(const sales::Product& a, const sales::Product& b) {
  return jsonText(referencePartForm(a)) == jsonText(referencePartForm(b));
}

// Looks for pairs inside one group; the same option in two groups is not a split. Names are
// compared as strings before the written keys, because different names can write alike.
bool referenceHasOptionsSplitByCents(const sales::Product& line) {
  for (const auto& group : line.modifiers) {
    const auto& options = group->options;
    for (std::size_t i = 0; i < options.size(); ++i)
      for (std::size_t j = i + 1; j < options.size(); ++j)
        if (options[i]->name == options[j]->name && referenceOptionKey(*options[i]) == referenceOptionKey(*options[j]))
          return true;
  }
  return false;
}

void referenceMergeOptions(sales::Product& line) {
  for (const auto& group : line.modifiers) {
    std::vector<std::pair<std::shared_ptr<sales::ModifierOption>, std::string>> merged;
    for (const auto& option : group->options) {
      const std::string key = referenceOptionKey(*option);
      auto same = std::find_if(merged.begin(), merged.end(), [&](const auto& m) {
        return m.first->name == option->name && m.second == key;
      });
      if (same == merged.end()) {
        // The sum is collected in a copy, which leaves the option handed in with its own quantity.
        auto fresh = option->makeCopy();
        fresh->addPriceWithDiscounts.reset();
        merged.emplace_back(fresh, key);
      } else {
        const double sum = valueOr0(same->first->appliedQuantity) + valueOr0(option->appliedQuantity);
        same->first->appliedQuantity = sales::quantityNumber(sum);
      }
    }
    group->options.clear();
    for (auto& m : merged) group->options.push_back(m.first);
  }
}

void referenceCoverWholeLine(sales::Product& line) {
  // The loop may run over a copy of the list, but the copy holds the same pointers, so the writes
  // reach the line's own discounts.
  for (const auto& d : line.appliedDiscounts ? *line.appliedDiscounts : sales::DiscountList{}) {
    d->appliedQuantity = sales::quantityNumber(line.quantityValue());
    d->appliedProductQuantity.reset();
    d->appliedTotalCents.reset();
  }
}

// Gives the id shared by all the parts of a line: "L:fiscal:2" becomes "L", and an id without the
// marker comes back as it is.
QString referenceBase(const QString& id) {
  const int at = id.indexOf(QStringLiteral(":fiscal:"));
  return at < 0 ? id : id.left(at);
}

// Works in two passes. The first notes which base ids have fiscal parts and which other lines have
// split options. The second rebuilds the list in its old order, joining parts of equal form into
// the first one met and keeping the rest as separate lines.
void referenceCoalesce(sales::Check& check) {
  std::set<QString> mergeIds;
  // These plain pointers stay valid because the check's list is replaced only at the very end.
  std::set<const sales::Product*> splitOptions;
  for (const auto& line : check.productsOrdered) {
    if (line->uniqueIdInCheck && line->uniqueIdInCheck->contains(QStringLiteral(":fiscal:")))
      mergeIds.insert(referenceBase(*line->uniqueIdInCheck));
    else if (referenceHasOptionsSplitByCents(*line))
      splitOptions.insert(line.get());
  }
  // With nothing to join, the check keeps its list and its records untouched.
  if (mergeIds.empty() && splitOptions.empty()) return;
  std::map<QString, std::shared_ptr<sales::Product>> leaders;
  sales::ProductList lines;
  for (const auto& line : check.productsOrdered) {
    const QString id = line->uniqueIdInCheck.value_or(QString());
    const QString base = referenceBase(id);
    // A line outside any split family passes through as the same record, or as a copy if only its
    // options have to be joined.
    if (!mergeIds.count(base)) {
      if (!splitOptions.count(line.get())) {
        lines.push_back(line);
        continue;
      }
      auto whole = line->makeCopy();
      referenceMergeOptions(*whole);
      lines.push_back(whole);
      continue;
    }
    auto copy = line->makeCopy();
    // Options are joined before the parts are compared, because that drops their discounted
    // prices. A part with 1 at 1.01 and 2 at 1.00 then equals a part with 3 at 1.00.
    referenceMergeOptions(*copy);
    auto leader = leaders.find(base);
    // The first part met leads its family and takes the base id, even if it was a later piece such
    // as "L:fiscal:3".
    if (leader == leaders.end()) {
      copy->uniqueIdInCheck = base;
      leaders.emplace(base, copy);
      lines.push_back(copy);
      continue;
    }
    if (referenceSamePart(*leader->second, *copy)) {
      auto& into = *leader->second;
      // Parts of 2 and 1 units become one line of 3, and the codes of both are kept.
      into.setQuantity(Number(into.quantityValue() + copy->quantityValue()));
      detail::appendCodes(into, *copy);
      continue;
    }
    // A part that differs stays a line of its own: "L:fiscal:2" becomes "L:part:2", which no
    // longer counts as a fiscal part.
    copy->uniqueIdInCheck = QString(id).replace(QStringLiteral(":fiscal:"), QStringLiteral(":part:"));
    referenceCoverWholeLine(*copy);
    lines.push_back(copy);
  }
  // Left until the end because a leader's quantity can grow up to the last line, and its discounts
  // have to cover the final quantity.
  for (auto& [id, leader] : leaders) referenceCoverWholeLine(*leader);
  check.productsOrdered = lines;
}

// --- random parts ---

// Values that tell the comparison's corners apart: integers from reals,
// -0.0 from 0.0, non-finite reals (written as null) from each other and null.
Json randomLeaf(std::mt19937& rng) {
  const double inf = std::numeric_limits<double>::infinity();
  const Json leaves[] = {nullptr, 0, 1, 2, -1, std::uint64_t(1), 0.0, -0.0, 1.0, 2.5, std::nan(""), inf, -inf, true,
                         false, "", "a", "b", "Соус", Json::array(), Json::array({"a"}), Json::object(),
                         Json{{"org", true}}, Json{{"org", 1}}, Json{{"org", nullptr}}};
  return leaves[rng() % std::size(leaves)];
}

// Replaces one value somewhere inside `j`, at any depth.
void mutate(Json& j, std::mt19937& rng) {
  Json* at = &j;
  // Each step goes one level deeper with a chance of 3 in 4 and stops at a plain value or an empty
  // container. Whole subtrees, and even the root, can therefore be replaced.
  while ((at->is_object() || at->is_array()) && !at->empty() && rng() % 4 != 0) {
    auto it = at->begin();
    std::advance(it, long(rng() % at->size()));
    at = &*it;
  }
  *at = randomLeaf(rng);
}

std::shared_ptr<sales::ModifierOption> randomOption(std::mt19937& rng) {
  // Two names and a few prices and quantities make equal options within a group common, which the
  // split check and the merge both need.
  auto o = option(rng() % 2 ? QStringLiteral("sauce") : QStringLiteral("cheese"), double(rng() % 2 + 1),
                  double(rng() % 3 + 1));
  if (rng() % 2) o->addPriceWithDiscounts = Number(rng() % 2 ? 1.0 : 1.01);
  if (rng() % 3 == 0) o->kcalTotal = Number(qint64(rng() % 2));
  if (rng() % 4 == 0) o->availableMap = std::make_shared<Json>(Json{{"org", true}});
  return o;
}

std::shared_ptr<sales::Product> randomLine(std::mt19937& rng, const QString& id) {
  auto l = line(id, double(rng() % 3 + 1), rng() % 2 ? 10.0 : 12.5);
  l->categories = QStringList{QStringLiteral("cat")};
  if (rng() % 2) l->article = QStringLiteral("A-1");
  if (rng() % 3 == 0) l->kcalDetails = std::make_shared<sales::KcalDetails>();
  if (rng() % 3 == 0) l->fiscalReturnQuantity = Number(qint64(0));
  l->pricesPerOrganization->set(QStringLiteral("org"), Number(rng() % 2 ? 10.0 : 11.0));
  const int groups = int(rng() % 3);
  for (int g = 0; g < groups; ++g) {
    std::vector<std::shared_ptr<sales::ModifierOption>> options;
    const int count = int(rng() % 4);
    for (int k = 0; k < count; ++k) options.push_back(randomOption(rng));
    addOptions(*l, options);
    l->modifiers.back()->id = QStringLiteral("g%1").arg(g);  // read back only with an id
  }
  if (rng() % 4 != 0) {
    sales::DiscountList list;
    list.push_back(discount(QStringLiteral("A"), QStringLiteral("percentage"), 10, l->quantityValue()));
    if (rng() % 2) list.push_back(discount(QStringLiteral("B"), QStringLiteral("reduction"), 5, 1));
    l->appliedDiscounts = list;
  }
  if (rng() % 3 == 0) l->discountsAvailable.push_back(discount(QStringLiteral("A"), QStringLiteral("percentage"), 10));
  return l;
}

// A part of `line` as a freeze leaves it: its own quantity, price, codes and
// spread, and now and then a change anywhere in what it writes.
std::shared_ptr<sales::Product> randomPart(std::mt19937& rng, const sales::Product& line, const QString& id) {
  std::shared_ptr<sales::Product> part = line.makeCopy();
  part->uniqueIdInCheck = id;
  part->setQuantity(Number(qint64(rng() % 3 + 1)));
  part->priceWithDiscounts = Number(rng() % 2 ? 9.99 : 10.01);
  if (rng() % 2) part->kmCodes = QStringList{id};
  for (const auto& d : part->appliedDiscounts ? *part->appliedDiscounts : sales::DiscountList{}) {
    d->appliedQuantity = part->quantity.value_or(Number(0));
    d->appliedTotalCents = qint64(rng() % 100);
    if (rng() % 2) d->appliedProductQuantity = Number(qint64(rng() % 5));
  }
  for (const auto& group : part->modifiers)
    for (auto& o : group->options) {
      // `o` is a reference, so the new copy takes the place in the group and the cents are not
      // written to the option it was copied from.
      o = o->makeCopy();
      o->addPriceWithDiscounts = Number(rng() % 2 ? 1.0 : 0.99);
      // A changed option quantity survives the merge of options, so it makes the parts differ,
      // unlike a changed option price.
      if (rng() % 3 == 0) o->appliedQuantity = Number(qint64(rng() % 3));
    }
  if (rng() % 3 == 0) {
    Json form = part->toJson();
    mutate(form, rng);
    try {
      auto read = sales::Product::fromJson(form, part->id);
      // The change may have hit the id, which the merge needs in order to find the part's family.
      read->uniqueIdInCheck = id;
      part = read;
    } catch (const JsonReadError&) {
      // A change of kind the record does not read: the part stays as it was.
    }
  }
  return part;
}

}  // namespace

// Pairs of parts: one the other's copy with its own quantity and spread, or
// one read back from a form changed at a random place.
TEST(LinePartsForm, AnswersAsTheWrittenForms) {
  std::mt19937 rng(20261216);
  int same = 0, different = 0;
  for (int i = 0; i < 4000; ++i) {
    const auto a = randomLine(rng, QStringLiteral("x"));
    const auto b = randomPart(rng, *a, QStringLiteral("x:fiscal:1"));
    const bool expected = referenceSamePart(*a, *b);
    ASSERT_EQ(_sameFiscalPartForm(*a, *b), expected) << "pair " << i;
    // The answer must not depend on which part comes first.
    ASSERT_EQ(_sameFiscalPartForm(*b, *a), expected);
    ASSERT_EQ(hasOptionsSplitByCents(*b), referenceHasOptionsSplitByCents(*b)) << "pair " << i;
    (expected ? same : different)++;
  }
  // Both answers are common enough for the comparison to mean something.
  EXPECT_GT(same, 400);
  EXPECT_GT(different, 400);
}

// Lists a container before what it holds, so a later change can replace a whole object or list as
// well as a value inside it. The first pointer is the root.
void collectPlaces(const Json& j, const Json::json_pointer& at, std::vector<Json::json_pointer>& out) {
  out.push_back(at);
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it) collectPlaces(it.value(), at / it.key(), out);
  else if (j.is_array())
    for (std::size_t i = 0; i < j.size(); ++i) collectPlaces(j[i], at / i, out);
}

// Every place of a part's form, each given every kind of value the record
// reads back: the two comparisons agree on each.
TEST(LinePartsForm, AgreesOnEveryFieldChanged) {
  std::mt19937 rng(11);
  const double inf = std::numeric_limits<double>::infinity();
  const Json values[] = {nullptr, 0, 1, -1, std::uint64_t(1), 0.0, -0.0, 1.0, 2.5, std::nan(""), inf, -inf, true,
                         false, "", "a", "Соус", Json::array(), Json::array({"a"}), Json::object(),
                         Json{{"org", true}}, Json{{"org", nullptr}}};
  int changes = 0, differing = 0;
  for (int round = 0; round < 3; ++round) {
    const auto base = randomLine(rng, QStringLiteral("x"));
    // Fills in fields that randomLine leaves unset or at zero, so that places inside them are
    // visited too.
    if (round == 0) {
      base->appliedDiscount = discount(QStringLiteral("C"), QStringLiteral("fix_price"), 3);
      base->modifiersAvailable = {QStringLiteral("m"), std::nullopt};
      base->giftCertificatePurchase = std::make_shared<sales::GiftCertificatePurchase>();
      base->fiscalReturnQuantity = Number(1.0);
    }
    const Json form = base->toJson();
    // Both sides are read back from a form, so whatever reading does to a record happens to each,
    // and the changed value is the one difference.
    const auto a = sales::Product::fromJson(form, base->id);
    std::vector<Json::json_pointer> places;
    collectPlaces(form, Json::json_pointer(), places);
    for (const auto& place : places) {
      // The root is skipped, since replacing it would swap the whole form and not one field.
      if (place.empty()) continue;
      for (const Json& value : values) {
        // Starts from the unchanged form each time, so changes do not pile up.
        Json changed = form;
        changed[place] = value;
        std::shared_ptr<sales::Product> b;
        try {
          b = sales::Product::fromJson(changed, base->id);
        } catch (const JsonReadError&) {
          // A value the record cannot read gives nothing to compare and is not counted.
          continue;
        }
        // A change does not always make a difference: the form leaves out some places, such as the
        // codes, and some values read back the same.
        const bool expected = referenceSamePart(*a, *b);
        ASSERT_EQ(_sameFiscalPartForm(*a, *b), expected) << place.to_string() << " = " << jsonText(value);
        ASSERT_EQ(hasOptionsSplitByCents(*b), referenceHasOptionsSplitByCents(*b)) << place.to_string();
        ++changes;
        differing += expected ? 0 : 1;
      }
    }
  }
  // Guards against a run in which most changes have no effect and the two comparisons agree
  // trivially.
  EXPECT_GT(differing, changes / 2);
}

// Texts are compared as written (UTF-8): two lone surrogates write alike.
TEST(LinePartsForm, TextsCompareAsWritten) {
  const auto a = line("x", 1, 10);
  const auto b = a->makeCopy();
  // Each name is half of a UTF-16 pair and has no UTF-8 form of its own, so the strings differ
  // while their written texts do not.
  a->name = QString(QChar(0xD800));
  b->name = QString(QChar(0xDC00));
  EXPECT_EQ(_sameFiscalPartForm(*a, *b), referenceSamePart(*a, *b));
  b->name = QStringLiteral("x");
  EXPECT_FALSE(_sameFiscalPartForm(*a, *b));
  // Here the names do count as different: the reference compares them as strings first, so these
  // two options are not taken for a split one.
  addOptions(*b, {option(QString(QChar(0xD800)), 1, 1), option(QString(QChar(0xDC00)), 1, 1)});
  EXPECT_EQ(hasOptionsSplitByCents(*b), referenceHasOptionsSplitByCents(*b));
}

// Whole checks of lines with fiscal parts and split options, merged by the
// engine and by the reference, write the same lines.
TEST(LinePartsForm, MergesChecksAsTheReference) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    sales::ProductList lines;
    const int count = int(rng() % 6 + 1);
    for (int i = 0; i < count; ++i) {
      const QString id = QStringLiteral("u%1").arg(i);
      const auto first = randomLine(rng, id);
      lines.push_back(first);
      const int parts = int(rng() % 4);
      // Up to three parts follow the first line, which keeps the plain id, so some families
      // consist of a single line.
      for (int k = 0; k < parts; ++k)
        lines.push_back(randomPart(rng, *first, id + QStringLiteral(":fiscal:") + QString::number(k + 1)));
    }
    // Mixes the families and can put a fiscal part ahead of its first line, so the leader is not
    // always the line with the plain id.
    std::shuffle(lines.begin(), lines.end(), rng);
    auto mine = check(lines);
    // Copied before either merge runs, so both start from the same lines.
    auto reference = mine->makeCopy();
    _coalesceFiscalParts(*mine);
    referenceCoalesce(*reference);
    // The written text covers order, ids, quantities, codes and discounts at once. Comparing
    // inside ASSERT_TRUE keeps two whole checks out of the failure message.
    ASSERT_TRUE(jsonText(mine->toJson()) == jsonText(reference->toJson())) << "round " << round;
  }
}
