// The marking check of the selector against the stand-ins: the register and
// the marking service (directly or through the relay box), switching to the
// product of a GTIN, duplicates, dropped results and checks that always end.
#include "marking_fixture.h"

#include "state/app_state_model.h"

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using Json = nlohmann::ordered_json;

// Follows one good code through both checks, then scans it again. The code must reach the register
// and the service unchanged, including its separator.
TEST_F(MarkingFixture, AnAcceptedCodeIsCheckedOnTheRegisterAndWithTheService) {
  const QString code = milkCode("5abcdef");
  proceed(code);
  EXPECT_FALSE(marking->isCheckingCode);
  EXPECT_EQ(marking->codeCheckPassed, true) << marking->codeCheckMessage.value_or(QString()).toStdString();
  ASSERT_EQ(marking->scannedCodes.size(), 1u);
  const auto& accepted = *marking->scannedCodes[0];
  EXPECT_EQ(accepted.code, code);
  // The request id is kept with the accepted code; an answer without one is not accepted, as the
  // table of verdicts below shows.
  EXPECT_EQ(accepted.reqId, u"req-1");
  EXPECT_EQ(accepted.expireDate, u"2099-12-31T00:00:00.000Z"_qs);
  EXPECT_EQ(service.checkedCodes(), std::vector<QString>{code});
  const auto kmCommands = standin::relayBoxRegisters(relay).commandsTo(QStringLiteral("/checkKmCode"));
  ASSERT_EQ(kmCommands.size(), 1u);
  EXPECT_EQ(kmCommands[0].body["kmCode"], u8(code));
  // The relay box can serve several registers, so the command has to name the one of the line's
  // unit by serial number.
  EXPECT_EQ(kmCommands[0].serialNumber, QString::fromLatin1(kMarkingRegisterSerial));

  // The same code again is refused with a dialog, not checked.
  proceed(code);
  // The duplicate goes to the showError hook, not into codeCheckMessage, and the service still has
  // seen one request, so the list is compared before anything is sent.
  EXPECT_EQ(dialogs, std::vector<QString>{u"Этот код уже добавлен."_qs});
  EXPECT_EQ(marking->scannedCodes.size(), 1u);
  EXPECT_FALSE(marking->isCheckingCode);
  EXPECT_EQ(service.checkedCodes().size(), 1u);

  const auto line = marking->productWithScannedMarks();
  ASSERT_EQ(line->kmCodesObjects.size(), 1u);
  EXPECT_EQ(line->kmCodesObjects[0]->code, code);
}

// Runs each way a check can fail and expects the same end state: not busy, refused, no code kept,
// and the button to ignore the error shown. Only the text differs.
TEST_F(MarkingFixture, VerdictsOfTheRegisterAndTheServiceEndEveryCheck) {
  struct Case {
    const char* name;
    std::function<void(MarkingFixture&, const QString&)> script;
    QString message;
  };
  // The warning is added when the marking service refuses or cannot confirm the code. Refusals by
  // the register and a unit that is not configured come without it.
  const QString illegal = u". Продажа товара будет НЕЗАКОННОЙ."_qs;
  const QString connection = u"Не удалось соединиться с Честным Знаком для проверки"_qs;
  const Case cases[] = {
      {"register 0", [](MarkingFixture& f, const QString& c) { standin::relayBoxRegisters(f.relay).validationResultByCode[c] = 0; },
       u"Код маркировки не прошел локальную проверку в ККТ."_qs},
      {"register 2", [](MarkingFixture& f, const QString& c) { standin::relayBoxRegisters(f.relay).validationResultByCode[c] = 2; },
       u"Этот код маркировки не прошел локальную проверку в ККТ - его не существует, либо он уже был реализован."_qs},
      {"register 5", [](MarkingFixture& f, const QString& c) { standin::relayBoxRegisters(f.relay).validationResultByCode[c] = 5; },
       u"Код маркировки не прошел локальную проверку в ККТ."_qs},
      {"sold", [](MarkingFixture& f, const QString& c) {
         // Starts from a good verdict and changes only the sold flag and the text, so the refusal
         // can come from nothing else.
         Json v = standin::MarkingServiceStandIn::goodVerdict(c);
         v["sold"] = true;
         v["message"] = "Выведен из оборота";
         f.service.setVerdict(c, v); },
       u"Марка уже была РЕАЛИЗОВАНА: Выведен из оборота"_qs + illegal},
      {"a wrong key", [](MarkingFixture& f, const QString&) { f.unit->chestniyZnakKktToken = u"wrong"_qs; }, connection + illegal},
      {"service refuses with a description", [](MarkingFixture& f, const QString& c) {
         f.service.setReply(c, Json{{"code", 3}, {"description", "Превышен лимит запросов"}}); },
       connection + u": Превышен лимит запросов"_qs + illegal},
      {"code 0 without verdicts", [](MarkingFixture& f, const QString& c) {
         f.service.setReply(c, Json{{"code", 0}, {"codes", Json::array()}}); }, connection + illegal},
      {"accepted without reqId", [](MarkingFixture& f, const QString& c) {
         // The verdict itself is good here, but without a request id the answer counts as a failed
         // connection.
         f.service.setReply(c, Json{{"code", 0}, {"codes", Json::array({standin::MarkingServiceStandIn::goodVerdict(c)})},
                                    {"reqTimestamp", 1}}); }, connection + illegal},
      {"unit not configured", [](MarkingFixture& f, const QString&) { f.unit->chestniyZnakCdnList.reset(); },
       u"Ваше юр. лицо не настроено для работы с Честным Знаком."_qs},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    marking->loadProduct(lineOf(milk));
    // The counter gives serials 1, 2, 3 and so on. Fresh codes keep an answer scripted for one
    // case from reaching the next.
    const QString code = milkCode(QByteArray::number(++serial).constData());
    c.script(*this, code);
    proceed(code);
    EXPECT_FALSE(marking->isCheckingCode);
    EXPECT_EQ(marking->codeCheckPassed, false);
    EXPECT_EQ(marking->codeCheckMessage, c.message);
    EXPECT_TRUE(marking->scannedCodes.empty());
    EXPECT_TRUE(marking->showsIgnoreButton());
    // The unit is one object shared by all cases, and two of them change its key or its list of
    // hosts. Both are put back here, otherwise later cases would fail for the wrong reason.
    unit->chestniyZnakKktToken = service.apiKey();
    unit->chestniyZnakCdnList = std::make_shared<Json>(Json::array({{{"host", u8(service.host())}}}));
  }
  // Works on the failure left by the last case. Ignoring it hides the button and marks the line,
  // so the decision travels with the product.
  marking->ignoreCheckError();
  EXPECT_FALSE(marking->showsIgnoreButton());
  EXPECT_TRUE(marking->productWithScannedMarks()->ignoreMarkCheckError);
}

