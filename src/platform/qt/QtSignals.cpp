#include "platform/qt/QtSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace vz::qt {

namespace {

// One pipe wakes the GUI thread, one the watchdog.
int wakePipe[2] = {-1, -1};
int watchPipe[2] = {-1, -1};
std::atomic<int> arrived{0};

// Only async-signal-safe work here: a flag and one byte down each pipe.
void OnSignal(int sig) {
    int saved = errno;
    int none = 0;
    arrived.compare_exchange_strong(none, sig);
    char byte = 1;
    for (int fd : {wakePipe[1], watchPipe[1]}) {
        if (fd < 0) continue;
        ssize_t written = write(fd, &byte, 1);
        (void)written;  // a full pipe already holds a pending request
    }
    errno = saved;
}

// Waits for a signal, then gives the event loop its grace before ending the
// process with the usual status of a death by that signal.
void Watch() {
    pollfd wait{watchPipe[0], POLLIN, 0};
    while (arrived.load() == 0) {
        if (poll(&wait, 1, -1) < 0 && errno != EINTR) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kSignalGraceMs));
    _exit(128 + arrived.load());
}

void DrainWakePipe() {
    char drained[16];
    while (read(wakePipe[0], drained, sizeof drained) > 0) {
    }
}

}  // namespace

void InstallTerminationHandlers() {
    if (watchPipe[0] >= 0) return;
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    if (pipe2(watchPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    std::thread(Watch).detach();
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool TerminationRequested() {
    return arrived.load() != 0;
}

void QuitOnTerminationSignals(IEventLoop& loop) {
    InstallTerminationHandlers();
    if (wakePipe[0] < 0) return;
    // Goes with the application object; the handlers stay (a late signal
    // only writes to the pipe).
    auto* notifier =
        new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [&loop] {
        DrainWakePipe();
        loop.Quit(0);
    });
    // A signal that came before the loop was connected: end it once it runs.
    if (TerminationRequested())
        QTimer::singleShot(0, QCoreApplication::instance(), [&loop] { loop.Quit(0); });
}

}  // namespace vz::qt
