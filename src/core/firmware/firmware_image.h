// The image file an upgrade sends, opened once when "Start" is pressed and read from that open
// file for the whole transfer: a path chosen or a file renamed over it meanwhile changes
// nothing, and a file rewritten in place is noticed and stops the transfer, so that the device
// never flashes a mixture of two images. A rewrite shows in the size, the modification time or
// the change time; the change time cannot be set back (`cp -p` and `touch -r` restore only the
// modification time), but it also moves when nothing but the file's name or mode changed, so
// then the bytes themselves are compared with the digest taken at opening.
#pragma once

#include "codec/tftp_packets.h"

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

namespace fenwick {

enum class ImageOpening {
    Opened,
    NotFound,       // cannot be opened or read
    NotRegularFile, // a folder, a FIFO, a device...
    Empty,
    TooLarge, // more bytes than 16-bit block numbers can carry
};

enum class BlockReading {
    Read,
    Failed,   // the file could not be read, or ended short of the size it had at opening
    Resized,  // the file's size is no longer the one it had at opening
    Modified, // the file was written to since it was opened
};

class FirmwareImage {
public:
    // Block numbers are 16 bits and the final block is the short (possibly empty) one after the
    // last full block: an image needs fewer than 0xFFFF full blocks.
    static constexpr std::int64_t kMaxSize = std::int64_t{0xFFFF} * kTftpBlockSize - 1;

    FirmwareImage() = default;
    ~FirmwareImage();
    FirmwareImage(FirmwareImage&& other) noexcept;
    FirmwareImage& operator=(FirmwareImage&& other) noexcept;
    FirmwareImage(const FirmwareImage&) = delete;
    FirmwareImage& operator=(const FirmwareImage&) = delete;

    // Opens the file at `path` (8-bit, as FirmwarePath holds it) without waiting on it (a FIFO
    // would block the window), takes its size and times, and reads it once for its digest.
    // Anything but Opened leaves the image closed.
    ImageOpening Open(std::string_view path);
    bool IsOpen() const { return descriptor_ >= 0; }
    // The size at opening; 0 when closed.
    std::uint32_t Size() const { return size_; }
    // The path it was opened by; empty when closed.
    const std::string& Path() const { return path_; }

    // Another handle on the same open file, held to what it was at this one's opening: every
    // upgrade of a rollout sends the same bytes, and each notices a change on its own. Closed
    // when this one is, or when the system has no descriptor left.
    FirmwareImage Share() const;

    // Whether the file is still as it was opened: Read when it is.
    BlockReading Check();

    struct Block {
        BlockReading result = BlockReading::Failed;
        std::size_t count = 0; // bytes read into the buffer, when Read
    };
    // Reads up to out.size() bytes at `offset`, checking before and after that the file is still
    // as it was opened. A block shorter than `out` is read only where it ends at the size the
    // file had at opening.
    Block ReadBlock(std::int64_t offset, std::span<std::uint8_t> out);

    void Close();

private:
    // The digest of the whole file as it reads now; false when it cannot be read.
    [[nodiscard]] bool Digest(std::uint64_t& digest) const;
    // Reads up to out.size() bytes at `offset`; -1 when the file cannot be read.
    std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) const;

    int descriptor_ = -1;
    std::string path_;
    std::uint32_t size_ = 0;
    timespec modified_{};
    timespec changed_{};
    std::uint64_t digest_ = 0;
};

} // namespace fenwick
