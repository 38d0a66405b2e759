#pragma once
// Plain HTTP calls to devices on the venue's network (relay box, fiscal
// registers behind it, kiosk, bank terminals): a fresh client per call (a
// plain socket on the UI thread, closed after the answer), no
// session headers, no retries, no internet gate, and a deadline over the
// whole exchange, body included.

#include "services/cloud/http_types.h"

#include <functional>

namespace zelmora::cloud::local_http {

// The answer to use when the deadline passes.
using OnTimeout = std::function<HttpResponse()>;

// A POST without a deadline of its own still ends: a device that takes the
// request and never answers must not hold the caller forever.
inline constexpr qint64 defaultPostDeadlineMs = 120000;

// http://<host>:<port><path>, a device's address on the venue's network.
QUrl deviceUrl(const QString& host, int port, const QString& path);
// "Content-Type: application/json; charset=UTF-8", as the devices read JSON bodies.
HttpHeaders jsonHeaders();

// Fails with TimeoutException "Local HTTP request deadline exceeded" when the
// deadline passes and no `onTimeout` is given; other failures pass unchanged.
QCoro::Task<HttpResponse> get(QUrl url, qint64 deadlineMs, HttpHeaders headers = {}, OnTimeout onTimeout = {});
QCoro::Task<HttpResponse> post(QUrl url, QByteArray body, HttpHeaders headers = {},
                               std::optional<qint64> timeoutMs = std::nullopt, OnTimeout onTimeout = {});

}  // namespace zelmora::cloud::local_http
