// Catalog lookups and searches over the lists in memory.
#include "state/app_state_model.h"
#include "state/state_list_lookup.h"
#include "utils/app_strings.h"
#include "services/catalog/catalog_order.h"
#include "services/catalog/expiry_batches.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelmora {

namespace {

// Only a JSON boolean true counts: a null map, a map that is no object, a missing key, the number
// 1 and the string "true" all give false. The type is tested before get<bool>, which throws on
// other types.
bool exactlyTrueIn(const sales::JsonPtr& map, const QString& key) {
  if (!map || !map->is_object()) return false;
  auto it = map->find(u8(key));
  return it != map->end() && it->is_boolean() && it->get<bool>();
}

// As a product's category ids read them: only spaces is no id.
bool blankCategoryId(const QString& id) {
  // An empty string never enters the loop body and so counts as blank as well.
  for (QChar c : id)
    if (!c.isSpace()) return false;
  return true;
}

}  // namespace

// With nobody signed in the list passes unfiltered; otherwise only products whose roles hold the
// member's role stay, in the order they came.
sales::ProductList AppStateCatalog::_filterByRole(const sales::ProductList& list) const {
  const auto& member = self().getAuthenticatedStaffMember();
  if (!member) return list;
  sales::ProductList out;
  for (const auto& p : list)
    if (p->roles.contains(member->roleId)) out.push_back(p);
  return out;
}

sales::ProductList AppStateCatalog::getProducts(bool includeHidden) const {
  return _filterByRole(includeHidden ? _products : _visibleProducts);
}

// Asks for hidden products too, so a light alcohol product is found even when it is not shown.
sales::ProductList AppStateCatalog::getLightAlcoholProducts() const {
  sales::ProductList out;
  for (const auto& p : getProducts(true))
    if (p->alcoholLight) out.push_back(p);
  return out;
}

// Covers visible products only. Without a selected organization the result is empty, not the whole
// list.
sales::ProductList AppStateCatalog::getProductsBySelectedOrganization() const {
  const auto organization = self().getSelectedOrganization();
  if (!organization) return {};
  sales::ProductList out;
  for (const auto& p : getProducts())
    if (p->organizations.contains(organization->id)) out.push_back(p);
  return out;
}

// No id means the products without a category, not all products; an id the index does not know
// gives an empty list.
sales::ProductList AppStateCatalog::getProductsByCategory(const std::optional<QString>& categoryId) const {
  if (!categoryId) return _filterByRole(_productsWithoutCategory);
  auto it = _productsByCategory.constFind(*categoryId);
  if (it == _productsByCategory.cend()) return {};
  return _filterByRole(*it);
}

CategoryList AppStateCatalog::getCategoriesByParentCategory(
    const std::shared_ptr<sales::ProductCategory>& parent) const {
  CategoryList out;
  for (const auto& c : _categories) {
    // Without a parent the top-level categories are taken, those with no parent id. A category
    // whose parent id is set but unknown is not among them.
    if (parent ? c->parentCategoryId == parent->id : !c->parentCategoryId) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return catalog::kassaLess(a->orderInKassa, a->name, b->orderInKassa, b->name);
  });
  return out;
}

sales::ProductList AppStateCatalog::searchProducts(const QString& text) const {
  const QString needle = text.toLower();
  if (needle.isEmpty()) return getProducts();
  // One pass over the lower-cased names of the visible products, which are
  // already in kassa order.
  sales::ProductList found;
  const auto& member = self().getAuthenticatedStaffMember();
  const qsizetype n = qsizetype(_visibleNameStarts.size());
  qsizetype from = 0;
  while (true) {
    const qsizetype at = _visibleNamesLower.indexOf(needle, from);
    if (at < 0) break;
    // Finds the product whose name holds the hit: the last start not after it. With tea, green tea
    // and cola the starts are 0, 4 and 14 in 19 characters; a hit at 10 has its upper bound at
    // index 2, so k is 1, green tea. This needs ascending starts that begin at 0, one for each
    // visible product.
    const auto upper = std::upper_bound(_visibleNameStarts.begin(), _visibleNameStarts.end(), at);
    const qsizetype k = qsizetype(upper - _visibleNameStarts.begin()) - 1;
    // One separator character follows each name, the last included, hence the minus one: green tea
    // ends at 14 - 1 = 13, cola at 19 - 1 = 18.
    const qsizetype end = (k + 1 < n ? _visibleNameStarts[size_t(k + 1)] : _visibleNamesLower.size()) - 1;
    // A hit that runs past the end of its name does not count; the search then moves on by one
    // character.
    if (at + needle.size() <= end) {
      const auto& p = _visibleProducts[size_t(k)];
      if (!member || p->roles.contains(member->roleId)) found.push_back(p);
      // Skipping the rest of this name keeps a product from being added twice, as a search for
      // "an" in banana would otherwise do.
      from = end + 1;  // the next product
    } else {
      from = at + 1;
    }
    if (from >= _visibleNamesLower.size()) break;
  }
  return found;
}

