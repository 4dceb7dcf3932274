#include "Runner/ProcessTimeout.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ProcessTimeout {

namespace {

using Clock = std::chrono::steady_clock;

// Noticing a finished child: at once through a process descriptor where the kernel has one, otherwise by
// looking again at least this often.
constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr auto kTermGrace = std::chrono::milliseconds(1000);
constexpr auto kIntGrace = std::chrono::milliseconds(1000);
constexpr auto kKillGrace = std::chrono::milliseconds(400);

// Closes a descriptor once, whatever path leaves the run.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

bool makePipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.fd = fds[0];
    writeEnd.fd = fds[1];
    return true;
}

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int openPidFd(pid_t pid) {
#if defined(SYS_pidfd_open)
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0)
        ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
    return int(fd);
#else
    (void)pid;
    return -1;
#endif
}

QString decodeStrict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

int32_t terminationStatus(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return WTERMSIG(status);
    return status;
}

// Writing to a pipe whose reader is gone raises SIGPIPE, which would end the application. Holding it
// blocked on this thread for the run turns it into a plain EPIPE; a SIGPIPE raised meanwhile is consumed.
class SigPipeGuard {
public:
    SigPipeGuard() {
        sigset_t pipeSet;
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSet, &m_old);
    }
    ~SigPipeGuard() {
        if (m_raised && !m_wasPending) {
            sigset_t pipeSet;
            sigemptyset(&pipeSet);
            sigaddset(&pipeSet, SIGPIPE);
            const timespec zero{0, 0};
            while (sigtimedwait(&pipeSet, nullptr, &zero) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    void noteRaised() { m_raised = true; }

private:
    sigset_t m_old;
    bool m_wasPending = false;
    bool m_raised = false;
};

// Reads what is there now; returns false at end of input or on a hard error.
bool drain(int fd, QByteArray& into) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false;
    }
}

// Argument strings in the encoding of file names; wiped afterwards, since an argument may carry a secret.
struct Argv {
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;
    Argv(const QString& program, const QStringList& arguments) {
        storage.reserve(size_t(arguments.size()) + 1);
        storage.push_back(QFile::encodeName(program));
        for (const QString& a : arguments)
            storage.push_back(QFile::encodeName(a));
        for (QByteArray& s : storage)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    ~Argv() {
        for (QByteArray& s : storage)
            if (!s.isEmpty())
                explicit_bzero(s.data(), size_t(s.size()));
    }
};

// The process groups of the runs in progress, for endAllRuns().
std::mutex& liveGroupsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<pid_t>& liveGroups() {
    static std::set<pid_t> groups;
    return groups;
}

// Keeps a run's group listed from its start until its leader has been reaped.
struct LiveGroup {
    pid_t group;
    explicit LiveGroup(pid_t g) : group(g) {
        const std::lock_guard lock(liveGroupsMutex());
        liveGroups().insert(group);
    }
    ~LiveGroup() {
        const std::lock_guard lock(liveGroupsMutex());
        liveGroups().erase(group);
    }
    LiveGroup(const LiveGroup&) = delete;
    LiveGroup& operator=(const LiveGroup&) = delete;
};

Result launchFailure(const QString& executable, int error) {
    Result r;
    r.exitCode = -1;
    r.stderrText = QStringLiteral("The file “%1” could not be started: %2")
                       .arg(executable, QString::fromLocal8Bit(strerror(error)));
    return r;
}

} // namespace

