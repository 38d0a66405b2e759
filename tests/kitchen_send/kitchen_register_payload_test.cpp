// The register payloads of kitchen tickets: keys, order and kinds, and the
// values taken from the check.

#include "records/check.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "services/kitchen/kitchen_register_tickets.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::kitchen {
namespace {

// Builds the device that, with checkOfPayload and inputOfPayload, feeds the payload functions
// directly, with no relay box, clock or store involved. The tests start from these small values
// and set just what they are about. The Bluetooth address stays unset, and macAddress is what the
// payload carries as serialNumber.
sales::PrinterDevice atolOfPayload() {
  sales::PrinterDevice d;
  d.type = QStringLiteral("ATOL");
  d.name = QStringLiteral("Касса");
  d.ipAddress = QStringLiteral("127.0.0.5");
  d.port = 5555;
  d.macAddress = QStringLiteral("00106708123456");
  return d;
}

sales::Check checkOfPayload() {
  sales::Check c;
  c.checkTechnicalName = QStringLiteral("tech-1");
  c.checkHumanName = QStringLiteral("А-17");
  return c;
}

RegisterTicketInput inputOfPayload() {
  RegisterTicketInput in;
  in.servingNumber = 2;
  in.guestsNumber = 3;
  in.staffName = QStringLiteral("Анна");
  // Single-digit day, month, hour and minute: the ticket must read 05.03.24 09:07, with the zeros
  // kept.
  in.now = DateTime::local(2024, 3, 5, 9, 7, 0);
  auto line = std::make_shared<sales::Product>();
  line->name = QStringLiteral("Борщ");
  line->setQuantity(sales::Number(qint64(2)));
  in.lines = {line};
  return in;
}

// Returns the keys in iteration order. The comparisons with fullTicketKeys need Json to keep
// insertion order; an object sorted by key would start with badgeString instead of fiscalIp.
std::vector<std::string> keysOfPayload(const Json& j) {
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

// The 23 keys in the order the payload must have them. A key added to the ticket belongs here at
// its place, and the notification's key list and the 24 channel arguments in the kitchen send test
// follow from it.
const std::vector<std::string> fullTicketKeys = {
    "fiscalIp",      "fiscalPort",  "servingNumber",   "guestsNumber",     "staffName",
    "tableName",     "checkTechnicalName", "checkHumanName", "reservationNumber", "formattedDate",
    "makeUntilDateTimeFormatted", "online", "takeaway", "productsOrdered", "comments",
    "badgeString",   "electronicQueueNumber", "clientAddress", "clientPhone", "clientName",
    "orderNumber",   "constructorQuantityMap", "serialNumber"};

TEST(KitchenRegisterPayload, FullTicketKeysKindsAndDefaults) {
  const Json p = kitchenCheckPayload(checkOfPayload(), atolOfPayload(), inputOfPayload());
  EXPECT_EQ(keysOfPayload(p), fullTicketKeys);
  EXPECT_EQ(p["fiscalIp"], "127.0.0.5");
  EXPECT_TRUE(p["fiscalPort"].is_number_integer());
  EXPECT_EQ(p["servingNumber"], 2);
  EXPECT_EQ(p["guestsNumber"], 3);
  EXPECT_EQ(p["staffName"], "Анна");
  // The unset table name is sent as null under its key; online and takeaway come out as false and
  // 0 instead.
  EXPECT_TRUE(p["tableName"].is_null());
  EXPECT_TRUE(p["reservationNumber"].is_null());
  EXPECT_EQ(p["formattedDate"], "05.03.24 09:07");
  EXPECT_TRUE(p["makeUntilDateTimeFormatted"].is_null());
  EXPECT_EQ(p["online"], false);
  // nlohmann::json treats 0 and 0.0 as equal, so the kind needs a check of its own.
  EXPECT_TRUE(p["takeaway"].is_number_integer());
  EXPECT_EQ(p["takeaway"], 0);
  // The lines travel as JSON text inside the JSON payload and are parsed a second time;
  // get<std::string>() would throw on any other kind.
  ASSERT_TRUE(p["productsOrdered"].is_string());
  const Json lines = Json::parse(p["productsOrdered"].get<std::string>());
  ASSERT_TRUE(lines.is_array());
  EXPECT_EQ(lines[0]["name"], "Борщ");
  EXPECT_EQ(lines[0]["quantity"], 2);
  EXPECT_TRUE(p["electronicQueueNumber"].is_null());
  EXPECT_TRUE(p["orderNumber"].is_null());
  EXPECT_TRUE(p["constructorQuantityMap"].is_null());
  EXPECT_EQ(p["serialNumber"], "00106708123456");
}

TEST(KitchenRegisterPayload, ValuesTakenFromTheCheck) {
  sales::Check c = checkOfPayload();
  c.tableName = QStringLiteral("Стол 5");
  c.online = true;
  c.takeaway = sales::Number(qint64(2));
  c.comments = QStringLiteral("Без лука!\x1b@");  // registers get the text unsanitized
  c.electronicQueueNumber = sales::Number(qint64(42));
  c.onlineOrderNumber = sales::Number(qint64(1001));
  c.constructorQuantityMap = std::make_shared<Json>(Json{{"3", 2}});
  // A due time given in UTC prints the local hour.
  const DateTime due = DateTime::local(2024, 3, 5, 18, 30, 0);
  // due is built from local time, so 18:30 is expected in whatever zone the test runs.
  c.makeUntilDateTime = due.toUtc();
  RegisterTicketInput in = inputOfPayload();
  in.reservationNumber = c.checkHumanName;
  const Json p = kitchenCheckPayload(c, atolOfPayload(), in);
  EXPECT_EQ(p["tableName"], "Стол 5");
  EXPECT_EQ(p["reservationNumber"], "А-17");
  EXPECT_EQ(p["makeUntilDateTimeFormatted"], "05.03.24 18:30");
  EXPECT_EQ(p["online"], true);
  EXPECT_EQ(p["takeaway"], 2);
  EXPECT_EQ(p["comments"], "Без лука!\x1b@");
  EXPECT_EQ(p["electronicQueueNumber"], "42");
  EXPECT_EQ(p["orderNumber"], 1001);
  EXPECT_EQ(p["constructorQuantityMap"], (Json{{"3", 2}}));

  // A kiosk order keeps its order number to itself.
  c.kioskApiKey = QStringLiteral("kiosk");
  // onlineOrderNumber is still 1001, so the null comes from the kiosk key alone.
  EXPECT_TRUE(kitchenCheckPayload(c, atolOfPayload(), in)["orderNumber"].is_null());
}

TEST(KitchenRegisterPayload, NotificationHasTheTitleInsteadOfTheReservation) {
  const Json p = kitchenNotificationPayload(checkOfPayload(), atolOfPayload(), inputOfPayload(),
                                            QStringLiteral("ОТМЕНА ПОЗИЦИЙ!!"));
  std::vector<std::string> expected = fullTicketKeys;
  // erase() needs a found element, as erasing end() is undefined; a rename of this key in
  // fullTicketKeys has to be made here too. One key out and one in keeps the count at 23.
  expected.erase(std::find(expected.begin(), expected.end(), "reservationNumber"));
  expected.push_back("notificationTitle");
  EXPECT_EQ(keysOfPayload(p), expected);
  EXPECT_EQ(p.size(), 23u);
  EXPECT_EQ(p["notificationTitle"], "ОТМЕНА ПОЗИЦИЙ!!");
}

TEST(KitchenRegisterPayload, ChannelArgumentsAddTheBluetoothAddressForAtolOnly) {
  const Json payload = kitchenCheckPayload(checkOfPayload(), atolOfPayload(), inputOfPayload());
  const Json atol = kitchenChannelArguments(payload, atolOfPayload());
  EXPECT_EQ(keysOfPayload(atol).back(), "bluetoothMacAddress");
  EXPECT_TRUE(atol["bluetoothMacAddress"].is_null());
  sales::PrinterDevice shtrikh = atolOfPayload();
  shtrikh.type = QStringLiteral("SHTRIKH");
  shtrikh.bluetoothMacAddress = QStringLiteral("AA:BB");
  // The address is set here, yet the arguments equal the payload: the device type decides, not the
  // presence of an address.
  EXPECT_EQ(kitchenChannelArguments(payload, shtrikh), payload);
}

// For an object errorString decides: absent or null means printed, a text means refused, and
// success need not be there. Replies that are not a JSON object ([], ok, the empty text) are
// refused, except FAIL, which counts like no reply at all.
TEST(KitchenRegisterPayload, RepliesAndTheirMeaning) {
  struct Case {
    std::optional<QString> reply;
    RegisterReplyMeaning meaning;
  };
  const Case cases[] = {
      {std::nullopt, RegisterReplyMeaning::noAnswer},
      {QStringLiteral("FAIL"), RegisterReplyMeaning::noAnswer},
      {QStringLiteral("{\"success\":true}"), RegisterReplyMeaning::printed},
      {QStringLiteral("{\"errorString\":null}"), RegisterReplyMeaning::printed},
      {QStringLiteral("{\"errorString\":\"Нет бумаги\"}"), RegisterReplyMeaning::refused},
      {QStringLiteral("[]"), RegisterReplyMeaning::refused},
      {QStringLiteral("ok"), RegisterReplyMeaning::refused},
      {QStringLiteral(""), RegisterReplyMeaning::refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.value_or(QStringLiteral("(none)")).toStdString());
    EXPECT_EQ(interpretKitchenRegisterReply(c.reply), c.meaning);
  }
}

// The two texts differ in their first sentence alone; the send tests match on that beginning to
// tell a refusal from a lost connection.
TEST(KitchenRegisterPayload, FailureTextsHaveABlankAfterEachLineBreak) {
  const sales::PrinterDevice d = atolOfPayload();
  EXPECT_EQ(registerRefusedText(d), QStringLiteral("Не удалось послать чек на принтер \"Касса\"!\n ЧЕК НЕ БЫЛ "
                                                   "НАПЕЧАТАН!\n Проинформируйте сотрудников цеха и свяжитесь с "
                                                   "администратором."));
  EXPECT_EQ(registerUnreachableText(d), QStringLiteral("Нет соединения с принтером \"Касса\"!\n ЧЕК НЕ БЫЛ "
                                                       "НАПЕЧАТАН!\n Проинформируйте сотрудников цеха и свяжитесь "
                                                       "с администратором."));
}

}  // namespace
}  // namespace zelmora::kitchen