// Agrees with searchProducts, but for empty text it stops at the first product the member may see
// instead of building the list.
bool AppStateCatalog::searchFindsProducts(const QString& text) const {
  if (!text.isEmpty()) return !searchProducts(text).empty();
  const auto& member = self().getAuthenticatedStaffMember();
  if (!member) return !_visibleProducts.empty();
  return std::any_of(_visibleProducts.begin(), _visibleProducts.end(),
                     [&](const auto& p) { return p->roles.contains(member->roleId); });
}

// Empty text is contained in each name, so it returns all categories, sorted.
CategoryList AppStateCatalog::searchCategories(const QString& text) const {
  const QString needle = text.toLower();
  CategoryList out;
  for (const auto& c : _categories)
    if (c->name.toLower().contains(needle)) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return catalog::kassaLess(a->orderInKassa, a->name, b->orderInKassa, b->name);
  });
  return out;
}

// Ids without a known category are skipped, and two categories with the same name give it once.
QStringList AppStateCatalog::getProductCategoryNames(const sales::Product& product) const {
  QStringList names;
  for (const auto& id : product.categoryIds()) {
    auto c = getCategoryById(id);
    if (c && !names.contains(c->name)) names.push_back(c->name);
  }
  return names;
}

bool AppStateCatalog::_productCategoryNameMatches(const sales::Product& product, const QString& text) const {
  const QString needle = text.toLower();
  for (const auto& name : getProductCategoryNames(product))
    if (name.toLower().contains(needle)) return true;
  return false;
}

sales::ProductList AppStateCatalog::searchProductsWithRestrictedQuantity(const std::optional<QString>& organizationId,
                                                                         bool restrictedQuantity, const QString& text,
                                                                         bool onlyUnavailable) const {
  sales::ProductList out;
  for (const int k : _stopListPositions(organizationId, restrictedQuantity, text, onlyUnavailable))
    out.push_back(_visibleProducts[std::size_t(k)]);
  return out;
}

