// The assembled terminal takes a reservation's advance in real time: signed in
// by touch, the shifts opened at the till, the due reservation's editor opened
// from its mark on the plan, "ВНЕСТИ ПРЕДОПЛАТУ" tapped and 1500.00 paid as
// 1000 in cash and 500 by card on the Sber stand-in, the advance receipt at the
// register stand-in once; the guests seated and their check paid with the
// advance, which the relay box's book then records as used by that check. The
// terminal started again on the same documents: the finished reservation still
// tells what is left of the advance, and that rest is paid back from the check's
// card in the journal (the reservation's prepayments alone), the card part first
// on the bank, with its return receipt.
// Checked at the peers: the relay box's reservation book and operations, the
// register's journal and the bank's operations.

#include "assembled/reservation_advance_steps.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/reservation.h"
#include "assembled/stock_form_terminal.h"
#include "screens/payment/payment_switch.h"

namespace zelmora::testing {
namespace {

class AssembledPrepayments : public ReservationAdvanceSteps {
 protected:
  // The archive's card of the finished reservation: what it says is left of the advance.
  QString restShown() const {
    ui::ReservationListItem* card = dueCard();
    if (!card) return QString();
    const QStringList rest = tr(QStringLiteral("Остаток предоплаты"));
    for (auto* label : card->findChildren<QLabel*>())
      for (const QString& text : rest)
        if (label->isVisible() && label->text().startsWith(text)) return label->text();
    return QString();
  }
  // The relay box's book holds the advance as used by the reservation's check, 390.00 of it.
  bool bookHoldsTheUse(const QString& check) const {
    const Json booked = bookedReservation();
    const Json p = booked.value("prepayments", Json::array());
    if (booked.value("status", std::string()) != "completed" || !p.is_array() || p.size() != 1) return false;
    return p[0].value("appliedCents", qint64(0)) == 39000 &&
           p[0].value("appliedChecks", Json()).dump() == Json{{check.toStdString(), 39000}}.dump();
  }
  QString seatedCheck() const {
    QString name;
    if (AppStateModel* model = AppStateModel::instance())
      for (const auto& check : model->getLocalChecks())
        if (check && check->reservationId == kReservation) name = check->checkTechnicalName;
    return name;
  }
};

TEST_F(AssembledPrepayments, DISABLED_AdvancePaidAndUsed) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"), 30)) << screen();
  // The registers print only in an open shift: opened at a table no reservation holds.
  ASSERT_TRUE(openShiftsAt(QStringLiteral("guestTable_demo-table-4"))) << screen();
  // A second tap on the till's tab leaves the table for the plan.
  ASSERT_TRUE(waitFor([&] {
    if (_finger->byName(QStringLiteral("tableMode"))) return true;
    tapTab(QStringLiteral("Касса"));
    pumpEvents(std::chrono::milliseconds(700));
    return _finger->byName(QStringLiteral("tableMode")) != nullptr;
  }, 20)) << screen();

  // The editor of the due reservation: its section offers the advance.
  ASSERT_TRUE(openEditorFromPlan()) << screen();
  ASSERT_EQ(editor()->editorState().reservationId, std::optional<QString>(kReservation));
  ASSERT_TRUE(waitFor([&] { return sectionShows(QStringLiteral("Предоплат пока нет")); }, 10)) << sectionText().toStdString();
  ASSERT_TRUE(wheelIntoView([&]() -> QWidget* { return _finger->byName(QStringLiteral("prepaymentAdd")); })) << screen();
  shot(QStringLiteral("prepayments-empty"));
  ASSERT_TRUE(tapInSection(QStringLiteral("prepaymentAdd"))) << screen();

