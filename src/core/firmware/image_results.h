// An image that can no longer be read as it was opened, as a result: refused before a trigger
// (a check), or ending a transfer partway (this machine's failure).
#pragma once

#include "core/firmware/firmware_image.h"
#include "core/firmware/firmware_texts.h"
#include "core/support/operation_result.h"

namespace fenwick {

inline OperationResult UnreadableImage(BlockReading reading, ResultKind kind) {
    switch (reading) {
    case BlockReading::Resized:
        return OperationResult::Failure(kind, texts::kFirmwareFileResized, texts::kCaptionError,
                                        FailedCheck::ImageResized);
    case BlockReading::Modified:
        return OperationResult::Failure(kind, texts::kFirmwareFileModified, texts::kCaptionError,
                                        FailedCheck::ImageModified);
    case BlockReading::Read:
    case BlockReading::Failed:
        break;
    }
    return OperationResult::Failure(kind, texts::kOpenFirmwareFileError, texts::kCaptionError,
                                    FailedCheck::ImageUnreadable);
}

} // namespace fenwick