std::shared_ptr<const AppStateCatalog::StopListRows> AppStateCatalog::stopListRows(
    const std::optional<QString>& organizationId, bool restrictedQuantity, const QString& text,
    bool onlyUnavailable) const {
  const auto organization = self().getSelectedOrganization();
  const auto& member = self().getAuthenticatedStaffMember();
  const QString selectedId = organization ? organization->id : QString();
  const std::optional<QString> roleId = member ? std::optional<QString>(member->roleId) : std::nullopt;
  // Only the unsearched list is kept: availability, which the stop-list-only view reads, changes in place.
  const bool kept = text.isEmpty() && !onlyUnavailable;
  if (kept) {
    // The key holds what selects the unsearched list: selected organization, role, the given
    // organization and the quantity flag. A new input to _stopListPositions has to be added here
    // too, or rows made for another value would be returned.
    for (const StopListEntry& e : _stopListKept) {
      if (e.selectedOrganizationId == selectedId && e.roleId == roleId && e.organizationId == organizationId &&
          e.restrictedQuantity == restrictedQuantity)
        return e.rows;
    }
  }
  const std::vector<int> positions = _stopListPositions(organizationId, restrictedQuantity, text, onlyUnavailable);
  // The expiry lines of a visible product, counted once for the organization (-1: not yet).
  std::vector<int>* lines = nullptr;
  std::string organizationKey;
  if (organizationId && !organizationId->isEmpty()) {
    auto [at, added] = _expiryLinesByOrganization.try_emplace(*organizationId);
    // One slot per visible position, so the counts fit only the _visibleProducts they were made
    // for; when that list changes, the kept vectors must go with it.
    if (added) at->second.assign(_visibleProducts.size(), -1);
    lines = &at->second;
    organizationKey = u8(*organizationId);
  }
  // The two vectors run in parallel: entry i of expiryLines belongs to entry i of products.
  // Without a given organization the counts are 0.
  auto rows = std::make_shared<StopListRows>();
  rows->products.reserve(positions.size());
  rows->expiryLines.reserve(positions.size());
  for (const int k : positions) {
    const auto& product = _visibleProducts[std::size_t(k)];
    rows->products.push_back(product);
    int count = 0;
    if (lines) {
      int& known = (*lines)[std::size_t(k)];
      if (known < 0) known = catalog::shownExpiryBatchCount(*product, organizationKey);
      count = known;
    }
    rows->expiryLines.push_back(count);
  }
  if (kept) {
    // At most eight lists are kept, and the one added first goes, however recently it was used. A
    // caller still holding its rows keeps them, as they are shared.
    if (_stopListKept.size() >= 8) _stopListKept.erase(_stopListKept.begin());
    _stopListKept.push_back({selectedId, roleId, organizationId, restrictedQuantity, rows});
  }
  return rows;
}

std::vector<int> AppStateCatalog::_stopListPositions(const std::optional<QString>& organizationId,
                                                     bool restrictedQuantity, const QString& text,
                                                     bool onlyUnavailable) const {
  // The stop list searches at every keystroke over the whole catalog: the names
  // are matched in their lower-cased copy and each category's name once per call.
  const QString needle = text.toLower();
  const auto organization = self().getSelectedOrganization();
  if (!organization) return {};
  const auto& member = self().getAuthenticatedStaffMember();
  // The name slices below may be used only when there is one start for each visible product;
  // otherwise each name is lower-cased on the spot.
  const bool namesKept = _visibleNameStarts.size() == _visibleProducts.size();
  QHash<QString, bool> categoryMatches;
  const auto categoryMatch = [&](const QString& id) {
    const auto known = categoryMatches.constFind(id);
    if (known != categoryMatches.cend()) return *known;
    const auto category = getCategoryById(id);
    const bool matches = category && category->name.toLower().contains(needle);
    categoryMatches.insert(id, matches);
    return matches;
  };
  // The names of Product::categoryIds(): the non-blank categories, else the single one.
  const auto categoryNameMatches = [&](const sales::Product& product) {
    // The flag notes a non-blank entry, not a match. Categories of c1 with a single category c7
    // test c1 alone; categories holding only blanks fall back to c7.
    bool any = false;
    for (const QString& c : product.categories) {
      if (blankCategoryId(c)) continue;
      any = true;
      if (categoryMatch(c)) return true;
    }
    return !any && product.category && !blankCategoryId(*product.category) && categoryMatch(*product.category);
  };
  // A category can match only when one of the known names holds the text: most keystrokes skip them.
  bool someCategoryMatches = false;
  // Empty text skips this scan, as listed then skips the whole text test.
  if (!needle.isEmpty()) {
    for (auto it = _categoryById.cbegin(); it != _categoryById.cend() && !someCategoryMatches; ++it)
      someCategoryMatches = it.value() && it.value()->name.toLower().contains(needle);
  }
  const auto listed = [&](std::size_t k) {
    // The cheap tests first: a keystroke leaves few products to the list lookups.
    const auto& p = _visibleProducts[k];
    if (p->restrictedQuantity != restrictedQuantity) return false;
    if (!needle.isEmpty()) {
      bool nameMatches = false;
      if (namesKept) {
        const qsizetype start = _visibleNameStarts[k];
        const qsizetype end = k + 1 < _visibleNameStarts.size() ? _visibleNameStarts[k + 1] : _visibleNamesLower.size();
        // The length leaves out the separator: a name from 4 with the next start at 14 has 14 - 4
        // - 1 = 9 characters. Cutting the slice also keeps a hit from reaching into the next name.
        nameMatches = QStringView(_visibleNamesLower).mid(start, end - start - 1).contains(needle);
      } else {
        nameMatches = p->name.toLower().contains(needle);
      }
      if (!nameMatches && !(someCategoryMatches && categoryNameMatches(*p))) return false;
    }
    if (member && !p->roles.contains(member->roleId)) return false;
    if (!p->organizations.contains(organization->id)) return false;
    // Missing or non-boolean availability counts as unavailable, so such a product stays listed.
    // Without an organization id the flag has no effect.
    if (onlyUnavailable && organizationId && exactlyTrueIn(p->availableMap, *organizationId)) return false;
    return true;
  };
  std::vector<int> out;
  // The caches keep the name order; the list is sorted here only when they lag behind it.
  if (namesKept && _visibleByName.size() == _visibleProducts.size()) {
    // Holds visible positions in name order, so walking it gives a sorted result without a sort.
    for (const int k : _visibleByName)
      if (listed(std::size_t(k))) out.push_back(k);
    return out;
  }
  for (std::size_t k = 0; k < _visibleProducts.size(); ++k)
    if (listed(k)) out.push_back(int(k));
  std::stable_sort(out.begin(), out.end(), [this](int a, int b) {
    return _visibleProducts[std::size_t(a)]->name < _visibleProducts[std::size_t(b)]->name;
  });
  return out;
}

