// Times the local snapshot of a demo root against the summed run time of the child processes it starts,
// and prints the ratio of the two (the snapshot's own work shows as the part above 1).
#include "Localization/LanguageManager.h"
#include "Services/SystemDiscovery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes its own copy, so sorting leaves the caller's round order alone. Seven values give index 3,
// the true middle; four give index 2, the upper of the two middle ones, with no averaging. The
// list must not be empty, which the minimum of one round ensures.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TolvaneBench"));
    QCoreApplication::setApplicationName(QStringLiteral("TolvaneBench"));
    QString simhost = QString::fromLocal8Bit(qgetenv("SIMHOST_BIN"));
    int rounds = 7;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--simhost") && i + 1 < args.size())
            simhost = args[++i];
        else
            rounds = std::max(1, args[i].toInt());
    }
    if (simhost.isEmpty()) {
        fprintf(stderr, "usage: bench_snapshot --simhost PATH [ROUNDS]\n");
        return 2;
    }
    QTemporaryDir home;
    // Set before the first child starts, since children inherit this environment. The directory is
    // deleted when main returns.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QTemporaryDir root;
    QProcess layout;
    layout.start(simhost, {QStringLiteral("layout"), root.path(), QStringLiteral("--profile"), QStringLiteral("demo")});
    // waitForFinished is also false when the program could not be started, so the exit code is
    // read only after a finished run.
    if (!layout.waitForFinished(60000) || layout.exitCode() != 0) {
        fprintf(stderr, "simhost layout failed\n");
        return 1;
    }
    qputenv("TOLVANE_SYSROOT", root.path().toLocal8Bit());
    LanguageManager::shared();

    double children = 0;
    int runs = 0;
    // Passes each call on to the host runner and adds its wall time to counters held by reference.
    // They have no lock, so calls must not overlap.
    const SystemDiscovery::ToolRunner timedRun = [&](const QString& executable, const QStringList& arguments,
                                                     double timeout) {
        QElapsedTimer clock;
        clock.start();
        ProcessTimeout::Result result = SystemDiscovery::hostToolRunner()(executable, arguments, timeout);
        children += double(clock.nsecsElapsed()) / 1e9;
        ++runs;
        return result;
    };

    SystemDiscovery::collectLocalSnapshot(timedRun); // warm-up: loader, caches, language tables
    std::vector<double> totals, childTimes, ratios;
    for (int i = 0; i < rounds; ++i) {
        // Also drops what the warm-up run added.
        children = 0;
        runs = 0;
        QElapsedTimer clock;
        clock.start();
        const SnapshotData snapshot = SystemDiscovery::collectLocalSnapshot(timedRun);
        const double total = double(clock.nsecsElapsed()) / 1e9;
        totals.push_back(total);
        childTimes.push_back(children);
        // A 220 ms snapshot with 200 ms in children gives 1.1.
        ratios.push_back(total / children);
        printf("round %d: snapshot %.1f ms, %d child processes %.1f ms, ratio %.3f (%lld volumes, %lld logs)\n", i + 1,
               total * 1e3, runs, children * 1e3, total / children, qlonglong(snapshot.volumes.size()),
               qlonglong(snapshot.logs.size()));
    }
    // The median of the per-round ratios, which can differ from the quotient of the two medians
    // printed beside it. The target is only printed; the exit code stays 0 either way.
    const double ratio = median(ratios);
    printf("median: snapshot %.1f ms, children %.1f ms, ratio %.3f (target <= 1.10)\n", median(totals) * 1e3,
           median(childTimes) * 1e3, ratio);
    return 0;
}
