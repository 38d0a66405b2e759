/*
 * Runs a scripted HTTP server and reads its answers through a real QNetworkAccessManager. Each
 * test starts its own server, sets the answers for a method and path, and waits for the reply to
 * finish before reading it.
 */
#include "common/http_stand_in.h"
#include "support/run_task.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace zelmora::standin;

TEST(HttpStandIn, ScriptsAnswersAndRecordsRequests) {
  HttpStandIn server;
  ASSERT_NE(server.start(), 0);
  // The queued answer serves one request and goes before the standing one: the first GET gets 200,
  // the second 201.
  server.queue("GET", "/x", HttpAnswer::json("{\"first\":true}"));
  server.on("GET", "/x", HttpAnswer::json("{\"later\":true}", 201));
  QNetworkAccessManager nam;
  auto get = [&](const QString& path) {
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(server.baseUrl() + path)));
    EXPECT_TRUE(zelmora::testing::waitUntil([&] { return reply->isFinished(); }));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return std::make_pair(status, body);
  };
  EXPECT_EQ(get("/x?y=1"), std::make_pair(200, QByteArray("{\"first\":true}")));
  EXPECT_EQ(get("/x"), std::make_pair(201, QByteArray("{\"later\":true}")));
  EXPECT_EQ(get("/missing").first, 404);
  // The query is not part of the path, so "/x?y=1" and "/x" both count.
  ASSERT_EQ(server.requestsTo("/x").size(), 2);
  EXPECT_EQ(server.requestsTo("/x")[0].query.queryItemValue("y"), "1");
}

TEST(HttpStandIn, DelaysAnswers) {
  HttpStandIn server;
  ASSERT_NE(server.start(), 0);
  HttpAnswer slow = HttpAnswer::text("late");
  slow.delayMs = 150;
  server.on("GET", "/slow", slow);
  QNetworkAccessManager nam;
  QElapsedTimer t;
  t.start();
  QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(server.baseUrl() + "/slow")));
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return reply->isFinished(); }));
  // Ten milliseconds below the delay, as timers may fire slightly early.
  EXPECT_GE(t.elapsed(), 140);
  EXPECT_EQ(reply->readAll(), "late");
  delete reply;
}
