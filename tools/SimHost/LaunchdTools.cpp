// launchctl's job verbs (bootstrap, bootout, load, unload, list, and print of the jobs they load) and the small
// supervisor that runs each loaded job's program as its child, the way launchd does: RunAtLoad starts it,
// KeepAlive restarts it with a back-off, bootout or unload stops it (TERM, then KILL after a bound).
//
// State files (ROOT/.simhost/state/):
//   launchd.json          shared with DiscoveryTools.cpp: {"jobs": {"<label>": {...}}, "disabled": {"<label>": true}}.
//                         A job loaded from a property list keeps "plist", "program", "arguments", "keepAlive",
//                         "runAtLoad", "stdoutPath", "stderrPath" (platform paths) and "supervisor": {"pid", "start"};
//                         jobs without "supervisor" are fixtures with a made-up "pid" (printed by DiscoveryTools.cpp).
//                         "disabled" holds what `unload -w` disabled.
//   launchd/<label>.json  written by the job's supervisor: {"state": "running" | "spawn scheduled" | "not running",
//                         "pid" (0 when not running), "start", "runs", and after the first exit "lastExitStatus" or
//                         "lastSignal"}.
// A process is named by its pid and its start time in /proc, so a reused pid is never signalled.
#include "SimHost.h"
#include "Tools.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace SimHost {

