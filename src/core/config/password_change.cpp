/*
 * Changes one device's password through DeviceSelection. The dialog's "Set" (ChangePassword) and
 * the operation (Change) both end in SendToChosen. SendToChosen finds the device again by MAC
 * text, checks the three fields and hands a copy of the chosen record, now holding both passwords,
 * to SetRequest. The dialog path tells an immediate result through the prompts, while the
 * operation returns it untold; an empty SetStart means the request went out.
 */
#include "password_change.h"

#include "core/config/config_texts.h"
#include "core/config/device_selection.h"
#include "core/support/latin1.h"

namespace fenwick {
namespace {

// Counted in Latin-1 bytes, which equal characters here because only exact conversions reach the
// checks.
constexpr qsizetype kMaxPasswordLength = 20;

// An empty password fails like an over-long one: lengths 1 to 20 pass, so 20 passes and 21 fails.
bool LengthFits(const QByteArray& password) {
    return !password.isEmpty() && password.size() <= kMaxPasswordLength;
}

OperationResult Failed(FailedCheck check, const QString& text) {
    return OperationResult::Failure(ResultKind::CheckFailed, text, texts::kCaptionError, check);
}

} // namespace

PasswordChange::PasswordChange(UserPrompts& prompts, DeviceSelection& selection,
                               SetRequest& request)
    : prompts_(prompts), selection_(selection), request_(request) {}

QString PasswordChange::ChosenMacText() const {
    return Latin1(FieldText(selection_.Chosen().MacText));
}

SetOutcome PasswordChange::ChangePassword(const QString& macText, const QString& original,
                                          const QString& newPassword, const QString& confirm) {
    // Only an immediate result is told; an empty start means the request went out and nothing is
    // shown here.
    const SetStart start = SendToChosen(macText, original, newPassword, confirm);
    if (start) {
        Tell(prompts_, *start);
    }
    return OutcomeOf(start);
}

SetStart PasswordChange::Change(const DeviceKey& device, const QString& original,
                                const QString& newPassword, const QString& confirm) {
    // A refusal from Choose is returned unchanged, so nothing below runs for a device that could
    // not be chosen.
    if (OperationResult chosen = selection_.Choose(device, DeviceCommand::Configuration);
        !chosen.Succeeded()) {
        return chosen;
    }
    return SendToChosen(QString::fromStdString(device.macText), original, newPassword, confirm);
}

SetStart PasswordChange::SendToChosen(const QString& macText, const QString& original,
                                      const QString& newPassword, const QString& confirm) {
    // Runs even right after Choose: the lists may have changed, so SelectedIndex is made to name
    // the device with this MAC text again before its record is read.
    if (OperationResult found = selection_.FindChosenAgain(TextView(macText.toLatin1()));
        !found.Succeeded()) {
        return found;
    }
    // A copy, so the passwords written below go only into the request and never into the table's
    // entry.
    DeviceRecord record = selection_.Chosen();
    const std::optional<QByteArray> originalExact = ExactLatin1(original);
    const std::optional<QByteArray> newExact = ExactLatin1(newPassword);
    const std::optional<QByteArray> confirmExact = ExactLatin1(confirm);
    // All three fields must convert exactly before any length is checked, so a non-Latin-1
    // character is reported ahead of any length fault.
    if (!originalExact || !newExact || !confirmExact) {
        return Failed(FailedCheck::NotLatin1, texts::kNotLatin1);
    }
    const QByteArray& originalBytes = *originalExact;
    const QByteArray& newBytes = *newExact;
    const QByteArray& confirmBytes = *confirmExact;
    // Checks run in the dialog's order (original, new, confirm), so only the first failing field
    // is reported.
    if (!LengthFits(originalBytes)) {
        return Failed(FailedCheck::PasswordLength, texts::kPasswordLength);
    }
    SetFieldText(record.Password, originalBytes.toStdString());
    if (!LengthFits(newBytes)) {
        return Failed(FailedCheck::PasswordLength, texts::kPasswordLength);
    }
    SetFieldText(record.NewPassword, newBytes.toStdString());
    if (!LengthFits(confirmBytes) || confirm != newPassword) {
        return Failed(FailedCheck::ConfirmPassword, texts::kConfirmPasswordFail);
    }
    // Send can still refuse, for example while a trigger's answer is awaited.
    return request_.Send(record, texts::kUnicastSetSendErrorLower);
}

} // namespace fenwick
