/*
 * Draws one line per device on standard error and redraws them in place with ANSI escapes: the
 * cursor goes back up over the lines drawn before, everything below is erased, and the current
 * lines are written again. Set and Remove change `lines_` and then call Draw. Draw writes only to
 * a terminal and records in `drawn_` how many lines now stand, which the next Redraw or Clear
 * moves up over. Clear erases the lines but keeps `lines_`, so a caller can print between Clear
 * and Draw.
 */
#include "upgrade_progress.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace fenwick::ctl {
namespace {

constexpr int kBarWidth = 30;

int Percent(std::uint32_t sent, std::uint32_t size) {
    // The product is taken in 64 bits so that it cannot overflow; a size of 0 counts as done. For
    // example, 1500 of 3000 bytes gives 50.
    return size == 0 ? 100 : static_cast<int>(static_cast<std::uint64_t>(sent) * 100 / size);
}

} // namespace

UpgradeProgress::UpgradeProgress() : terminal_(isatty(STDERR_FILENO) != 0) {}

UpgradeProgress::~UpgradeProgress() {
    Clear();
}

QString UpgradeProgress::Bar(const QString& device, std::uint32_t sent, std::uint32_t size,
                             int width) {
    const int percent = Percent(sent, size);
    // At 50 percent and a width of 30, this gives 15 marks and 15 blanks.
    const int marks = percent * width / 100;
    return QStringLiteral("%1 [%2%3] %4% %5/%6 bytes")
        .arg(device, QString(marks, u'#'), QString(width - marks, u' '))
        .arg(percent, 3)
        .arg(sent)
        .arg(size);
}

QByteArray UpgradeProgress::Redraw(int drawn, const QStringList& lines) {
    QByteArray bytes;
    if (drawn > 0) {
        // ESC[nF moves to the start of the line n lines up; with nothing drawn, the cursor stays
        // where it is.
        bytes += "\x1b[" + QByteArray::number(drawn) + 'F'; // to the first line's start
    }
    bytes += "\x1b[J"; // and everything below it gone
    for (const QString& line : lines) {
        bytes += line.toLocal8Bit() + '\n';
    }
    return bytes;
}

void UpgradeProgress::ShowStep(const QString& device, const QString& step) {
    Set(device, device + u' ' + step);
}

void UpgradeProgress::Show(const QString& device, std::uint32_t sent, std::uint32_t size) {
    // Redrawn when the figure changes, not for every block.
    const auto line = std::find_if(lines_.begin(), lines_.end(),
                                   [&device](const Line& l) { return l.device == device; });
    const QString bar = Bar(device, sent, size, kBarWidth);
    // Compares the text up to the '%', which holds the device, the bar and the figure; the byte
    // counts after it change with every block. The redraw is skipped while the figure stays the
    // same.
    if (line != lines_.end() &&
        line->text.left(line->text.indexOf(u'%')) == bar.left(bar.indexOf(u'%'))) {
        return;
    }
    Set(device, bar);
}

void UpgradeProgress::Remove(const QString& device) {
    const auto gone = std::remove_if(lines_.begin(), lines_.end(),
                                     [&device](const Line& l) { return l.device == device; });
    if (gone != lines_.end()) {
        lines_.erase(gone, lines_.end());
        Draw();
    }
}

void UpgradeProgress::Set(const QString& device, const QString& text) {
    const auto line = std::find_if(lines_.begin(), lines_.end(),
                                   [&device](const Line& l) { return l.device == device; });
    if (line == lines_.end()) {
        lines_.push_back({device, text});
    } else if (line->text == text) {
        return;
    } else {
        line->text = text;
    }
    Draw();
}

void UpgradeProgress::Clear() {
    if (drawn_ > 0) {
        // Redrawing with no lines only erases.
        Write(Redraw(drawn_, {}));
        drawn_ = 0;
    }
}

void UpgradeProgress::Draw() {
    // Off a terminal, nothing is ever drawn, so `drawn_` stays 0.
    if (!terminal_ || (drawn_ == 0 && lines_.empty())) {
        return;
    }
    QStringList texts;
    for (const Line& line : lines_) {
        texts << line.text;
    }
    Write(Redraw(drawn_, texts));
    drawn_ = static_cast<int>(texts.size());
}

void UpgradeProgress::Write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    // Flushed so that each redraw shows at once.
    std::fflush(stderr);
}

} // namespace fenwick::ctl
