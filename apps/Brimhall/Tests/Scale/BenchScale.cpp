// Measures the application at a site's size on a root laid out with `simhost layout --profile large`: for each
// section screen the time to apply a refresh's data, the time per keystroke (or chip) in its filter, the longest
// main-thread stall while a refresh runs, the directory refresh and Propagate against bare runs of the commands
// they issued, and the peak resident memory. Offscreen; prints figures, not verdicts on other processes' noise.
// With --users N the layout holds N network users; --directory-only measures the directory refresh alone.
#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "RadaVuvodTestSeed.h"
#include "Services/LiveXsanBackend.h"
#include "Services/SystemDiscovery.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Store/RadaVuvodFileActions.h"
#include "Views/Components/FilterChipBar.h"
#include "Views/Computers/ComputersView.h"
#include "Views/LUNs/LUNsView.h"
#include "Views/Logs/LogsView.h"
#include "Views/OpenDirectory/OpenDirectoryView.h"
#include "Views/Overview/OverviewView.h"
#include "Views/Volumes/VolumesView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration of this variable to the program. Passing it to posix_spawn gives
// the bare runs the application's own environment, including the values set in main.
extern char** environ;

namespace {

// Counts from nanoseconds to keep fractions of a millisecond, which elapsed() would drop.
double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// The main thread's own CPU time: steadier than wall time when other work shares the machine.
double cpuMs() {
    timespec ts{};
    // This clock belongs to the calling thread, so the function gives the main thread's time only
    // when called there. Callers use differences of two readings, never a reading by itself.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Spread {
    double median = 0;
    double worst = 0;
};

// Takes a copy because it sorts. With an even count the median is the upper of the two middle
// values: 1, 2, 3, 10 gives 3, and a worst of 10. No values give zeros.
Spread spread(std::vector<double> v) {
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

// A timer that should fire every 10 ms; its worst lateness is the longest the main thread was held.
class StallMeter {
public:
    StallMeter() {
        // A precise timer aims at millisecond accuracy, so the timer's own slack adds little to
        // the measured lateness.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Lateness is the gap since the last tick less the interval: a tick 85 ms after the
            // previous one counts as a stall of 75 ms. A tick that comes early leaves the worst
            // value alone.
            const double gap = ms(m_since);
            m_since.restart();
            m_worst = std::max(m_worst, gap - 10.0);
        });
    }
    // Forgets the previous measurement, so one meter serves all the phases in turn. The clock
    // starts along with the timer, since the first tick measures from it.
    void start() {
        m_worst = 0;
        m_since.start();
        m_timer.start();
    }
    // The worst value stays readable after this. A stall is only recorded by the tick that follows
    // it, so the event loop must run once more before the value is read; the callers settle first
    // for that reason.
    void stop() { m_timer.stop(); }
    double worst() const { return m_worst; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_worst = 0;
};

// Handling events can post new ones, such as layout requests and repaints, so a few passes are
// made to bring the screen up to date. It does not wait for timers that are not yet due.
void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(QEventLoop::AllEvents);
}

