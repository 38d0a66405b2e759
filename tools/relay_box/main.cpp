// The relay box stand-in program: the box's local HTTP interface on loopback.
//   standin_relay_box [port]   (default 5001, the port the terminal looks for)

#include "relay_box/relay_box_stand_in.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const quint16 port = args.size() > 1 ? quint16(args[1].toUInt()) : 5001;
  zelmora::standin::RelayBoxStandIn box;
  if (!box.start(port)) {
    std::fprintf(stderr, "standin_relay_box: could not listen on %u\n", port);
    return 1;
  }
  std::printf("standin_relay_box: %s\n", box.baseUrl().toStdString().c_str());
  std::fflush(stdout);
  return app.exec();
}
