/*
 * Holds a firmware file open read-only and checks every block read against changes made since it
 * was opened. Open records the descriptor, size, modification and change times, and a hash of all
 * the bytes. ReadBlock compares the file with these before and after each positioned read, and
 * Check rehashes the file only when the change time alone has moved. Share duplicates the
 * descriptor for another owner, and a move hands the descriptor over, leaving -1 behind.
 */
#include "firmware_image.h"

#include "codec/fnv1a.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fenwick {

namespace {

// Equal only when both seconds and nanoseconds match.
bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

FirmwareImage::~FirmwareImage() {
    Close();
}

// The source keeps its times and digest, but with descriptor -1 it reads nothing and Check fails.
FirmwareImage::FirmwareImage(FirmwareImage&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::exchange(other.path_, {})),
      size_(std::exchange(other.size_, 0)), modified_(other.modified_), changed_(other.changed_),
      digest_(other.digest_) {}

FirmwareImage& FirmwareImage::operator=(FirmwareImage&& other) noexcept {
    // Without this test a self-move would close the very descriptor it is about to take.
    if (this != &other) {
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::exchange(other.path_, {});
        size_ = std::exchange(other.size_, 0);
        modified_ = other.modified_;
        changed_ = other.changed_;
        digest_ = other.digest_;
    }
    return *this;
}

ImageOpening FirmwareImage::Open(std::string_view path) {
    // Any earlier file is closed first, so a failed Open leaves the image empty.
    Close();
    if (path.find('\0') != std::string_view::npos) {
        return ImageOpening::NotFound; // the system would open the file its first part names
    }
    const std::string name(path);
    int descriptor = -1;
    do {
        // O_NONBLOCK keeps a FIFO or device from blocking the open, since the file's type is
        // judged only afterwards; the open is retried only on EINTR.
        descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return ImageOpening::NotFound;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        ::close(descriptor);
        return ImageOpening::NotFound;
    }
    // Judged in order (not a regular file, then empty, then too large), so a directory is
    // NotRegularFile whatever its size.
    const auto verdict = !S_ISREG(status.st_mode)    ? ImageOpening::NotRegularFile
                         : status.st_size == 0       ? ImageOpening::Empty
                         : status.st_size > kMaxSize ? ImageOpening::TooLarge
                                                     : ImageOpening::Opened;
    if (verdict != ImageOpening::Opened) {
        ::close(descriptor);
        return verdict;
    }
    descriptor_ = descriptor;
    path_ = name;
    size_ = static_cast<std::uint32_t>(status.st_size);
    modified_ = status.st_mtim;
    changed_ = status.st_ctim;
    // Taken after the times: a write meanwhile moves them, and the first read notices.
    if (!Digest(digest_)) {
        // A read failure while hashing closes the file and reports NotFound.
        Close();
        return ImageOpening::NotFound;
    }
    return verdict;
}

FirmwareImage FirmwareImage::Share() const {
    FirmwareImage shared;
    if (descriptor_ < 0) {
        return shared;
    }
    // pread ignores the shared file offset, so both descriptors can read independently; on failure
    // an empty image with descriptor -1 is returned.
    shared.descriptor_ = ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
    if (shared.descriptor_ < 0) {
        return shared;
    }
    shared.path_ = path_;
    shared.size_ = size_;
    shared.modified_ = modified_;
    shared.changed_ = changed_;
    shared.digest_ = digest_;
    return shared;
}

// Loops until out is full, the file ends or an error occurs, retrying EINTR; for example, with 36
// bytes left and a 64-byte span it returns 36, and on an error it returns -1.
std::int64_t FirmwareImage::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) const {
    std::size_t count = 0;
    while (count < out.size()) {
        const ssize_t got = ::pread(descriptor_, out.data() + count, out.size() - count,
                                    static_cast<off_t>(offset) + static_cast<off_t>(count));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break; // the end of the file
        }
        count += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(count);
}

bool FirmwareImage::Digest(std::uint64_t& digest) const {
    // Reads 64 KiB at a time and stops at the first short read, so a file of exactly 65536 bytes
    // needs a second, empty read that adds nothing to the hash.
    std::array<std::uint8_t, 64 * 1024> buffer{};
    std::uint64_t hash = kFnv1a64Start;
    for (std::int64_t offset = 0;;) {
        const std::int64_t got = ReadAt(offset, buffer);
        if (got < 0) {
            return false;
        }
        hash = Fnv1a64(std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(got)),
                       hash);
        offset += got;
        if (got < static_cast<std::int64_t>(buffer.size())) {
            break;
        }
    }
    digest = hash;
    return true;
}

// The cheap tests come first (size, then modification time); the file is hashed only when just the
// change time has moved.
BlockReading FirmwareImage::Check() {
    struct stat status {};
    if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0) {
        return BlockReading::Failed;
    }
    if (status.st_size != static_cast<off_t>(size_)) {
        return BlockReading::Resized;
    }
    if (!SameTime(status.st_mtim, modified_)) {
        return BlockReading::Modified;
    }
    if (!SameTime(status.st_ctim, changed_)) {
        // Renamed, linked, its mode changed, or rewritten with its time set back: only the
        // bytes can tell. Once they are found the same, this change time is the file's.
        std::uint64_t digest = 0;
        if (!Digest(digest)) {
            return BlockReading::Failed;
        }
        if (digest != digest_) {
            return BlockReading::Modified;
        }
        // Taking on the new change time keeps later checks from hashing again.
        changed_ = status.st_ctim;
    }
    return BlockReading::Read;
}

FirmwareImage::Block FirmwareImage::ReadBlock(std::int64_t offset, std::span<std::uint8_t> out) {
    // Checked before the read so that a changed file yields no bytes at all.
    if (const BlockReading before = Check(); before != BlockReading::Read) {
        return {before};
    }
    const std::int64_t count = ReadAt(offset, out);
    if (count < 0) {
        // A read error returns the Block's default value.
        return {};
    }
    // What was read must come from the file as it was opened, after the read as well as before.
    if (const BlockReading after = Check(); after != BlockReading::Read) {
        return {after};
    }
    // A short block is the image's end only where the image ends.
    if (static_cast<std::size_t>(count) < out.size() && offset + count != std::int64_t{size_}) {
        return {};
    }
    return {BlockReading::Read, static_cast<std::size_t>(count)};
}

// Resets every recorded field as well, so a closed image matches one never opened.
void FirmwareImage::Close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    descriptor_ = -1;
    path_.clear();
    size_ = 0;
    modified_ = {};
    changed_ = {};
    digest_ = 0;
}

} // namespace fenwick