// Waits by running the event loop, so main-thread work that the condition depends on can go on.
// The condition is tested before the clock: one already met returns true even with a timeout of 0.
template <typename Predicate> bool waitUntil(Predicate done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // The 20 ms limit on a pass lets the condition and the timeout be checked even when events
        // keep coming.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A file that cannot be opened and text that is not a JSON object both give an empty object, so a
// caller reads its keys as empty strings.
QJsonObject readJson(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject{};
}

// ---- Bare runs of journalled commands

struct JournalCall {
    // An absolute path as seen inside the root; runBare puts the root in front of it.
    QString tool;
    QStringList argv;
    // The whole standard input, with masked passwords already replaced by real ones.
    QByteArray input;
};

// Marks a place in the journal before a measured phase, for journalSince to start from. A missing
// file gives 0, the journal's beginning.
qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

// The calls the application itself started after `offset` (a tool's own privileged child is left out: running
// its sudo again runs it).
QList<JournalCall> journalSince(const QString& root, qint64 offset, const QString& adminPassword,
                                const QString& dirAdminPassword) {
    QFile f(root + QStringLiteral("/.simhost/journal.jsonl"));
    QList<JournalCall> calls;
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return calls;
    // The journal holds this text in place of passwords. A replayed command would fail to
    // authenticate with it, so the real ones are put back below.
    const QString masked = QStringLiteral("********");
    while (!f.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        // A line that does not parse as an object comes out empty and is skipped as well.
        if (o.isEmpty() || o.value(QStringLiteral("root")).toBool())
            continue;
        JournalCall c;
        c.tool = o.value(QStringLiteral("tool")).toString();
        for (const QJsonValue& v : o.value(QStringLiteral("argv")).toArray())
            c.argv << v.toString();
        for (QString& a : c.argv)
            if (a == masked)
                a = adminPassword;
        // dscl's commands on standard input carry the directory administrator's password, but for the local
        // sign-in's check.
        const QString scriptPassword =
            c.argv.value(c.argv.size() - 1) == QLatin1String("/Local/Default") ? adminPassword : dirAdminPassword;
        // A line that is nothing but the mask gets the administrator's password. A line ending in
        // a space and the mask keeps its beginning: "x ********" has 10 characters and the mask 8,
        // so left(2) keeps "x " and the password follows.
        QStringList lines = o.value(QStringLiteral("stdin")).toString().split(QLatin1Char('\n'));
        for (QString& line : lines) {
            if (line == masked)
                line = adminPassword;
            else if (line.endsWith(QLatin1Char(' ') + masked))
                line = line.left(line.size() - masked.size()) + scriptPassword;
        }
        // Splitting and joining on the same character keeps a final line break, so the command
        // gets its input with the same line ends.
        c.input = lines.join(QLatin1Char('\n')).toUtf8();
        calls << c;
    }
    return calls;
}

// Runs one call as a bare child (posix_spawn, pipes, output read whole); returns its wall time in ms.
double runBare(const QString& root, const JournalCall& call) {
    const QByteArray program = QFile::encodeName(root + call.tool);
    std::vector<QByteArray> args{program};
    for (const QString& a : call.argv)
        args.push_back(a.toLocal8Bit());
    // These pointers lead into the byte arrays of args, which must stay alive and unchanged until
    // the spawn has returned. The list has to end with a null pointer, as for exec.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    // Close-on-exec keeps the pipes' original ends out of the child; if it held in[1] itself, it
    // would never see the end of its input. The duplicates made onto 0, 1 and 2 do not carry the
    // flag, so they stay open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Standard error shares the output pipe, so a single read loop drains both streams.
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    QElapsedTimer t;
    // The clock starts before the spawn and is read after waitpid, so the figure includes creating
    // and reaping the process.
    t.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned == 0 && !call.input.isEmpty())
        (void)!::write(in[1], call.input.constData(), size_t(call.input.size()));
    ::close(in[1]);
    char buf[65536];
    // The output is discarded but has to be drained, or a child that writes more than the pipe
    // holds would block. End of file arrives only when no writer is left, which is why the parent
    // closed its own out[1] first.
    while (::read(out[0], buf, sizeof buf) > 0) {
    }
    ::close(out[0]);
    int status = 0;
    // After a failed spawn there is no child to wait for, and a pid of 0 would make waitpid wait
    // for any child in the process group.
    if (spawned == 0)
        ::waitpid(pid, &status, 0);
    return ms(t);
}

// The summed bare time of `calls`, from every step-th call scaled up (all of them when step is 1).
double bareTotal(const QString& root, const QList<JournalCall>& calls, int sample) {
    if (calls.isEmpty())
        return 0;
    // The division rounds down, so more calls than the sample may run: 1,000 calls with a sample
    // of 300 give a step of 3 and 334 runs, whose mean is then multiplied by 1,000. With 599 calls
    // the step is 1 and all of them run.
    const qsizetype step = std::max<qsizetype>(1, calls.size() / std::max(1, sample));
    double sum = 0;
    int runs = 0;
    for (qsizetype i = 0; i < calls.size(); i += step) {
        sum += runBare(root, calls[i]);
        ++runs;
    }
    return sum / runs * double(calls.size());
}