QStringList AppStateCatalog::getProductCategoryAndAncestorIds(const sales::Product& product) const {
  QStringList result;
  for (const auto& start : product.categoryIds()) {
    // A fresh set for each starting id ends the walk if the parents form a loop, such as c1 to c2
    // and back to c1.
    QSet<QString> visited;
    std::optional<QString> id = start;
    while (id && !visited.contains(*id)) {
      visited.insert(*id);
      // Added before the lookup, so an id without a known category is still returned, and the walk
      // ends there. For c1 and c2, both under c0, the result is c1, c0, c2.
      if (!result.contains(*id)) result.push_back(*id);
      auto c = getCategoryById(*id);
      if (!c) break;
      id = c->parentCategoryId;
    }
  }
  return result;
}

std::shared_ptr<sales::ProductCategory> AppStateCatalog::getProductConstructorCategory(
    const sales::Product& product) const {
  for (const auto& start : product.categoryIds()) {
    auto own = getCategoryById(start);
    if (!own) continue;
    QSet<QString> visited;
    std::optional<QString> id = start;
    while (id && !visited.contains(*id)) {
      visited.insert(*id);
      auto c = getCategoryById(*id);
      if (!c) break;
      // The type may sit on an ancestor, yet the product's own category is returned: with c1 under
      // c0 and the type on c0, the answer is c1. The first category id that leads to a type wins.
      if (c->constructorType) return own;
      id = c->parentCategoryId;
    }
  }
  return nullptr;
}

// Goes by the terminal's organization, not the selected one, and answers false when the map, that
// organization or a true entry for it is missing.
bool AppStateCatalog::isProductAvailableInThisCafe(const sales::Product& product) const {
  if (!product.availableMap) return false;
  const auto organizationId = self().getTerminalOrganization();
  if (!organizationId) return false;
  return exactlyTrueIn(product.availableMap, *organizationId);
}

std::shared_ptr<sales::Product> AppStateCatalog::getProductByRealId(const QString& realId) const {
  return _productByRealId.value(realId);
}

QString AppStateCatalog::normalizeToGtin14(const QString& text) {
  if (text.isEmpty()) return text;
  // Only the digits 0 to 9 are accepted; text with any other character goes back unchanged.
  for (QChar c : text)
    if (c < u'0' || c > u'9') return text;
  // Pads short codes with zeros on the left: 123 becomes eleven zeros and 123, and 14 digits stay
  // as they are. Longer codes keep their last 14 digits.
  if (text.size() <= 14) return QString(14 - text.size(), u'0') + text;
  return text.right(14);
}

