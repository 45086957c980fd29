// The commands. Each runs on a session its caller built for it and returns the exit status.
#pragma once

#include "ctl/ctl_command_line.h"

namespace fenwick::ctl {

class CtlSession;

int RunDiscover(CtlSession& session, const CtlCommandLine& line);
int RunShow(CtlSession& session, const CtlCommandLine& line);
int RunSet(CtlSession& session, const CtlCommandLine& line);
int RunPassword(CtlSession& session, const CtlCommandLine& line);
int RunUpgrade(CtlSession& session, const CtlCommandLine& line);
// The exit status is the monitoring plugin's (check_report.h), not fenwickctl's usual one.
int RunCheck(CtlSession& session, const CtlCommandLine& line);
int RunWatch(CtlSession& session, const CtlCommandLine& line);
int RunMonitorList(CtlSession& session, const CtlCommandLine& line);
int RunMonitorAdd(CtlSession& session, const CtlCommandLine& line);
int RunMonitorRemove(CtlSession& session, const CtlCommandLine& line);

} // namespace fenwick::ctl