// Counts calls by the last part of the tool's path. For sudo the first argument that starts with a
// slash is added, so sudo running /usr/bin/id counts as "sudo id" and not just as sudo. The map is
// ordered, so the names come out sorted.
QString histogram(const QList<JournalCall>& calls) {
    QMap<QString, int> counts;
    for (const JournalCall& c : calls) {
        QString key = c.tool.section(QLatin1Char('/'), -1);
        if (key == QLatin1String("sudo"))
            for (const QString& a : c.argv)
                if (a.startsWith(QLatin1Char('/'))) {
                    key += QLatin1Char(' ') + a.section(QLatin1Char('/'), -1);
                    break;
                }
        counts[key] += 1;
    }
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    return parts.join(QStringLiteral(", "));
}

// Goes down only into nodes whose path plus a slash begins the wanted path, so /Volumes/Media is
// not taken for a parent of /Volumes/Media2. If a branch finds nothing, the remaining siblings are
// still tried. The result is a copy of the node.
std::optional<FileNode> findPath(const QList<FileNode>& nodes, const QString& path) {
    for (const FileNode& n : nodes) {
        if (n.absolutePath == path)
            return n;
        if (path.startsWith(n.absolutePath + QLatin1Char('/')))
            if (auto below = findPath(n.children, path))
                return below;
    }
    return std::nullopt;
}

// Counts entries at all depths, hidden ones included, but not the starting folder, which the
// caller adds. A symbolic link counts once and is not followed, so a link back to a parent cannot
// make the recursion endless.
int countBelow(const QString& disk) {
    int n = 0;
    for (const QFileInfo& i : QDir(disk).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        ++n;
        if (i.isDir() && !i.isSymLink())
            n += countBelow(i.absoluteFilePath());
    }
    return n;
}

// Linux reports this figure in kilobytes, hence the division. It is the peak since the process
// started and never falls, so it covers all earlier phases; child processes are not in it.
long peakRssMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// One row of the final table. A time of -1 means not measured, and a keyCount of 0 means that no
// filter steps were timed.
struct ScreenFigures {
    QString name;
    double applyFirst = -1;
    double applyChanged = -1;
    double applyFirstCpu = -1; // the main thread's CPU time of it
    Spread keys;
    // Main-thread CPU time of the same steps whose wall time is in keys.
    Spread keysSync;
    int keyCount = 0;
    QString keyWhat;
};

} // namespace

