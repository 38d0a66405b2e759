// The assembled terminal seats a reservation again after its check was deleted
// and the reservation edited, in real time and by touch: the due reservation
// seated from its card with a new check, the relay box then holding every
// operation (as one that cannot take them yet), the check deleted from its card
// in the journal, the reservation's guest count changed in its editor, and the
// guests seated again. The new check takes a name of its own ("_next" after the
// first), the deleted check and its queued operations stay as they were, and
// once the relay box takes operations again it gets each of them with the name
// it was queued under; the program alive at the end.

#include "assembled/reservation_advance_steps.h"

#include "records/check.h"
#include "records/pending_operation.h"
#include "state/app_state_model.h"

#include <map>

namespace zelmora::testing {
namespace {

class AssembledReseat : public ReservationAdvanceSteps {
 protected:
  // The queued operations under a check's name, each as its stored JSON text, by operation name.
  std::map<std::string, std::string> queuedUnder(const QString& checkName) const {
    std::map<std::string, std::string> out;
    if (AppStateModel* model = AppStateModel::instance())
      for (const PendingOperation& op : model->getPendingOperations())
        if (op.checkTechnicalName == checkName) {
          // What the operation says; a delivery attempt running meanwhile marks it, which is no change.
          Json said = op.toJson();
          said.erase("status");
          said.erase("executionDateTime");
          out[op.operationTechnicalName.toStdString()] = jsonText(said);
        }
    return out;
  }
  // The check names the relay box received its operations under, by operation name.
  std::map<std::string, std::string> receivedNames() const {
    std::map<std::string, std::string> out;
    for (const Json& op : relayBox(QStringLiteral("/operation/log")).value("received", Json::array())) {
      const Json name = op.value("checkTechnicalName", Json());
      out[op.value("operationTechnicalName", std::string())] = name.is_string() ? name.get<std::string>() : std::string();
    }
    return out;
  }
};

TEST_F(AssembledReseat, DISABLED_SeatedAgainAfterTheCheckWasDeletedAndTheReservationEdited) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"), 30)) << screen();
  // Seating needs the cash shifts open: opened at a table no reservation holds.
  ASSERT_TRUE(openShiftsAt(QStringLiteral("guestTable_demo-table-4"))) << screen();
  ASSERT_TRUE(backToPlan()) << screen();

  // Seated with a new check, which the relay box's book then names.
  ASSERT_TRUE(seatAtReservedTable()) << screen();
  ASSERT_TRUE(waitFor([&] { return !liveCheckName().isEmpty(); }, 20)) << screen();
  const QString first = liveCheckName();
  EXPECT_EQ(first.toStdString(), "demo_reservation_" + kReservation.toStdString());
  shot(QStringLiteral("reseat-first-check"));
  ASSERT_TRUE(waitFor([&] {
    const Json booked = bookedReservation();
    return booked.value("status", std::string()) == "seated" &&
           booked.value("checkTechnicalName", Json()) == Json(first.toStdString());
  }, 60)) << bookedReservation().dump();
  // From here the operations wait in the terminal's queue.
  _standIns->relayBoxPost(QStringLiteral("/standIn/operationHold"), Json{{"hold", true}});

  // The check deleted from its card in the journal.
  ASSERT_TRUE(deleteCheckInJournal(first)) << screen();
  shot(QStringLiteral("reseat-check-deleted"));

  // The reservation edited: its guest count changed and saved.
  ASSERT_TRUE(openDueCard()) << screen();
  ASSERT_TRUE(tapFound([&] { return inDueCard("reservationEditorButton"); })) << screen();
  ASSERT_TRUE(waitFor([&] { return editor() && editor()->editorState().reservation != nullptr; }, 30)) << screen();
  ASSERT_TRUE(typeInto(QStringLiteral("guestCountField"), QStringLiteral("3"))) << screen();
  closeKeyboard();
  ASSERT_TRUE(waitFor([&] { return editor() && editor()->editorState().hasReservationChanges(); }, 10)) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("reservationSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] {
    return editor() && !editor()->editorState().isSaving && !editor()->editorState().hasReservationChanges();
  }, 30)) << screen();
  ASSERT_FALSE(editor()->editorState().showSaveError) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }, 10)) << screen();
  const std::map<std::string, std::string> queuedBefore = queuedUnder(first);
  ASSERT_FALSE(queuedBefore.empty()) << "the deletion waits in the queue";

  // Seated again: a name of its own; the deleted check and its queued operations as they were.
  ASSERT_TRUE(seatAtReservedTable()) << screen();
  ASSERT_TRUE(waitFor([&] { return !liveCheckName().isEmpty(); }, 20)) << screen();
  const QString second = liveCheckName();
  EXPECT_EQ(second.toStdString(), first.toStdString() + "_next");
  shot(QStringLiteral("reseat-second-check"));
  const auto deleted = AppStateModel::instance()->getLocalCheckByTechnicalName(first);
  ASSERT_TRUE(deleted);
  EXPECT_TRUE(deleted->deleted.value_or(false));
  EXPECT_TRUE(queuedUnder(first) == queuedBefore) << "the deleted check's queued operations changed";

  // The relay box takes operations again: each under the name it was queued under.
  _standIns->relayBoxPost(QStringLiteral("/standIn/operationHold"), Json{{"hold", false}});
  EXPECT_TRUE(waitFor([&] {
    const auto received = receivedNames();
    for (const auto& [name, text] : queuedBefore) {
      const auto it = received.find(name);
      if (it == received.end() || it->second != first.toStdString()) return false;
    }
    const Json booked = bookedReservation();
    return booked.value("status", std::string()) == "seated" &&
           booked.value("checkTechnicalName", Json()) == Json(second.toStdString());
  }, 90)) << relayBox(QStringLiteral("/operation/log")).dump() << "\n" << bookedReservation().dump();
  ASSERT_TRUE(backToPlan()) << screen();
  ASSERT_TRUE(_window->isVisible());
}

constexpr const char* kReseat = "AssembledReseat.DISABLED_SeatedAgainAfterTheCheckWasDeletedAndTheReservationEdited";

}  // namespace

TEST(AssembledTerminal, ReservationSeatedAgainInRussian) { runInChild(kReseat, "ru", "ru_RU.UTF-8", "127.0.0.188"); }
TEST(AssembledTerminal, ReservationSeatedAgainInEnglish) { runInChild(kReseat, "en", "C.UTF-8", "127.0.0.189"); }

}  // namespace zelmora::testing
