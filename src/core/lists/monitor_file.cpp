/*
 * Moves the monitor table to and from files and tells the operator, through message boxes,
 * whenever a file cannot be used. Read takes at most kMonitorFileMaxBytes from a file and decodes
 * them. LoadAtStartup copies the decoded records straight into the table slots. Load passes each
 * record through PrepareLoadedRecord and the duplicate tests before handing it to the list
 * service. Save and SaveAs encode the first entries of the table and write the file whole through
 * WriteWholeFile, then report the result with Tell.
 */
#include "monitor_file.h"

#include "codec/device_tables.h"
#include "codec/monitor_records.h"
#include "core/lists/list_texts.h"
#include "core/support/folder_creation.h"
#include "core/support/whole_file_save.h"

#include <QFile>
#include <algorithm>
#include <optional>
#include <vector>

namespace fenwick {
MonitorFile::MonitorFile(DeviceTable& monitorTable, UserPrompts& prompts,
                         MonitorListService& monitor, QString configFolder)
    : monitorTable_(monitorTable), prompts_(prompts), monitor_(monitor),
      configFolder_(std::move(configFolder)) {}

QString MonitorFile::DefaultPath(const QString& configFolder) {
    return configFolder + QStringLiteral("/monitor.cfg");
}

void MonitorFile::ConfigFileError() {
    prompts_.MessageBox(texts::kConfigFileError, texts::kCaptionError, UserPrompts::Icon::Error);
}

std::optional<std::vector<DeviceRecord>> MonitorFile::Read(const QString& path) {
    QFile file(path);
    // Captures the file, so errorString gives the reason for whichever step failed, the open or a
    // read.
    const auto unreadable = [&]() -> std::optional<std::vector<DeviceRecord>> {
        prompts_.MessageBox(QString(texts::kMonitorFileUnreadable).arg(path, file.errorString()),
                            texts::kCaptionError, UserPrompts::Icon::Error);
        return std::nullopt;
    };
    if (!file.open(QIODevice::ReadOnly)) {
        return unreadable();
    }
    // A full table at most; what lies beyond is not read.
    std::vector<std::uint8_t> bytes(kMonitorFileMaxBytes);
    qint64 length = 0;
    // Keeps reading after short reads until the buffer is full, a read returns 0 at end of file,
    // or a read fails.
    while (length < static_cast<qint64>(bytes.size())) {
        const qint64 got = file.read(reinterpret_cast<char*>(bytes.data()) + length,
                                     static_cast<qint64>(bytes.size()) - length);
        if (got < 0) {
            return unreadable();
        }
        if (got == 0) {
            break;
        }
        length += got;
    }
    // Only the bytes actually read are decoded: a 100-byte file gives a 100-byte span.
    std::optional<std::vector<DeviceRecord>> records = DecodeMonitorFile(
        std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(length)));
    if (!records) {
        ConfigFileError();
    }
    return records;
}

bool MonitorFile::LoadAtStartup() {
    const QString path = DefaultPath(configFolder_);
    // A missing monitor.cfg is not an error, so the list stays empty without a box.
    if (!QFile::exists(path)) {
        return true;
    }
    const std::optional<std::vector<DeviceRecord>> records = Read(path);
    if (!records) {
        // The records fail to decode before any of them is copied, so zeroing the table leaves no
        // slot holding anything but zero bytes.
        monitorTable_.fill(ZeroRecord());
        return false;
    }
    // Record i goes to slot i and is shown right away, so the rows follow the file's order.
    for (std::size_t i = 0; i < records->size(); ++i) {
        DeviceRecord& entry = monitorTable_[i];
        entry = (*records)[i];
        PrepareStartupRecord(entry);
        monitor_.ShowMonitorRow(static_cast<int>(i));
    }
    return true;
}

void MonitorFile::Load() {
    const QString path = prompts_.OpenFileName(texts::kMonitorFileFilter, texts::kProposedLoadName);
    // An empty path ends the command with nothing changed.
    if (path.isEmpty()) {
        return;
    }
    std::optional<std::vector<DeviceRecord>> records = Read(path);
    if (!records) {
        return;
    }
    for (DeviceRecord& record : *records) {
        PrepareLoadedRecord(record);
        // Count grows with each record appended, so a second record in the same file with an IP
        // already taken is refused too. The IP test comes first, so a record matching both its IP
        // and its MAC gets only the IP warning.
        if (FindMonitorByIp(monitorTable_, monitor_.Count(), FieldText(record.IpText))) {
            prompts_.MessageBox(texts::kDuplicateIpInList, texts::kCaptionWarning,
                                UserPrompts::Icon::Warning);
            continue;
        }
        if (FindMonitorByMac(monitorTable_, monitor_.Count(), FieldText(record.MacText))) {
            prompts_.MessageBox(texts::kDuplicateDeviceInList, texts::kCaptionWarning,
                                UserPrompts::Icon::Warning);
            continue;
        }
        // When the table is full, Append shows its box, and the loop goes on, so every later
        // record shows that box again.
        monitor_.Append(record);
    }
}

bool MonitorFile::Save() {
    const OperationResult saved = SaveMonitorFile();
    Tell(prompts_, saved);
    return saved.Succeeded();
}

OperationResult MonitorFile::SaveMonitorFile() {
    // An installed copy's folder is made by the first file written there. Where it cannot be
    // made, the write fails and says so.
    MakeFolder(configFolder_);
    // Writes as many entries as the list has rows at this moment.
    return Write(DefaultPath(configFolder_), monitor_.Count());
}

bool MonitorFile::SaveAs() {
    // The entries when the command started; the dialog lets other events run meanwhile.
    const int count = monitor_.Count();
    const QString path =
        prompts_.SaveFileName(texts::kMonitorFileFilter, texts::kProposedSaveAsName);
    if (path.isEmpty()) {
        return false;
    }
    const OperationResult saved = Write(path, count);
    Tell(prompts_, saved);
    return saved.Succeeded();
}

OperationResult MonitorFile::Write(const QString& path, int count) {
    // A negative count writes no entries, and a count above kDeviceTableSlots writes only the
    // table's slots.
    const std::vector<std::uint8_t> bytes = EncodeMonitorFile(std::span<const DeviceRecord>(
        monitorTable_.data(),
        static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(kDeviceTableSlots)))));
    // The list stays as it is either way.
    const std::optional<QString> failure = WriteWholeFile(path, QByteArrayView(bytes));
    if (!failure) {
        return OperationResult::Success();
    }
    OperationResult result = OperationResult::Failure(
        ResultKind::LocalFailure, QString(texts::kMonitorFileUnwritable).arg(path, *failure),
        texts::kCaptionError);
    // Keeps the system's reason apart from the formatted box text, so a caller of SaveMonitorFile
    // can use it on its own.
    result.systemText = *failure;
    return result;
}

} // namespace fenwick