Result run(const QString& executable, const QStringList& arguments, double timeout,
           const std::optional<QByteArray>& stdinData) {
    SigPipeGuard sigPipeGuard;

    Fd outRead, outWrite, errRead, errWrite, inRead, inWrite;
    if (!makePipe(outRead, outWrite) || !makePipe(errRead, errWrite))
        return launchFailure(executable, errno);
    if (stdinData) {
        if (!makePipe(inRead, inWrite))
            return launchFailure(executable, errno);
    } else {
        inRead.fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (inRead.fd < 0)
            return launchFailure(executable, errno);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.fd, STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // No descriptor of the application leaks into the tool, whether or not it was opened close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif

    // The child starts with no blocked signals and default dispositions for the signals that end it, whatever
    // this thread or the application has set up.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t emptyMask;
    sigemptyset(&emptyMask);
    posix_spawnattr_setsigmask(&attr, &emptyMask);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // A group of its own, led by the child: a time-out then reaches everything the run started (a shell's
    // children, a script's copy), not only the direct child.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    int spawnError;
    {
        Argv argv(executable, arguments);
        const QByteArray path = QFile::encodeName(executable);
        spawnError = posix_spawn(&pid, path.constData(), &actions, &attr, argv.pointers.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (spawnError != 0)
        return launchFailure(executable, spawnError);

    inRead.reset();
    outWrite.reset();
    errWrite.reset();
    setNonBlocking(outRead.fd);
    setNonBlocking(errRead.fd);
    Fd pidFd(openPidFd(pid));
    const LiveGroup live(pid);

    // Input goes in before the clock starts as far as the pipe takes it; any rest is fed while polling.
    qsizetype inputOffset = 0;
    auto feedInput = [&] {
        if (inWrite.fd < 0)
            return;
        while (inputOffset < stdinData->size()) {
            const ssize_t n =
                ::write(inWrite.fd, stdinData->constData() + inputOffset, size_t(stdinData->size() - inputOffset));
            if (n > 0) {
                inputOffset += n;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                if (n < 0 && errno == EPIPE)
                    sigPipeGuard.noteRaised();
                break; // the child closed its input: the rest is simply not delivered
            }
        }
        inWrite.reset();
    };
    if (inWrite.fd >= 0) {
        setNonBlocking(inWrite.fd);
        feedInput();
    }

    QByteArray outBytes, errBytes;
    bool outOpen = true, errOpen = true;
    bool exited = false;
    int status = 0;
    bool timedOut = false;
    enum class Phase { running, terminated, interrupted, killed } phase = Phase::running;

    // A limit of zero, less or NaN ends a running child at the first look; a huge one means no limit.
    const double seconds = timeout > 0 ? timeout : 0.0;
    const Clock::time_point start = Clock::now();
    Clock::time_point phaseDeadline =
        seconds >= 1e9 ? Clock::time_point::max()
                       : start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));

    // Someone else may have reaped the child (a SIGCHLD set to SIG_IGN, a stray waitpid(-1)): then it is gone
    // with its status unknown, and the call must not spin on a descriptor that stays readable.
    bool statusLost = false;
    auto reap = [&](int flags) {
        for (;;) {
            const pid_t r = ::waitpid(pid, &status, flags);
            if (r == pid)
                return true;
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0 && errno == ECHILD) {
                statusLost = true;
                return true;
            }
            return false;
        }
    };

    // Every signal of a time-out goes to the run's whole group; a leader that moved to another group is
    // signalled by itself as well.
    const pid_t group = pid;
    auto signalRun = [&](int sig) {
        ::kill(-group, sig);
        if (const pid_t now = ::getpgid(pid); now >= 0 && now != group)
            ::kill(pid, sig);
    };
    // After a time-out the child is looked at without reaping it: unreaped, it keeps the group's number from
    // being handed to anyone else until the rest of the group has been killed.
    auto endedKeepingZombie = [&] {
        for (;;) {
            siginfo_t info{};
            if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
                return info.si_pid == pid;
            if (errno == EINTR)
                continue;
            if (errno == ECHILD) {
                statusLost = true;
                return true;
            }
            return false;
        }
    };

    for (;;) {
        if (!timedOut && reap(WNOHANG)) {
            exited = true;
            break;
        }
        if (timedOut && endedKeepingZombie()) {
            // What the run started and that outlived its leader (a background child that ignored the
            // signals, a shell's copy still running) ends with it.
            ::kill(-group, SIGKILL);
            if (!statusLost)
                reap(0);
            exited = true;
            break;
        }
        const Clock::time_point now = Clock::now();
        if (now >= phaseDeadline) {
            switch (phase) {
            case Phase::running:
                timedOut = true;
                signalRun(SIGTERM);
                phase = Phase::terminated;
                phaseDeadline = now + kTermGrace;
                break;
            case Phase::terminated:
                signalRun(SIGINT);
                phase = Phase::interrupted;
                phaseDeadline = now + kIntGrace;
                break;
            case Phase::interrupted:
                // A run that survives both signals is not allowed to hold the call beyond its bound.
                signalRun(SIGKILL);
                phase = Phase::killed;
                phaseDeadline = now + kKillGrace;
                break;
            case Phase::killed:
                break;
            }
            if (phase == Phase::killed && now >= phaseDeadline)
                break;
            continue;
        }

        pollfd fds[4];
        nfds_t count = 0;
        int outIndex = -1, errIndex = -1, inIndex = -1;
        if (outOpen) {
            outIndex = int(count);
            fds[count++] = {outRead.fd, POLLIN, 0};
        }
        if (errOpen) {
            errIndex = int(count);
            fds[count++] = {errRead.fd, POLLIN, 0};
        }
        if (inWrite.fd >= 0) {
            inIndex = int(count);
            fds[count++] = {inWrite.fd, POLLOUT, 0};
        }
        if (pidFd.fd >= 0)
            fds[count++] = {pidFd.fd, POLLIN, 0};

        auto wait = phaseDeadline == Clock::time_point::max() ? Clock::duration::max() : phaseDeadline - now;
        if (pidFd.fd < 0) {
            // Without a process descriptor only the pipes wake us; once they are closed, look often.
            wait =
                std::min<Clock::duration>(wait, (outOpen || errOpen) ? Clock::duration(kPollInterval)
                                                                     : Clock::duration(std::chrono::milliseconds(1)));
        }
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        const int pollMs = int(std::min<long long>(waitMs, 60'000));
        const int ready = ::poll(fds, count, pollMs);
        if (ready < 0 && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (ready <= 0)
            continue;
        if (outIndex >= 0 && fds[outIndex].revents)
            outOpen = drain(outRead.fd, outBytes);
        if (errIndex >= 0 && fds[errIndex].revents)
            errOpen = drain(errRead.fd, errBytes);
        if (inIndex >= 0 && fds[inIndex].revents) {
            if (fds[inIndex].revents & (POLLERR | POLLHUP))
                inWrite.reset();
            else
                feedInput();
        }
    }

    inWrite.reset();
    if (exited) {
        // Everything the child wrote before it ended is in the pipes now; descendants that keep them open
        // do not hold the call.
        if (outOpen)
            drain(outRead.fd, outBytes);
        if (errOpen)
            drain(errRead.fd, errBytes);
    } else {
        // Killed but not yet gone (stuck in the kernel): take what output there is and reap it elsewhere.
        drain(outRead.fd, outBytes);
        drain(errRead.fd, errBytes);
        std::thread([pid] {
            int ignored;
            while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        status = 0;
    }

    Result result;
    result.exitCode = !exited ? SIGKILL : statusLost ? -1 : terminationStatus(status);
    result.stdoutText = decodeStrict(outBytes);
    result.stderrText = decodeStrict(errBytes).trimmed();
    result.timedOut = timedOut;
    return result;
}

void endAllRuns() {
    auto signalAll = [](int sig) {
        const std::lock_guard lock(liveGroupsMutex());
        for (const pid_t group : liveGroups())
            ::kill(-group, sig);
        return !liveGroups().empty();
    };
    if (!signalAll(SIGTERM))
        return;
    // The runs reap their own leaders and drop out of the list; what is still listed after the grace is killed.
    const Clock::time_point deadline = Clock::now() + kTermGrace;
    while (Clock::now() < deadline) {
        {
            const std::lock_guard lock(liveGroupsMutex());
            if (liveGroups().empty())
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    signalAll(SIGKILL);
}

} // namespace ProcessTimeout
