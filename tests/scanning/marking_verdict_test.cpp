// The verdict on a marking code: the register's answer, then the service's
// verdict table with its offline exception, the expiry against today, and
// checks that always end with a verdict.
#include "services/scanning/marking_verdict.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using namespace zelmora::scanning;
using Json = nlohmann::ordered_json;

// The 0x1D before 93 matters to the keg test, where its absence changes the message.
const QString code = QStringLiteral("0104601234567890215abc\x1d" "93xyz");
// Ends the failures that come from the service's verdict or from a missing or unusable answer. The
// register's failures, the unit that is not configured and the keg hint come without it.
const QString illegal = QStringLiteral(". Продажа товара будет НЕЗАКОННОЙ.");

// Passes every rule on 5 March 2024, the day decide uses as today. The expiry is that same day, so
// a product is still accepted on its last day.
Json goodVerdict() {
  return Json{{"valid", true},       {"found", true},  {"utilised", true},   {"verified", true},
              {"realizable", true},  {"grayZone", false}, {"sold", false},   {"isBlocked", false},
              {"expireDate", "2024-03-05T00:00:00.000Z"}, {"productionDate", "2024-01-01"}, {"mrp", 15900}};
}

// Wraps one verdict as a complete reply. The offline mark belongs to the reply, not to the verdict
// inside it, and is left out altogether when not wanted.
Json replyWith(Json verdict, bool offline = false) {
  Json reply{{"code", 0}, {"codes", Json::array({std::move(verdict)})}, {"reqId", "req-1"}, {"reqTimestamp", 1709629200000}};
  if (offline) reply["isCheckedOffline"] = true;
  return reply;
}

// Holds the register result at 1 and the unit on the service, so the outcome depends only on the
// reply, the tap sale and the code. The fixed date keeps the expiry cases independent of the real
// day.
MarkingVerdict decide(Json reply, bool tapSale = false, QString scanned = code) {
  MarkingVerdictInput in;
  in.registerResult = 1;
  in.service = MarkingServiceReply::of(std::move(reply));
  in.unitUsesService = true;
  in.tapSale = tapSale;
  in.code = std::move(scanned);
  in.today = QDate(2024, 3, 5);
  return decideMarkingVerdict(in);
}

TEST(MarkingVerdict, TheServiceVerdictTableInOrderWithItsOfflineException) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    bool offline;
    QString headline;  // empty: accepted
  };
  // The flags are read strictly: an erased found and a verified holding the text "true" both fail.
  // With realizable false, a true grayZone is enough to pass. Expiry compares days:
  // 2024-03-04T23:59:59 is expired on 5 March, while 2024-03-05 is not.
  const Case cases[] = {
      {"all good", [](Json&) {}, false, {}},
      {"invalid", [](Json& v) { v["valid"] = false; }, false, u"Структура НЕВАЛИДНА"_qs},
      {"invalid and not found: the first rule wins", [](Json& v) { v["valid"] = false; v["found"] = false; }, false,
       u"Структура НЕВАЛИДНА"_qs},
      {"not found", [](Json& v) { v.erase("found"); }, false, u"Марка НЕ НАЙДЕНА"_qs},
      {"not applied", [](Json& v) { v["utilised"] = false; }, false, u"Марка НЕ НАНЕСЕНА"_qs},
      {"crypto", [](Json& v) { v["verified"] = "true"; }, false, u"Криптоподпись НЕ ВАЛИДНА"_qs},
      {"not in circulation", [](Json& v) { v["realizable"] = false; }, false, u"Марка НЕ В ОБОРОТЕ"_qs},
      {"grey zone is enough", [](Json& v) { v["realizable"] = false; v["grayZone"] = true; }, false, {}},
      {"sold", [](Json& v) { v["sold"] = true; }, false, u"Марка уже была РЕАЛИЗОВАНА"_qs},
      {"blocked", [](Json& v) { v["isBlocked"] = true; }, false, u"Продажа ЗАБЛОКИРОВАНА по решению ОГВ"_qs},
      {"expired yesterday", [](Json& v) { v["expireDate"] = "2024-03-04T23:59:59.000Z"; }, false,
       u"Товар ПРОСРОЧЕН"_qs},
      {"expires today", [](Json& v) { v["expireDate"] = "2024-03-05"; }, false, {}},
      {"offline ignores the first six", [](Json& v) {
         // Six rules are broken at once while isBlocked stays false and the expiry is today.
         // Online, the same verdict would stop at the invalid structure.
         v["valid"] = false; v["found"] = false; v["utilised"] = false; v["verified"] = false;
         v["realizable"] = false; v["sold"] = true; }, true, {}},
      {"offline still blocked", [](Json& v) { v["isBlocked"] = true; v["valid"] = false; }, true,
       u"Продажа ЗАБЛОКИРОВАНА по решению ОГВ"_qs},
      {"offline still expired", [](Json& v) { v["expireDate"] = "2023-12-31"; }, true, u"Товар ПРОСРОЧЕН"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes a fresh good verdict, so no change leaks into the next one.
    Json verdict = goodVerdict();
    c.change(verdict);
    const MarkingVerdict v = decide(replyWith(verdict, c.offline));
    if (c.headline.isEmpty()) {
      ASSERT_TRUE(v.accepted) << v.failure.toStdString();
      ASSERT_TRUE(v.checkedCode);
      EXPECT_EQ(v.checkedCode->code, code);
      EXPECT_EQ(v.checkedCode->reqId, u"req-1");
      // The timestamp is in milliseconds and does not fit in 32 bits, so it has to be carried as a
      // 64-bit number.
      EXPECT_EQ(v.checkedCode->reqTimestamp.toInt(), 1709629200000);
    } else {
      EXPECT_FALSE(v.accepted);
      EXPECT_EQ(v.failure, c.headline + illegal);
    }
  }
}