std::shared_ptr<sales::Product> AppStateCatalog::getProductByBarcode(const std::optional<QString>& itemCode,
                                                                     const std::optional<QString>& barcode,
                                                                     const std::optional<QString>& gtin) const {
  if (!itemCode && !barcode && !gtin) return nullptr;
  // The earliest visible product (kassa order) that the tests find.
  const auto& member = self().getAuthenticatedStaffMember();
  int best = -1;
  auto consider = [&](const QHash<QString, ProductPositions>& index, const QString& key) {
    auto it = index.constFind(key);
    if (it == index.cend()) return;
    for (int position : *it) {
      // Positions in an index entry must ascend for this early return to be right. With best at 5
      // from the barcode, a gtin entry of 3 and 9 gives 3, while an entry starting at 7 ends at
      // once.
      if (best >= 0 && position >= best) return;
      if (!member || _visibleProducts[size_t(position)]->roles.contains(member->roleId)) {
        best = position;
        return;
      }
    }
  };
  if (barcode) consider(_barcodeIndex, *barcode);
  // The code is normalized before the lookup, so the keys of _gtinIndex must have the same
  // 14-digit form to be found.
  if (gtin) consider(_gtinIndex, normalizeToGtin14(*gtin));
  // A product carrying the whole code wins over an item-code match, wherever it stands.
  if (itemCode && best < 0) consider(_weightCodeIndex, *itemCode);
  return best >= 0 ? _visibleProducts[size_t(best)] : nullptr;
}

std::shared_ptr<sales::ProductCategory> AppStateCatalog::getCategoryById(const QString& id) const {
  return _categoryById.value(id);
}

std::shared_ptr<sales::Modifier> AppStateCatalog::getModifierById(const QString& realId) const {
  return _modifierByRealId.value(realId);
}

std::shared_ptr<sales::Discount> AppStateCatalog::getDiscountById(const QString& id) const {
  return lastMatch(_discounts, [&](const sales::Discount& d) { return d.id == id; });
}

std::shared_ptr<sales::Coupon> AppStateCatalog::getCouponById(const QString& id) const {
  return firstMatch(_coupons, [&](const sales::Coupon& c) { return c.id == id; });
}

std::shared_ptr<sales::CookingPlace> AppStateCatalog::getCookingPlaceById(const QString& id) const {
  return lastMatch(_cookingPlaces, [&](const sales::CookingPlace& c) { return c.id == id; });
}

// Without a signed-in member all ingredients are given. The lookups built on this do not find an
// ingredient the member's role excludes; _getIngredientByIdForAnyRole does, as it reads
// _ingredients directly.
catalog::IngredientList AppStateCatalog::getIngredients() const {
  const auto& member = self().getAuthenticatedStaffMember();
  if (!member) return _ingredients;
  catalog::IngredientList out;
  for (const auto& i : _ingredients)
    if (i->roles.contains(member->roleId)) out.push_back(i);
  return out;
}

std::shared_ptr<catalog::Ingredient> AppStateCatalog::getIngredientById(const QString& id) const {
  return firstMatch(getIngredients(), [&](const catalog::Ingredient& i) { return i.id == id; });
}

std::shared_ptr<catalog::Ingredient> AppStateCatalog::_getIngredientByIdForAnyRole(const QString& id) const {
  return firstMatch(_ingredients, [&](const catalog::Ingredient& i) { return i.id == id; });
}

std::shared_ptr<catalog::Ingredient> AppStateCatalog::getIngredientByName(const QString& name) const {
  return lastMatch(getIngredients(), [&](const catalog::Ingredient& i) { return i.name == name; });
}

QString AppStateCatalog::getIngredientNameById(const QString& id) const {
  auto i = lastMatch(getIngredients(), [&](const catalog::Ingredient& x) { return x.id == id; });
  return i ? i->name : QString();
}

std::shared_ptr<sales::Preparation> AppStateCatalog::getPreparationById(const QString& id) const {
  return lastMatch(_preparations, [&](const sales::Preparation& p) { return p.id == id; });
}

QString AppStateCatalog::getPreparationNameById(const QString& id) const {
  auto p = getPreparationById(id);
  return p ? p->name : QString();
}

