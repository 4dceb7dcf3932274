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

std::optional<QString> decodeStrict(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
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

// Set once the application has ended its tools: a write whose tool was ended has ended, so nothing it would run
// next (a retry as root, a fallback) may start. Guarded by liveGroupsMutex.
bool& refusalFlag() {
    static bool refusing = false;
    return refusing;
}

// The run on this thread is one of the last acts that must still run once the tools are ended.
thread_local bool finalActOnThisThread = false;

bool runRefused() {
    const std::lock_guard lock(liveGroupsMutex());
    return refusalFlag() && !finalActOnThisThread;
}

// Keeps a run's group listed from its start until its leader has been reaped.
struct LiveGroup {
    pid_t group;
    explicit LiveGroup(pid_t g) : group(g) {
        const std::lock_guard lock(liveGroupsMutex());
        liveGroups().insert(group);
        // Started while the tools were being ended: it goes the same way.
        if (refusalFlag() && !finalActOnThisThread)
            ::kill(-group, SIGKILL);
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

// The child's standard descriptors, and none of the application's.
void setUpFileActions(posix_spawn_file_actions_t& actions, int in, int out, int err, int workingFolder) {
    posix_spawn_file_actions_init(&actions);
    if (workingFolder >= 0)
        posix_spawn_file_actions_addfchdir_np(&actions, workingFolder);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // No descriptor of the application leaks into the tool, whether or not it was opened close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
}

// The child starts with no blocked signals and default dispositions for the signals that end it, whatever this
// thread or the application has set up. A group of its own, led by the child: a time-out then reaches everything
// the run started (a shell's children, a script's copy), not only the direct child.
void setUpAttributes(posix_spawnattr_t& attr) {
    posix_spawnattr_init(&attr);
    sigset_t emptyMask;
    sigemptyset(&emptyMask);
    posix_spawnattr_setsigmask(&attr, &emptyMask);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
}

// One run from its pipes to its reaped child; run() takes it through the steps in order.
class ChildRun {
public:
    ChildRun(const QString& executable, const std::optional<QByteArray>& stdinData, int workingFolder,
             SigPipeGuard& sigPipeGuard)
        : m_executable(executable), m_stdinData(stdinData), m_workingFolder(workingFolder),
          m_sigPipeGuard(sigPipeGuard) {}
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    // Output and error pipes, and an input pipe or the null device; false with errno set when one fails.
    bool openPipes();
    // Starts the tool; 0, or the error number of a start that failed.
    int spawn(const QStringList& arguments);
    // Input goes in before the clock starts as far as the pipe takes it; any rest is fed while polling.
    void startFeeding();
    // Drains the output and feeds the input until the child ends, ending it when the limit passes.
    void superviseUntilEnd(double timeout);
    // The output and exit status, once the child is reaped or given up on.
    Result collect();

private:
    enum class Phase { running, terminated, interrupted, killed };

    void feedInput();
    bool reap(int flags);
    bool endedKeepingZombie();
    bool childEnded();
    void signalRun(int sig);
    void startClock(double timeout);
    void escalate(Clock::time_point now);
    void waitForActivity(Clock::time_point now);

    const QString& m_executable;
    const std::optional<QByteArray>& m_stdinData;
    int m_workingFolder;
    SigPipeGuard& m_sigPipeGuard;
    Fd m_outRead, m_outWrite, m_errRead, m_errWrite, m_inRead, m_inWrite, m_pidFd;
    pid_t m_pid = -1;
    qsizetype m_inputOffset = 0;
    QByteArray m_outBytes, m_errBytes;
    bool m_outOpen = true, m_errOpen = true;
    bool m_exited = false;
    // Someone else may have reaped the child (a SIGCHLD set to SIG_IGN, a stray waitpid(-1)): then it is gone with
    // its status unknown, and the run must not spin on a descriptor that stays readable.
    bool m_statusLost = false;
    bool m_timedOut = false;
    int m_status = 0;
    Phase m_phase = Phase::running;
    Clock::time_point m_phaseDeadline;
    // Last, so that the group leaves the list before the descriptors close.
    std::optional<LiveGroup> m_live;
};

bool ChildRun::openPipes() {
    if (!makePipe(m_outRead, m_outWrite) || !makePipe(m_errRead, m_errWrite))
        return false;
    if (m_stdinData)
        return makePipe(m_inRead, m_inWrite);
    m_inRead.fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return m_inRead.fd >= 0;
}

int ChildRun::spawn(const QStringList& arguments) {
    posix_spawn_file_actions_t actions;
    setUpFileActions(actions, m_inRead.fd, m_outWrite.fd, m_errWrite.fd, m_workingFolder);
    posix_spawnattr_t attr;
    setUpAttributes(attr);
    int spawnError;
    {
        Argv argv(m_executable, arguments);
        const QByteArray path = QFile::encodeName(m_executable);
        spawnError = posix_spawn(&m_pid, path.constData(), &actions, &attr, argv.pointers.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (spawnError != 0)
        return spawnError;

    m_inRead.reset();
    m_outWrite.reset();
    m_errWrite.reset();
    setNonBlocking(m_outRead.fd);
    setNonBlocking(m_errRead.fd);
    m_pidFd.fd = openPidFd(m_pid);
    m_live.emplace(m_pid);
    return 0;
}

void ChildRun::startFeeding() {
    if (m_inWrite.fd < 0)
        return;
    setNonBlocking(m_inWrite.fd);
    feedInput();
}

void ChildRun::feedInput() {
    if (m_inWrite.fd < 0)
        return;
    const QByteArray& input = *m_stdinData;
    while (m_inputOffset < input.size()) {
        const ssize_t n =
            ::write(m_inWrite.fd, input.constData() + m_inputOffset, size_t(input.size() - m_inputOffset));
        if (n > 0) {
            m_inputOffset += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            if (n < 0 && errno == EPIPE)
                m_sigPipeGuard.noteRaised();
            break; // the child closed its input: the rest is simply not delivered
        }
    }
    m_inWrite.reset();
}

bool ChildRun::reap(int flags) {
    for (;;) {
        const pid_t r = ::waitpid(m_pid, &m_status, flags);
        if (r == m_pid)
            return true;
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && errno == ECHILD) {
            m_statusLost = true;
            return true;
        }
        return false;
    }
}

// After a time-out the child is looked at without reaping it: unreaped, it keeps the group's number from being
// handed to anyone else until the rest of the group has been killed.
bool ChildRun::endedKeepingZombie() {
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == m_pid;
        if (errno == EINTR)
            continue;
        if (errno == ECHILD) {
            m_statusLost = true;
            return true;
        }
        return false;
    }
}

bool ChildRun::childEnded() {
    if (!m_timedOut)
        return reap(WNOHANG);
    if (!endedKeepingZombie())
        return false;
    // What the run started and that outlived its leader (a background child that ignored the signals, a shell's
    // copy still running) ends with it.
    ::kill(-m_pid, SIGKILL);
    if (!m_statusLost)
        reap(0);
    return true;
}

// Every signal of a time-out goes to the run's whole group (numbered after its leader); a leader that moved to
// another group is signalled by itself as well.
void ChildRun::signalRun(int sig) {
    ::kill(-m_pid, sig);
    if (const pid_t now = ::getpgid(m_pid); now >= 0 && now != m_pid)
        ::kill(m_pid, sig);
}

// A limit of zero, less or NaN ends a running child at the first look; a huge one means no limit.
void ChildRun::startClock(double timeout) {
    const double seconds = timeout > 0 ? timeout : 0.0;
    const Clock::time_point start = Clock::now();
    m_phaseDeadline = seconds >= 1e9
                          ? Clock::time_point::max()
                          : start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The time-out's next step once the current one's deadline has passed.
void ChildRun::escalate(Clock::time_point now) {
    switch (m_phase) {
    case Phase::running:
        m_timedOut = true;
        signalRun(SIGTERM);
        m_phase = Phase::terminated;
        m_phaseDeadline = now + kTermGrace;
        break;
    case Phase::terminated:
        signalRun(SIGINT);
        m_phase = Phase::interrupted;
        m_phaseDeadline = now + kIntGrace;
        break;
    case Phase::interrupted:
        // A run that survives both signals is not allowed to hold the call beyond its bound.
        signalRun(SIGKILL);
        m_phase = Phase::killed;
        m_phaseDeadline = now + kKillGrace;
        break;
    case Phase::killed:
        break;
    }
}

// One wait on the pipes (and the process descriptor) until something happens or the phase's deadline comes.
void ChildRun::waitForActivity(Clock::time_point now) {
    pollfd fds[4];
    nfds_t count = 0;
    int outIndex = -1, errIndex = -1, inIndex = -1;
    if (m_outOpen) {
        outIndex = int(count);
        fds[count++] = {m_outRead.fd, POLLIN, 0};
    }
    if (m_errOpen) {
        errIndex = int(count);
        fds[count++] = {m_errRead.fd, POLLIN, 0};
    }
    if (m_inWrite.fd >= 0) {
        inIndex = int(count);
        fds[count++] = {m_inWrite.fd, POLLOUT, 0};
    }
    if (m_pidFd.fd >= 0)
        fds[count++] = {m_pidFd.fd, POLLIN, 0};

    auto wait = m_phaseDeadline == Clock::time_point::max() ? Clock::duration::max() : m_phaseDeadline - now;
    if (m_pidFd.fd < 0) {
        // Without a process descriptor only the pipes wake us; once they are closed, look often.
        wait =
            std::min<Clock::duration>(wait, (m_outOpen || m_errOpen) ? Clock::duration(kPollInterval)
                                                                     : Clock::duration(std::chrono::milliseconds(1)));
    }
    const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    const int pollMs = int(std::min<long long>(waitMs, 60'000));
    const int ready = ::poll(fds, count, pollMs);
    if (ready < 0 && errno != EINTR)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (ready <= 0)
        return;
    if (outIndex >= 0 && fds[outIndex].revents)
        m_outOpen = drain(m_outRead.fd, m_outBytes);
    if (errIndex >= 0 && fds[errIndex].revents)
        m_errOpen = drain(m_errRead.fd, m_errBytes);
    if (inIndex >= 0 && fds[inIndex].revents) {
        if (fds[inIndex].revents & (POLLERR | POLLHUP))
            m_inWrite.reset();
        else
            feedInput();
    }
}

void ChildRun::superviseUntilEnd(double timeout) {
    startClock(timeout);
    for (;;) {
        if (childEnded()) {
            m_exited = true;
            return;
        }
        const Clock::time_point now = Clock::now();
        if (now < m_phaseDeadline) {
            waitForActivity(now);
        } else if (m_phase == Phase::killed) {
            return; // killed but not gone within the grace: given up on
        } else {
            escalate(now);
        }
    }
}

Result ChildRun::collect() {
    m_inWrite.reset();
    if (m_exited) {
        // Everything the child wrote before it ended is in the pipes now; descendants that keep them open do not
        // hold the call.
        if (m_outOpen)
            drain(m_outRead.fd, m_outBytes);
        if (m_errOpen)
            drain(m_errRead.fd, m_errBytes);
    } else {
        // Killed but not yet gone (stuck in the kernel): take what output there is and reap it elsewhere.
        drain(m_outRead.fd, m_outBytes);
        drain(m_errRead.fd, m_errBytes);
        std::thread([pid = m_pid] {
            int ignored;
            while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
            }
        }).detach();
        m_status = 0;
    }

    Result result;
    result.exitCode = !m_exited ? SIGKILL : m_statusLost ? -1 : terminationStatus(m_status);
    const std::optional<QString> out = decodeStrict(m_outBytes);
    result.stdoutText = out.value_or(QString());
    result.outputUndecodable = !out;
    result.stderrText = decodeStrict(m_errBytes).value_or(QString()).trimmed();
    result.timedOut = m_timedOut;
    return result;
}

} // namespace

Result run(const QString& executable, const QStringList& arguments, double timeout,
           const std::optional<QByteArray>& stdinData, int workingFolder) {
    if (runRefused()) {
        Result refused;
        refused.exitCode = -1;
        refused.refused = true;
        refused.stderrText = QStringLiteral("Not started: the application has ended its tools");
        return refused;
    }
    SigPipeGuard sigPipeGuard;
    ChildRun child(executable, stdinData, workingFolder, sigPipeGuard);
    if (!child.openPipes())
        return launchFailure(executable, errno);
    if (const int spawnError = child.spawn(arguments); spawnError != 0)
        return launchFailure(executable, spawnError);
    child.startFeeding();
    child.superviseUntilEnd(timeout);
    return child.collect();
}

void endAllRuns() {
    {
        const std::lock_guard lock(liveGroupsMutex());
        refusalFlag() = true;
    }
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

void acceptRuns() {
    const std::lock_guard lock(liveGroupsMutex());
    refusalFlag() = false;
}

bool refusingRuns() {
    const std::lock_guard lock(liveGroupsMutex());
    return refusalFlag();
}

FinalAct::FinalAct() : m_outer(finalActOnThisThread) {
    finalActOnThisThread = true;
}

FinalAct::~FinalAct() {
    finalActOnThisThread = m_outer;
}

} // namespace ProcessTimeout
