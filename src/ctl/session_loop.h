// How a command waits for what the core tells by signal: the event loop runs until the result
// is in or for a limit. fenwickctl runs Qt's loop over the real sockets and timers; its tests
// run the manual clock over the port doubles, where minutes pass at once.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>

namespace fenwick::ctl {

class SessionLoop {
public:
    virtual ~SessionLoop() = default;
    // Runs until Quit() or for `milliseconds` (negative: no limit).
    virtual void Run(int milliseconds) = 0;
    // Ends the Run under way; nothing when none runs.
    virtual void Quit() = 0;
    // Milliseconds since the loop was made, on a clock that never steps back: what a command
    // times (a device's answer) it times here.
    virtual qint64 ElapsedMilliseconds() const = 0;
};

class QtSessionLoop final : public SessionLoop {
public:
    QtSessionLoop() { clock_.start(); }
    void Run(int milliseconds) override;
    void Quit() override;
    qint64 ElapsedMilliseconds() const override { return clock_.elapsed(); }

private:
    QEventLoop* running_ = nullptr;
    QElapsedTimer clock_;
};

} // namespace fenwick::ctl
