#include "session_loop.h"

#include <QTimer>

namespace fenwick::ctl {

void QtSessionLoop::Run(int milliseconds) {
    QEventLoop loop;
    QEventLoop* const outer = running_;
    running_ = &loop;
    QTimer limit;
    limit.setSingleShot(true);
    // A coarse timer may end up to 5 % early: a discovery's wait is the operator's figure.
    limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (milliseconds >= 0) {
        limit.start(milliseconds);
    }
    loop.exec();
    running_ = outer;
}

void QtSessionLoop::Quit() {
    if (running_ != nullptr) {
        running_->quit();
    }
}

} // namespace fenwick::ctl