  // The advance: 1000 in cash and 500 by card, side by side.
  ASSERT_TRUE(waitForName(QStringLiteral("paymentMethods"), 20)) << screen();
  pumpEvents(std::chrono::milliseconds(800));
  ASSERT_TRUE(tapName(QStringLiteral("paymentSplitSwitch"))) << screen();
  ASSERT_TRUE(waitFor([&] {
    auto* split = qobject_cast<ui::PaymentSwitch*>(_finger->byName(QStringLiteral("paymentSplitSwitch")));
    return split && split->isOn();
  })) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("paymentMethod_cash"))) << screen();
  for (const char* key : {"numberKey1", "numberKey0", "numberKey0", "numberKey0"}) ASSERT_TRUE(tapName(QString::fromLatin1(key))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("paymentMethod_card"))) << screen();
  for (const char* key : {"numberKey5", "numberKey0", "numberKey0"}) ASSERT_TRUE(tapName(QString::fromLatin1(key))) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("advance-payment"));
  ASSERT_TRUE(tapPay()) << screen();
  ASSERT_TRUE(waitForText(tr(QStringLiteral("Успешная оплата!")), 90)) << screen();
  shot(QStringLiteral("advance-card-paid"));
  ASSERT_TRUE(waitForAdvanceToClose(90)) << errorShown().toStdString() << "\n" << screen();
  EXPECT_TRUE(errorShown().isEmpty()) << errorShown().toStdString();

  // The section: paid, with its receipt's number.
  EXPECT_TRUE(waitFor([&] { return sectionShows(QStringLiteral("Внесено")) && _finger->byName(QStringLiteral("prepaymentFiscalNumber")); }, 20))
      << sectionText().toStdString();
  ASSERT_TRUE(wheelIntoView([&]() -> QWidget* { return _finger->byName(QStringLiteral("prepaymentFiscalNumber")); })) << screen();
  shot(QStringLiteral("prepayments-paid"));

  // The peers: one advance of 150000 in the book, one approved purchase of 50000, one advance receipt.
  ASSERT_TRUE(waitFor([&] {
    const Json booked = bookedReservation();
    const Json prepayments = booked.value("prepayments", Json::array());
    return prepayments.is_array() && prepayments.size() == 1 && prepayments[0].value("status", std::string()) == "confirmed" &&
           prepayments[0].value("fiscalStatus", std::string()) == "confirmed";
  }, 30)) << bookedReservation().dump();
  EXPECT_EQ(operationsOfType("CREATE_RESERVATION_PREPAYMENT"), 1);
  const Json advance = bookedReservation()["prepayments"][0];
  EXPECT_EQ(advance.value("amountCents", qint64(0)), 150000);
  EXPECT_EQ(advance.value("paymentMethodsCents", Json()).dump(), R"({"cash":100000,"card":50000})");
  const auto purchases = sberOperations("PUR");
  ASSERT_EQ(purchases.size(), 1u) << _standIns->bankOperations().dump();
  EXPECT_EQ(purchases[0].value("amountKopecks", qint64(0)), 50000);
  const auto advances = receiptsAt("/printFiscalCheck");
  ASSERT_EQ(advances.size(), 1u) << _standIns->registerJournal().dump();
  const Json& receipt = advances[0];
  EXPECT_EQ(receipt.value("checkTechnicalName", std::string()), advance.value("prepaymentTechnicalName", std::string()));
  EXPECT_EQ(receipt["body"].value("advance", false), true) << receipt.dump();
  EXPECT_EQ(receipt["body"].value("paymentMethods", Json()).dump(), R"({"cash":1000.0,"card":500.0})");
  const Json line = Json::parse(receipt["body"].value("productsOrdered", std::string("[]")), nullptr, false);
  ASSERT_TRUE(line.is_array() && line.size() == 1) << receipt.dump();
  EXPECT_EQ(line[0].value("name", std::string()), "Аванс по бронированию № 101");
  EXPECT_EQ(line[0].value("price", 0.0), 1500.0);
  // The section's number is the register's.
  const std::string fiscalNumber = std::to_string(receipt.value("documentNumber", 0));
  EXPECT_TRUE(sectionText().contains(QString::fromStdString(fiscalNumber))) << sectionText().toStdString();

  // The guests seated at their table: their check takes a borscht and is paid with the advance.
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }, 10)) << screen();
  ASSERT_TRUE(openDueCard()) << screen();
  shot(QStringLiteral("reservation-card-prepaid"));
  ASSERT_TRUE(tapFound([&] { return inDueCard("reservationSeatButton"); })) << screen();
  ASSERT_TRUE(waitForText(tr(QStringLiteral("Посадка гостей")), 20)) << screen();
  const QString atTable = language() == u"en" ? QStringLiteral("At table ") : QStringLiteral("На стол ");
  const auto reservedTable = [&] { return _finger->find([&](QWidget* w) { return Finger::textOf(w).startsWith(atTable); }); };
  ASSERT_TRUE(tapFound(reservedTable, 10)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("checkSelector"), 30)) << screen();
  ASSERT_TRUE(tapTile(QStringLiteral("Супы"))) << screen();
  ASSERT_TRUE(tapTile(QStringLiteral("Борщ с говядиной"))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("confirmLineButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return footerTotal().contains(QStringLiteral("390")); })) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("sendToKitchenButton"))) << screen();
  ASSERT_TRUE(waitFor([&] {
    QWidget* b = _finger->byName(QStringLiteral("precheckButton"));
    return _finger->byName(QStringLiteral("payButton")) || (b && b->isEnabled());
  }, 60)) << screen();
  if (!_finger->byName(QStringLiteral("payButton"))) {
    ASSERT_TRUE(tapName(QStringLiteral("precheckButton"))) << screen();
  }
  ASSERT_TRUE(tapName(QStringLiteral("payButton"), 30)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("paymentMethods"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("paymentPrepaid"), 10)) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("check-payment-with-advance"));
  ASSERT_TRUE(tapPay()) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"), 60)) << errorShown().toStdString() << "\n" << screen();
  // The check's group took 390 of the advance.
  AppStateModel* model = AppStateModel::instance();
  ASSERT_TRUE(model);
  const auto usedCents = [&] {
    for (const auto& check : model->getLocalChecks())
      if (check && check->reservationId == kReservation && check->closedDateTime)
        for (const auto& group : check->fiscalGroups)
          if (group && group->reservationPrepayments) {
            qint64 sum = 0;
            for (const auto& [name, c] : *group->reservationPrepayments) sum += c;
            return sum;
          }
    return qint64(-1);
  };
  EXPECT_TRUE(waitFor([&] { return usedCents() == 39000; }, 30)) << usedCents();
  // The relay box records the use the check's payment carries.
  const QString paidCheck = seatedCheck();
  ASSERT_FALSE(paidCheck.isEmpty());
  EXPECT_TRUE(waitFor([&] { return bookHoldsTheUse(paidCheck); }, 60)) << bookedReservation().dump();
  // The finished reservation's card in the archive tells what is left of the advance.
  ASSERT_TRUE(openDueCardInArchive()) << screen();
  EXPECT_TRUE(waitFor([&] { return !restShown().isEmpty(); }, 30)) << screen();
  EXPECT_TRUE(restShown().contains(QStringLiteral("110"))) << restShown().toStdString();
  shot(QStringLiteral("reservation-card-rest"));
  ASSERT_TRUE(_window->isVisible());
}

