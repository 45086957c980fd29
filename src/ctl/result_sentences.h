// fenwickctl's own words for the results of the core's operations, and the exit status each
// gives: a script reads the status, a person the sentence, and neither sees a window's box text.
#pragma once

#include "core/support/operation_result.h"

#include <QString>

namespace fenwick::ctl {

// Why a check refused the command on `device` (the DEVICE as typed).
QString CheckSentence(FailedCheck check, const QString& device);

// The sentence for a set request's result (the configuration or the password).
QString SetSentence(const OperationResult& result, const QString& device, int waitSeconds);

// kExitUsage for a value that fails its check, kExitDone for success, kExitDeviceFailed for
// every other end (a device that cannot take the command, refuses it, or does not answer).
int ExitCodeOf(const OperationResult& result);

} // namespace fenwick::ctl