TEST(MarkingVerdict, TheServiceMessageFollowsTheHeadline) {
  Json verdict = goodVerdict();
  verdict["sold"] = true;
  // The message is joined to the headline by a colon and a space, before the closing warning.
  // Without a message the colon goes too, as the table above expects.
  verdict["message"] = "Код выведен из оборота";
  EXPECT_EQ(decide(replyWith(verdict)).failure,
            u"Марка уже была РЕАЛИЗОВАНА: Код выведен из оборота"_qs + illegal);
}

TEST(MarkingVerdict, AKegCodeWithoutSeparatorsAsksForTheFullDataMatrix) {
  Json verdict = goodVerdict();
  // The failed signature is what the hint replaces. With the separator missing, a tap sale asks
  // for the full code; the second call differs only in having the separator and gets the ordinary
  // signature headline.
  verdict["verified"] = false;
  EXPECT_EQ(decide(replyWith(verdict), true, u"0104601234567890215abc"_qs).failure,
            u"Для проверки отсканируйте полный Data Matrix с этикетки этого кега."_qs);
  EXPECT_EQ(decide(replyWith(verdict), true).failure, u"Криптоподпись НЕ ВАЛИДНА"_qs + illegal);
}

TEST(MarkingVerdict, TheAcceptedCodeCarriesTheVerdictsDates) {
  const MarkingVerdict v = decide(replyWith(goodVerdict()));
  ASSERT_TRUE(v.accepted);
  // Dates stay text exactly as the service wrote them: one keeps its time, the other is a bare
  // day.
  EXPECT_EQ(v.checkedCode->expireDate, u"2024-03-05T00:00:00.000Z"_qs);
  EXPECT_EQ(v.checkedCode->productionDate, u"2024-01-01"_qs);
  ASSERT_TRUE(v.checkedCode->mrp);
  EXPECT_EQ(v.checkedCode->mrp->toInt(), 15900);
}

TEST(MarkingVerdict, EveryCheckEndsWithAVerdict) {
  // Shared by every case where the service gave no usable answer, including a good verdict whose
  // reply lacks something an accepted code must carry.
  const QString connection = u"Не удалось соединиться с Честным Знаком для проверки"_qs;
  struct Case {
    const char* name;
    qint64 registerResult;
    // Takes three forms: none when no check was made, failed when the request broke, and of for a
    // reply that arrived.
    MarkingServiceReply service;
    bool unitUsesService;
    QString failure;
  };
  // This reply and the next hold a good verdict, so the missing id or the text timestamp is the
  // only reason left to refuse them.
  Json noReqId = replyWith(goodVerdict());
  noReqId.erase("reqId");
  Json textTimestamp = replyWith(goodVerdict());
  textTimestamp["reqTimestamp"] = "1709629200000";
  // The register cases carry a good service reply, which shows that a register result other than 1
  // decides alone; of those tried, only 2 has its own wording. With none, unitUsesService picks
  // between the two messages. A description is added for code 5 but not for code 0, where "x" is
  // dropped.
  const Case cases[] = {
      {"register 0", 0, MarkingServiceReply::of(replyWith(goodVerdict())), true,
       u"Код маркировки не прошел локальную проверку в ККТ."_qs},
      {"register 2", 2, MarkingServiceReply::of(replyWith(goodVerdict())), true,
       u"Этот код маркировки не прошел локальную проверку в ККТ - его не существует, либо он уже был реализован."_qs},
      {"register 3", 3, MarkingServiceReply::of(replyWith(goodVerdict())), true,
       u"Код маркировки не прошел локальную проверку в ККТ."_qs},
      {"register -1", -1, MarkingServiceReply::of(replyWith(goodVerdict())), true,
       u"Код маркировки не прошел локальную проверку в ККТ."_qs},
      {"unit uses the service, no check made", 1, MarkingServiceReply::none(), true,
       u"Ваше юр. лицо не настроено для работы с Честным Знаком."_qs},
      {"unit without the service", 1, MarkingServiceReply::none(), false, connection + illegal},
      {"request failed", 1, MarkingServiceReply::failed(), true, connection + illegal},
      {"code other than 0 with its description", 1,
       MarkingServiceReply::of(Json{{"code", 5}, {"description", "Сервис недоступен"}}), true,
       connection + u": Сервис недоступен"_qs + illegal},
      {"code other than 0 without description", 1, MarkingServiceReply::of(Json{{"code", 5}}), true,
       connection + illegal},
      {"code 0 without verdicts", 1, MarkingServiceReply::of(Json{{"code", 0}, {"codes", Json::array()}}), true,
       connection + illegal},
      {"code 0 and no codes list", 1, MarkingServiceReply::of(Json{{"code", 0}, {"description", "x"}}), true,
       connection + illegal},
      {"accepted without reqId", 1, MarkingServiceReply::of(noReqId), true, connection + illegal},
      {"accepted with a text timestamp", 1, MarkingServiceReply::of(textTimestamp), true, connection + illegal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkingVerdictInput in;
    in.registerResult = c.registerResult;
    in.service = c.service;
    in.unitUsesService = c.unitUsesService;
    in.code = code;
    in.today = QDate(2024, 3, 5);
    const MarkingVerdict v = decideMarkingVerdict(in);
    EXPECT_FALSE(v.accepted);
    EXPECT_EQ(v.failure, c.failure);
  }
}

}  // namespace
}  // namespace zelmora::testing