// The next life of the same terminal: the use kept, what is left of the advance paid back.
TEST_F(AssembledPrepayments, DISABLED_RestPaidBackAfterARestart) {
  ASSERT_TRUE(signIn()) << screen();
  const QString seatedCheck = this->seatedCheck();
  ASSERT_FALSE(seatedCheck.isEmpty()) << "the paid check is kept";
  ASSERT_TRUE(openDueCardInArchive()) << screen();
  EXPECT_TRUE(waitFor([&] { return restShown().contains(QStringLiteral("110")); }, 30)) << restShown().toStdString();
  shot(QStringLiteral("reservation-card-rest-after-restart"));
  EXPECT_TRUE(bookHoldsTheUse(seatedCheck)) << bookedReservation().dump();
  const auto purchases = sberOperations("PUR");
  ASSERT_EQ(purchases.size(), 1u) << _standIns->bankOperations().dump();
  const auto advances = receiptsAt("/printFiscalCheck");
  ASSERT_EQ(advances.size(), 2u) << "the advance and the seated check: " << _standIns->registerJournal().dump();
  const Json& receipt = advances[0];

  // What is left paid back where the check's card in the journal leads: the reservation's prepayments alone,
  // the card first on the bank, then the cash.
  for (int step = 0; step < 4 && !_finger->byName(QStringLiteral("btm_app_bar")); ++step) {
    ASSERT_TRUE(tapName(QStringLiteral("backButton"), 5)) << screen();
    waitFor([&] { return _finger->byName(QStringLiteral("btm_app_bar")) != nullptr; }, 2);
  }
  ASSERT_TRUE(tapTab(QStringLiteral("Чеки"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("checksPage"), 20)) << screen();
  // The card opens by its header; a tap its list's rebuild took is made again.
  ASSERT_TRUE(tapUntil([&] { return inCheckCard(seatedCheck, "checkCardHeader"); },
                       [&] { return inCheckCard(seatedCheck, "checkActionPrepaymentRefund") != nullptr; }, 40))
      << screen();
  shot(QStringLiteral("journal-card-prepayment-refund"));
  ASSERT_TRUE(tapFound([&] { return inCheckCard(seatedCheck, "checkActionPrepaymentRefund"); })) << screen();
  ASSERT_TRUE(waitFor([&] { return editor() && editor()->editorState().reservation != nullptr; }, 30)) << screen();
  EXPECT_TRUE(editor()->editorState().inputs().prepaymentsOnly);
  EXPECT_FALSE(_finger->byName(QStringLiteral("prepaymentAdd"))) << "no new advance from the journal";
  ASSERT_TRUE(tapInSection(QStringLiteral("prepaymentRefundStart"))) << sectionText().toStdString() << "\n" << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("advanceRest"), 20)) << screen();
  pumpEvents(std::chrono::milliseconds(800));
  shot(QStringLiteral("advance-refund"));
  ASSERT_TRUE(tapPay()) << screen();
  ASSERT_TRUE(waitForAdvanceToClose(120)) << errorShown().toStdString() << "\n" << screen();
  EXPECT_TRUE(errorShown().isEmpty()) << errorShown().toStdString();
  // The section: the refunded part and what is left (nothing) under the advance and in the summary.
  EXPECT_TRUE(waitFor([&] { return _finger->byName(QStringLiteral("prepaymentsSummary")) && _finger->byName(QStringLiteral("prepaymentAmounts")); }, 20))
      << sectionText().toStdString();
  // The section reads the advance again after the refund: a slow machine shows it a while later.
  EXPECT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("prepaymentRefundStart")); }, 30))
      << "nothing left to pay back";
  ASSERT_TRUE(wheelIntoView([&]() -> QWidget* { return _finger->byName(QStringLiteral("prepaymentsSummary")); })) << screen();
  shot(QStringLiteral("prepayments-refunded"));

  const auto refunds = sberOperations("REF");
  ASSERT_EQ(refunds.size(), 1u) << _standIns->bankOperations().dump();
  EXPECT_EQ(refunds[0].value("amountKopecks", qint64(0)), 50000);
  EXPECT_NE(refunds[0].value("rrn", std::string()), purchases[0].value("rrn", std::string()));
  const auto returns = receiptsAt("/printFiscalReturn");
  ASSERT_EQ(returns.size(), 1u) << _standIns->registerJournal().dump();
  const Json& back = returns[0]["body"];
  EXPECT_EQ(back.value("advance", false), true);
  EXPECT_EQ(back.value("paymentMethods", Json()).dump(), R"({"cash":610.0,"card":500.0})");
  // The advance receipt's sign goes back as the register printed it, its zeros kept.
  EXPECT_EQ(back.value("sourceFiscalSign", std::string()), receipt.value("fiscalSign", std::string())) << back.dump();
  EXPECT_EQ(receiptsAt("/printFiscalCheck").size(), 2u) << "the advance and the seated check, each once";
  EXPECT_TRUE(bookHoldsTheUse(seatedCheck)) << "the refund leaves the use: " << bookedReservation().dump();
  ASSERT_TRUE(waitFor([&] {
    const Json p = bookedReservation().value("prepayments", Json::array());
    if (!p.is_array() || p.size() != 1 || p[0].value("refundedCents", qint64(0)) != 111000) return false;
    const Json refunds = p[0].value("refunds", Json::array());
    return refunds.is_array() && refunds.size() == 1 && refunds[0].value("fiscalPrinted", false) == true;
  }, 30)) << bookedReservation().dump();
  // The card part the bank approved is recorded as returned (the bank was asked once, above).
  const Json refund = bookedReservation()["prepayments"][0].value("refunds", Json::array()).at(0);
  EXPECT_EQ(refund["paymentResults"]["card"].value("status", std::string()), "confirmed") << refund.dump();
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }, 10)) << screen();
  ASSERT_TRUE(_window->isVisible());
}

