// The marking service stand-in program.
//   standin_marking_service [port [apiKey]]   (defaults 18445 and "demo-marking-key")

#include "marking_service/marking_service_stand_in.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // Text that is not a number turns into 0, which asks for a free port; the address printed below
  // then shows the one taken.
  const quint16 port = args.size() > 1 ? quint16(args[1].toUInt()) : 18445;
  zelmora::standin::MarkingServiceStandIn service(args.size() > 2 ? args[2] : QStringLiteral("demo-marking-key"));
  if (!service.start(port)) {
    std::fprintf(stderr, "standin_marking_service: could not listen on %u\n", port);
    return 1;
  }
  std::printf("standin_marking_service: %s\n", service.host().toStdString().c_str());
  // The event loop does not return, so without the flush a reader on a pipe could wait for this
  // line.
  std::fflush(stdout);
  return app.exec();
}