// The phases build on each other: the sign-in needs the root, and the screen figures reuse the
// lists the refreshes loaded. The exit code is 2 without a simulator path, 1 if the layout or the
// sign-in fails, and otherwise 0, even when a target is missed.
int main(int argc, char** argv) {
    // Has to come before QApplication, which loads its platform plugin when constructed. A value
    // already in the environment wins, so the run can be put on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A temporary home keeps the user's own settings out of the measurement and is removed when
    // main returns.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TolvaneBench"));
    QCoreApplication::setApplicationName(QStringLiteral("TolvaneBench"));

    QString simhost = QString::fromLocal8Bit(qgetenv("SIMHOST_BIN"));
    QString propagateFolder = QStringLiteral("/Volumes/Media/Library/Show_01");
    int sample = 300;
    int directoryUsers = 0; // 0: the large profile's own
    bool directoryOnly = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // An option with a value is accepted only if another argument follows, and ++i steps over
        // that value. Unknown arguments are ignored. Text that is not a number converts to 0,
        // which the lower bound raises: "--sample abc" samples 1.
        if (args[i] == QLatin1String("--simhost") && i + 1 < args.size())
            simhost = args[++i];
        else if (args[i] == QLatin1String("--propagate") && i + 1 < args.size())
            propagateFolder = args[++i];
        else if (args[i] == QLatin1String("--sample") && i + 1 < args.size())
            sample = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--users") && i + 1 < args.size())
            directoryUsers = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--directory-only"))
            directoryOnly = true;
    }
    if (simhost.isEmpty()) {
        fprintf(stderr, "usage: bench_scale --simhost PATH [--propagate FOLDER|none] [--sample N] [--users N] "
                        "[--directory-only]\n");
        return 2;
    }

    // ---- The large root
    QTemporaryDir rootDir;
    const QString root = rootDir.path();
    QElapsedTimer clock;
    clock.start();
    QProcess layout;
    QStringList layoutArgs{QStringLiteral("layout"), root, QStringLiteral("--profile"), QStringLiteral("large")};
    if (directoryUsers > 0)
        layoutArgs << QStringLiteral("--users") << QString::number(directoryUsers);
    layout.start(simhost, layoutArgs);
    // Allows ten minutes. The wait also returns false if the simulator could not be started.
    if (!layout.waitForFinished(600000) || layout.exitCode() != 0) {
        fprintf(stderr, "simhost layout failed: %s\n", layout.readAllStandardError().constData());
        return 1;
    }
    printf("layout %s: %.2f s\n", qPrintable(layoutArgs.mid(2).join(QLatin1Char(' '))), ms(clock) / 1000);
    // Output sent to a file or pipe is held in a buffer; flushing shows each figure as soon as its
    // phase ends.
    fflush(stdout);
    // Set before the session and the store are created. The bare runs inherit it too, through
    // environ.
    qputenv("TOLVANE_SYSROOT", root.toLocal8Bit());
    // These passwords serve twice: for signing in, and later for filling the masked places in the
    // journal.
    const QString adminPassword =
        readJson(root + QStringLiteral("/.simhost/state/admin.json")).value(QStringLiteral("password")).toString();
    const QString dirAdminPassword =
        readJson(root + QStringLiteral("/.simhost/state/diradmin.json")).value(QStringLiteral("password")).toString();
    const QString journal = root + QStringLiteral("/.simhost/journal.jsonl");

    LanguageManager& lang = LanguageManager::shared();
    AuthSession auth;
    // waitFor runs an event loop until the coroutine finishes, so timers, the stall meter's among
    // them, keep firing although the code here reads as if it blocked.
    QCoro::waitFor(auth.login(adminPassword));
    if (!auth.sudoReady()) {
        fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    RadaVuvod store({.backendFactory = &LiveXsanBackend::create});
    store.activate(&auth);

    // The screens as the main window holds them: one stack, one shown at a time, all listening to the store.
    QStackedWidget window;
    window.resize(1400, 900);
    // The stack takes ownership of the views when they are added. As window is declared after the
    // store and the session, the views are destroyed before the objects they point to.
    auto* overview = new OverviewView(&store, &lang);
    auto* directory = new OpenDirectoryView(&store, &lang);
    auto* lunsView = new LUNsView(&store, &lang);
    auto* volumesView = new VolumesView(&store, &lang);
    auto* computersView = new ComputersView(&store, &lang);
    auto* logsView = new LogsView(&store, &lang);
    for (QWidget* w :
         std::initializer_list<QWidget*>{overview, directory, lunsView, volumesView, computersView, logsView})
        window.addWidget(w);
    window.setCurrentWidget(overview);
    window.show();
    settle();

    StallMeter stall;

    // ---- The store's refresh (volumes, LUNs, computers, logs)
    double refreshStall = 0;
    if (!directoryOnly) {
        stall.start();
        clock.restart();
        QCoro::waitFor(store.refresh());
        const double refreshWall = ms(clock);
        // The wall time is already taken, so the repaint is not part of it. The stall is read only
        // after this call, and so includes the repaint and any hold at the very end of the
        // refresh.
        settle();
        refreshStall = stall.worst();
        stall.stop();
        printf("store refresh: %.0f ms wall, longest main-thread stall %.0f ms (%lld volumes, %lld LUNs, %lld "
               "computers, %lld log entries)\n",
               refreshWall, refreshStall, qlonglong(store.volumes().size()), qlonglong(store.luns().size()),
               qlonglong(store.computers().size()), qlonglong(store.logs().size()));
        fflush(stdout);
    }

    // ---- The directory: the sign-in (which ends with a refresh), then a refresh of its own, measured from its start
    // until the lists are on the Users & Groups screen
    double directoryStall = 0;
    {
        window.setCurrentWidget(directory);
        settle();
        clock.restart();
        QCoro::waitFor(
            store.directoryActions()->authenticateDirectoryAdmin(QStringLiteral("diradmin"), dirAdminPassword));
        settle();
        printf("directory sign-in and refresh: %.2f s wall\n", ms(clock) / 1000);

        // Taken after the sign-in, so the commands of the sign-in and its own refresh are not
        // counted below.
        const qint64 offset = fileSize(journal);
        // The sign-in has already filled both lists. Emptying them makes the refresh fill the
        // screen from nothing, and settling now keeps the clearing out of the timing.
        seed(store).setDirectoryUsers({});
        seed(store).setDirectoryGroups({});
        settle();
        stall.start();
        clock.restart();
        QCoro::waitFor(store.directoryActions()->refreshDirectory());
        settle();
        const double directoryWall = ms(clock);
        directoryStall = stall.worst();
        stall.stop();
        const QList<JournalCall> calls = journalSince(root, offset, adminPassword, dirAdminPassword);
        // The bare runs block the main thread, so they come after the meter has stopped and the
        // wall time is taken.
        const double directoryBare = bareTotal(root, calls, sample);
        printf("directory refresh: %.2f s wall (target < 3 s at 5,000 users) for %lld users and %lld groups shown, "
               "longest main-thread stall %.0f ms (target < 100); status: %s\n",
               directoryWall / 1000, qlonglong(store.directoryUsers().size()),
               qlonglong(store.directoryGroups().size()), directoryStall,
               qPrintable(store.lastOperationMessage().value_or(UiText()).render(AppLanguage::english)));
        // The lower bound of 1 ms keeps the ratio finite when no command was journalled. A ratio
        // below 1 means the application took less time than its commands do one after another, as
        // when they overlap.
        printf("  commands: %s; bare %.2f s, ratio %.3f\n", qPrintable(histogram(calls)), directoryBare / 1000,
               directoryWall / std::max(1.0, directoryBare));
        fflush(stdout);
    }
    // Stops before the other screens are filled and measured, so their work does not enter the
    // memory figure.
    if (directoryOnly) {
        printf("peak resident memory: %ld MB (target < 300 at 5,000 users, < 370 at 50,000)\n", peakRssMB());
        return 0;
    }

    // A refresh a screen started when it was shown (Volumes starts one) would otherwise land inside a filter's
    // timed rounds; each round starts with the store idle and its results applied.
    const auto waitIdle = [&] {
        waitUntil([&] { return !store.isBusy(); }, 120000);
        settle();
    };
    // timeStep adds to this as a side effect, so each filter round must clear it first to keep the
    // previous screen's steps out of its figures.
    std::vector<double> syncTimes; // main-thread CPU time of each step
    // Times one step together with the repaint it causes. The wall time is returned and the CPU
    // time goes to syncTimes, so both lists hold the same steps in the same order.
    const auto timeStep = [&](const std::function<void()>& step) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        step();
        settle();
        syncTimes.push_back(cpuMs() - cpu);
        return ms(t);
    };
    // ---- Applying a refresh's data, per screen: from empty, and with one item changed
    std::vector<ScreenFigures> screens;
    // Shows the screen first, so that its repaint is part of the cost, and clears it outside the
    // timing. Results are appended, and later code finds a screen by its position, so the order of
    // the calls below matters.
    const auto measureApply = [&](const QString& name, QWidget* screen, const std::function<void()>& clear,
                                  const std::function<void()>& apply, const std::function<void()>& change) {
        ScreenFigures f;
        f.name = name;
        window.setCurrentWidget(screen);
        clear();
        settle();
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        apply();
        settle();
        f.applyFirst = ms(t);
        f.applyFirstCpu = cpuMs() - cpu;
        // The second pass starts from the full list, so it shows the cost of a refresh that brings
        // almost nothing new.
        t.restart();
        change();
        settle();
        f.applyChanged = ms(t);
        screens.push_back(f);
    };
    {
        // These copies keep the loaded data while the store is emptied. Qt's lists share their
        // contents, so taking them is cheap.
        const QList<DirectoryUser> users = store.directoryUsers();
        const QList<DirectoryGroup> groups = store.directoryGroups();
        measureApply(
            QStringLiteral("Users & Groups"), directory,
            [&] {
                seed(store).setDirectoryUsers({});
                seed(store).setDirectoryGroups({});
            },
            [&] {
                seed(store).setDirectoryUsers(users);
                seed(store).setDirectoryGroups(groups);
            },
            [&] {
                // Still shares its data with users; the write to the middle item makes it copy the
                // list first, so users stays as loaded. That copy falls inside the timed pass.
                QList<DirectoryUser> changed = users;
                if (!changed.isEmpty())
                    changed[changed.size() / 2].fullName += QStringLiteral(" (changed)");
                seed(store).setDirectoryUsers(changed);
                seed(store).setDirectoryGroups(groups);
            });
        // Restores the loaded names, so the search below runs on the directory's own data.
        seed(store).setDirectoryUsers(users);
        settle();
    }
    // The search is typed while the screen is still shown: showing it again would start another refresh.
    {
        auto* search = directory->findChild<QLineEdit*>(QStringLiteral("odSearch"));
        std::vector<double> times;
        waitIdle();
        syncTimes.clear();
        if (search) {
            search->setFocus();
            // Typing narrows the list and the backspaces widen it again, leaving the field empty
            // for the next word. With 4 and 6 letters, each typed and deleted, that makes 20 timed
            // keys. If the field is not found, the count stays 0.
            for (const QString& word : {QStringLiteral("olga"), QStringLiteral("team01")}) {
                for (QChar c : word)
                    times.push_back(timeStep([&] { QTest::keyClick(search, c.toLatin1()); }));
                for (qsizetype i = 0; i < word.size(); ++i)
                    times.push_back(timeStep([&] { QTest::keyClick(search, Qt::Key_Backspace); }));
            }
        }
        screens[0].keys = spread(times);
        screens[0].keysSync = spread(syncTimes);
        screens[0].keyCount = int(times.size());
        screens[0].keyWhat = QStringLiteral("key");
    }
    {
        const QList<XsanLUN> luns = store.luns();
        measureApply(
            QStringLiteral("LUNs"), lunsView, [&] { seed(store).setLuns({}); }, [&] { seed(store).setLuns(luns); },
            [&] {
                QList<XsanLUN> changed = luns;
                if (!changed.isEmpty())
                    changed[changed.size() / 2].note = UiText::raw(QStringLiteral("changed"));
                seed(store).setLuns(changed);
            });
        seed(store).setLuns(luns);
    }
    {
        const QList<XsanVolume> volumes = store.volumes();
        measureApply(
            QStringLiteral("Volumes"), volumesView, [&] { seed(store).setVolumes({}); },
            [&] { seed(store).setVolumes(volumes); },
            [&] {
                // Changes one number and keeps the id, so the screen sees a known volume with new
                // content and not a new volume.
                QList<XsanVolume> changed = volumes;
                if (!changed.isEmpty())
                    changed[changed.size() / 2].used += 1;
                seed(store).setVolumes(changed);
            });
        seed(store).setVolumes(volumes);
    }
    {
        const QList<XsanComputer> computers = store.computers();
        measureApply(
            QStringLiteral("Computers"), computersView, [&] { seed(store).setComputers({}); },
            [&] { seed(store).setComputers(computers); },
            [&] {
                QList<XsanComputer> changed = computers;
                if (!changed.isEmpty())
                    changed[changed.size() / 2].note = UiText::raw(QStringLiteral("changed"));
                seed(store).setComputers(changed);
            });
        seed(store).setComputers(computers);
    }
    {
        const QList<SANLogEntry> logs = store.logs();
        measureApply(
            QStringLiteral("Logs"), logsView, [&] { seed(store).setLogs({}); }, [&] { seed(store).setLogs(logs); },
            [&] {
                QList<SANLogEntry> changed = logs;
                if (!changed.isEmpty())
                    changed[changed.size() / 2].detail = UiText::raw(QStringLiteral("changed"));
                seed(store).setLogs(changed);
            });
        seed(store).setLogs(logs);
    }

    // ---- Filters: a round of the filter chips (the search field is typed above)
    const auto chipRound = [&](ScreenFigures& f, QWidget* screen, const QString& chipsName) {
        // The screen is shown before the wait, since showing it may itself start a refresh, which
        // must be over before the first timed click.
        window.setCurrentWidget(screen);
        waitIdle();
        auto* chips = screen->findChild<FilterChipBar*>(chipsName);
        if (!chips)
            return;
        std::vector<double> times;
        syncTimes.clear();
        // Starting at 1 and taking the remainder makes the first chip the last of each round: 4
        // chips are clicked in the order 1, 2, 3, 0, three times over, for 12 timed clicks. If
        // chip 0 is the one selected at the start, even the first click changes the filter.
        for (int round = 0; round < 3; ++round)
            for (int i = 1; i <= chips->count(); ++i)
                times.push_back(timeStep([&] { chips->chip(i % chips->count())->click(); }));
        f.keys = spread(times);
        f.keysSync = spread(syncTimes);
        f.keyCount = int(times.size());
        f.keyWhat = QStringLiteral("chip");
    };
    // Positions 1 and 4 follow from the order of the measureApply calls; a screen added among
    // those shifts them.
    chipRound(screens[1], lunsView, QStringLiteral("lunsFilter"));
    chipRound(screens[4], logsView, QStringLiteral("logsFilter"));

    // ---- Propagate
    double propagateWall = 0, propagateStall = 0, propagateBare = 0;
    int items = 0;
    QString propagateCalls;
    if (propagateFolder != QLatin1String("none")) {
        // The file tree has to be loaded before the folder can be looked up in it, and the actions
        // below take the id of the node found.
        QCoro::waitFor(store.fileActions()->refreshFileRoots());
        const std::optional<FileNode> folder = findPath(store.fileRoots(), propagateFolder);
        if (!folder) {
            printf("propagate: %s is not in the file tree\n", qPrintable(propagateFolder));
        } else {
            // Counted on disk under the root, not in the store's tree. The 1 is the folder itself
            // and also keeps the per-item divisions from dividing by zero.
            items = 1 + countBelow(root + propagateFolder);
            // Done before the offset is taken, so the commands that read the ACL count neither in
            // the wall time nor in the bare sum.
            QCoro::waitFor(store.fileActions()->reloadFileACL(folder->id));
            const qint64 offset = fileSize(journal);
            stall.start();
            clock.restart();
            QCoro::waitFor(store.fileActions()->propagateFileACL(folder->id));
            propagateWall = ms(clock);
            settle();
            propagateStall = stall.worst();
            stall.stop();
            const QList<JournalCall> calls = journalSince(root, offset, adminPassword, dirAdminPassword);
            propagateCalls = histogram(calls);
            propagateBare = bareTotal(root, calls, sample);
            printf("propagate %s: %d items, %.1f s wall, longest stall %.0f ms; status: %s\n",
                   qPrintable(propagateFolder), items, propagateWall / 1000, propagateStall,
                   qPrintable(store.lastOperationMessage().value_or(UiText()).render(AppLanguage::zhHans)));
            printf("  commands: %s\n", qPrintable(propagateCalls));
            // The last figure scales the wall time in proportion to the items: 501 items in 50,100
            // ms are 100 ms each, so 10,020 items would take about 1,002 s.
            printf("  per item: %.1f ms in the application, %.1f ms bare; ratio %.3f (target <= 1.2); "
                   "10,020 items would take about %.0f s\n",
                   propagateWall / items, propagateBare / items, propagateWall / std::max(1.0, propagateBare),
                   propagateWall / items * 10020 / 1000);
        }
    }

    // Each figure is the model's own work plus the repaint it causes: wall time, and in brackets the main thread's
    // CPU time (what the figure would be on an idle machine, near enough).
    printf("\n%-16s %20s %14s   %s\n", "screen", "apply (cpu)", "re-apply", "filter median/worst (cpu median/worst)");
    for (const ScreenFigures& f : screens) {
        // The letter s after the last placeholder forms the plural, so 20 steps of "key" print as
        // "20 keys". Screens without timed steps get the plain text instead of zeros.
        const QString keys = f.keyCount ? QStringLiteral("%1 / %2 (%3 / %4) ms, %5 %6s")
                                              .arg(f.keys.median, 0, 'f', 1)
                                              .arg(f.keys.worst, 0, 'f', 1)
                                              .arg(f.keysSync.median, 0, 'f', 1)
                                              .arg(f.keysSync.worst, 0, 'f', 1)
                                              .arg(f.keyCount)
                                              .arg(f.keyWhat)
                                        : QStringLiteral("no filter field");
        printf("%-16s %9.1f (%6.1f) ms %11.1f ms   %s\n", qPrintable(f.name), f.applyFirst, f.applyFirstCpu,
               f.applyChanged, qPrintable(keys));
    }
    printf("longest main-thread stall: store refresh %.0f ms, directory refresh %.0f ms, propagate %.0f ms "
           "(target < 100)\n",
           refreshStall, directoryStall, propagateStall);
    printf("peak resident memory: %ld MB (target < 300)\n", peakRssMB());
    return 0;
}
