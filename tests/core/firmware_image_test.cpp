// The image file as an upgrade sends it: refused unless it is a regular file of a size that
// block numbers can carry, then read from the file opened at "Start", and stopped when that file
// is rewritten.
#include "core/firmware/firmware_image.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace fenwick {
namespace {

class FirmwareImageTest : public ::testing::Test {
protected:
    std::string Write(const char* name, const QByteArray& bytes,
                      QIODevice::OpenMode mode = QIODevice::Truncate) {
        const QString path = Path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | mode));
        file.write(bytes);
        return QFile::encodeName(path).toStdString();
    }
    QString Path(const char* name) const { return folder.path() + u'/' + QLatin1String(name); }

    // Waits until the file system's clock has moved on from the change time of `name`, so that
    // a change made now shows in the change time (it ticks coarsely).
    void LetTheClockMovePast(const char* name) {
        struct stat file {};
        ASSERT_EQ(::stat(QFile::encodeName(Path(name)).constData(), &file), 0);
        const QByteArray probe = QFile::encodeName(Path("clock-probe"));
        Write("clock-probe", "");
        for (struct stat now{};;) {
            ASSERT_EQ(::utimensat(AT_FDCWD, probe.constData(), nullptr, 0), 0);
            ASSERT_EQ(::stat(probe.constData(), &now), 0);
            if (now.st_ctim.tv_sec != file.st_ctim.tv_sec ||
                now.st_ctim.tv_nsec != file.st_ctim.tv_nsec) {
                return;
            }
        }
    }

    // The block at `offset`, as text; what stopped the read otherwise.
    std::string Read(qint64 offset) {
        std::array<std::uint8_t, 4> out{};
        const FirmwareImage::Block block = image.ReadBlock(offset, out);
        switch (block.result) {
        case BlockReading::Read:
            return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(block.count));
        case BlockReading::Failed:
            return "failed";
        case BlockReading::Resized:
            return "resized";
        case BlockReading::Modified:
            return "modified";
        }
        return "?";
    }

    QTemporaryDir folder;
    FirmwareImage image;
};

TEST_F(FirmwareImageTest, OpensOnlyARegularFileThatBlockNumbersCanCarry) {
    const std::string regular = Write("image.hex", "aaaabbbbcc");
    const std::string empty = Write("empty.hex", "");
    const std::string fifo = QFile::encodeName(Path("pipe.hex")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string largest = Write("largest.hex", "");
    ASSERT_TRUE(QFile::resize(Path("largest.hex"), 0xFFFF * 512 - 1)); // sparse
    const std::string tooLarge = Write("too-large.hex", "");
    ASSERT_TRUE(QFile::resize(Path("too-large.hex"), 0xFFFF * 512));
    struct Case {
        std::string path;
        ImageOpening opening;
        std::uint32_t size;
    };
    const Case cases[] = {
        {regular, ImageOpening::Opened, 10},
        {largest, ImageOpening::Opened, 33553919},
        {Path("missing.hex").toStdString(), ImageOpening::NotFound, 0},
        {std::string(regular) + std::string("\0.old", 5), ImageOpening::NotFound, 0},
        {folder.path().toStdString(), ImageOpening::NotRegularFile, 0},
        {fifo, ImageOpening::NotRegularFile, 0}, // and the open does not wait for a writer
        {"/dev/null", ImageOpening::NotRegularFile, 0},
        {empty, ImageOpening::Empty, 0},
        {tooLarge, ImageOpening::TooLarge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(image.Open(c.path), c.opening);
        EXPECT_EQ(image.IsOpen(), c.opening == ImageOpening::Opened);
        EXPECT_EQ(image.Size(), c.size);
    }
}

TEST_F(FirmwareImageTest, ReadsTheFileOpenedWhateverIsPutAtItsPathSince) {
    const std::string path = Write("image.hex", "aaaabbbbcc");
    ASSERT_EQ(image.Open(path), ImageOpening::Opened);
    EXPECT_EQ(Read(4), "bbbb");
    EXPECT_EQ(Read(0), "aaaa");
    EXPECT_EQ(Read(8), "cc");
    EXPECT_EQ(Read(10), ""); // the empty final block of an image that ends a block
    // A short block that does not end where the image ends is no final block.
    EXPECT_EQ(Read(12), "failed");
    // Another file renamed over the path: the one opened is still what is read.
    Write("other.hex", "xxxxyyyyzzzz");
    ASSERT_EQ(std::rename(QFile::encodeName(Path("other.hex")).constData(), path.c_str()), 0);
    EXPECT_EQ(Read(4), "bbbb");
    FirmwareImage moved = std::move(image);
    EXPECT_FALSE(image.IsOpen());
    EXPECT_EQ(moved.Size(), 10u);
    image.Close();
    EXPECT_EQ(Read(0), "failed");
}

TEST_F(FirmwareImageTest, AFileWrittenToSinceItWasOpenedIsNotRead) {
    struct Case {
        const char* what;
        std::function<void()> write;
        const char* read;
    };
    const Case cases[] = {
        {"appended to", [&] { Write("image.hex", "dd", QIODevice::Append); }, "resized"},
        {"cut shorter", [&] { Write("image.hex", "aaaa"); }, "resized"},
        {"same size, new time",
         [&] {
             QFile file(Path("image.hex"));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write("AAAA");
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                          QFileDevice::FileModificationTime));
         },
         "modified"},
        // cp -p and touch -r put the old modification time back; the change time stays.
        {"same size, time restored",
         [&] {
             LetTheClockMovePast("image.hex");
             struct stat before {};
             ASSERT_EQ(::stat(QFile::encodeName(Path("image.hex")).constData(), &before), 0);
             QFile file(Path("image.hex"));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write("AAAA");
             file.close();
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(
                 ::utimensat(AT_FDCWD, QFile::encodeName(Path("image.hex")).constData(), times, 0),
                 0);
         },
         "modified"},
        // Only the file's mode or name moved: its bytes are the same, so it is read on.
        {"mode changed",
         [&] { ASSERT_TRUE(QFile::setPermissions(Path("image.hex"), QFile::ReadOwner)); }, "bbbb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(image.Open(Write("image.hex", "aaaabbbbcc")), ImageOpening::Opened);
        EXPECT_EQ(Read(0), "aaaa");
        c.write();
        EXPECT_EQ(Read(4), c.read);
    }
}

// A rollout opens the image once and gives every device a handle of its own on that file: each
// reads the same bytes, and each notices a rewrite, even one that came before it was shared.
TEST_F(FirmwareImageTest, SharedHandlesReadTheSameFileAndEachNoticesARewrite) {
    const std::string path = Write("image.hex", "aaaabbbbcc");
    ASSERT_EQ(image.Open(path), ImageOpening::Opened);
    FirmwareImage first = image.Share();
    ASSERT_TRUE(first.IsOpen());
    EXPECT_EQ(first.Path(), path);
    EXPECT_EQ(first.Size(), 10u);
    std::array<std::uint8_t, 4> out{};
    EXPECT_EQ(first.ReadBlock(4, out).count, 4u);
    EXPECT_EQ(std::string(out.begin(), out.end()), "bbbb");
    first.Close();
    EXPECT_EQ(Read(0), "aaaa") << "closing a shared handle leaves the others open";

    Write("image.hex", "AAAABBBBCCDD");
    FirmwareImage second = image.Share();
    EXPECT_EQ(second.Check(), BlockReading::Resized);
    EXPECT_EQ(second.ReadBlock(0, out).result, BlockReading::Resized);
    EXPECT_EQ(image.Check(), BlockReading::Resized);
}

} // namespace
} // namespace fenwick