std::shared_ptr<sales::MeasurementItem> AppStateCatalog::getMeasurementItemById(const QString& id) const {
  return firstMatch(_measurementItems, [&](const sales::MeasurementItem& m) { return m.id == id; });
}

QString AppStateCatalog::getMeasurementItemNameById(const QString& id) const {
  auto m = lastMatch(_measurementItems, [&](const sales::MeasurementItem& x) { return x.id == id; });
  return m ? m->name : QString();
}

std::shared_ptr<sales::MeasurementItem> AppStateCatalog::getMeasurementItemByName(const std::optional<QString>& name,
                                                                                   bool caseSensitive) const {
  if (!name) return nullptr;
  QStringList candidates;
  // The unit's name in the account's language comes first; an unreadable
  // record names no language.
  Json account = Json::object();
  try {
    const std::optional<CloudInformation> info = self().getCloudInformation();
    if (info && info->language) account["language"] = u8(*info->language);
  } catch (const std::exception&) {
  }
  candidates.push_back(ui::AppStrings::cloudMeasurementItemName(*name, &account));
  if (!candidates.contains(*name)) candidates.push_back(*name);
  for (const auto& candidate : candidates) {
    // The candidate loop is the outer one, so the name in the account's language is tried against
    // all units before the given name gets its turn, even if a unit with the given name stands
    // earlier.
    for (const auto& m : _measurementItems) {
      const bool equal = caseSensitive ? m->name == candidate : m->name.toLower() == candidate.toLower();
      if (equal) return m;
    }
  }
  return nullptr;
}

std::map<QString, double> AppStateCatalog::calculateRecommendedDailyIntake() const {
  // The same four numbers at each call; neither state nor staff is read. They depend on each
  // other: 111.5304 * 4 + 61.9613 * 9 + 306.7086 * 4 comes to about 2230.608, so changing one
  // alone breaks the sum.
  return {{QStringLiteral("kcal"), 2230.608},
          {QStringLiteral("protein"), 111.5304},
          {QStringLiteral("fat"), 61.961333333333336},
          {QStringLiteral("carbs"), 306.70860000000005}};
}

// --- Availability searches ----------------------------------------------------

ModifierOptionList AppStateCatalog::searchModifierOptionsForAvailability(const sales::Modifier& group,
                                                                         const std::optional<QString>& organizationId,
                                                                         const QString& text,
                                                                         bool onlyUnavailable) const {
  const QString needle = text.toLower();
  // A hit in the group's name lets all its options through the text test, whatever they are
  // called.
  const bool groupMatches = group.name.toLower().contains(needle);
  ModifierOptionList out;
  for (const auto& option : group.options) {
    const bool textOk = needle.isEmpty() || groupMatches || option->name.toLower().contains(needle);
    // The first half guards the dereference: the id is read only when it is set. Without one,
    // onlyUnavailable changes nothing.
    const bool availabilityOk =
        !(onlyUnavailable && organizationId) || !exactlyTrueIn(option->availableMap, *organizationId);
    if (textOk && availabilityOk) out.push_back(option);
  }
  return out;
}

sales::ModifierList AppStateCatalog::searchModifiersForAvailability(const std::optional<QString>& organizationId,
                                                                    const QString& text, bool onlyUnavailable) const {
  sales::ModifierList out;
  // A group is listed when at least one option passes, so a group without options never appears.
  for (const auto& group : _modifiers)
    if (!searchModifierOptionsForAvailability(*group, organizationId, text, onlyUnavailable).empty())
      out.push_back(group);
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    // Orders are compared as numbers, so 2 comes before 10, and equal ones go by name. Groups with
    // an order stand before those without, which are sorted by name alone. Any change must keep a
    // strict weak ordering, as stable_sort requires one.
    if (a->order && b->order) {
      if (a->order->toDouble() != b->order->toDouble()) return a->order->toDouble() < b->order->toDouble();
      return a->name < b->name;
    }
    if (a->order) return true;
    if (b->order) return false;
    return a->name < b->name;
  });
  return out;
}

}  // namespace zelmora