// Two lives on one set of stand-ins and documents: the terminal started again between them.
void runPrepaymentLives(const char* language, const char* locale, const char* address) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  StandInPrograms standIns(QString::fromLatin1(address), folder.filePath(QStringLiteral("prints")));
  ASSERT_TRUE(standIns.start());
  const QString screenConfig = writeScreenConfig(folder);
  ASSERT_FALSE(screenConfig.isEmpty());
  const QString documents = folder.filePath(QStringLiteral("documents"));
  ASSERT_TRUE(liveInChild(standIns, documents, screenConfig,
                          QStringLiteral("AssembledPrepayments.DISABLED_AdvancePaidAndUsed"), nullptr, {}, language, locale))
      << "the first life of the " << language << " run";
  ASSERT_TRUE(liveInChild(standIns, documents, screenConfig,
                          QStringLiteral("AssembledPrepayments.DISABLED_RestPaidBackAfterARestart"), nullptr, {}, language,
                          locale))
      << "the life after the restart of the " << language << " run";
}

}  // namespace

TEST(AssembledTerminal, PrepaymentsInRussian) { runPrepaymentLives("ru", "ru_RU.UTF-8", "127.0.0.146"); }
TEST(AssembledTerminal, PrepaymentsInEnglish) { runPrepaymentLives("en", "C.UTF-8", "127.0.0.147"); }

}  // namespace zelmora::testing
