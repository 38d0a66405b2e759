#pragma once
// Relay-box stand-ins on loopback addresses of this binary's own (127.0.0.21x),
// a state object whose device list and terminal organization the tests set,
// and the host's printing channel on a messenger of its own.

#include "host/channel_host.h"
#include "host/platform/platform.h"
#include "support/closed_port.h"
#include "support/adapters_only_platform.h"
#include "records/printer_device.h"
#include "relay_box/register_endpoints.h"
#include "services/fiscal_registers/printing_channel.h"
#include "services/fiscal_registers/register_router.h"
#include "state/fiscal_register_route.h"
#include "support/app_state_fixture.h"
#include "support/run_task.h"

#include <QTcpServer>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <memory>

namespace zelmora::fiscal_registers::testing {

using standin::RelayBoxRegisters;
using standin::RelayBoxStandIn;
using zelmora::testing::closedPort;
using zelmora::testing::waitUntil;

inline std::shared_ptr<sales::PrinterDevice> device(const Json& row) {
  return sales::PrinterDevice::fromJson(row, std::nullopt);
}

// A relay box row of `box`.
inline std::shared_ptr<sales::PrinterDevice> relayBoxRow(const RelayBoxStandIn& box, const char* organizationId,
                                                         const char* address) {
  return device(Json{{"type", "TRELLION"}, {"organizationId", organizationId}, {"ipAddress", address},
                     {"port", box.port()}});
}

// The host's channels on one side of a messenger, the app's printing channel on the other.
struct HostChannels {
  HostChannels() : host(&hostSide, &window, &view, platform), channel(&appSide) {
    engine::BinaryMessenger::connectSides(hostSide, appSide);
  }
  host::PrintingChannelStub& stub() { return host.printingStub(); }

  engine::BinaryMessenger hostSide;
  engine::BinaryMessenger appSide;
  QWidget window;
  QWidget view{&window};
  // The OS boundary of the host, none of which the printing channel uses.
  zelmora::testing::AdaptersOnlyPlatform platform;
  host::ChannelHost host;
  PrintingChannel channel;
};

// A task started now and finished later, so a test can move the fake clock
// while it waits.
template <typename T>
class Running {
 public:
  explicit Running(QCoro::Task<T> task)
      : _state(std::make_shared<zelmora::testing::detail::TaskState<T>>()),
        _driver(new QCoro::Task<void>(zelmora::testing::detail::drive<T>(std::move(task), _state))) {}
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  bool done() const { return _state->done; }
  // The task's value; rethrows its failure; nullopt (and a failure) when it does not end.
  std::optional<T> finish(std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    zelmora::testing::detail::spinUntil(_state->done, deadline);
    if (!_state->done) {
      ADD_FAILURE() << "task did not finish";
      return std::nullopt;  // the driver is left running
    }
    delete _driver;
    _driver = nullptr;
    if (_state->error) std::rethrow_exception(_state->error);
    return std::move(_state->result);
  }

 private:
  std::shared_ptr<zelmora::testing::detail::TaskState<T>> _state;
  QCoro::Task<void>* _driver;
};

class RegisterFixture : public zelmora::testing::AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    ASSERT_NE(firstBox.start(0, firstAddress), 0);
    ASSERT_NE(secondBox.start(0, secondAddress), 0);
    standin::relayBoxRegisters(firstBox).add(QStringLiteral("ATOL-0001"), QStringLiteral("ATOL"), 1000.0);
    standin::relayBoxRegisters(firstBox).add(QStringLiteral("SHT-0002"), QStringLiteral("SHTRIKH"), 50.0);
    standin::relayBoxRegisters(secondBox).add(QStringLiteral("ATOL-0001"), QStringLiteral("ATOL"), 1000.0);
    state->setDevices({relayBoxRow(firstBox, "org-1", "127.0.0.211"), relayBoxRow(secondBox, "org-2", "127.0.0.212")});
  }

  void setTerminalOrganization(const QString& id) {
    zelmora::testing::runVoidTask(
        box("cloudInformationBox").safePut(store::Key("terminalOrganization"), store::Value(id)));
  }

  RegisterRoute route() { return registerRouteOf(*state, nullptr, &channels.channel); }

  RelayBoxRegisters& firstRegisters() { return standin::relayBoxRegisters(firstBox); }
  RelayBoxRegisters& secondRegisters() { return standin::relayBoxRegisters(secondBox); }

  // An ATOL register of org-1 on the relay box.
  static std::shared_ptr<sales::PrinterDevice> relayAtol(const char* organizationId = "org-1") {
    return device(Json{{"type", "ATOL"}, {"organizationId", organizationId}, {"macAddress", "ATOL-0001"}});
  }

  const QHostAddress firstAddress{QStringLiteral("127.0.0.211")};
  const QHostAddress secondAddress{QStringLiteral("127.0.0.212")};
  RelayBoxStandIn firstBox;
  RelayBoxStandIn secondBox;
  HostChannels channels;
};

}  // namespace zelmora::fiscal_registers::testing
