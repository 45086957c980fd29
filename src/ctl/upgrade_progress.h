// The progress of a rollout on standard error when it is a terminal: one line per device in
// flight, its step or its bar, redrawn in place (a log file gets none of it, only the results).
// Anything else written to the terminal meanwhile goes above the lines: Clear() first, then
// Draw() again.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace fenwick::ctl {

class UpgradeProgress {
public:
    UpgradeProgress();
    ~UpgradeProgress(); // leaves the terminal without the lines
    UpgradeProgress(const UpgradeProgress&) = delete;
    UpgradeProgress& operator=(const UpgradeProgress&) = delete;

    // `device`'s line says `step` (before its transfer, after it).
    void ShowStep(const QString& device, const QString& step);
    // `device`'s line is its bar.
    void Show(const QString& device, std::uint32_t sent, std::uint32_t size);
    // `device` has ended: its line goes.
    void Remove(const QString& device);
    // Takes the lines off the terminal, and puts them back.
    void Clear();
    void Draw();

    // The bar for `sent` of `size` bytes, `width` marks wide.
    static QString Bar(const QString& device, std::uint32_t sent, std::uint32_t size, int width);
    // What redraws `lines` in place of `drawn` lines drawn before, the cursor below them.
    static QByteArray Redraw(int drawn, const QStringList& lines);

private:
    struct Line {
        QString device;
        QString text;
    };
    void Set(const QString& device, const QString& text);
    void Write(const QByteArray& bytes);

    bool terminal_;
    std::vector<Line> lines_; // in the order the devices started
    int drawn_ = 0;           // lines on the terminal now
};

} // namespace fenwick::ctl
