/*
 * Turns a check's finding into a plugin status and the single line that monitoring systems read.
 * JudgeCheck picks the status from whether and how fast the device answered and whether it is in
 * loader mode. It then names the device by its system name or address and appends performance
 * data. UnknownCheck wraps any reason the check could not be made. Both build their output through
 * Line, which fixes the "FENWICK STATUS - text | data" shape.
 */
#include "check_report.h"

#include "ctl/ctl_output.h"

#include <algorithm>

namespace fenwick::ctl {
namespace {

QString StatusWord(PluginStatus status) {
    switch (status) {
    case kPluginOk:
        return QStringLiteral("OK");
    case kPluginWarning:
        return QStringLiteral("WARNING");
    case kPluginCritical:
        return QStringLiteral("CRITICAL");
    // Unknown falls through to the same word that any value outside the enum gets.
    case kPluginUnknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

// A device's text in the status line: one line, and no '|', which would begin the performance
// data a monitoring system parses.
QString PluginText(const QString& text) {
    return Shown(text).replace(u'|', u' ');
}

QString Line(PluginStatus status, const QString& text, const QString& performance = {}) {
    QString line = QStringLiteral("FENWICK %1 - %2").arg(StatusWord(status), text);
    if (!performance.isEmpty()) {
        line += QStringLiteral(" | ") + performance;
    }
    return line + u'\n';
}

// An unset limit leaves its slot empty; with only --critical 1000 the data reads
// "rtt=350ms;;1000;0".
QString Limit(const std::optional<int>& milliseconds) {
    return milliseconds ? QString::number(*milliseconds) : QString();
}

} // namespace

CheckVerdict JudgeCheck(const CheckFinding& finding) {
    if (!finding.milliseconds) {
        // No answer is CRITICAL whatever the limits, and the line names the wait, e.g. "sw1 did
        // not answer within 2 s".
        return {kPluginCritical,
                Line(kPluginCritical, QStringLiteral("%1 did not answer within %2 s")
                                          .arg(PluginText(finding.device))
                                          .arg(finding.waitSeconds))};
    }
    const qint64 took = *finding.milliseconds;
    const QString who = finding.name.isEmpty()
                            ? PluginText(finding.ip)
                            : QStringLiteral("%1 (%2)").arg(PluginText(finding.name), finding.ip);
    QString text = QStringLiteral("%1 answers in %2 ms").arg(who).arg(took);
    PluginStatus status = kPluginOk;
    // The critical limit is tried first, so 1500 ms with --warning 200 --critical 1000 is CRITICAL
    // and names only 1000. Both limits are strict: exactly 1000 ms does not pass the critical
    // limit.
    if (finding.criticalMilliseconds && took > *finding.criticalMilliseconds) {
        status = kPluginCritical;
        text += QStringLiteral(", slower than %1 ms").arg(*finding.criticalMilliseconds);
    } else if (finding.warningMilliseconds && took > *finding.warningMilliseconds) {
        status = kPluginWarning;
        text += QStringLiteral(", slower than %1 ms").arg(*finding.warningMilliseconds);
    }
    if (finding.loaderMode) {
        // The enum's order is its severity, so loader mode lifts OK to WARNING but leaves a
        // CRITICAL as it is.
        status = std::max(status, kPluginWarning);
        text += QStringLiteral(", in loader mode");
    }
    // For 350 ms, warning 200, no critical and no loader mode, this gives "rtt=350ms;200;;0
    // loader=0".
    const QString performance =
        QStringLiteral("rtt=%1ms;%2;%3;0 loader=%4")
            .arg(took)
            .arg(Limit(finding.warningMilliseconds), Limit(finding.criticalMilliseconds))
            .arg(finding.loaderMode ? 1 : 0);
    return {status, Line(status, text, performance)};
}

CheckVerdict UnknownCheck(const QString& why) {
    return {kPluginUnknown, Line(kPluginUnknown, PluginText(why))};
}

} // namespace fenwick::ctl
