// The real ports of the machine that every face of the core shares: its addresses, its sockets,
// its timers and its clock. The face adds its own prompts and launcher, since a window shows
// boxes and opens a browser where a script's command writes lines and opens nothing.
#pragma once

#include "core/ports/core_ports.h"
#include "platform/posix_datagram_socket.h"
#include "platform/qt_timers.h"
#include "platform/system_clock.h"
#include "platform/system_local_addresses.h"

namespace fenwick {

class SystemPorts {
public:
    SystemPorts() = default;
    SystemPorts(const SystemPorts&) = delete;
    SystemPorts& operator=(const SystemPorts&) = delete;

    // The core's ports: these, with the face's `prompts`, the upgrade window's
    // `upgradePrompts` and `launcher`.
    CorePorts With(UserPrompts& prompts, UserPrompts& upgradePrompts, Launcher& launcher) {
        return {prompts, sockets_, timers_, clock_, launcher, localAddresses_, upgradePrompts};
    }

private:
    SystemLocalAddresses localAddresses_;
    PosixDatagramSocketFactory sockets_{localAddresses_};
    QtTimers timers_;
    SystemClock clock_;
};

} // namespace fenwick