TEST_F(MarkingFixture, TheRelayBoxModuleChecksForAUnitThatAsksForIt) {
  // The flag is set after SetUp has loaded the milk line, so the route must be chosen when a code
  // is checked. The service then sees no request.
  unit->chestniyZnakTspiot = true;
  const QString good = milkCode("tspiot1");
  proceed(good);
  EXPECT_EQ(marking->codeCheckPassed, true);
  EXPECT_EQ(standin::relayBoxMarking(relay).checked, std::vector<QByteArray>{good.toUtf8()});
  EXPECT_TRUE(service.checkedCodes().empty());

  const QString noId = milkCode("tspiot2");
  Json answer{{"code", 0}, {"codes", Json::array({standin::MarkingServiceStandIn::goodVerdict(noId)})}};
  // The module's answers are held to the same rule as the service's: a good verdict without a
  // request id is refused. The code accepted before stays in the list.
  standin::relayBoxMarking(relay).answers[noId.toUtf8()] = answer;
  proceed(noId);
  EXPECT_EQ(marking->codeCheckPassed, false);
  EXPECT_EQ(marking->codeCheckMessage,
            u"Не удалось соединиться с Честным Знаком для проверки. Продажа товара будет НЕЗАКОННОЙ."_qs);
  EXPECT_EQ(marking->scannedCodes.size(), 1u);
}

TEST_F(MarkingFixture, AGtinOfAnotherProductSwitchesTheSelectorToIt) {
  // The GTIN 04607777777777 is water's barcode while milk is loaded. Outside marking-only mode the
  // selector changes product and goes on to check the code for it.
  const QString waterCode = u"0104607777777777215water1"_qs + QChar(0x1D) + u"93abcd"_qs;
  proceed(waterCode);
  ASSERT_TRUE(marking->productBeingEdited);
  EXPECT_EQ(marking->productBeingEdited->realId, u"water"_qs);
  EXPECT_EQ(marking->codeCheckPassed, true);
  EXPECT_EQ(marking->scannedCodes.size(), 1u);

  // In marking-only mode the same code is refused for milk.
  auto inCheck = lineOf(milk);
  // The line gets an id in the check and the check becomes online, which puts the selector into
  // marking-only mode. There the line is fixed, so another product's code is refused instead of
  // switching.
  inCheck->uniqueIdInCheck = u"u-milk"_qs;
  marking->loadProduct(inCheck);
  check->online = true;
  runVoidTask(state->setCurrentCheck(check, true));
  ASSERT_TRUE(marking->markingOnly());
  proceed(waterCode);
  EXPECT_EQ(marking->productBeingEdited->realId, u"milk"_qs);
  EXPECT_EQ(marking->codeCheckMessage, u"Марка не соответствует выбранному товару."_qs);
}

TEST_F(MarkingFixture, AnOrdinaryBarcodeClearsTheScanFlagAndEndsWithoutVerdict) {
  state->setProcessingScannedQr(true);
  proceed(u"4601234567890"_qs);
  EXPECT_FALSE(state->processingScannedQr());
  EXPECT_FALSE(marking->isCheckingCode);
  // No verdict differs from a failed one: the optional stays empty because nothing was checked.
  EXPECT_FALSE(marking->codeCheckPassed.has_value());
  EXPECT_TRUE(service.checkedCodes().empty());
}

