/*
 * Holds the steps the fenwickctl commands share: reading DEVICE arguments, starting the session
 * with one discovery, finding the named device's Discovery List row, getting the current password,
 * and reporting how a set request ended. Each step that fails says why by itself and hands back an
 * exit status, which the command returns unchanged. SetResult either reports a result reached
 * before anything was sent, or runs the session loop until the core's setFinished signal delivers
 * one. Report then says the sentence and, with --json, also prints one object for the device.
 */
#include "command_steps.h"

#include "core/protocol/set_replies.h"
#include "core/support/latin1.h"
#include "ctl/ctl_output.h"
#include "ctl/ctl_session.h"
#include "ctl/ctl_texts.h"
#include "ctl/exit_codes.h"
#include "ctl/result_sentences.h"
#include "ctl/secret_input.h"

namespace fenwick::ctl {

void PrintReports(const std::vector<DeviceReport>& reports, const CtlCommandLine& line,
                  ReportKeySet keys) {
    const ReportFields fields = ChosenFields(line.fields, keys);
    // --json is tried before --terse; the parser already refuses the two together.
    if (line.json) {
        PrintJson(ReportsJson(reports, fields));
    } else if (line.terse) {
        Print(ReportTerse(reports, fields));
    } else {
        Print(ReportTable(reports, fields));
    }
}

std::optional<std::vector<DeviceArgument>> ReadDevices(const QStringList& texts) {
    std::vector<DeviceArgument> devices;
    for (const QString& text : texts) {
        const std::optional<DeviceArgument> device = ReadDeviceArgument(text.toStdString());
        // The first bad DEVICE stops the reading, so only that one is named and the later ones go
        // unchecked.
        if (!device) {
            Say(QString(texts::kNotADevice).arg(text));
            return std::nullopt;
        }
        devices.push_back(*device);
    }
    return devices;
}

int StartAndDiscover(CtlSession& session, int waitMilliseconds) {
    // A failing start's own status is returned, and no discovery is sent.
    if (const int started = session.Start(); started != kExitDone) {
        return started;
    }
    return session.Discover(waitMilliseconds);
}

FoundDevice StartAndFindDevice(CtlSession& session, const DeviceArgument& device,
                               const QString& typed, int waitMilliseconds) {
    if (const int discovered = StartAndDiscover(session, waitMilliseconds);
        discovered != kExitDone) {
        return {std::nullopt, discovered};
    }
    const std::optional<int> row = session.FindDiscovered(device);
    // The discovery ran but this device was not among its answers, which ends as a device failure
    // rather than an environment one.
    if (!row) {
        Say(QString(texts::kDidNotAnswer).arg(typed));
        return {std::nullopt, kExitDeviceFailed};
    }
    return {row, kExitDone};
}

std::optional<QString> CurrentPassword(const CtlCommandLine& line, const QString& devices) {
    const Secret password = ReadSecret({line.passwordFile, "FENWICK_PASSWORD",
                                        QString(texts::kPasswordPrompt).arg(devices), false},
                                       QString(texts::kNoPassword));
    // A warning is said even when a password was found; the problem only when there is none.
    if (!password.warning.isEmpty()) {
        Say(password.warning);
    }
    if (!password.value) {
        Say(password.problem);
    }
    return password.value;
}

namespace {

// The JSON object of a set or password command's end; `reason` is null when it succeeded.
QJsonObject ResultObject(const SetTarget& target, int status, const QString& reason) {
    // Without a record, mac and ip are JSON null rather than empty strings.
    const DeviceRecord* record = target.record;
    return QJsonObject{
        {QStringLiteral("device"), target.typed},
        {QStringLiteral("mac"),
         record != nullptr ? QJsonValue(Latin1(FieldText(record->MacText))) : QJsonValue()},
        {QStringLiteral("ip"),
         record != nullptr ? QJsonValue(Latin1(FieldText(record->IpText))) : QJsonValue()},
        {QStringLiteral("result"),
         status == kExitDone ? QString(texts::kResultOk) : QString(texts::kResultFailed)},
        {QStringLiteral("reason"), status == kExitDone ? QJsonValue() : QJsonValue(reason)},
    };
}

// The sentence said, the status returned, and with --json the object printed.
int Report(const SetTarget& target, const QString& sentence, int status) {
    // The sentence is said in both modes; on failure the JSON object repeats it as its reason.
    Say(sentence);
    if (target.json) {
        PrintJson(ResultObject(target, status, sentence));
    }
    return status;
}

} // namespace

int SetResult(CtlSession& session, const SetStart& start, const SetTarget& target) {
    // A value here is a result reached before sending; an empty one means the request went out.
    std::optional<OperationResult> result = start;
    if (!result) {
        // The request went out: the core ends it with the device's answer or its silence.
        QObject watcher;
        // The watcher disconnects the lambda when this block ends, so a later set's signal cannot
        // write into this result or finish this session.
        QObject::connect(&session.Core().SetResults(), &SetReplies::setFinished, &watcher,
                         [&session, &result](const QString&, const OperationResult& finished) {
                             // Only the first finished signal is taken; any later one changes
                             // nothing.
                             if (!result) {
                                 result = finished;
                                 session.Finish();
                             }
                         });
        session.RunUntilFinished(-1);
    }
    // Still empty after the loop means the loop ended without setFinished; this is reported as not
    // sent, a device failure.
    if (!result) {
        return Report(target, QString(texts::kSetNotSent).arg(target.typed), kExitDeviceFailed);
    }
    // The core's reply wait, divided down to whole seconds (5000 gives 5), fills the sentence's
    // "no answer within" time.
    return Report(
        target, SetSentence(*result, target.typed, session.Core().SetResults().ReplyWait() / 1000),
        ExitCodeOf(*result));
}

int Refuse(const OperationResult& result, const SetTarget& target) {
    // Refused before anything was sent, so no reply wait applies and 0 seconds is passed.
    return Report(target, SetSentence(result, target.typed, 0), ExitCodeOf(result));
}

int NotFound(const FoundDevice& found, const SetTarget& target) {
    // Said already; the object follows only for a device that did not answer.
    if (target.json && found.exitCode == kExitDeviceFailed) {
        PrintJson(
            ResultObject(target, found.exitCode, QString(texts::kDidNotAnswer).arg(target.typed)));
    }
    return found.exitCode;
}

} // namespace fenwick::ctl