namespace {

// How long a stop waits for the program to end after TERM before it sends KILL.
constexpr int kStopGraceMs = 3000;
// Restart delays of a program that keeps exiting: 1 s, doubling up to 10 s; a run of 10 s resets it.
constexpr qint64 kFirstBackoffMs = 1000;
constexpr qint64 kMaxBackoffMs = 10000;

struct ProcessIdentity {
    qint64 pid = 0;
    qint64 start = 0;
};

QByteArray readSmallFile(const char* path) {
    QByteArray data;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return data;
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            data.append(buf, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    return data;
}

// The start time of a live process (clock ticks after boot); none when it is gone or a zombie.
std::optional<qint64> startTimeOf(qint64 pid) {
    if (pid <= 0)
        return std::nullopt;
    const QByteArray stat = readSmallFile(QByteArray("/proc/" + QByteArray::number(pid) + "/stat").constData());
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is the state (field 3 of the line), fields[19] the start time (field 22).
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return std::nullopt;
    return fields[19].toLongLong();
}

bool isAlive(const ProcessIdentity& p) {
    return p.pid > 0 && startTimeOf(p.pid) == p.start;
}

ProcessIdentity identityOf(const QJsonObject& o) {
    return {qint64(o.value(QStringLiteral("pid")).toDouble()), qint64(o.value(QStringLiteral("start")).toDouble())};
}

QJsonObject toJson(const ProcessIdentity& p) {
    return {{QStringLiteral("pid"), double(p.pid)}, {QStringLiteral("start"), double(p.start)}};
}

// A path a tool was given, on disk: paths under the root stay, platform paths are taken under the root, and what is
// not an absolute path (an option, a script) stays as it is.
QString onDisk(const QString& root, const QString& path) {
    if (root.isEmpty() || !path.startsWith(QLatin1Char('/')) || path == root ||
        path.startsWith(root + QLatin1Char('/')))
        return path;
    return root + path;
}

// The platform's name of a path under the root.
QString platformPath(const QString& root, const QString& path) {
    if (!root.isEmpty() && path.startsWith(root + QLatin1Char('/')))
        return path.mid(root.size());
    return path;
}

QString runtimeName(const QString& label) {
    return QStringLiteral("launchd/") + label + QStringLiteral(".json");
}

QJsonObject loadLaunchd(const Call& call) {
    return loadState(call, QStringLiteral("launchd.json")).object();
}

void saveLaunchd(const Call& call, const QJsonObject& launchd) {
    saveState(call, QStringLiteral("launchd.json"), QJsonDocument(launchd));
}

QJsonObject runtimeOf(const Call& call, const QString& label) {
    return loadState(call, runtimeName(label)).object();
}

// ---- property lists

struct PlistJob {
    QString label;
    QStringList arguments;
    bool keepAlive = false;
    bool runAtLoad = false;
    QString stdoutPath;
    QString stderrPath;
};

// The keys of a launch-daemon property list that the stand-in honours; none when it is unreadable or has no label.
std::optional<PlistJob> readPlistJob(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(&f);
    PlistJob job;
    QString key;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const auto element = xml.name();
            if (depth == 3 && element == QLatin1String("key")) {
                key = xml.readElementText();
                --depth;
            } else if (depth == 3 && (element == QLatin1String("true") || element == QLatin1String("false"))) {
                const bool on = element == QLatin1String("true");
                if (key == QLatin1String("KeepAlive"))
                    job.keepAlive = on;
                else if (key == QLatin1String("RunAtLoad"))
                    job.runAtLoad = on;
            } else if (depth == 3 && element == QLatin1String("string")) {
                const QString text = xml.readElementText();
                --depth;
                if (key == QLatin1String("Label"))
                    job.label = text;
                else if (key == QLatin1String("StandardOutPath"))
                    job.stdoutPath = text;
                else if (key == QLatin1String("StandardErrorPath"))
                    job.stderrPath = text;
            } else if (depth == 4 && element == QLatin1String("string") && key == QLatin1String("ProgramArguments")) {
                job.arguments << xml.readElementText();
                --depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    if (xml.hasError() || job.label.isEmpty())
        return std::nullopt;
    return job;
}

// ---- the supervisor's side

bool isSupervised(const QJsonObject& job) {
    return job.contains(QStringLiteral("supervisor"));
}

bool supervisorAlive(const QJsonObject& job) {
    return isAlive(identityOf(job.value(QStringLiteral("supervisor")).toObject()));
}

// Blocks a forked child until its parent closes the other end of the pipe (or exits).
void awaitRelease(int fd) {
    char ignored = 0;
    while (::read(fd, &ignored, 1) < 0 && errno == EINTR) {
    }
}

// Starts `simhost supervise ROOT LABEL` in a session of its own, detached from the caller's pipes. The supervisor
// waits until `release` is closed: by then launchd.json names it, so its program never meets a job without one.
std::optional<ProcessIdentity> spawnSupervisor(const Call& call, const QString& label, int& release) {
    const QByteArray root = QFile::encodeName(call.root);
    const QByteArray name = QFile::encodeName(label);
    const char* argv[] = {"simhost", "supervise", root.constData(), name.constData(), nullptr};
    int gate[2] = {-1, -1};
    if (::pipe2(gate, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd)
            ::dup2(null, fd);
        ::close(gate[1]);
        awaitRelease(gate[0]);
        for (int fd = 3; fd < 1024; ++fd)
            ::close(fd);
        ::execv("/proc/self/exe", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(gate[0]);
    if (pid < 0) {
        ::close(gate[1]);
        return std::nullopt;
    }
    release = gate[1];
    const std::optional<qint64> start = startTimeOf(pid);
    if (!start) {
        ::close(release);
        release = -1;
        return std::nullopt;
    }
    return ProcessIdentity{pid, *start};
}

// Asks the supervisor to stop its program and waits for both; KILL once the bound has passed.
void stopSupervisor(const Call& call, const QString& label, const QJsonObject& job) {
    const ProcessIdentity supervisor = identityOf(job.value(QStringLiteral("supervisor")).toObject());
    if (isAlive(supervisor))
        ::kill(pid_t(supervisor.pid), SIGTERM);
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + kStopGraceMs + 2000;
    while (isAlive(supervisor) && QDateTime::currentMSecsSinceEpoch() < deadline)
        QThread::msleep(20);
    const ProcessIdentity program = identityOf(runtimeOf(call, label));
    if (isAlive(supervisor))
        ::kill(pid_t(supervisor.pid), SIGKILL);
    if (isAlive(program))
        ::kill(pid_t(program.pid), SIGKILL);
}

// Writes the job's runtime file only while it exists: a root that was removed or laid out again is not recreated.
bool writeRuntime(const QString& path, const QJsonObject& runtime) {
    if (!QFileInfo::exists(path))
        return false;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(runtime).toJson());
    return f.commit();
}

struct SupervisedJob {
    QString program;
    std::vector<QByteArray> arguments;
    QByteArray stdoutPath;
    QByteArray stderrPath;
    bool keepAlive = false;
    bool runAtLoad = false;
};

void redirect(int fd, const QByteArray& path) {
    const int opened =
        path.isEmpty() ? ::open("/dev/null", O_RDWR) : ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
}

// The child waits until `release` is closed before it runs the program: launchd knows a job's pid before the
// program starts, so nobody can see the program answer while its pid is still unrecorded.
pid_t spawnProgram(const SupervisedJob& job, const QByteArray& root, int& release) {
    std::vector<char*> argv;
    for (const QByteArray& a : job.arguments)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    const QByteArray program = QFile::encodeName(job.program);
    int gate[2] = {-1, -1};
    if (::pipe2(gate, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::close(gate[0]);
        if (pid < 0) {
            ::close(gate[1]);
            return pid;
        }
        release = gate[1];
        return pid;
    }
    ::close(gate[1]);
    awaitRelease(gate[0]);
    ::close(gate[0]);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    redirect(STDIN_FILENO, {});
    redirect(STDOUT_FILENO, job.stdoutPath);
    redirect(STDERR_FILENO, job.stderrPath);
    if (::chdir("/") != 0) {
        // the program then starts in the supervisor's folder, which is harmless
    }
    // The job runs with the root's privilege, as launchd's daemons run as root.
    ::setenv("SIMHOST_ROOT_PRIVILEGES", "1", 1);
    ::setenv("TOLVANE_SYSROOT", root.constData(), 1);
    ::execv(program.constData(), argv.data());
    const int error = errno;
    dprintf(STDERR_FILENO, "launchd: %s: exec failed: %s\n", program.constData(), std::strerror(error));
    ::_exit(78); // EX_CONFIG, as launchd reports a job it cannot spawn
}

std::optional<SupervisedJob> readJob(Call& call, const QString& root, const QString& label) {
    const QJsonObject record = loadLaunchd(call).value(QStringLiteral("jobs")).toObject().value(label).toObject();
    if (record.isEmpty())
        return std::nullopt;
    SupervisedJob job;
    job.program = onDisk(root, record.value(QStringLiteral("program")).toString());
    for (const QJsonValue& a : record.value(QStringLiteral("arguments")).toArray())
        job.arguments.push_back(QFile::encodeName(onDisk(root, a.toString())));
    if (job.arguments.empty())
        job.arguments.push_back(QFile::encodeName(job.program));
    const auto logPath = [&](const char* key) {
        const QString path = record.value(QLatin1String(key)).toString();
        return path.isEmpty() ? QByteArray() : QFile::encodeName(onDisk(root, path));
    };
    job.stdoutPath = logPath("stdoutPath");
    job.stderrPath = logPath("stderrPath");
    job.keepAlive = record.value(QStringLiteral("keepAlive")).toBool();
    job.runAtLoad = record.value(QStringLiteral("runAtLoad")).toBool();
    return job;
}

// One job's supervision: starts it, restarts it with a growing back-off when it keeps alive, records its
// runtime state for launchctl, and stops it (TERM, then KILL after a grace) on a signal or when its root goes.
class Supervisor {
public:
    Supervisor(SupervisedJob job, QString runtimePath, QByteArray rootBytes)
        : m_job(std::move(job)), m_runtimePath(std::move(runtimePath)), m_rootBytes(std::move(rootBytes)) {
        sigemptyset(&m_watched);
        for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            sigaddset(&m_watched, s);
        ::sigprocmask(SIG_BLOCK, &m_watched, nullptr);
        if (m_job.runAtLoad || m_job.keepAlive)
            m_nextStart = QDateTime::currentMSecsSinceEpoch();
    }

    int run() {
        for (;;) {
            startIfDue(QDateTime::currentMSecsSinceEpoch());
            const int signal = waitForSignal(QDateTime::currentMSecsSinceEpoch());
            if (signal == SIGTERM || signal == SIGINT || signal == SIGHUP)
                beginStop(QDateTime::currentMSecsSinceEpoch() + kStopGraceMs);
            reapChild();
            // Nobody will boot this job out any more: its root was removed or laid out again.
            if (!m_stopping && signal < 0 && !QFileInfo::exists(m_runtimePath))
                beginStop(QDateTime::currentMSecsSinceEpoch() + kStopGraceMs);
            killIfOverdue();
            if (m_stopping && m_child == 0) {
                m_runtime.insert(QStringLiteral("state"), QStringLiteral("not running"));
                m_runtime.insert(QStringLiteral("pid"), 0);
                writeRuntime(m_runtimePath, m_runtime);
                return 0;
            }
        }
    }

private:
    static constexpr qint64 kNoStart = -1;

    void startIfDue(qint64 now) {
        if (m_stopping || m_child != 0 || m_nextStart == kNoStart || now < m_nextStart)
            return;
        m_nextStart = kNoStart;
        int release = -1;
        m_child = spawnProgram(m_job, m_rootBytes, release);
        if (m_child > 0) {
            m_childStartedAt = now;
            m_runtime.insert(QStringLiteral("state"), QStringLiteral("running"));
            m_runtime.insert(QStringLiteral("pid"), double(m_child));
            m_runtime.insert(QStringLiteral("start"), double(startTimeOf(m_child).value_or(0)));
            m_runtime.insert(QStringLiteral("runs"), m_runtime.value(QStringLiteral("runs")).toInt() + 1);
        } else {
            m_child = 0;
            m_nextStart = now + m_backoff;
        }
        if (!writeRuntime(m_runtimePath, m_runtime))
            m_stopping = true; // the root has gone
        if (release >= 0)
            ::close(release);
    }

    int waitForSignal(qint64 now) {
        qint64 waitMs = 1000;
        if (m_nextStart != kNoStart && !m_stopping)
            waitMs = std::clamp<qint64>(m_nextStart - now, 0, 1000);
        if (m_stopping && m_child > 0)
            waitMs = std::clamp<qint64>(m_killAt - now, 0, 100);
        timespec timeout{time_t(waitMs / 1000), long(waitMs % 1000) * 1000000L};
        siginfo_t info{};
        return ::sigtimedwait(&m_watched, &info, &timeout);
    }

    void beginStop(qint64 killAt) {
        if (m_stopping)
            return;
        m_stopping = true;
        m_killAt = killAt;
        if (m_child > 0)
            ::kill(m_child, SIGTERM);
    }

    void reapChild() {
        int status = 0;
        if (m_child <= 0 || ::waitpid(m_child, &status, WNOHANG) != m_child)
            return;
        const qint64 ended = QDateTime::currentMSecsSinceEpoch();
        m_child = 0;
        m_runtime.remove(QStringLiteral("lastExitStatus"));
        m_runtime.remove(QStringLiteral("lastSignal"));
        if (WIFSIGNALED(status))
            m_runtime.insert(QStringLiteral("lastSignal"), WTERMSIG(status));
        else
            m_runtime.insert(QStringLiteral("lastExitStatus"), WEXITSTATUS(status));
        m_runtime.insert(QStringLiteral("pid"), 0);
        m_runtime.insert(QStringLiteral("start"), 0);
        if (!m_stopping && m_job.keepAlive) {
            m_backoff = ended - m_childStartedAt >= kMaxBackoffMs ? kFirstBackoffMs : m_backoff;
            m_nextStart = ended + m_backoff;
            m_backoff = std::min(m_backoff * 2, kMaxBackoffMs);
            m_runtime.insert(QStringLiteral("state"), QStringLiteral("spawn scheduled"));
        } else {
            m_runtime.insert(QStringLiteral("state"), QStringLiteral("not running"));
        }
        if (!writeRuntime(m_runtimePath, m_runtime) && !m_stopping) {
            m_stopping = true;
            m_killAt = ended;
        }
    }

    void killIfOverdue() {
        if (!m_stopping || m_child <= 0 || QDateTime::currentMSecsSinceEpoch() < m_killAt)
            return;
        ::kill(m_child, SIGKILL);
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = 0;
        m_runtime.remove(QStringLiteral("lastExitStatus"));
        m_runtime.insert(QStringLiteral("lastSignal"), SIGKILL);
    }

    SupervisedJob m_job;
    QString m_runtimePath;
    QByteArray m_rootBytes;
    sigset_t m_watched{};
    QJsonObject m_runtime{{QStringLiteral("state"), QStringLiteral("not running")},
                          {QStringLiteral("pid"), 0},
                          {QStringLiteral("start"), 0},
                          {QStringLiteral("runs"), 0}};
    pid_t m_child = 0;
    qint64 m_childStartedAt = 0;
    qint64 m_backoff = kFirstBackoffMs;
    qint64 m_nextStart = kNoStart;
    bool m_stopping = false;
    qint64 m_killAt = 0;
};

} // namespace

int superviseMain(const QString& root, const QString& label) {
    Call call;
    call.root = root;
    std::optional<SupervisedJob> job = readJob(call, root, label);
    if (!job)
        return 1;
    Supervisor supervisor(std::move(*job), call.statePath(runtimeName(label)), QFile::encodeName(root));
    return supervisor.run();
}

namespace {

// ---- launchctl verbs

bool isLoaded(const QJsonObject& launchd, const QString& label) {
    const QJsonObject jobs = launchd.value(QStringLiteral("jobs")).toObject();
    if (!jobs.contains(label))
        return false;
    const QJsonObject job = jobs.value(label).toObject();
    // A supervisor that died with its job (a killed test, a reboot of the machine) leaves nothing loaded.
    return !isSupervised(job) || supervisorAlive(job);
}

bool isDisabled(const QJsonObject& launchd, const QString& label) {
    return launchd.value(QStringLiteral("disabled")).toObject().value(label).toBool();
}

void setDisabled(QJsonObject& launchd, const QString& label, bool disabled) {
    QJsonObject set = launchd.value(QStringLiteral("disabled")).toObject();
    if (disabled)
        set.insert(label, true);
    else
        set.remove(label);
    launchd.insert(QStringLiteral("disabled"), set);
}

// launchd has spawned a job it runs at load by the time bootstrap returns, so a probe that follows at once sees its
// pid; the supervisor records the spawn in the job's runtime file.
void awaitFirstSpawn(const Call& call, const QString& label, const ProcessIdentity& supervisor) {
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 3000;
    while (QDateTime::currentMSecsSinceEpoch() < deadline && isAlive(supervisor) &&
           runtimeOf(call, label).value(QStringLiteral("runs")).toInt() == 0)
        QThread::msleep(5);
}

// Loads the job and starts its supervisor; false when the supervisor cannot be started.
bool loadJob(const Call& call, QJsonObject& launchd, const PlistJob& job, const QString& plist) {
    QStringList arguments;
    for (const QString& a : job.arguments)
        arguments << platformPath(call.root, a);
    QJsonObject record{{QStringLiteral("program"), arguments.value(0)},
                       {QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)},
                       {QStringLiteral("plist"), platformPath(call.root, plist)},
                       {QStringLiteral("keepAlive"), job.keepAlive},
                       {QStringLiteral("runAtLoad"), job.runAtLoad},
                       {QStringLiteral("stdoutPath"), platformPath(call.root, job.stdoutPath)},
                       {QStringLiteral("stderrPath"), platformPath(call.root, job.stderrPath)}};
    QJsonObject jobs = launchd.value(QStringLiteral("jobs")).toObject();
    jobs.insert(job.label, record);
    launchd.insert(QStringLiteral("jobs"), jobs);
    saveState(call, runtimeName(job.label),
              QJsonDocument(QJsonObject{{QStringLiteral("state"), QStringLiteral("spawn scheduled")},
                                        {QStringLiteral("pid"), 0},
                                        {QStringLiteral("start"), 0},
                                        {QStringLiteral("runs"), 0}}));
    int release = -1;
    const std::optional<ProcessIdentity> supervisor = spawnSupervisor(call, job.label, release);
    if (!supervisor) {
        jobs.remove(job.label);
        launchd.insert(QStringLiteral("jobs"), jobs);
        QFile::remove(call.statePath(runtimeName(job.label)));
        return false;
    }
    record.insert(QStringLiteral("supervisor"), toJson(*supervisor));
    jobs.insert(job.label, record);
    launchd.insert(QStringLiteral("jobs"), jobs);
    saveLaunchd(call, launchd); // the supervisor reads its job from here
    ::close(release);
    if (job.runAtLoad || job.keepAlive)
        awaitFirstSpawn(call, job.label, *supervisor);
    return true;
}

void unloadJob(const Call& call, QJsonObject& launchd, const QString& label) {
    QJsonObject jobs = launchd.value(QStringLiteral("jobs")).toObject();
    const QJsonObject job = jobs.value(label).toObject();
    if (isSupervised(job))
        stopSupervisor(call, label, job);
    jobs.remove(label);
    launchd.insert(QStringLiteral("jobs"), jobs);
    QFile::remove(call.statePath(runtimeName(label)));
}

int bootstrap(Call& call) {
    if (call.args.size() != 3 || call.args[1] != QLatin1String("system")) {
        call.err(QStringLiteral("Usage: launchctl bootstrap <domain-target> [service-path, service-path2, ...]\n"));
        return 64;
    }
    if (!call.privileged) {
        call.err(QStringLiteral("Bootstrap failed: 1: Operation not permitted\n"));
        return 1;
    }
    const QString plist = onDisk(call.root, call.args[2]);
    if (!QFileInfo::exists(plist)) {
        call.err(QStringLiteral("Bootstrap failed: 2: No such file or directory\n"));
        return 2;
    }
    const std::optional<PlistJob> job = readPlistJob(plist);
    QJsonObject launchd = loadLaunchd(call);
    if (!job || isLoaded(launchd, job->label)) {
        call.err(QStringLiteral("Bootstrap failed: 5: Input/output error\n"));
        return 5;
    }
    if (isDisabled(launchd, job->label)) {
        call.err(QStringLiteral("Bootstrap failed: 119: Service is disabled\n"));
        return 119;
    }
    const bool loaded = loadJob(call, launchd, *job, plist);
    saveLaunchd(call, launchd);
    if (!loaded) {
        call.err(QStringLiteral("Bootstrap failed: 5: Input/output error\n"));
        return 5;
    }
    return 0;
}

int bootout(Call& call) {
    if (call.args.size() != 2 || !call.args[1].startsWith(QLatin1String("system/"))) {
        call.err(QStringLiteral("Usage: launchctl bootout <domain-target> [service-path1, service-path2, ...] | "
                                "<service-target>\n"));
        return 64;
    }
    if (!call.privileged) {
        call.err(QStringLiteral("Boot-out failed: 1: Operation not permitted\n"));
        return 1;
    }
    const QString label = call.args[1].mid(7);
    QJsonObject launchd = loadLaunchd(call);
    if (!isLoaded(launchd, label)) {
        call.err(QStringLiteral("Boot-out failed: 3: No such process\n"));
        return 3;
    }
    unloadJob(call, launchd, label);
    saveLaunchd(call, launchd);
    return 0;
}

// The legacy verbs: "load [-w] PLIST" and "unload [-w] PLIST"; -w also enables or disables the job.
int loadOrUnload(Call& call, bool load) {
    const bool persist = call.args.value(1) == QLatin1String("-w");
    if (call.args.size() != (persist ? 3 : 2)) {
        call.err(load ? QStringLiteral("Usage: launchctl load [-wF] [-S <session>] [-D <domain>] <paths>\n")
                      : QStringLiteral("Usage: launchctl unload [-wF] [-S <session>] [-D <domain>] <paths>\n"));
        return 64;
    }
    const QString verb = load ? QStringLiteral("Load") : QStringLiteral("Unload");
    if (!call.privileged) {
        call.err(verb + QStringLiteral(" failed: 1: Operation not permitted\n"));
        return 1;
    }
    const QString plist = onDisk(call.root, call.args.last());
    const std::optional<PlistJob> job = readPlistJob(plist);
    if (!job) {
        call.err(QStringLiteral("%1: No such file or directory\n%2 failed: 2: No such file or directory\n")
                     .arg(call.args.last(), verb));
        return 2;
    }
    QJsonObject launchd = loadLaunchd(call);
    if (persist)
        setDisabled(launchd, job->label, !load);
    int status = 0;
    if (load) {
        if (isDisabled(launchd, job->label)) {
            call.err(QStringLiteral("Load failed: 119: Service is disabled\n"));
            status = 119;
        } else if (isLoaded(launchd, job->label)) {
            call.err(QStringLiteral("Load failed: 5: Input/output error\n"));
            status = 5;
        } else if (!loadJob(call, launchd, *job, plist)) {
            call.err(QStringLiteral("Load failed: 5: Input/output error\n"));
            status = 5;
        }
    } else if (isLoaded(launchd, job->label)) {
        unloadJob(call, launchd, job->label);
    } else {
        call.err(QStringLiteral("Unload failed: 113: Could not find specified service\n"));
        status = 113;
    }
    saveLaunchd(call, launchd);
    return status;
}

// A supervised job's pid (0 when its program is not running) and last status as `list` shows it.
struct JobStatus {
    qint64 pid = 0;
    QString state = QStringLiteral("not running");
    int runs = 0;
    std::optional<int> exitStatus;
    std::optional<int> signal;
};

JobStatus statusOf(const Call& call, const QString& label, const QJsonObject& job) {
    JobStatus status;
    if (!isSupervised(job)) {
        status.pid = job.value(QStringLiteral("pid")).toInt();
        status.state = status.pid > 0 ? QStringLiteral("running") : QStringLiteral("not running");
        return status;
    }
    const QJsonObject runtime = runtimeOf(call, label);
    const bool supervised = supervisorAlive(job);
    status.runs = runtime.value(QStringLiteral("runs")).toInt();
    if (runtime.contains(QStringLiteral("lastExitStatus")))
        status.exitStatus = runtime.value(QStringLiteral("lastExitStatus")).toInt();
    if (runtime.contains(QStringLiteral("lastSignal")))
        status.signal = runtime.value(QStringLiteral("lastSignal")).toInt();
    if (supervised) {
        status.state = runtime.value(QStringLiteral("state")).toString(QStringLiteral("not running"));
        if (isAlive(identityOf(runtime)))
            status.pid = identityOf(runtime).pid;
        else if (status.state == QLatin1String("running"))
            status.state = QStringLiteral("spawn scheduled"); // exited a moment ago, not yet reaped
    }
    return status;
}

// "launchctl list": the system domain's jobs as root; a user sees only the jobs of their own domain (none here).
int listJobs(Call& call) {
    QString out = QStringLiteral("PID\tStatus\tLabel\n");
    if (call.privileged) {
        const QJsonObject jobs = loadLaunchd(call).value(QStringLiteral("jobs")).toObject();
        for (auto it = jobs.begin(); it != jobs.end(); ++it) {
            const JobStatus s = statusOf(call, it.key(), it.value().toObject());
            const int shown = s.signal ? -*s.signal : s.exitStatus.value_or(0);
            out += (s.pid > 0 ? QString::number(s.pid) : QStringLiteral("-")) + QLatin1Char('\t') +
                   QString::number(shown) + QLatin1Char('\t') + it.key() + QLatin1Char('\n');
        }
    }
    call.out(out);
    return 0;
}

// "launchctl print system/LABEL" of a job loaded from a property list; -1 leaves other jobs to DiscoveryTools.cpp.
int printJob(Call& call) {
    if (call.args.size() != 2 || !call.args[1].startsWith(QLatin1String("system/")))
        return -1;
    const QString label = call.args[1].mid(7);
    const QJsonObject job = loadLaunchd(call).value(QStringLiteral("jobs")).toObject().value(label).toObject();
    if (!isSupervised(job))
        return -1;
    if (!supervisorAlive(job)) {
        call.err(QStringLiteral("Bad request.\nCould not find service \"%1\" in domain for system\n").arg(label));
        return 113;
    }
    const JobStatus s = statusOf(call, label, job);
    QString out = QStringLiteral("system/%1 = {\n\tactive count = %2\n\tpath = %3\n\ttype = LaunchDaemon\n"
                                 "\tstate = %4\n\n\tprogram = %5\n\targuments = {\n")
                      .arg(label, s.pid > 0 ? QStringLiteral("1") : QStringLiteral("0"),
                           job.value(QStringLiteral("plist")).toString(), s.state,
                           job.value(QStringLiteral("program")).toString());
    for (const QJsonValue& a : job.value(QStringLiteral("arguments")).toArray())
        out += QStringLiteral("\t\t") + a.toString() + QLatin1Char('\n');
    out += QStringLiteral("\t}\n\n");
    if (const QString path = job.value(QStringLiteral("stdoutPath")).toString(); !path.isEmpty())
        out += QStringLiteral("\tstdout path = ") + path + QLatin1Char('\n');
    if (const QString path = job.value(QStringLiteral("stderrPath")).toString(); !path.isEmpty())
        out += QStringLiteral("\tstderr path = ") + path + QLatin1Char('\n');
    out += QStringLiteral("\truns = %1\n").arg(s.runs);
    if (s.pid > 0)
        out += QStringLiteral("\tpid = %1\n").arg(s.pid);
    if (s.signal)
        out += QStringLiteral("\tlast terminating signal = %1: %2\n")
                   .arg(QString::fromLocal8Bit(::strsignal(*s.signal)))
                   .arg(*s.signal);
    else if (s.exitStatus)
        out += QStringLiteral("\tlast exit code = %1\n").arg(*s.exitStatus);
    else
        out += QStringLiteral("\tlast exit code = (never exited)\n");
    out += QStringLiteral("}\n");
    call.out(out);
    return 0;
}

} // namespace

int launchctlJobVerb(Call& call) {
    const QString verb = call.args.value(0);
    if (verb == QLatin1String("bootstrap"))
        return bootstrap(call);
    if (verb == QLatin1String("bootout"))
        return bootout(call);
    if (verb == QLatin1String("load"))
        return loadOrUnload(call, true);
    if (verb == QLatin1String("unload"))
        return loadOrUnload(call, false);
    if (verb == QLatin1String("list") && call.args.size() == 1)
        return listJobs(call);
    if (verb == QLatin1String("print"))
        return printJob(call);
    return -1;
}

int shutdownMain(const QString& root) {
    Call call;
    call.root = root;
    call.privileged = true;
    QJsonObject launchd = loadLaunchd(call);
    const QJsonObject jobs = launchd.value(QStringLiteral("jobs")).toObject();
    bool changed = false;
    for (auto it = jobs.begin(); it != jobs.end(); ++it) {
        if (!isSupervised(it.value().toObject()))
            continue;
        unloadJob(call, launchd, it.key());
        changed = true;
    }
    if (changed)
        saveLaunchd(call, launchd);
    return 0;
}

} // namespace SimHost