TEST_F(MarkingFixture, ResultsForAProductNoLongerShownAreDropped) {
  const QString code = milkCode("late1");
  // The task runs up to its first wait before the call returns, so the check is already under way
  // when the other product is loaded.
  auto task = marking->proceedWithScannedBarcode(code);
  ASSERT_TRUE(marking->isCheckingCode);
  marking->loadProduct(lineOf(water));  // the user picked another product meanwhile
  ASSERT_TRUE(runVoidTask(std::move(task), std::chrono::seconds(30)));
  // Dropping the result must still clear the busy state, or the selector would stay blocked for
  // the new product.
  EXPECT_FALSE(marking->isCheckingCode);
  EXPECT_TRUE(marking->scannedCodes.empty());
  EXPECT_FALSE(marking->codeCheckPassed.has_value());
}

TEST_F(MarkingFixture, TheHardwareHandlerRebuildsDropsWhileBusyAndAlwaysClearsTheFlag) {
  // 37 characters as a scanner without separators sends them.
  const QString sent = u"0104601234567890215abcdefghijk93dGVz9"_qs;
  ASSERT_EQ(sent.size(), 37);
  // A set flag means that another scan is in hand, so the handler must return without a check. It
  // is cleared by hand before the real attempt below.
  state->setProcessingScannedQr(true);
  ASSERT_TRUE(runVoidTask(marking->onHardwareScan(sent)));
  EXPECT_TRUE(service.checkedCodes().empty()) << "dropped while a scan is processed";
  state->setProcessingScannedQr(false);

  ASSERT_TRUE(runVoidTask(marking->onHardwareScan(sent), std::chrono::seconds(30)));
  EXPECT_FALSE(state->processingScannedQr());
  ASSERT_EQ(service.checkedCodes().size(), 1u);
  // The separator goes in after character 31: 16 for 01 and the GTIN, 2 for 21 and 13 for the
  // serial. The last six follow it, so 37 characters become 38.
  EXPECT_EQ(service.checkedCodes()[0], u"0104601234567890215abcdefghijk9"_qs + QChar(0x1D) + u"3dGVz9"_qs);

  // A register answer without meaning still ends the check and clears the flag.
  standin::relayBoxRegisters(relay).validationResult = 9;
  ASSERT_TRUE(runVoidTask(marking->onHardwareScan(milkCode("odd1")), std::chrono::seconds(30)));
  EXPECT_FALSE(state->processingScannedQr());
  EXPECT_FALSE(marking->isCheckingCode);
  EXPECT_EQ(marking->codeCheckPassed, false);
}

}  // namespace
}  // namespace zelmora::testing

namespace zelmora::testing {
namespace {

TEST_F(MarkingFixture, SavingTheCodesOfALineInAPrintedCheck) {
  auto inCheck = lineOf(milk);
  inCheck->uniqueIdInCheck = u"u-milk"_qs;
  // Two units need two codes; this number decides when saving is allowed.
  inCheck->setQuantity(sales::Number(2));
  auto printed = check->makeCopy();
  state->refreshProductDataAndPricesWithDiscounts(printed, inCheck);  // serving, guest and fiscal group
  // The check gets its own copy of the line, so codes can show up in it only through saving, not
  // by sharing an object with the selector.
  printed->productsOrdered = {inCheck->makeCopy()};
  printed->precheckPrintedDateTime = clock.now();
  // The printed check has to be current before the mode is read, since the printed precheck is
  // what leaves only the marks open to change.
  runVoidTask(state->setCurrentCheck(printed, true));
  marking->loadProduct(inCheck);
  ASSERT_TRUE(marking->markingOnly());
  int closed = 0;
  // Counts how often the page would close. The hook refers to a local variable while the selector
  // lives until TearDown, so it must not be called after the test body ends.
  marking->hooks().close = [&]() -> QCoro::Task<void> {
    ++closed;
    co_return;
  };
  proceed(milkCode("save1"));
  ASSERT_TRUE(runVoidTask(marking->saveMarkingCodes()));
  EXPECT_EQ(dialogs, std::vector<QString>{u"Количество кодов маркировки не совпадает с количеством товара"_qs});
  EXPECT_EQ(closed, 0);
  // A refused save must clear this flag, since the same selector saves again below.
  EXPECT_FALSE(marking->isSaving);

  proceed(milkCode("save2"));
  ASSERT_TRUE(runVoidTask(marking->saveMarkingCodes()));
  EXPECT_EQ(closed, 1);
  // Read from the current check in the state and not from the selector, to prove that both codes
  // were stored, in the order of scanning.
  const auto stored = state->getCurrentCheck()->productsOrdered;
  ASSERT_EQ(stored.size(), 1u);
  ASSERT_EQ(stored[0]->kmCodesObjects.size(), 2u);
  EXPECT_EQ(stored[0]->kmCodesObjects[1]->code, milkCode("save2"));
}

}  // namespace
}  // namespace zelmora::testing
