/*
 * Checks how the session matches device records to the current terminal and picks out the devices
 * that print reports or stickers. One helper builds the records in memory, setDevices hands them
 * to the session as a list, and the lookups are compared as lists of ids, so the order counts as
 * well as the content. The terminal id and organization are set before the lookups, because the
 * answers depend on them.
 */
#include "support/app_state_fixture.h"

#include "state/session/app_state_model_session.h"
#include "records/printer_device.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

// A null `bound` leaves bindedZelmoraTerminals unset, so "no list" and an empty list stay
// different inputs.
std::shared_ptr<sales::PrinterDevice> device(const char* id, const char* type, const char* organizationId,
                                             std::optional<bool> printReports, Json bound = nullptr) {
  auto d = std::make_shared<sales::PrinterDevice>();
  d->id = QString::fromLatin1(id);
  d->type = QString::fromLatin1(type);
  d->organizationId = QString::fromLatin1(organizationId);
  d->printReports = printReports;
  if (!bound.is_null()) d->bindedZelmoraTerminals = std::make_shared<Json>(std::move(bound));
  return d;
}

// A missing id becomes an empty string instead of being skipped, so the result has one entry per
// device.
QStringList ids(const std::vector<std::shared_ptr<sales::PrinterDevice>>& devices) {
  QStringList out;
  for (const auto& d : devices) out.append(d->id.value_or(QString()));
  return out;
}

using SessionDevicesTest = AppStateFixture;

TEST_F(SessionDevicesTest, BindingToThisTerminal) {
  struct Case {
    const char* label;
    Json bound;
    bool binded;
  };
  // The id in an entry may be text or a number: with terminal "7", both "7" and 7 match. One
  // matching entry is enough, wherever it stands in the list.
  const Case cases[] = {
      {"no list", nullptr, false},
      {"text id", Json::array({Json{{"terminalId", "7"}}}), true},
      {"number id", Json::array({Json{{"terminalId", 7}}}), true},
      {"another terminal", Json::array({Json{{"terminalId", "8"}}}), false},
      {"second entry", Json::array({Json{{"terminalId", "8"}}, Json{{"terminalId", "7"}}}), true},
  };
  // The entry names terminal 7, but no terminal id is stored yet, so nothing can match. This has
  // to run before setTerminalId.
  EXPECT_FALSE(state->isDeviceBindedToCurrentTerminal(*device("p", "POS_PRINTER", "o1", true,
                                                              Json::array({Json{{"terminalId", "7"}}}))));
  runVoidTask(state->setTerminalId(QStringLiteral("7")));
  for (const Case& c : cases) {
    EXPECT_EQ(state->isDeviceBindedToCurrentTerminal(*device("p", "POS_PRINTER", "o1", true, c.bound)), c.binded)
        << c.label;
  }
}

TEST_F(SessionDevicesTest, ReportPrintersAndTypeLookups) {
  runVoidTask(state->setTerminalId(QStringLiteral("t1")));
  runVoidTask(state->setTerminalOrganization(QStringLiteral("o1")));
  const Json boundHere = Json::array({Json{{"terminalId", "t1"}}});
  state->setDevices({
      device("atol", "ATOL", "o1", true),
      device("shtrikh-off", "SHTRIKH", "o1", false),
      device("atol-other-org", "ATOL", "o2", true),
      device("printer-unbound", "POS_PRINTER", "o1", true),
      device("printer-bound", "POS_PRINTER", "o1", true, boundHere),
      device("sticker", "STICKER_PRINTER", "o1", true, boundHere),
      device("bank", "BANK_TERMINAL", "o1", true),
  });
  // A device needs organization o1 and printReports true, which drops atol-other-org and
  // shtrikh-off. The POS_PRINTER must also be bound to t1, so printer-unbound is out, while the
  // ATOL passes without a binding. The sticker printer and bank terminal are left out although
  // their flag is true.
  EXPECT_EQ(ids(state->getReportPrintingDevices()), (QStringList{"atol", "printer-bound"}));
  // The lookup by type ignores the organization, so the o2 device is returned too.
  EXPECT_EQ(ids(state->getDevicesOfType({QStringLiteral("ATOL"), QStringLiteral("BANK_TERMINAL")})),
            (QStringList{"atol", "atol-other-org", "bank"}));
  EXPECT_TRUE(state->hasStickerPrintingDevices());
  // setDevices replaces the earlier list, so the sticker printer is gone.
  state->setDevices({device("atol", "ATOL", "o1", true)});
  EXPECT_FALSE(state->hasStickerPrintingDevices());
}

}  // namespace
}  // namespace zelmora::testing
