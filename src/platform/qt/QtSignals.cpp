#include "platform/qt/QtSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace vz::qt {

namespace {

int wakePipe[2] = {-1, -1};

// Only async-signal-safe work here: one byte down the pipe.
void OnSignal(int) {
    int saved = errno;
    char byte = 1;
    ssize_t written = write(wakePipe[1], &byte, 1);
    (void)written;  // a full pipe already holds a pending request
    errno = saved;
}

}  // namespace

void QuitOnTerminationSignals(IEventLoop& loop) {
    if (wakePipe[0] >= 0) return;
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Goes with the application object; the handlers stay (a late signal
    // only writes to the pipe).
    auto* notifier =
        new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [&loop] {
        char drained[16];
        while (read(wakePipe[0], drained, sizeof drained) > 0) {
        }
        loop.Quit(0);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

}  // namespace vz::qt
