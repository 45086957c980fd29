// Every port the core works through, as one set: the program, fenwickctl and the benchmarks
// build it over the real platform (SystemPorts), the tests over their doubles.
#pragma once

#include "core/ports/clock.h"
#include "core/ports/datagram_socket.h"
#include "core/ports/launcher.h"
#include "core/ports/local_addresses.h"
#include "core/ports/timers.h"
#include "core/ports/user_prompts.h"

namespace fenwick {

struct CorePorts {
    UserPrompts& prompts;
    DatagramSocketFactory& sockets;
    Timers& timers;
    const Clock& clock;
    Launcher& launcher;
    const LocalAddresses& localAddresses;
    UserPrompts& upgradePrompts; // the boxes of the upgrade window
};

} // namespace fenwick
