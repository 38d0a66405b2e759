#pragma once
// The customer display of the demo venue: its terminal's own cloud
// information (display mode, mirroring the cashier terminal) and the idle
// playlist's media (two pictures and a short video) served over the mobile
// API's TLS port under /displayMedia/.

#include "cloud/cloud_stand_in.h"

#include <QByteArray>
#include <QString>

namespace zelmora::standin::display {

// The origin the demo rows link their media to (the program's mobile API).
inline constexpr const char* demoMediaOrigin = "https://127.0.0.1:18443";

// The bytes of a demo medium ("breakfast.jpg", "coffee.jpg", "welcome.avi"), empty when unknown.
QByteArray demoMediaFile(const QString& name);
// The demo translation rows with their links on `origin` instead.
CloudStandIn::Json demoTranslations(const QString& origin);
// Makes `mobileApi` (on a port of its own) answer /translation with links to itself.
void serveDemoMediaFromHere(CloudStandIn& mobileApi);

}  // namespace zelmora::standin::display
