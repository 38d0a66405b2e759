/*
 * Works out what a guest bill shows and what the printing device's reply means. precheckLines
 * walks the servings and their guests and has each line copied and priced by
 * prepareProductForPrecheck, which asks precheckWinningDiscount for the one discount to name.
 * precheckPayload then joins those lines, the check and the device into JSON, and
 * readPrecheckAnswer sorts the reply into failed, printed or reported. The functions keep no state
 * between calls, and prices are written to copies, so the open check is not altered.
 */
#include "services/kitchen/kitchen_bill.h"

#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "services/checks/kitchen_side.h"
#include "services/kitchen/kitchen_check_parts.h"
#include "services/kitchen/kitchen_register_tickets.h"
#include "services/pricing/pricing_engine.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <cmath>

namespace zelmora::kitchen {

namespace {

double organizationLinePriceOfBill(const sales::Product& line, const std::optional<QString>& organization,
                                   double fallback) {
  // The organization's own price comes first, then the line's general price, then the fallback. An
  // organization listed without a value counts as not listed.
  if (organization && line.pricesPerOrganization) {
    if (const auto* v = line.pricesPerOrganization->find(*organization); v && *v) return (*v)->toDouble();
  }
  return line.price ? line.price->toDouble() : fallback;
}

double organizationOptionPriceOfBill(const sales::ModifierOption& option, const std::optional<QString>& organization) {
  if (organization) return option.addPriceIn(*organization);
  return option.addPrice ? option.addPrice->toDouble() : 0.0;
}

// One unit of the line with its chosen options, under `discount` or the personal discount.
double precheckLinePrice(const pricing::PricingEngine& engine, const sales::Product& line, const sales::Check& check,
                         const sales::Discount* discount, bool personalDiscount) {
  const std::optional<QString>& organization = engine.context().terminalOrganization;
  // The personal discount replaces the starting price, while a given discount is applied on top of
  // it. Callers pass one or the other, or neither for the plain price.
  double unit = personalDiscount ? engine.getProductPriceWithPersonalDiscount(line, check)
                                 : organizationLinePriceOfBill(line, organization, 0.01);
  if (discount) unit = pricing::PricingEngine::getPriceByDiscountType(unit, discount->amount.toDouble(), discount->type);
  // The maximum retail price is applied to the product alone; options are added afterwards and are
  // not held to it.
  double total = engine.applyProductMaximumRetailPrice(line, unit);
  for (const auto& group : line.modifiers) {
    if (!group) continue;
    for (const auto& option : group->options) {
      if (!option) continue;
      const double quantity = option->appliedQuantity ? option->appliedQuantity->toDouble() : 0.0;
      const double price = organizationOptionPriceOfBill(*option, organization);
      // Written as negated comparisons so that a NaN is skipped as well as zero and negative
      // values.
      if (!(quantity > 0) || !(price > 0)) continue;
      double optionPrice = price;
      // A personal discount covers options too; another discount does so only with
      // includeModifiers set, and a missing flag means no. If 10% comes off a unit of 100 with two
      // options at 20, the result is 90 + 40 = 130, or 90 + 36 = 126 with the flag.
      if (personalDiscount)
        optionPrice = engine.getModifierOptionPriceWithPersonalDiscount(*option, line, check);
      else if (discount && discount->includeModifiers.value_or(false))
        optionPrice = pricing::PricingEngine::getPriceByDiscountType(price, discount->amount.toDouble(), discount->type);
      total += optionPrice * quantity;
    }
  }
  return total;
}

// Used both to build the personal-discount record and to recognize it, so the two stay in step.
const char16_t* const personalDiscountNameOfBill = u"Персональная скидка";

std::shared_ptr<sales::Discount> personalDiscountRecordOfBill(const sales::Check& check) {
  auto d = std::make_shared<sales::Discount>();
  d->name = QString::fromUtf16(personalDiscountNameOfBill);
  d->type = QStringLiteral("percentage");
  // A check without a personal discount gives 0 here rather than an empty amount.
  d->amount = check.appliedPersonalDiscount ? *check.appliedPersonalDiscount : sales::Number(qint64(0));
  d->includeModifiers = true;
  d->automated = false;
  d->appliedQuantity = sales::Number(qint64(1));
  return d;
}

// The record above and nothing else: a catalog discount carries its id.
bool isPersonalDiscountRecordOfBill(const sales::Discount& d) {
  // Has to match personalDiscountRecordOfBill: if that function began to fill one of these fields,
  // its record would no longer be recognized.
  return !d.id && !d.available && !d.minCheckTotal && !d.appliedTotalCents && !d.appliedProductQuantity &&
         d.name == QStringView(personalDiscountNameOfBill);
}

// A bill line as the register reads it. The personal-discount record has no id
// and no other field, so its map holds the keys it names and no nulls.
Json precheckLineJson(const sales::Product& line) {
  Json json = line.toJson();
  if (line.appliedDiscount && isPersonalDiscountRecordOfBill(*line.appliedDiscount)) {
    Json& discount = json["appliedDiscount"];
    discount.erase("_id");
    discount.erase("available");
  }
  return json;
}

// The result is a JSON string that contains the array's text, not an array. Null lines are left
// out.
Json precheckLinesText(const sales::ProductList& lines) {
  Json list = Json::array();
  for (const auto& line : lines)
    if (line) list.push_back(precheckLineJson(*line));
  return Json(jsonText(list));
}

}  // namespace

// ---- Texts -----------------------------------------------------------------------

QString precheckStaffUnknownText() {
  return QStringLiteral(
      "Сотрудник, открывший чек, не найден. Выполните авторизацию через пин-код и повторите действие.");
}

QString precheckFailedText() { return QStringLiteral("При печати пречека произошла ошибка. Попробуйте ещё раз."); }

QString precheckPaperText() {
  return QStringLiteral(
      "При печати пречека произошла ошибка - закончилась бумага или открыта крышка. Попробуйте ещё раз.");
}

QString bluetoothPermissionsText() {
  return QStringLiteral(
      "Не удалось получить разрешения для работы по Bluetooth.\nПроверьте настройки и перезапустите приложение.");
}

QString precheckReportedText(const QString& errorString) {
  // The full stop is added here, so errorString is expected without one at its end.
  return errorString + QStringLiteral(". Вы можете напечатать пречек позже из экрана 'Чеки'.");
}

// ---- Devices ---------------------------------------------------------------------

bool printsPrecheck(const sales::PrinterDevice& device, const std::optional<QString>& terminalOrganization,
                    bool boundToThisTerminal) {
  // A terminal without an organization matches no device, not even one that has no organization
  // either.
  if (!terminalOrganization || device.organizationId != terminalOrganization) return false;
  if (!device.printPrecheck.value_or(false)) return false;
  if (device.type == QLatin1String(labelPrinterType)) return false;
  // Binding matters for receipt printers only; the other remaining types print whether bound or
  // not.
  if (device.type == QLatin1String(receiptPrinterType) && !boundToThisTerminal) return false;
  return true;
}

// ---- Lines -------------------------------------------------------------------------

int precheckGuestsNumber(const sales::Check& check) {
  int guests = checks::maxGuestsNumber(check.servings);
  // If the servings go up to guest 2 and a line names guest 4, the answer is 4 in stacked mode and
  // 2 otherwise.
  if (pricing::PricingEngine::usesStackedDiscounts(check)) {
    for (const auto& line : check.productsOrdered) {
      if (!line) continue;
      // A line without a person counts as 0 and so cannot raise the number; a fraction is cut off.
      const int person = line->tablePersonNumber ? int(line->tablePersonNumber->toDouble()) : 0;
      if (person > guests) guests = person;
    }
  }
  return guests;
}

// Prices one unit of the line, options included, under each candidate separately and keeps the
// winner; the discounts are not combined. With plain 100, personal 95, the line's 90 and the
// check's 92, the line's discount is returned.
std::shared_ptr<sales::Discount> precheckWinningDiscount(const pricing::PricingEngine& engine,
                                                         const sales::Product& line, const sales::Check& check) {
  enum class Source { none, personal, line, check };
  const double plain = precheckLinePrice(engine, line, check, nullptr, false);
  const double personal = precheckLinePrice(engine, line, check, nullptr, true);
  // Ties keep the earlier source: none, personal, the line's, the check's.
  Source source = Source::none;
  double best = plain;
  if (personal < plain) {
    source = Source::personal;
    best = personal;
  }
  const auto& own = line.appliedDiscount;
  // A discount stored on the line competes only if it has been applied to some quantity and is not
  // a check discount.
  if (own && own->appliedQuantity.toDouble() > 0 && !own->isCheckDiscount()) {
    const double price = precheckLinePrice(engine, line, check, own.get(), false);
    // A negative amount wins whatever its price; comparing prices alone could drop it.
    if (own->amount.toDouble() < 0 || price < best) {
      source = Source::line;
      best = price;
    }
  }
  const auto& chosen = check.appliedDiscount;
  // The discount chosen for the check counts only for products it is assigned to. Being tested
  // last, it replaces even a negative line discount when its own amount is negative or its price
  // is lower than best.
  if (chosen && !chosen->isCheckDiscount() && engine.isDiscountAssignedToProduct(line, chosen->id)) {
    const double price = precheckLinePrice(engine, line, check, chosen.get(), false);
    // best is not updated because nothing reads it after this step.
    if (chosen->amount.toDouble() < 0 || price < best) source = Source::check;
  }
  switch (source) {
    case Source::personal:
      return personalDiscountRecordOfBill(check);
    case Source::line:
      // Copied so that later changes to the bill's line do not reach the discount held by the
      // check.
      return own->makeCopy();
    case Source::check:
      return chosen->makeCopy();
    case Source::none:
      break;
  }
  return nullptr;
}

std::shared_ptr<sales::Product> prepareProductForPrecheck(const pricing::PricingEngine& engine,
                                                          const std::shared_ptr<sales::Product>& line,
                                                          const sales::Check& check,
                                                          const sales::Number& tablePersonNumber) {
  std::shared_ptr<sales::Product> copy = line->makeCopy();
  // In stacked mode the copy keeps the prices and options it came with; only the guest is set and
  // the discount removed, so no winner is searched for.
  if (pricing::PricingEngine::usesStackedDiscounts(check)) {
    copy->appliedDiscount = nullptr;
    copy->tablePersonNumber = tablePersonNumber;
    return copy;
  }
  // Prices are read from the check's own line, which the engine knows in its check.
  copy->price = sales::Number(engine.getProductPriceWithoutDiscount(*line));
  copy->priceWithDiscounts = sales::Number(engine.getProductPriceWithDiscount(line, check));
  copy->appliedDiscount = precheckWinningDiscount(engine, *line, check);
  copy->tablePersonNumber = tablePersonNumber;
  const std::optional<QString>& organization = engine.context().terminalOrganization;
  // Walks the copy and the original side by side, so it depends on makeCopy() keeping groups and
  // options in order. Results go to the copy, while the engine is asked about the original.
  for (std::size_t g = 0; g < copy->modifiers.size() && g < line->modifiers.size(); ++g) {
    const auto& group = copy->modifiers[g];
    const auto& original = line->modifiers[g];
    if (!group || !original) continue;
    for (std::size_t o = 0; o < group->options.size() && o < original->options.size(); ++o) {
      const auto& option = group->options[o];
      if (!option) continue;
      const double addPrice = organizationOptionPriceOfBill(*option, organization);
      // Overwrites the general price with the organization's, so addPrice has to be read before
      // this line.
      option->addPrice = sales::Number(addPrice);
      // An option that costs nothing or less gets 0 here without asking the engine.
      option->addPriceWithDiscounts =
          sales::Number(addPrice <= 0 ? 0.0 : engine.getModifierOptionPriceWithDiscount(line, original->options[o], &check));
    }
  }
  return copy;
}

sales::ProductList precheckLines(const pricing::PricingEngine& engine, const sales::Check& check) {
  // These are the check's own line objects, not copies, so a caller that changes them changes the
  // check.
  if (check.servings.empty()) return check.productsOrdered;
  sales::ProductList lines;
  for (const auto& serving : check.servings) {
    if (!serving) continue;
    forEachServingGuestLine(check, *serving, [&](const std::shared_ptr<sales::Product>& line, const sales::Number& person) {
      // Each visit makes a new copy, so a line shared by several guests can carry a different
      // person number under each.
      lines.push_back(prepareProductForPrecheck(engine, line, check, person));
    });
  }
  return lines;
}

// ---- Tips QR -----------------------------------------------------------------------

QString tipsQrImagePath() {
  // A variable holding only spaces counts as unset, and the system's documents folder is used.
  QString folder = qEnvironmentVariable("ZELMORA_DOCUMENTS_DIR").trimmed();
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return folder + QStringLiteral("/images/tips_qr_code.bmp");
}

bool isTipsQrImage(int statusCode, const QByteArray& body) {
  // Decoding the body catches an error page that arrives with status 200.
  return statusCode == 200 && !body.isEmpty() && !QImage::fromData(body).isNull();
}

// ---- Payload and answers ---------------------------------------------------------

Json precheckPayload(const sales::Check& check, const sales::PrinterDevice& device, const PrecheckPayloadInput& in) {
  // The register expects its keys in a fixed order, so the order of these assignments should be
  // kept.
  Json p = Json::object();
  p["fiscalIp"] = textOrNull(device.ipAddress);
  // The key is sent even when the device has no port, with null as its value.
  p["fiscalPort"] = device.port ? Json(*device.port) : Json(nullptr);
  p["guestsNumber"] = in.guestsNumber;
  p["organizationName"] = "";
  p["organizationInn"] = "";
  putKitchenCheckKeys(p, check, in.staffName, &in.reservationNumber, in.now, in.lines);
  // Assigned after the common keys so that the bill's lines, in text form, are the final value.
  p["productsOrdered"] = precheckLinesText(in.lines);  // in its place among the keys
  p["totalCost"] = in.totalCost;
  p["tipsQrCode"] = textOrNull(in.tipsQrCode);
  p["tipsQrCodeUrl"] = textOrNull(in.tipsQrCodeUrl);
  p["tipsNetmonetCode"] = textOrNull(in.tipsNetmonetCode);
  p["tipsSberCode"] = textOrNull(in.tipsSberCode);
  p["constructorQuantityMap"] = check.constructorQuantityMap ? *check.constructorQuantityMap : Json(nullptr);
  // The register's serialNumber key carries the device's macAddress.
  p["serialNumber"] = textOrNull(device.macAddress);
  return p;
}

PrecheckAnswer readPrecheckAnswer(const std::optional<QString>& reply) {
  PrecheckAnswer answer;
  // The answer starts as failed, so each early return up to the errorString check means a failed
  // print.
  if (!reply || *reply == QLatin1String("FAIL")) return answer;
  const std::optional<Json> decoded = tryParseJson(reply->toStdString());
  if (!decoded || !decoded->is_object()) return answer;
  // Tested before errorString, so a reply with both is failed, not reported. Only the boolean true
  // counts; 1 or "true" does not.
  if (decoded->value("printError", Json(false)) == Json(true)) return answer;
  const auto error = decoded->find("errorString");
  if (error != decoded->end() && !error->is_null()) {
    answer.kind = PrecheckAnswerKind::reported;
    // An error that is not a string is kept as its JSON text, so the number 12 becomes "12".
    answer.errorString = error->is_string() ? qs(error->get<std::string>()) : qs(error->dump());
    return answer;
  }
  // Reaching this point is enough for success: an empty object {} counts as printed.
  answer.kind = PrecheckAnswerKind::printed;
  const auto name = decoded->find("checkTechnicalName");
  // The name is optional; a missing or non-string value leaves it unset and the bill still counts
  // as printed.
  if (name != decoded->end() && name->is_string()) answer.checkTechnicalName = qs(name->get<std::string>());
  return answer;
}

}  // namespace zelmora::kitchen
