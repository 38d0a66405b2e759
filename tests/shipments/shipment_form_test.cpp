// The shipment form's rules (VAT, validity, the completed date, the shipment
// as built) and its save against the cloud stand-in: the reply table, the
// single attempt and the look-up of an unknown outcome.

#include "stock/stock_cloud_fixture.h"

#include "cloud/shipment_endpoints.h"
#include "services/shipments/shipment_costs.h"
#include "services/shipments/shipment_form.h"
#include "services/shipments/shipment_saving.h"
#include "services/shipments/shipments_repository.h"
#include "services/stock/stock_document_submission.h"

#include <nlohmann/json.hpp>

#include <QTemporaryDir>

namespace zelmora::testing {
namespace {

using shipments::ShipmentCosts;
using shipments::ShipmentForm;
using shipments::ShipmentSaveReply;
namespace sh = standin::shipments;

// Builds a line as the form keeps it, with an id made from the name ("a" gives "id-a") and a null
// taxType when no rate is passed. The derived amounts come from recalculateItem, so a test that
// later changes quantity or cost by hand leaves the old totals in place.
Json pricedLine(const char* name, double quantity, double cost, std::optional<double> taxType = std::nullopt) {
  Json line{{"ingredientId", std::string("id-") + name}, {"ingredientName", name}, {"measurementItemId", "kg"},
            {"quantity", quantity}, {"baseCost", cost}, {"taxType", taxType ? Json(*taxType) : Json()},
            {"hidden", false}};
  ShipmentCosts::recalculateItem(line);
  return line;
}

// A form that passes the validity check at the given now, so a test can spoil one field and know
// what made it fail. The date carries only the day and the time sits in the hour and minute texts;
// together they give now cut to the minute. The two lines come to 2 × 50 and 4 × 25, 200 in all.
ShipmentForm filledForm(const DateTime& now) {
  ShipmentForm f;
  f.documentNumber = u"УПД-1"_qs;
  f.hour = QString::number(now.hour());
  f.minute = QString::number(now.minute());
  f.shipmentDate = DateTime::local(now.year(), now.month(), now.day());
  f.organizationId = u"demo-org-1"_qs;
  f.businessUnitId = u"bu"_qs;
  f.counteragentId = u"ca"_qs;
  f.shipmentCategoryId = u"cat"_qs;
  f.shipmentItems = Json::array({pricedLine("Молоко", 2, 50), pricedLine("Хлеб", 4, 25)});
  return f;
}

TEST(ShipmentFormRules, VatIsSummedInCentsAndDeliveryIsSpreadOnEveryChange) {
  ShipmentForm f;
  // The VAT of the lines is 0.5 × 0.2 = 0.1 and 1 × 0.2 = 0.2. Added as doubles these give
  // 0.30000000000000004, which would show in the text, hence the sum in cents.
  f.shipmentItems = Json::array({pricedLine("a", 1, 0.5, 0.2), pricedLine("b", 1, 1, 0.2)});
  f.recalculateShipmentNds();
  EXPECT_EQ(f.shipmentNds, u"0.3"_qs) << "0.1 + 0.2 in cents";
  f.removeLine(0);
  EXPECT_EQ(f.shipmentNds, u"0.2"_qs);
  // The second line is still at index 1 after the first removal: a removed line is hidden in
  // place, so the positions of the others do not shift.
  f.removeLine(1);
  EXPECT_EQ(f.shipmentNds, u"0"_qs) << "no visible line with VAT";

  ShipmentForm d;
  // The lines cost 300, 400 and 300, so a delivery of 250 is split by cost as 250 × 300 / 1000 =
  // 75, then 100, then 75. The decimal comma of the typed text is accepted.
  d.shipmentItems = Json::array({pricedLine("a", 3, 100), pricedLine("b", 4, 100), pricedLine("c", 3, 100)});
  d.setDeliveryText(u"250,00"_qs);
  EXPECT_EQ(d.shipmentDeliveryCost(), 250);
  EXPECT_EQ(d.shipmentItems[0]["spreadedDeliveryCost"], 75.0);
  EXPECT_EQ(d.shipmentItems[1]["spreadedDeliveryCost"], 100.0);
  EXPECT_EQ(d.shipmentItems[2]["spreadedDeliveryCost"], 75.0);
  EXPECT_EQ(d.getTotalCost(), 1250);
  d.deliveryIncludedInTotal = false;
  EXPECT_EQ(d.getTotalCost(), 1000) << "the shares stay on the lines, the total leaves them out";
  // With the 400 line gone, two lines of 300 remain and each takes half of the 250. Nothing but
  // the removal is called here, so removeLine has to spread the delivery again itself.
  d.removeLine(1);
  EXPECT_EQ(d.shipmentItems[0]["spreadedDeliveryCost"], 125.0) << "respread over the rest";
  // The VAT is set by hand to a value the lines would not give, so a recalculation hidden in the
  // delivery change would be noticed. An emptied delivery text counts as 0 and clears the shares.
  d.shipmentNds = u"7"_qs;
  d.setDeliveryText(QString());
  EXPECT_EQ(d.shipmentNds, u"7"_qs) << "a delivery change never touches the VAT";
  EXPECT_EQ(d.shipmentItems[0]["spreadedDeliveryCost"], 0.0);
  d.addShipmentItemStub();
  EXPECT_EQ(d.shipmentItems.back().size(), 9u);
}

TEST(ShipmentFormRules, ValidityWithTimesInRangeAndTheCompletedDateChecked) {
  // Noon leaves room on both sides within the same day, so hour 13 is in the future only through
  // its time and not through its date.
  const DateTime now = DateTime::local(2024, 3, 5, 12, 0);
  EXPECT_TRUE(filledForm(now).isShipmentValid(now));
  struct Case {
    const char* name;
    std::function<void(ShipmentForm&)> change;
  };
  // Each change breaks one rule of a form that is otherwise valid. The quantity of 0 leaves the
  // line total at its earlier 100, and the total of 0 leaves the quantity at 2, so the two checks
  // are proved apart from each other.
  const Case invalid[] = {
      {"no document number", [](ShipmentForm& f) { f.documentNumber.clear(); }},
      {"hour 25", [](ShipmentForm& f) { f.hour = u"25"_qs; }},
      {"minute 75", [](ShipmentForm& f) { f.minute = u"75"_qs; }},
      {"hour 7.5", [](ShipmentForm& f) { f.hour = u"7.5"_qs; }},
      {"an empty minute", [](ShipmentForm& f) { f.minute.clear(); }},
      {"today at a later hour", [](ShipmentForm& f) { f.hour = u"13"_qs; }},
      {"366 days ago", [now](ShipmentForm& f) { f.shipmentDate = now.addSeconds(-366 * 86400); }},
      {"no supplier", [](ShipmentForm& f) { f.counteragentId.reset(); }},
      {"an empty category", [](ShipmentForm& f) { f.shipmentCategoryId.clear(); }},
      {"only hidden lines", [](ShipmentForm& f) { for (Json& l : f.shipmentItems) l["hidden"] = true; }},
      {"no lines", [](ShipmentForm& f) { f.shipmentItems = Json::array(); }},
      {"a line of quantity 0", [](ShipmentForm& f) { f.shipmentItems[0]["quantity"] = 0; }},
      {"a line without a unit", [](ShipmentForm& f) { f.shipmentItems[1]["measurementItemId"] = nullptr; }},
      {"a line total of 0", [](ShipmentForm& f) { f.shipmentItems[0]["totalItemCost"] = 0; }},
      {"a negative delivery", [](ShipmentForm& f) { f.deliveryCost = u"-1"_qs; }},
  };
  for (const Case& c : invalid) {
    // A fresh form for each case, or the damage of one case would make the next one fail for the
    // wrong reason.
    ShipmentForm f = filledForm(now);
    c.change(f);
    EXPECT_FALSE(f.isShipmentValid(now)) << c.name;
  }
  // The counterparts of the cases above: 364 days is still accepted where 366 is not, a bad line
  // stops counting once hidden, a leading zero in the hour is fine, and the delivery may use a
  // decimal comma.
  const Case valid[] = {
      {"364 days ago", [now](ShipmentForm& f) { f.shipmentDate = now.addSeconds(-364 * 86400); }},
      {"a hidden bad line", [](ShipmentForm& f) { f.shipmentItems[0]["quantity"] = 0; f.shipmentItems[0]["hidden"] = true; }},
      {"hour 07", [](ShipmentForm& f) { f.hour = u"07"_qs; }},
      {"delivery 12,5", [](ShipmentForm& f) { f.deliveryCost = u"12,5"_qs; }},
  };
  for (const Case& c : valid) {
    ShipmentForm f = filledForm(now);
    c.change(f);
    EXPECT_TRUE(f.isShipmentValid(now)) << c.name;
  }
  // Only the hour is moved, from 12 to 13 on the same day, so a warning that looked at the day
  // alone would stay silent.
  ShipmentForm late = filledForm(now);
  late.hour = u"13"_qs;
  EXPECT_TRUE(late.showsDateWarning(now)) << "the warning judges the completed date too";
}

TEST(ShipmentFormRules, TheShipmentAsBuiltAndTheFormAfterASave) {
  const DateTime now = DateTime::local(2024, 3, 5, 12, 0);
  ShipmentForm f = filledForm(now);
  // The hidden line costs 10; if it were counted, the total checked below would be 210 instead of
  // 200.
  f.shipmentItems.push_back(pricedLine("Скрытая", 1, 10));
  f.shipmentItems.back()["hidden"] = true;
  f.setDeliveryText(u"50"_qs);
  f.shipmentNds = u"12,5"_qs;
  f.warehouseId = u"wh"_qs;
  f.counteragentName = u"ООО Ромашка"_qs;
  // The completed date is optional and is dereferenced unchecked; it exists here because
  // filledForm sets the day, hour and minute.
  const DateTime completed = *f.completedShipmentDate();
  // The form holds the warehouse "wh" while the argument holds "wh-resolved": the one passed in
  // goes into the shipment, and the form's own stays untouched, as the check after clearing shows.
  const Json s = f.buildShipment({.cloudPrefix = u"demo"_qs, .warehouseId = u"wh-resolved"_qs}, completed);
  EXPECT_EQ(s["shipmentTotal"], 200.0) << "never with the delivery";
  EXPECT_EQ(s["shipmentDeliveryCost"], 50.0);
  EXPECT_EQ(s["shipmentDeliveryIncludedInTotal"], true);
  EXPECT_EQ(s["shipmentNds"], 12.5);
  EXPECT_EQ(s["warehouseId"], "wh-resolved");
  EXPECT_EQ(s["ingredients"].size(), 2u) << "hidden lines are never sent";
  EXPECT_EQ(s["ingredients"][0]["hidden"], false) << "sent lines keep every key";
  // Json() is null, so these keys must be present with a null value. The shipment is const, so
  // reading a key cannot add it.
  EXPECT_EQ(s["recognitionResultId"], Json());
  EXPECT_EQ(s["recognitionOperationNumber"], Json());
  EXPECT_EQ(s["shipmentDate"], "2024-03-05 12:00:00.000");
  // Unlike the null keys above, these must not appear in the shipment at all.
  for (const char* key : {"_id", "paymentNumber", "updatedDate", "paid", "paymentDate"})
    EXPECT_FALSE(s.contains(key)) << key;
  // An empty VAT text is sent as the number 0, neither null nor left out.
  f.shipmentNds.clear();
  EXPECT_EQ(f.buildShipment({}, completed)["shipmentNds"], 0.0);

  // Clearing empties the typed texts, the lines and the supplier's id but keeps the supplier's
  // name and the warehouse. The date goes back to the first day of 1970 with the time 12:00, which
  // is the time of the completed date here.
  f.clearAfterSave(completed);
  EXPECT_TRUE(f.documentNumber.isEmpty() && f.hour.isEmpty() && f.deliveryCost.isEmpty());
  EXPECT_TRUE(f.shipmentItems.empty());
  EXPECT_FALSE(f.counteragentId);
  EXPECT_EQ(f.counteragentName, u"ООО Ромашка"_qs) << "the name stays";
  EXPECT_EQ(f.warehouseId, u"wh"_qs);
  EXPECT_EQ(f.shipmentDate, DateTime::local(1970, 1, 1, 12, 0));
}

TEST(ShipmentFormRules, TheReplyTable) {
  struct Case {
    std::optional<Json> body;
    ShipmentSaveReply reply;
  };
  // The order of the checks matters: with both flags set, the duplicate wins over the missing
  // number. A body without statusCode, a body that is not an object and no body at all end as
  // Failed and must not throw.
  const Case cases[] = {
      {Json{{"statusCode", 200}}, ShipmentSaveReply::Saved},
      {Json{{"statusCode", 400}, {"existsInShipments", true}, {"noDocumentNumber", true}}, ShipmentSaveReply::Duplicate},
      {Json{{"statusCode", 400}, {"noDocumentNumber", true}}, ShipmentSaveReply::NoDocumentNumber},
      {Json{{"statusCode", 400}}, ShipmentSaveReply::Incomplete},
      {Json{{"statusCode", 302}}, ShipmentSaveReply::Failed},
      {Json{{"ok", true}}, ShipmentSaveReply::Failed},
      {Json::array(), ShipmentSaveReply::Failed},
      {std::nullopt, ShipmentSaveReply::Failed},
  };
  for (const Case& c : cases) {
    // The body is printed on a mismatch because the cases have no names; a missing body needs its
    // own word, as there is nothing to dereference.
    EXPECT_EQ(shipments::classifyShipmentSaveReply(c.body), c.reply) << (c.body ? jsonText(*c.body) : "none");
  }
}

class ShipmentSavingTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    sh::resetShipments(QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
  }
  void TearDown() override {
    sh::resetShipments();
    StockCloudTest::TearDown();
  }
  Json shipment(const char* number) {
    // Dated half an hour before the fake now, so the completed date lies in the past.
    ShipmentForm f = filledForm(clock.now().addMinutes(-30));
    f.documentNumber = QString::fromUtf8(number);
    return f.buildShipment({.cloudPrefix = u"demo"_qs}, *f.completedShipmentDate());
  }
  // Waits until the save has finished and returns its reply, empty if there was none. Without a
  // saver of its own a test uses the fixture's, so consecutive saves go through the same object.
  std::optional<ShipmentSaveReply> save(const Json& s, std::optional<QString> photo = std::nullopt,
                                        shipments::ShipmentSaving* with = nullptr) {
    return runTask((with ? *with : saving).save(state->getCloudApiUrl(), u"demo"_qs, s, photo));
  }
  // Counts the stored shipments with this number by asking the cloud for a day on either side of
  // now. A failed look-up gives -1, so it cannot pass for a count of 0.
  int storedWith(const char* number) {
    int n = 0;
    const auto rows = runTask(saving.repository().loadShipmentRowsByToken(
        state->getCloudApiUrl(), clock.now().addSeconds(-86400), clock.now().addSeconds(86400)));
    if (!rows || !*rows) return -1;
    for (const Json& row : **rows)
      if (row.value("documentNumber", Json()) == number) ++n;
    return n;
  }
  shipments::ShipmentSaving saving;
};

TEST_F(ShipmentSavingTest, EveryReplyEndsTheSaveWithItsText) {
  struct Case {
    const char* name;
    sh::ShipmentPostReply reply;
    ShipmentSaveReply expected;
    int lookUps;  // GET /shipment asked after the POST
  };
  // A look-up follows only where the answer leaves the outcome open: HTTP 500 and a body that
  // cannot be read. A readable body, even with statusCode 302, is an answer in itself and is not
  // followed by a query.
  const Case cases[] = {
      {"both flags", {.body = Json{{"statusCode", 400}, {"existsInShipments", true}, {"noDocumentNumber", true}}},
       ShipmentSaveReply::Duplicate, 0},
      {"no number", {.body = Json{{"statusCode", 400}, {"noDocumentNumber", true}}}, ShipmentSaveReply::NoDocumentNumber, 0},
      {"a plain 400", {.body = Json{{"statusCode", 400}}}, ShipmentSaveReply::Incomplete, 0},
      {"HTTP 500", {.status = 500, .body = Json{{"statusCode", 500}}}, ShipmentSaveReply::Failed, 1},
      {"statusCode 302", {.body = Json{{"statusCode", 302}}}, ShipmentSaveReply::Failed, 0},
      {"a 200 that is not JSON", {}, ShipmentSaveReply::Failed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sh::resetShipments(QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
    sh::scriptShipmentPostReplies({c.reply});
    shipments::ShipmentSaving fresh;  // no unknown outcome of an earlier case to settle first
    const auto got = save(shipment("Н-1"), std::nullopt, &fresh);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.expected);
    // Holds for the two open outcomes as well: the shipment is looked up, not posted a second
    // time, since a second post could store it twice.
    EXPECT_EQ(sh::postedShipments().size(), 1u) << "one attempt";
    EXPECT_EQ(int(sh::shipmentQueries().size()), c.lookUps);
  }
}

TEST_F(ShipmentSavingTest, AShipmentWhoseAnswerIsLostIsFoundNotSentAgain) {
  // Stored, then the answer is lost: the look-up finds it at once.
  sh::scriptShipmentPostReplies({{.status = 502, .store = true}});
  EXPECT_EQ(save(shipment("Н-2")), ShipmentSaveReply::Saved);
  EXPECT_EQ(sh::postedShipments().size(), 1u);
  EXPECT_FALSE(shipments::ShipmentSaving::keptShipment(u"demo"_qs)) << "settled, nothing kept";

  // Not stored and the link dropped: the generic text, the form kept; the
  // second save sends, and a duplicate answer then is checked first.
  sh::resetShipments(QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
  sh::scriptShipmentPostReplies({{.dropConnection = true}});
  // The same shipment is used for all the saves below, so the number and the day match each time.
  const Json third = shipment("Н-3");
  EXPECT_EQ(save(third), ShipmentSaveReply::Failed);
  EXPECT_TRUE(shipments::ShipmentSaving::keptShipment(u"demo"_qs)) << "kept across a restart";
  // This reply stores the shipment and still calls it a duplicate, as a cloud would that already
  // has it from the dropped attempt. Because the earlier outcome was unknown, the save looks the
  // shipment up, finds it and reports Saved.
  sh::scriptShipmentPostReplies({{.body = Json{{"statusCode", 400}, {"existsInShipments", true}}, .store = true}});
  EXPECT_EQ(save(third), ShipmentSaveReply::Saved) << "the duplicate is our own shipment";
  EXPECT_EQ(storedWith("Н-3"), 1);

  // A real duplicate without an unknown outcome before it shows its text.
  EXPECT_EQ(save(third), ShipmentSaveReply::Duplicate);
  EXPECT_EQ(storedWith("Н-3"), 1);
}

TEST_F(ShipmentSavingTest, ThePhotoTravelsInBase64AndAnUnreadableOneIsLeftOut) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"p.jpg"_qs);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The leading bytes are not valid UTF-8, so they could not go into a JSON string as they are;
  // Base64 has to carry them unchanged.
  file.write("\xff\xd8\xff photo");
  // Closed before the save, so that the bytes are on disk when the path is read.
  file.close();
  EXPECT_EQ(save(shipment("Н-4"), path), ShipmentSaveReply::Saved);
  EXPECT_EQ(sh::postedShipments().back()["imageString"], QByteArray("\xff\xd8\xff photo").toBase64().toStdString());
  EXPECT_TRUE(sh::postedShipments().back()["deviceTimezone"].is_string());
  // The file was never created. The shipment is still saved, and its imageString is null rather
  // than an empty text.
  EXPECT_EQ(save(shipment("Н-5"), dir.filePath(u"gone.jpg"_qs)), ShipmentSaveReply::Saved);
  EXPECT_EQ(sh::postedShipments().back()["imageString"], Json());
  EXPECT_EQ(save(shipment("")), ShipmentSaveReply::NoDocumentNumber) << "the stand-in's own check";
  // Sent without the photo this time, so the picture plays no part in what counts as a duplicate.
  EXPECT_EQ(save(shipment("Н-4")), ShipmentSaveReply::Duplicate) << "same number and day";
}

}  // namespace
}  // namespace zelmora::testing
