#include "StartupReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <ctime>
#include <fstream>
#include <iostream>
#include <string>

namespace ostrevan::bench {

namespace {

long PeakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// Watches every object's events for the first paint of a window: the window is on the
// screen once that paint (and those of its children, in the same pass) is done.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(std::function<void()> then) : then_(std::move(then)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!seen_ && event->type() == QEvent::Paint && widget != nullptr && widget->isWindow()) {
            seen_ = true;
            QTimer::singleShot(0, [this] {
                ReportShown();
                then_();
            });
        }
        return false;
    }

private:
    std::function<void()> then_;
    bool seen_ = false;
};

} // namespace

void ReportShown() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    std::cout << "shown_ns=" << nanoseconds << " peak_kb=" << PeakResidentKilobytes() << std::endl;
}

void ReportWhenFirstPainted(std::function<void()> then) {
    auto* watch = new FirstPaintWatch(std::move(then));
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

} // namespace ostrevan::bench
