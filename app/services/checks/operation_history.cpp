/*
 * Turns stored JSON operation records into the text parts of a history list. getOperationHistory
 * handles a whole batch: it first walks the records from last to first to work out what each
 * fiscal return added, then walks them in order and hands each to the check or the reservation
 * formatter by its type. A check record gives one parts object, while a reservation record gives
 * any number, including none, mostly found by comparing its "before" and "after" snapshots. Field
 * lookups go through ohAt, which turns absent data into a null pointer, so the formatters chain
 * lookups without testing each level. Those pointers refer into the record being read and are
 * valid only while it lives unchanged.
 */
#include "services/checks/operation_history.h"

#include "l10n/discount_description.h"
#include "l10n/localization.h"
#include "records/discount.h"
#include "utils/debug_log.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "utils/phone_text.h"

#include <QDateTime>
#include <QLocale>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace zelmora::checks {

namespace {

// The caller's catalog wins. The reference returned for it is only as long-lived as the caller's
// object.
const l10n::AppLocalizations& ohCatalog(const l10n::AppLocalizations* given) {
  if (given) return *given;
  // Built on the first call without a catalog and kept until the program ends, so references to it
  // stay valid between calls.
  static const std::unique_ptr<l10n::AppLocalizations> russian = l10n::lookupAppLocalizations(l10n::Locale(QStringLiteral("ru")));
  return *russian;
}

// A null parent, a parent that is not an object, a missing key and a JSON null all give nullptr.
// That is what lets calls nest, as in ohAt(ohAt(x, "a"), "b"), and it also means callers cannot
// tell an explicit null from an absent field.
const Json* ohAt(const Json* m, const char* key) {
  if (!m || !m->is_object()) return nullptr;
  auto it = m->find(key);
  if (it == m->end() || it->is_null()) return nullptr;
  return &*it;
}
// Takes the address of its argument, so the result must not outlive m. Keep a value in a named
// variable before holding pointers into it.
const Json* ohAt(const Json& m, const char* key) { return ohAt(&m, key); }

// Accepts nullptr. A string of digits is not a number here.
bool ohIsNumber(const Json* v) { return v && v->is_number(); }
// Only a JSON boolean true counts; 1 and "true" read as false, as does a missing field.
bool ohTrue(const Json* v) { return v && v->is_boolean() && v->get<bool>(); }
// Missing and non-numeric values read as 0, which suits sums and differences. Use ohIsNumber first
// where absent and zero must differ.
double ohNum(const Json* v) { return ohIsNumber(v) ? v->get<double>() : 0.0; }

// A value as the record holds it: a text as it is, a number in its JSON form.
QString ohText(const Json* v) {
  // A missing field becomes an empty text, so comparisons of two ohText results treat missing,
  // null and "" as equal.
  if (!v) return {};
  if (v->is_string()) return qs(v->get<std::string>());
  return qs(jsonText(*v));
}
bool ohTextEmpty(const Json* v) { return ohText(v).isEmpty(); }

// |n| in the number's own JSON form.
QString ohAbsText(const Json* v) {
  if (!ohIsNumber(v)) return ohText(v);
  if (v->is_number_float()) return numberText(std::fabs(v->get<double>()));
  // An unsigned value has no sign to drop, and reading a very large one as qint64 could turn it
  // negative, so it is printed directly.
  if (v->is_number_unsigned()) return qs(jsonText(*v));
  const qint64 n = v->get<qint64>();
  return numberText(n < 0 ? -n : n);
}

// Gives every key an empty default, so a branch that sets only some parts still returns the full
// set. ohPartsOf, used for reservations, holds only the keys it is given.
Json ohCheckParts() {
  Json p = Json::object();
  p["greenPart"] = "";
  p["redPart"] = "";
  p["boldPartOne"] = "";
  p["regularPart"] = "";
  p["boldPartTwo"] = "";
  p["discountSpans"] = Json::array();
  return p;
}
// Replaces what the part held before. ohCheckDiscountTexts depends on this when a later step
// overrides an earlier one.
void ohSet(Json& parts, const char* key, const QString& text) { parts[key] = u8(text); }
QString ohGetText(const Json& parts, const char* key) {
  const Json* v = ohAt(parts, key);
  return v && v->is_string() ? qs(v->get<std::string>()) : QString();
}
// One piece of a "discountSpans" list: a text and whether it is bold. Separators and brackets are
// runs of their own.
Json ohRun(const QString& text, bool bold) {
  Json r = Json::object();
  r["text"] = u8(text);
  r["bold"] = bold;
  return r;
}

// ---- Discounts ------------------------------------------------------------------

void ohDescribe(const HistoryLookups& lookups, const Json* value, const l10n::AppLocalizations& t,
                const QString& currency, QStringList& out) {
  // Appends texts to out and never clears it, so the recursion over lists can share one result. A
  // null value adds nothing.
  if (!value) return;
  if (value->is_array()) {
    // Null elements are passed as nullptr and so skipped; the rest keep the order of the list.
    for (const Json& e : *value) ohDescribe(lookups, e.is_null() ? nullptr : &e, t, currency, out);
    return;
  }
  // A bare string is a discount id. The lookup callback may be unset, which is handled like an id
  // that was not found.
  if (value->is_string()) {
    const QString id = qs(value->get<std::string>());
    std::shared_ptr<sales::Discount> d = lookups.discountById ? lookups.discountById(id) : nullptr;
    if (d) {
      out << d->name + QStringLiteral(" (") + l10n::localizedDiscountDescription(*d, t, currency) + QStringLiteral(")");
    } else {
      // An unknown id still gives a text that shows the id, so the entry does not vanish from the
      // history.
      out << t.terminalf7a226f7b9(id);  // "Удалённая акция ({0})"
    }
    return;
  }
  // Numbers and booleans describe no discount and add nothing.
  if (!value->is_object()) return;
  QString name;
  const Json* n = ohAt(value, "name");
  const Json* id = ohAt(value, "_id");
  // The name falls back to the id, then to a generic text, so an object always gets some label.
  if (n && n->is_string()) name = qs(n->get<std::string>());
  else if (id && id->is_string()) name = qs(id->get<std::string>());
  else name = t.terminaldc807a4b44();  // "Неизвестная акция"
  const Json* amount = ohAt(value, "amount");
  const Json* type = ohAt(value, "type");
  // The rule can be described only when it has both a numeric amount and a text type. Otherwise
  // the name alone is added at the end.
  if (ohIsNumber(amount) && type && type->is_string()) {
    sales::Discount d;
    d.name = name;
    d.type = qs(type->get<std::string>());
    // Keeps a whole amount as an integer instead of sending it through double.
    d.amount = amount->is_number_float() ? sales::Number(amount->get<double>()) : sales::Number(amount->get<qint64>());
    if (const Json* m = ohAt(value, "minCheckTotal"); ohIsNumber(m)) d.minCheckTotal = sales::Number(m->get<double>());
    d.includeModifiers = ohTrue(ohAt(value, "includeModifiers"));
    const Json* q = ohAt(value, "appliedQuantity");
    d.appliedQuantity = ohIsNumber(q) ? sales::Number(q->get<double>()) : sales::Number(0);
    QString text = name + QStringLiteral(" (") + l10n::localizedDiscountDescription(d, t, currency);
    // The quantity is shown only when the record itself holds one; the 0 set above as a default
    // for the description is not printed here.
    if (ohIsNumber(q)) text += t.terminalc55c6dfef7(ohText(q));  // "; кол-во: {0}"
    out << text + QStringLiteral(")");
    return;
  }
  out << name;
}

// Lets a single value and a list be handled alike: missing gives [], x gives [x]. The result is a
// copy, so changing it leaves the record as it was.
Json ohAsList(const Json* v) {
  if (!v) return Json::array();
  if (v->is_array()) return *v;
  Json list = Json::array();
  list.push_back(*v);
  return list;
}

// How many times an entry counts as applied. An entry without a usable quantity counts once, and
// zero or less counts as not applied: {} gives 1, a quantity of 3 gives 3, and -2 gives 0.
double ohEntryQuantity(const Json& e) {
  if (!e.is_object()) return 1;
  const Json* q = ohAt(e, "appliedQuantity");
  if (!ohIsNumber(q)) return 1;
  const double v = q->get<double>();
  if (!std::isfinite(v)) return 1;
  return v > 0 ? v : 0;
}

// A bare value is its own id, so "a" and an object whose _id is "a" have the same id. An object
// without _id gives JSON null, which makes two such objects equal here; sameRule then tells them
// apart by name.
Json ohEntryId(const Json& e) {
  if (e.is_object()) {
    const Json* id = ohAt(e, "_id");
    return id ? *id : Json();
  }
  return e;
}

// Works on a copy, so the source entry keeps its own quantity. A bare id has nowhere to store a
// quantity and comes back unchanged.
Json ohWithQuantity(const Json& e, double quantity) {
  if (!e.is_object()) return e;
  Json copy = e;
  // Whole numbers are stored as integers. The bound lies below 2^53, so the cast to qint64 is
  // exact; infinities and NaN fail this test and stay doubles.
  if (quantity == std::trunc(quantity) && std::fabs(quantity) < 9e15) copy["appliedQuantity"] = qint64(quantity);
  else copy["appliedQuantity"] = quantity;
  return copy;
}

QString ohSymbol(const QString& code) { return l10n::currencySymbol(code); }

// A difference of two record numbers: whole ones as integers, as the records hold them.
QString ohDeltaText(double delta) {
  // A negative difference brings its own minus, so callers add only the "+": 5 after 2 gives "3",
  // and 2 after 5 gives "-3".
  if (delta == std::trunc(delta) && std::fabs(delta) < 9e15) return numberText(qint64(delta));
  return numberText(delta);
}

// ---- Check records ----------------------------------------------------------------

QString ohOptionEntry(const Json& entry) {
  // "group:option:quantity" → "quantity * option"
  const QString text = entry.is_string() ? qs(entry.get<std::string>()) : ohText(&entry);
  const QStringList fields = text.split(QLatin1Char(':'));
  // With fewer than three fields the entry is not in the expected form and is shown as it is.
  if (fields.size() < 3) return text;
  // The first field is dropped, and the middle ones are joined again so that an option name may
  // contain colons: "g:Tea: green:2" becomes "2 * Tea: green".
  return fields.last() + QStringLiteral(" * ") + fields.mid(1, fields.size() - 2).join(QLatin1Char(':'));
}
QString ohOptionEntries(const Json* list) {
  QStringList out;
  if (list && list->is_array())
    for (const Json& e : *list) out << ohOptionEntry(e);
  return out.join(QStringLiteral(", "));
}

// Works in layers, each overwriting the one before: the single discount first, then the full list
// if the record has one, then the wording for a transfer. The order matters, because the last
// layer reads what the others left in "boldPartTwo".
void ohCheckDiscountTexts(const HistoryLookups& lookups, const QString& type, const Json* data,
                          const l10n::AppLocalizations& t, Json& parts) {
  const QString symbol = ohSymbol(lookups.currencyCode);
  if (type == u"UPDATE_CHECK_DISCOUNT") {
    const Json* d = ohAt(data, "appliedDiscount");
    const Json* amount = ohAt(d, "amount");
    // A negative amount marks a surcharge, which changes both the sentence and the sign shown.
    const bool surcharge = ohIsNumber(amount) && amount->get<double>() < 0;
    ohSet(parts, "regularPart", surcharge ? t.terminalc09e2916cc()    // "К чеку применена наценка"
                                          : t.terminal9b8eea09c5());  // "К чеку применена скидка"
    if (d && d->is_object()) {
      const QString dtype = ohText(ohAt(d, "type"));
      const QString name = ohText(ohAt(d, "name"));
      const QString a = ohText(amount);
      // The surcharge texts write their own "+", so they need the amount without its minus: -10
      // percent is shown as "(+10%)".
      const QString abs = ohAbsText(amount);
      QString bold;
      // The arg call with several texts fills all places in one pass, so a "%1" inside a discount
      // name stays as written. Chained single calls would replace it. A type not listed here
      // leaves the bold part empty.
      if (dtype == u"percentage" || dtype == u"check_percentage") {
        bold = surcharge ? QStringLiteral(" %1 (+%2%)").arg(name, abs) : QStringLiteral(" %1 (%2%)").arg(name, a);
      } else if (dtype == u"fix_price") {
        bold = surcharge ? QStringLiteral(" %1 (+%2 %3)").arg(name, abs, symbol)
                         : QStringLiteral(" %1 (%2 %3)").arg(name, a, symbol);
      } else if (dtype == u"reduction") {
        bold = surcharge ? QStringLiteral(" %1 (+%2 %3)").arg(name, abs, symbol)
                         : QStringLiteral(" %1 (-%2 %3)").arg(name, a, symbol);
      }
      ohSet(parts, "boldPartTwo", bold);
    }
  } else {
    ohSet(parts, "regularPart", t.terminal51e44f8a68());  // "Скидка удалена из чека"
  }
  // The list may sit directly in the data or inside its "check"; the direct one is preferred.
  const Json* list = ohAt(data, "appliedDiscounts");
  if (!list) list = ohAt(ohAt(data, "check"), "appliedDiscounts");
  if (list && list->is_array()) {
    const QStringList texts = _historyDiscounts(lookups, list, &t);
    // A list that yields no texts means no discounts are left. This replaces the wording chosen
    // above, also for a deletion record.
    ohSet(parts, "regularPart", texts.isEmpty() ? t.terminal66912ae32d()    // "Из чека удалены все акции"
                                                : t.terminalcf942b401e());  // "Изменены акции в чеке: "
    ohSet(parts, "boldPartTwo", texts.join(QStringLiteral(", ")));
  }
  if (ohTrue(ohAt(data, "afterTransfer"))) {
    QString regular = t.terminalc6180900ae();  // "Чек пересчитан после переноса товаров"
    // The colon is added only if a list of discounts follows it.
    if (!ohGetText(parts, "boldPartTwo").isEmpty()) regular += QStringLiteral(": ");
    ohSet(parts, "regularPart", regular);
  }
}

// Handles two shapes of "diff". With both quantities present it reports a quantity change and
// returns; otherwise it reports only the modifiers added and removed. Discount changes are added
// in either case.
void ohLineChange(const HistoryLookups& lookups, const Json* data, const l10n::AppLocalizations& t, Json& parts) {
  const Json* diff = ohAt(data, "diff");
  const QString realId = ohText(ohAt(diff, "realId"));
  // Kept optional even after name is chosen, because the sentences for a removed product are
  // separate translations and do not take a name.
  std::optional<QString> productName = lookups.productName ? lookups.productName(realId) : std::nullopt;
  const QString name = productName ? *productName : t.terminal05e96ab978();  // "удалённый товар"
  const Json* changed = ohAt(diff, "discountChanged");
  const Json runs = _historyDiscountChanges(lookups, ohAt(changed, "from"), ohAt(changed, "to"), &t, productName);
  const Json* before = ohAt(diff, "quantityBefore");
  const Json* after = ohAt(diff, "quantityAfter");
  const Json* modifiers = ohAt(diff, "modifiersChanged");
  if (before && after) {
    // The difference is printed as the record stores it, not calculated here. Only the "+" of an
    // increase is added, so a decrease shows whatever sign the record holds.
    const QString delta = ohText(ohAt(diff, "quantityDelta"));
    const double b = ohNum(before);
    const double a = ohNum(after);
    if (b < a) ohSet(parts, "greenPart", QStringLiteral("+") + delta + QStringLiteral(" ") + name);
    else if (b > a) ohSet(parts, "redPart", delta + QStringLiteral(" ") + name);
    else ohSet(parts, "greenPart", name);
    // Here the options are the line's full set after the change, unlike the added and removed
    // lists used below.
    if (const Json* list = ohAt(modifiers, "after"); list && list->is_array())
      ohSet(parts, "regularPart", QStringLiteral(" (") + ohOptionEntries(list) + QStringLiteral(")"));
    // The brackets are added only around existing runs, so a line without discount changes shows
    // no empty pair.
    if (!runs.empty()) {
      Json spans = Json::array();
      spans.push_back(ohRun(QStringLiteral(" ["), false));
      for (const Json& r : runs) spans.push_back(r);
      spans.push_back(ohRun(QStringLiteral("]"), false));
      parts["discountSpans"] = spans;
    }
    return;
  }
  QString regular;
  const Json* added = ohAt(modifiers, "added");
  const Json* removed = ohAt(modifiers, "removed");
  // Empty lists count as no change, so no sentence is started without options to name.
  const bool hasAdded = added && added->is_array() && !added->empty();
  const bool hasRemoved = removed && removed->is_array() && !removed->empty();
  if (hasAdded) {
    regular += productName ? t.terminal47bca0640c(*productName)  // "В {0}"
                           : t.terminalbd623cc559();             // "В удалённый товар"
    regular += t.terminala103e7ef97();                           // " добавлен(-ы) модификатор(-ы): "
    regular += ohOptionEntries(added);
  }
  if (hasRemoved) {
    // Separates the two sentences when options were both added and removed.
    if (hasAdded) regular += QStringLiteral(". ");
    regular += productName ? t.terminal18e4e2e523(*productName)  // "Из {0}"
                           : t.terminal51ae8db0ca();             // "Из удалённого товара"
    regular += t.terminal7c307b8ce7();                           // " удален(-ы) модификатор(-ы): "
    regular += ohOptionEntries(removed) + QStringLiteral(".");
  }
  ohSet(parts, "regularPart", regular);
  if (!runs.empty()) {
    Json spans = Json::array();
    // A plain space keeps the discount runs apart from the modifier text before them.
    spans.push_back(ohRun(QStringLiteral(" "), false));
    for (const Json& r : runs) spans.push_back(r);
    parts["discountSpans"] = spans;
  }
}

// ---- Reservation records ----------------------------------------------------------

Json ohEmptyMap() { return Json::object(); }

// An unknown method is shown by its own key, so a new one appears untranslated, not blank.
QString ohMethodLabel(const QString& key, const l10n::AppLocalizations& t) {
  if (key == u"cash") return t.terminalcd3b418f1a();  // "Наличные"
  if (key == u"card") return t.terminal5736d0caff();  // "Карта"
  if (key == u"qr") return QStringLiteral("QR");
  if (key == u"online") return t.paymentMethodOnline();  // "Онлайн"
  if (key == u"idgen") return t.terminala0a59ec5b3();  // "Сертификат"
  return key;
}

// A missing amount is shown as 0.00; 12345 cents gives "123.45".
QString ohCentsAmount(const Json* cents) { return historyTwoDecimals(ohNum(cents) / 100.0); }

QString ohReservationDate(const QString& text) {
  // Tries the form with milliseconds first, then the one without. A text that neither can read is
  // shown unchanged.
  QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
  if (!dt.isValid()) return text;
  // As written: the wall-clock fields of the text, no zone conversion.
  return QLocale(QStringLiteral("ru")).toString(QDateTime(dt.date(), dt.time()), QStringLiteral("dd.MM.yy · HH:mm"));
}

Json ohPartsOf(std::initializer_list<std::pair<const char*, QString>> parts) {
  Json m = Json::object();
  for (const auto& [k, v] : parts) m[k] = u8(v);
  return m;
}

// Returns the first element whose field equals value. A null value matches nothing, so two entries
// that both lack the identifying field are not taken for a pair.
const Json* ohFirstWith(const Json* list, const char* key, const Json* value) {
  if (!list || !list->is_array() || !value) return nullptr;
  for (const Json& e : *list)
    if (const Json* v = ohAt(e, key); v && *v == *value) return &e;
  return nullptr;
}

// Without a "paymentResults" object the refund counts as confirmed for every method. Once that
// object exists, the method needs its own "confirmed" status, and a method missing from it counts
// as not confirmed.
bool ohConfirmed(const Json* refund, const std::string& method) {
  const Json* results = ohAt(refund, "paymentResults");
  if (!results || !results->is_object()) return true;
  const Json* r = ohAt(results, method.c_str());
  const Json* s = ohAt(r, "status");
  return s && s->is_string() && s->get<std::string>() == "confirmed";
}

// Reports only transitions between the snapshots, so a prepayment that did not change gives no
// text. The walk follows the list in "after"; a prepayment found only in "before" is not
// mentioned.
void ohPrepayments(const Json& before, const Json& after, const l10n::AppLocalizations& t, const QString& symbol,
                   std::vector<Json>& out) {
  const Json* list = ohAt(after, "prepayments");
  if (!list || !list->is_array()) return;
  const Json* oldList = ohAt(before, "prepayments");
  for (const Json& p : *list) {
    // Without an earlier counterpart q is null. All lookups through it then give nothing, and
    // whatever this prepayment has already reached is reported as new.
    const Json* q = ohFirstWith(oldList, "prepaymentTechnicalName", ohAt(p, "prepaymentTechnicalName"));
    // 1. Refunds.
    if (const Json* refunds = ohAt(p, "refunds"); refunds && refunds->is_array()) {
      for (const Json& r : *refunds) {
        // Refunds are paired by "requestId" within the paired prepayment, so several refunds of
        // one prepayment are followed separately.
        const Json* s = q ? ohFirstWith(ohAt(q, "refunds"), "requestId", ohAt(r, "requestId")) : nullptr;
        if (const Json* cents = ohAt(r, "paymentMethodsCents"); cents && cents->is_object()) {
          for (auto it = cents->begin(); it != cents->end(); ++it) {
            const bool now = ohConfirmed(&r, it.key());
            const bool earlier = s && ohConfirmed(s, it.key());
            // A method is reported when its refund becomes confirmed. If it was confirmed in the
            // earlier snapshot too, it is skipped, so later updates of the same prepayment do not
            // repeat it.
            if (now && !earlier)
              out.push_back(ohPartsOf({{"redPart", t.terminal553894bba6(ohCentsAmount(&it.value()), symbol,  // "Возвращена предоплата: {0} {1} · {2}"
                                                                        ohMethodLabel(qs(it.key()), t))}}));
          }
        }
        if (ohTrue(ohAt(r, "fiscalPrinted")) && !(s && ohTrue(ohAt(s, "fiscalPrinted"))))
          out.push_back(ohPartsOf({{"regularPart", t.terminal7d205db774()}}));  // "Напечатан чек возврата предоплаты"
      }
    }
    // 2. Payments.
    if (const Json* results = ohAt(p, "paymentResults"); results && results->is_object()) {
      for (auto it = results->begin(); it != results->end(); ++it) {
        const Json* status = ohAt(it.value(), "status");
        const Json* oldStatus = ohAt(ohAt(ohAt(q, "paymentResults"), it.key().c_str()), "status");
        // Skips a method whose status is the same on both sides, including missing on both.
        if ((status == nullptr && oldStatus == nullptr) || (status && oldStatus && *status == *oldStatus)) continue;
        // Of the new statuses only "confirmed" and "failed" are worded below; a change to another
        // one stays silent.
        const QString st = ohText(status);
        // The amount is stored apart from the status, under the same method key.
        const QString amount = ohCentsAmount(ohAt(ohAt(p, "paymentMethodsCents"), it.key().c_str()));
        const QString label = ohMethodLabel(qs(it.key()), t);
        if (st == u"confirmed") out.push_back(ohPartsOf({{"greenPart", t.terminalbc8dc3dda8(amount, symbol, label)}}));  // "Получена предоплата: {0} {1} · {2}"
        else if (st == u"failed") out.push_back(ohPartsOf({{"redPart", t.terminal908ad4eff7(amount, symbol, label)}}));  // "Предоплата не получена: {0} {1} · {2}"
      }
    }
    // 3. Receipt.
    const Json* fs = ohAt(p, "fiscalStatus");
    const Json* oldFs = ohAt(q, "fiscalStatus");
    // Two missing statuses count as the same, so a prepayment without receipt data gives no
    // receipt text.
    const bool same = (!fs && !oldFs) || (fs && oldFs && *fs == *oldFs);
    if (!same) {
      const QString st = ohText(fs);
      if (st == u"confirmed") {
        out.push_back(ohPartsOf({{"regularPart", t.terminalb843333897()},  // "Напечатан чек аванса "
                                 {"boldPartTwo", t.terminal7cc086dfd2(ohText(ohAt(  // "ФД № {0}"
                                                     ohAt(ohAt(p, "fiscalResult"), "evidence"), "fiscalNumber")))}}));
      } else if (st == u"failed") {
        out.push_back(ohPartsOf({{"redPart", t.terminal2a2b1f0df6()}}));  // "Чек аванса не напечатан; ..."
      }
    }
  }
}

// Gives, for example, " (Milk * 2, Syrup * 1)". The leading space is part of the result, so
// callers append it directly, and a line without applied options gives an empty text.
QString ohOptionsList(const Json& line) {
  QStringList options;
  if (const Json* mods = ohAt(line, "modifiers"); mods && mods->is_array()) {
    for (const Json& m : *mods) {
      if (const Json* opts = ohAt(m, "options"); opts && opts->is_array()) {
        for (const Json& o : *opts) {
          const Json* q = ohAt(o, "appliedQuantity");
          if (ohNum(q) > 0) options << ohText(ohAt(o, "name")) + QStringLiteral(" * ") + ohText(q);
        }
      }
    }
  }
  if (options.isEmpty()) return {};
  return QStringLiteral(" (") + options.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// key → option map, keys in first-seen order.
std::vector<std::pair<QString, const Json*>> ohOptionsByKey(const Json* line) {
  // The group id is part of the key, so options of the same name in two groups stay apart. Options
  // with a quantity of zero are kept as well, since a change from 0 to 2 must find both sides. The
  // pointers refer into line.
  std::vector<std::pair<QString, const Json*>> out;
  if (const Json* mods = ohAt(line, "modifiers"); mods && mods->is_array()) {
    for (const Json& m : *mods) {
      const QString realId = ohText(ohAt(m, "realId"));
      if (const Json* opts = ohAt(m, "options"); opts && opts->is_array())
        for (const Json& o : *opts) out.emplace_back(realId + QStringLiteral(":") + ohText(ohAt(o, "name")), &o);
    }
  }
  return out;
}

// Old keys come first in their own order, then those found only in the new list, each once. This
// fixes the order of the history texts.
template <typename Keyed>
std::vector<QString> ohUnionKeys(const Keyed& olds, const Keyed& news) {
  std::vector<QString> keys;
  for (const auto& [k, v] : olds)
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  for (const auto& [k, v] : news)
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  return keys;
}
template <typename Keyed>
const Json* ohFind(const Keyed& list, const QString& key) {
  // If a key occurs twice in a list, the first entry is the one compared and the later ones are
  // not looked at.
  for (const auto& [k, v] : list)
    if (k == key) return v;
  return nullptr;
}

// Missing equals missing but not 0 or "". Numbers are compared by value, so 5 and 5.0 are the
// same.
bool ohSameValue(const Json* a, const Json* b) {
  if (!a && !b) return true;
  if (!a || !b) return false;
  if (a->is_number() && b->is_number()) return a->get<double>() == b->get<double>();
  return *a == *b;
}

// Compares the two preorders in two passes, first the servings with their guests, then the ordered
// lines. A missing preorder on either side acts as an empty one.
void ohPreorder(const Json& before, const Json& after, const l10n::AppLocalizations& t, const QString& symbol,
                std::vector<Json>& out) {
  const Json* oldP = ohAt(before, "preorder");
  const Json* newP = ohAt(after, "preorder");
  using Keyed = std::vector<std::pair<QString, const Json*>>;
  // The key is the field's text, so a serving number stored as 1 and one stored as "1" match. The
  // entries point into the snapshots, which must outlive the lists.
  const auto keyed = [](const Json* p, const char* list, const char* key) {
    Keyed k;
    if (const Json* l = ohAt(p, list); l && l->is_array())
      for (const Json& e : *l) k.emplace_back(ohText(ohAt(e, key)), &e);
    return k;
  };
  const Keyed oldServings = keyed(oldP, "servings", "servingNumber");
  const Keyed newServings = keyed(newP, "servings", "servingNumber");
  const auto guests = [](const Json* s) {
    QStringList g;
    if (const Json* l = ohAt(s, "tablePersonsNumbers"); l && l->is_array())
      for (const Json& e : *l) g << ohText(&e);
    return g;
  };
  for (const QString& key : ohUnionKeys(oldServings, newServings)) {
    const Json* o = ohFind(oldServings, key);
    const Json* n = ohFind(newServings, key);
    // A removed serving is reported once; its guests are not listed as removed one by one.
    if (o && !n) {
      out.push_back(ohPartsOf({{"redPart", t.terminala5585ba473(key)}}));  // "Подача №{0} удалена"
      continue;
    }
    // No continue here: a new serving has no earlier guests, so the loops below report each of its
    // guests as added.
    if (!o && n) out.push_back(ohPartsOf({{"greenPart", t.terminalb3b8dcf499(key)}}));  // "Добавлена подача №{0}"
    const QStringList og = guests(o);
    const QStringList ng = guests(n);
    for (const QString& g : ng)
      if (!og.contains(g)) out.push_back(ohPartsOf({{"greenPart", t.terminalc39022913c(g, key)}}));  // "Гость {0} добавлен в подачу №{1}"
    for (const QString& g : og)
      if (!ng.contains(g)) out.push_back(ohPartsOf({{"redPart", t.terminalc642a29ab6(g, key)}}));  // "Гость {0} удалён из подачи №{1}"
  }

  // Lines are matched by their id within the check, not by name, so two lines of the same product
  // are followed separately.
  const Keyed oldLines = keyed(oldP, "productsOrdered", "uniqueIdInCheck");
  const Keyed newLines = keyed(newP, "productsOrdered", "uniqueIdInCheck");
  for (const QString& key : ohUnionKeys(oldLines, newLines)) {
    const Json* o = ohFind(oldLines, key);
    const Json* n = ohFind(newLines, key);
    // The key came from one of the two lists, so at least one side exists and the dereference is
    // valid. The newer line supplies the name and place.
    const Json& line = n ? *n : *o;
    const QString name = ohText(ohAt(line, "name"));
    // A missing side counts as 0, so one formula covers all cases: a new line of 3 gives +3, a
    // removed line of 2 gives -2, and 2 changed to 5 gives +3.
    const double delta = ohNum(ohAt(n, "quantity")) - ohNum(ohAt(o, "quantity"));
    QString place;
    if (ohAt(line, "servingNumber"))
      place = t.terminald9ff833307(ohText(ohAt(line, "servingNumber")), ohText(ohAt(line, "tablePersonNumber")));  // " (подача №{0}, гость {1})"
    const bool addedOrRemoved = !o || !n;
    // The options are listed in full only when the whole line came or went. For a line present on
    // both sides, the option loop below reports each change.
    if (addedOrRemoved) place += ohOptionsList(line);
    if (delta != 0) {
      const QString d = ohDeltaText(delta);
      if (delta > 0)
        out.push_back(ohPartsOf({{"greenPart", QStringLiteral("+") + d + QStringLiteral(" ") + name}, {"regularPart", place}}));
      else
        out.push_back(ohPartsOf({{"redPart", d + QStringLiteral(" ") + name}, {"regularPart", place}}));
    }
    // With one side missing, the comparisons below would report each field of the other side as a
    // change.
    if (addedOrRemoved) continue;
    // A new serving or a new guest gives one text, which names both. A line without a new serving
    // number is described as moved to the shared preorder.
    if (!ohSameValue(ohAt(o, "servingNumber"), ohAt(n, "servingNumber")) ||
        !ohSameValue(ohAt(o, "tablePersonNumber"), ohAt(n, "tablePersonNumber"))) {
      const QString regular = ohAt(n, "servingNumber")
                                  ? t.terminal7175d48405(ohText(ohAt(n, "servingNumber")),  // " перенесён в подачу №{0}, гостю {1}"
                                                         ohText(ohAt(n, "tablePersonNumber")))
                                  : t.terminalb0dee119f1();  // " перенесён в общий предзаказ"
      out.push_back(ohPartsOf({{"boldPartOne", name}, {"regularPart", regular}}));
    }
    if (!ohSameValue(ohAt(o, "price"), ohAt(n, "price"))) {
      const Json* price = ohAt(n, "price");
      out.push_back(ohPartsOf({{"regularPart", t.terminalaa6225dab5(name)},  // "Изменена цена «{0}»: "
                               {"boldPartTwo", (price ? ohText(price) : QStringLiteral("0")) + QStringLiteral(" ") + symbol}}));
    }
    // A missing comment and an empty one compare equal, so only a visible difference is reported.
    const QString oc = ohText(ohAt(o, "productComments"));
    const QString nc = ohText(ohAt(n, "productComments"));
    if (oc != nc) {
      if (nc.isEmpty()) out.push_back(ohPartsOf({{"redPart", t.terminalab92f02ea7(name)}}));  // "Комментарий к «{0}» удалён"
      else out.push_back(ohPartsOf({{"regularPart", t.terminal67ec252b04(name)}, {"boldPartTwo", nc}}));  // "Обновлён комментарий к «{0}»: "
    }
    const Keyed oldOptions = ohOptionsByKey(o);
    const Keyed newOptions = ohOptionsByKey(n);
    for (const QString& okey : ohUnionKeys(oldOptions, newOptions)) {
      const Json* oo = ohFind(oldOptions, okey);
      const Json* no = ohFind(newOptions, okey);
      // The removed option is the only source of the name when the new line no longer has it.
      const QString k = ohText(ohAt(no ? no : oo, "name"));
      const double oq = ohNum(ohAt(oo, "appliedQuantity"));
      const double nq = ohNum(ohAt(no, "appliedQuantity"));
      // An option missing on one side has quantity 0 there, so adding, removing and changing use
      // the same difference: 1 to 3 gives "+2", and 2 to absent gives "-2".
      const double od = nq - oq;
      if (od != 0) {
        const QString d = ohDeltaText(od);
        if (od > 0)
          out.push_back(ohPartsOf({{"greenPart", QStringLiteral("+") + d + QStringLiteral(" ") + k},
                                   {"regularPart", t.terminal44318b1cf1(name)}}));  // " в «{0}»"
        else
          out.push_back(ohPartsOf({{"redPart", d + QStringLiteral(" ") + k}, {"regularPart", t.terminal44318b1cf1(name)}}));  // " в «{0}»"
      }
      // A price change is reported only for an option applied on both sides. When an option is
      // newly added or taken away, the quantity text above already tells the change.
      if (oq > 0 && nq > 0 && !ohSameValue(ohAt(oo, "addPrice"), ohAt(no, "addPrice"))) {
        const Json* price = ohAt(no, "addPrice");
        out.push_back(ohPartsOf({{"regularPart", t.terminalea2badeacc(k, name)},  // "Изменена цена «{0}» в «{1}»: "
                                 {"boldPartTwo", (price ? ohText(price) : QStringLiteral("0")) + QStringLiteral(" ") + symbol}}));
      }
    }
  }
}

// Adds one text for each field whose displayed value differs, in the order of the table below,
// with a change of type first.
void ohUpdateReservation(const Json& before, const Json& after, const l10n::AppLocalizations& t,
                         std::vector<Json>& out) {
  const auto typeOf = [](const Json& m) {
    const QString type = ohText(ohAt(m, "type"));
    // A missing type counts as "reservation", so filling it in with that value later is not shown
    // as a change.
    return type.isEmpty() ? QStringLiteral("reservation") : type;
  };
  if (typeOf(before) != typeOf(after)) {
    out.push_back(ohPartsOf({{"regularPart", t.terminal2dcd27dae1()},  // "Изменён тип: "
                             {"boldPartTwo", typeOf(after) == u"order" ? t.terminalc7b64dd683()     // "Заказ"
                                                                       : t.terminal9086cd5ed2()}}));  // "Бронь"
  }
  // A compared field: its key in the snapshots, the text placed before a new value, and the
  // complete text shown when the value is gone.
  struct Field {
    const char* key;
    QString changed;
    QString cleared;
  };
  const Field fields[] = {
      {"guestName", t.terminal9a7928fc61(), t.terminala7fe635187()},  // "Изменено имя гостя: " / "Имя гостя удалено"
      {"guestPhone", t.terminal26c2f30f3c(), t.terminal13355006ae()},  // "Изменён телефон гостя: " / "Телефон гостя удалён"
      {"guestCount", t.terminal6c221d9fb7(), t.terminal5f18dfb017()},  // "Изменено количество гостей: " / "Количество гостей удалено"
      {"startDateTime", t.terminalebbe635b47(), t.terminale7c5ded887()},  // "Изменено начало бронирования: " / "Начало бронирования удалено"
      {"endDateTime", t.terminalbe014086cc(), t.terminal087203126b()},  // "Изменён конец бронирования: " / "Конец бронирования удалён"
      {"organizationName", t.terminalc7e19e222f(), t.terminalfe8748b209()},  // "Изменено заведение: " / "Заведение удалено"
      {"tableName", t.terminalad595101fa(), t.terminal2c471edd47()},  // "Бронированию назначен стол " / "Стол удалён из бронирования"
      {"hallName", t.terminal0b8907d5f0(), t.terminal3f1e42a8c2()},  // "Изменён зал: " / "Зал удалён из бронирования"
      {"comments", t.terminalbaf3f22932(), t.terminalaa294ec919()},  // "Обновлён комментарий бронирования: " / "Комментарий бронирования удалён"
  };
  for (const Field& f : fields) {
    const QString o = ohText(ohAt(before, f.key));
    const QString n = ohText(ohAt(after, f.key));
    if (o == n) continue;
    if (n.isEmpty()) {
      out.push_back(ohPartsOf({{"redPart", f.cleared}}));
      continue;
    }
    // The string_view makes this compare characters; == between two char pointers would compare
    // addresses.
    const bool date = std::string_view(f.key) == "startDateTime" || std::string_view(f.key) == "endDateTime";
    out.push_back(ohPartsOf({{"regularPart", f.changed}, {"boldPartTwo", date ? ohReservationDate(n) : n}}));
  }
}

}  // namespace

QString historyTwoDecimals(double amount) {
  const std::optional<qint64> cents = money::toCents(amount);
  // An amount that cannot be given in cents is printed in its plain number form, without forced
  // decimals.
  if (!cents) return numberText(amount);
  const qint64 c = *cents;
  // The sign is taken off first because integer division would lose it for small amounts: -5 / 100
  // is 0. With it handled apart, -5 cents gives "-0.05".
  const qint64 a = c < 0 ? -c : c;
  return (c < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
         QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

std::optional<QString> _historyLabel(const std::optional<QString>& label, const l10n::AppLocalizations* catalog) {
  if (!label) return std::nullopt;
  const l10n::AppLocalizations& t = ohCatalog(catalog);
  // Stored labels carry a Russian prefix, which is replaced by the catalog's wording. Both
  // prefixes are six characters long, matching mid(6); changing a prefix means changing that
  // number too.
  if (label->startsWith(QStringLiteral("Чек № "))) return t.terminal77ed661fc3(label->mid(6));  // "Чек № {0}"
  if (label->startsWith(QStringLiteral("Бронь ")))
    return t.terminal9086cd5ed2() + QStringLiteral(" ") + label->mid(6);  // "Бронь"
  // A label with neither prefix is passed on untouched.
  return label;
}

QStringList _historyDiscounts(const HistoryLookups& lookups, const Json* value, const l10n::AppLocalizations* catalog) {
  QStringList out;
  ohDescribe(lookups, value, ohCatalog(catalog), lookups.currencyCode, out);
  return out;
}

// Decides whether two entries are the same discount, apart from the quantity.
// _historyDiscountChanges uses it to tell a changed quantity from one discount replaced by
// another.
bool sameRule(const Json& a, const Json& b) {
  const Json ia = ohEntryId(a);
  const Json ib = ohEntryId(b);
  if (ia != ib) return false;
  // A bare id has no other fields to compare, so an equal id is enough even when the other side is
  // a full object.
  if (a.is_string() || b.is_string()) return true;
  if (!a.is_object() || !b.is_object()) return false;
  // A changed type, amount or modifier setting makes it a different rule, so the history shows the
  // old one removed and the new one added.
  if (!ohSameValue(ohAt(a, "type"), ohAt(b, "type"))) return false;
  if (!ohSameValue(ohAt(a, "amount"), ohAt(b, "amount"))) return false;
  if (ohTrue(ohAt(a, "includeModifiers")) != ohTrue(ohAt(b, "includeModifiers"))) return false;
  // With an id present, a new name alone is not a change. Without one, the name is the last thing
  // that can separate two rules.
  if (ohAt(a, "_id")) return true;
  return ohSameValue(ohAt(a, "name"), ohAt(b, "name"));
}

// Compares the lists as counted sets. From A once and B once to A three times gives A added with
// quantity 2 and B removed with quantity 1. Entries with quantity 0 are left out on both sides,
// and the result is empty when nothing changed.
Json _historyDiscountChanges(const HistoryLookups& lookups, const Json* from, const Json* to,
                             const l10n::AppLocalizations* catalog, const std::optional<QString>& productName) {
  const l10n::AppLocalizations& t = ohCatalog(catalog);
  std::vector<Json> working;
  for (const Json& e : ohAsList(from))
    if (ohEntryQuantity(e) > 0) working.push_back(e);
  Json added = Json::array();
  Json removed = Json::array();
  for (const Json& e : ohAsList(to)) {
    const double q = ohEntryQuantity(e);
    if (!(q > 0)) continue;
    std::optional<Json> taken;
    for (auto it = working.begin(); it != working.end(); ++it) {
      // The first match is used up, so repeated entries pair one to one: two equal ids before and
      // one after leave one removal. The copy must be taken before erase, and the break is needed
      // because erase invalidates the iterator.
      if (sameRule(*it, e)) {
        taken = *it;
        working.erase(it);
        break;
      }
    }
    const double delta = q - (taken ? ohEntryQuantity(*taken) : 0);
    if (delta > 0) added.push_back(ohWithQuantity(e, delta));
    else if (delta < 0) removed.push_back(ohWithQuantity(*taken, -delta));
  }
  // Whatever found no partner in the new list was removed with its whole quantity.
  for (const Json& e : working) removed.push_back(ohWithQuantity(e, ohEntryQuantity(e)));
  const QStringList addedTexts = _historyDiscounts(lookups, &added, &t);
  const QStringList removedTexts = _historyDiscounts(lookups, &removed, &t);
  Json runs = Json::array();
  const bool anyAdded = !added.empty();
  const bool anyRemoved = !removed.empty();
  if (anyAdded) {
    const QString target = productName ? t.terminal22e374e813(*productName)  // "В товар «{0}»"
                                       : t.terminalbd623cc559();             // "В удалённый товар"
    runs.push_back(ohRun(t.terminalf254850015(target), false));              // "{0} добавлены акции: "
    runs.push_back(ohRun(addedTexts.join(QStringLiteral(", ")), true));
  }
  if (anyAdded && anyRemoved) runs.push_back(ohRun(QStringLiteral("; "), false));
  if (anyRemoved) {
    const QString source = productName ? t.terminal848444d11e(*productName)  // "Из товара «{0}»"
                                       : t.terminal51ae8db0ca();             // "Из удалённого товара"
    runs.push_back(ohRun(t.terminal2fa05f88a3(source), false));              // "{0} удалены акции: "
    runs.push_back(ohRun(removedTexts.join(QStringLiteral(", ")), true));
  }
  return runs;
}

// A type matched by no branch returns all parts empty. fiscalReturnIncrease is used only for a
// fiscal return.
Json getCheckOperationText(const HistoryLookups& lookups, const Json& record, const l10n::AppLocalizations* catalog,
                           std::optional<double> fiscalReturnIncrease) {
  const l10n::AppLocalizations& t = ohCatalog(catalog);
  Json parts = ohCheckParts();
  const QString type = ohText(ohAt(record, "type"));
  const Json* data = ohAt(record, "operationData");
  const QString symbol = ohSymbol(lookups.currencyCode);
  const auto d = [&](const char* key) { return ohText(ohAt(data, key)); };
  if (type == u"CREATE_NEW_CHECK") {
    ohSet(parts, "regularPart", t.terminal83f371421d());  // "Чек открыт сотрудником "
    ohSet(parts, "boldPartTwo", d("openedBy"));
  } else if (type == u"UPDATE_CHECK_STAFF") {
    ohSet(parts, "regularPart", t.terminalb9e80414eb());  // "Чек передан сотруднику "
    ohSet(parts, "boldPartTwo", d("openedBy"));
  } else if (type == u"UPDATE_CHECK_TABLE") {
    ohSet(parts, "regularPart", t.terminalaecf2cc9db());  // "Чеку присвоен стол "
    ohSet(parts, "boldPartTwo", d("tableName"));
  } else if (type == u"UPDATE_CHECK_GUEST") {
    ohSet(parts, "regularPart", t.terminaldc6601f617());  // "Гость добавлен в чек: "
    // A client without a name gets a stock text in the brackets; the phone is shown either way.
    const Json* name = ohAt(data, "clientName");
    ohSet(parts, "boldPartTwo", phoneWithPlus(d("clientPhone")) + QStringLiteral(" (") +
                                    (name ? ohText(name) : t.terminalf069b2cc59()) + QStringLiteral(")"));  // "без имени"
  } else if (type == u"DELETE_CHECK_GUEST") {
    ohSet(parts, "regularPart", t.terminalcb738d18c2());  // "Гость удалён из чека."
  } else if (type == u"UPDATE_CHECK_COMMENT") {
    ohSet(parts, "regularPart", t.terminal33e9d3fc10());  // "Обновлен комментарий чека: "
    QString bold = d("comments");
    if (!ohTextEmpty(ohAt(data, "badgeString"))) bold += t.terminal33dbc3e551(d("badgeString"));  // " ИНФО: {0}"
    ohSet(parts, "boldPartTwo", bold);
  } else if (type == u"UPDATE_CHECK_DISCOUNT" || type == u"DELETE_CHECK_DISCOUNT") {
    ohCheckDiscountTexts(lookups, type, data, t, parts);
  } else if (type == u"ADD_SERVING_TO_CHECK") {
    ohSet(parts, "regularPart", t.terminal9e77a80222(d("servingNumber")));  // "Подача {0} добавлена в чек"
  } else if (type == u"DELETE_SERVING_FROM_CHECK") {
    ohSet(parts, "regularPart", t.terminalfbef83e8ae(d("servingNumber")));  // "Подача {0} удалена из чека"
  } else if (type == u"ADD_TABLE_PERSON_TO_SERVING") {
    ohSet(parts, "regularPart", t.terminal5f826f9dbc(d("tablePersonNumber"), d("servingNumber")));  // "Гость {0} добавлен в подачу {1}"
  } else if (type == u"DELETE_TABLE_PERSON_FROM_SERVING") {
    ohSet(parts, "regularPart", t.terminal6ca21b39ec(d("tablePersonNumber"), d("servingNumber")));  // "Гость {0} удалён из подачи {1}"
  } else if (type == u"ADD_PRODUCT_TO_CHECK") {
    ohLineChange(lookups, data, t, parts);
  } else if (type == u"DELETE_PRODUCT_FROM_CHECK") {
    // Without a stored name the sentence uses a generic word and is built in the regular part
    // alone.
    if (ohAt(data, "productName")) {
      ohSet(parts, "redPart", d("productName"));
      ohSet(parts, "regularPart", t.terminalf244bca188());  // " полностью удалён(-а) из чека"
    } else {
      ohSet(parts, "regularPart", t.terminal638867d510() + t.terminalf244bca188());  // "Товар"
    }
  } else if (type == u"SEND_CHECK_TO_KITCHEN") {
    ohSet(parts, "regularPart", t.terminal9b1b920e0e());  // "Чек отправлен на кухню"
  } else if (type == u"CHECK_PRINT_PRECHECK") {
    ohSet(parts, "regularPart", t.terminal0c843188c4());  // "Напечатан "
    ohSet(parts, "boldPartTwo", t.terminal21935ff57d());  // "пречек"
  } else if (type == u"CANCEL_PRECHECK") {
    ohSet(parts, "redPart", t.terminal97833dee5d());      // "Отменён "
    ohSet(parts, "regularPart", t.terminal21935ff57d());  // "пречек"
  } else if (type == u"MAKE_CHECK_EDITABLE") {
    ohSet(parts, "regularPart", t.terminale8c44e8f8d());  // "Включено редактирование подачи."
  } else if (type == u"CHECK_PAY") {
    const Json* check = ohAt(data, "check");
    double prepaid = 0;
    // The prepaid sums of all fiscal groups are added up, because one check may be split into
    // several groups. The green text appears only if the sum is above zero.
    if (const Json* groups = ohAt(check, "fiscalGroups"); groups && groups->is_array())
      for (const Json& g : *groups) prepaid += ohNum(ohAt(ohAt(g, "paymentMethods"), "prepaid"));
    if (prepaid > 0) ohSet(parts, "greenPart", t.terminalc9d2608ee4(historyTwoDecimals(prepaid), symbol));  // " Учтена предоплата: {0} {1} "
    // A correction takes precedence over a partial payment, so a record marked as both is worded
    // as a correction.
    if (ohTrue(ohAt(check, "correctionCheck"))) ohSet(parts, "regularPart", t.terminale63803d48c());  // "Оформлен чек коррекции на сумму "
    else if (ohTrue(ohAt(data, "partialPayment"))) ohSet(parts, "regularPart", t.terminal3166858587());  // "Чек частично оплачен, внесено "
    else ohSet(parts, "regularPart", t.terminalb19a6bfd4f());  // "Чек закрыт с суммой "
    const Json* paid = ohAt(check, "checkPaidTotal");
    if (ohIsNumber(paid)) ohSet(parts, "boldPartTwo", historyTwoDecimals(paid->get<double>()) + QStringLiteral(" ") + symbol);
  } else if (type == u"MARK_PRODUCT_FINISHED") {
    ohSet(parts, "boldPartOne", t.terminala29a1fcbb3());  // "Отмечено готовым: "
    const Json* product = ohAt(data, "product");
    ohSet(parts, "regularPart", ohText(ohAt(product, "name")) + QStringLiteral(" x ") + ohText(ohAt(product, "quantity")));
  } else if (type == u"MARK_CHECK_FISCAL_PRINTED") {
    ohSet(parts, "regularPart", t.terminal7fb5e8cbf0());  // "Проверка фиск. чека завершена"
    ohSet(parts, "boldPartTwo", t.terminalb8fa38f44a());  // " успешно"
  } else if (type == u"MARK_CHECK_FISCAL_RETURNED") {
    QString red = ohTrue(ohAt(data, "fiscalCorrection")) ? t.terminal3430aebac0()   // "Оформлена возвратная коррекция чека"
                                                         : t.terminalecb256a1ec();  // "Оформлен возврат чека"
    std::optional<double> amount = fiscalReturnIncrease;
    // An amount stored in the record itself replaces the calculated increase. With neither of
    // them, the text is shown without a sum.
    if (const Json* ra = ohAt(data, "returnAmount"); ohIsNumber(ra)) amount = ra->get<double>();
    if (amount) red += t.terminal3e6eedc99a(historyTwoDecimals(*amount), symbol);  // " на сумму {0} {1}"
    ohSet(parts, "redPart", red);
  } else if (type == u"MARK_CHECK_DELETED") {
    ohSet(parts, "redPart", t.terminald7e282c945());  // "Чек удалён"
  }
  return parts;
}

// Returns one parts object for each change found, so an empty result is normal and adds no line to
// the history.
std::vector<Json> getReservationOperationText(const Json& record, const l10n::AppLocalizations* catalog,
                                              const QString& currencyCode) {
  const l10n::AppLocalizations& t = ohCatalog(catalog);
  std::vector<Json> out;
  const QString type = ohText(ohAt(record, "type"));
  if (type == u"CREATE_RESERVATION") return out;
  // A failed operation shows only its error; the snapshots are not compared.
  if (const Json* error = ohAt(record, "error")) {
    out.push_back(ohPartsOf({{"redPart", ohText(error)}}));
    return out;
  }
  const Json* after = ohAt(record, "after");
  if (!after) return out;
  const Json* beforePtr = ohAt(record, "before");
  // A missing "before" becomes an empty object, so everything present in "after" reads as new. The
  // copy is held by a local because the comparisons keep pointers into it.
  const Json before = beforePtr && beforePtr->is_object() ? *beforePtr : ohEmptyMap();
  const QString symbol = ohSymbol(currencyCode);
  if (type == u"UPDATE_RESERVATION") {
    ohUpdateReservation(before, *after, t, out);
  } else if (type == u"CHANGE_RESERVATION_STATUS") {
    const QString o = ohText(ohAt(before, "status"));
    const QString n = ohText(ohAt(*after, "status"));
    // Only the four statuses below have a wording; a change to another one gives no text.
    if (o != n) {
      if (n == u"cancelled") out.push_back(ohPartsOf({{"redPart", t.terminalba3f9cd813()}}));  // "Бронирование отменено"
      else if (n == u"no_show") out.push_back(ohPartsOf({{"redPart", t.terminal104069beaf()}}));  // "Гости не пришли"
      else if (n == u"confirmed") out.push_back(ohPartsOf({{"regularPart", t.terminal009bb952f0()}}));  // "Бронирование подтверждено"
      else if (n == u"draft") out.push_back(ohPartsOf({{"regularPart", t.terminal488caa08b9()}}));  // "Бронирование возвращено в черновик"
    }
  } else if (type == u"SEAT_RESERVATION") {
    // Seating is reported only when the linked check changed, so the record gives nothing if both
    // snapshots name the same check.
    if (ohText(ohAt(before, "checkTechnicalName")) != ohText(ohAt(*after, "checkTechnicalName"))) {
      QString regular;
      if (ohText(ohAt(*after, "type")) == u"order") {
        regular = t.terminal327e10ccb8();  // "Чек открыт"
      } else {
        const QString table = ohText(ohAt(*after, "tableName"));
        regular = t.terminalb65af8d6ec(table.isEmpty() ? QString() : t.terminalb62471d092(table));  // "Гости посажены{0}" / " за стол {0}"
      }
      const QString human = ohText(ohAt(*after, "checkHumanName"));
      out.push_back(ohPartsOf({{"regularPart", regular},
                               {"boldPartTwo", human.isEmpty() ? QString() : t.terminaled88504249(human)}}));  // ". Чек № {0}"
    }
  } else if (type.startsWith(QStringLiteral("RESERVATION_CHECK_"))) {
    QString human = ohText(ohAt(*after, "checkHumanName"));
    // The check's name may be gone from the later snapshot, so the earlier one is tried before
    // falling back to the word without a number.
    if (human.isEmpty()) human = ohText(ohAt(before, "checkHumanName"));
    const QString name = human.isEmpty() ? t.terminal29effce436() : t.terminal77ed661fc3(human);  // "Чек" / "Чек № {0}"
    if (type == u"RESERVATION_CHECK_COMPLETED") {
      out.push_back(ohPartsOf({{"regularPart", t.terminal391106b416(name)}}));  // "{0} закрыт, бронирование завершено"
    } else if (type == u"RESERVATION_CHECK_DELETED") {
      out.push_back(ohPartsOf({{"redPart", t.terminal0e7fcc09d4(name)}, {"regularPart", t.terminalaca5c1e5c9()}}));  // "{0} удалён" / ", бронирование снова подтверждено"
    } else if (type == u"RESERVATION_CHECK_RESTORED") {
      out.push_back(ohPartsOf({{"regularPart", t.terminal182ca6d55e(name)}}));  // "{0} восстановлен"
    }
  } else if (type == u"PRINT_RESERVATION_PREORDER") {
    out.push_back(ohPartsOf({{"regularPart", t.terminaldbd4a6ab9a()}}));  // "Предзаказ отправлен на печать на кухню"
  } else if (type == u"PRINT_RESERVATION_PRECHECK") {
    out.push_back(ohPartsOf({{"regularPart", t.terminal8d00ecec98()}}));  // "Пречек бронирования отправлен на печать"
  } else if (type == u"UPDATE_RESERVATION_PREPAYMENT") {
    ohPrepayments(before, *after, t, symbol, out);
  } else if (type == u"UPDATE_RESERVATION_PREORDER") {
    ohPreorder(before, *after, t, symbol, out);
  }
  return out;
}

namespace {

// Chooses the formatter and also which id decides ownership of a record. The suffix test covers
// names that end in "_RESERVATION"; the list holds those that continue after that word, so a new
// type of that kind has to be added to it.
bool ohIsReservationType(const QString& type) {
  static const QStringList exact = {
      QStringLiteral("CHANGE_RESERVATION_STATUS"),     QStringLiteral("PRINT_RESERVATION_PREORDER"),
      QStringLiteral("PRINT_RESERVATION_PRECHECK"),    QStringLiteral("UPDATE_RESERVATION_PREORDER"),
      QStringLiteral("CREATE_RESERVATION_PREPAYMENT"), QStringLiteral("UPDATE_RESERVATION_PREPAYMENT")};
  return type.endsWith(QStringLiteral("_RESERVATION")) || exact.contains(type) ||
         type.startsWith(QStringLiteral("RESERVATION_CHECK_"));
}

}  // namespace

// Expects the newest record first and keeps that order in the result. An entry belonging to the
// given check or reservation has no label; the others carry one, if stored, to show where they
// come from.
std::vector<Json> getOperationHistory(const HistoryLookups& lookups, const std::vector<Json>& records,
                                      const std::optional<QString>& checkTechnicalName,
                                      const std::optional<QString>& reservationId,
                                      const l10n::AppLocalizations* catalog) {
  const l10n::AppLocalizations& t = ohCatalog(catalog);
  // Each return's increase of its check's cumulative returned amount, walked oldest first.
  std::vector<std::optional<double>> increases(records.size());
  std::map<QString, double> lastTotal;
  // Counts down with an unsigned index: the test reads i before the decrement, so the body sees
  // size - 1 down to 0 and an empty list is skipped.
  for (size_t i = records.size(); i-- > 0;) {
    const Json& r = records[i];
    if (ohText(ohAt(r, "type")) != u"MARK_CHECK_FISCAL_RETURNED") continue;
    const Json* data = ohAt(r, "operationData");
    // The check's name is looked for in three places, from the record itself down to the stored
    // check. Without a name or a numeric total, the return cannot be placed in a sequence and gets
    // no increase.
    QString key = ohText(ohAt(r, "checkTechnicalName"));
    if (key.isEmpty()) key = ohText(ohAt(data, "checkTechnicalName"));
    if (key.isEmpty()) key = ohText(ohAt(ohAt(data, "check"), "checkTechnicalName"));
    const Json* total = ohAt(ohAt(data, "check"), "fiscalReturnAmount");
    if (key.isEmpty() || !ohIsNumber(total)) continue;
    const double value = total->get<double>();
    const auto seen = lastTotal.find(key);
    // The first return of a check is measured from 0: totals of 100 and then 250 give increases of
    // 100 and 150.
    const double increase = value - (seen == lastTotal.end() ? 0.0 : seen->second);
    // A total that went down gives no increase, but it still becomes the new base: after 250, a
    // total of 200 leaves the amount empty and a later 300 gives 100.
    if (increase >= 0) increases[i] = increase;
    lastTotal[key] = value;
  }

  std::vector<Json> entries;
  entries.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const Json& r = records[i];
    try {
      const QString type = ohText(ohAt(r, "type"));
      const bool reservation = ohIsReservationType(type);
      std::vector<Json> partsList;
      if (reservation) partsList = getReservationOperationText(r, &t, lookups.currencyCode);
      else partsList.push_back(getCheckOperationText(lookups, r, &t, increases[i]));
      // When the caller gives no id for this kind of record, nothing counts as its own and the
      // stored labels are shown.
      const bool own = reservation ? (reservationId && *reservationId == ohText(ohAt(r, "reservationId")))
                                   : (checkTechnicalName && *checkTechnicalName == ohText(ohAt(r, "checkTechnicalName")));
      // Stays JSON null for own records and for those without a label, so the key is present in
      // every entry.
      Json label;
      if (!own) {
        const Json* l = ohAt(r, "historyLabel");
        if (const std::optional<QString> text = _historyLabel(l ? std::optional<QString>(ohText(l)) : std::nullopt, &t))
          label = u8(*text);
      }
      // Uses the first time found, in this order; with none of them the entry gets a null time.
      const Json* when = ohAt(r, "historyDateTime");
      if (!when) when = ohAt(r, "localCreatedDateTime");
      if (!when) when = ohAt(r, "createdDateTime");
      // All texts of one record share its type, label and time, so a reservation update with three
      // changes gives three entries.
      for (Json& parts : partsList) {
        Json entry = Json::object();
        entry["textObject"] = std::move(parts);
        entry["type"] = u8(type);
        entry["historyLabel"] = label;
        entry["createdDateTime"] = when ? *when : Json();
        entries.push_back(std::move(entry));
      }
    } catch (const std::exception& e) {
      // A malformed record is left out; the others still show.
      debugLog(QStringLiteral("Could not read an operation record: ") + QString::fromUtf8(e.what()));
    }
  }
  return entries;
}

}  // namespace zelmora::checks
