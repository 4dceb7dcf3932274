// Starts the application as Tolvane does and prints when its main window is first exposed and, when
// TOLVANE_BENCH_SECONDS is over 0, the sign-in backdrop's frames and the process's CPU time over that many seconds,
// then quits (scripts/bench-startup reads these lines). A benchmark, not a test.
#include "BrimhallApp.h"
#include "Views/Login/LoginView.h"
#include "Views/Main/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <sys/resource.h>

namespace {

QElapsedTimer& processClock() {
    static QElapsedTimer clock;
    return clock;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The tools run so far, by name, as the simulated host's journal lists them.
QStringList toolsRunSoFar() {
    QFile journal(qEnvironmentVariable("TOLVANE_SYSROOT") + QStringLiteral("/.simhost/journal.jsonl"));
    QStringList names;
    if (!journal.open(QIODevice::ReadOnly))
        return names;
    for (const QByteArray& line : journal.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            names << QFileInfo(QJsonDocument::fromJson(line).object().value(QStringLiteral("tool")).toString())
                         .fileName();
    return names;
}

class StartupProbe : public QObject {
public:
    StartupProbe(MainWindow* window, int seconds) : QObject(window), m_window(window), m_seconds(seconds) {
        m_window->winId(); // the native window exists from here on
        m_window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_backdrop && event->type() == QEvent::Paint)
            ++m_frames;
        if (!m_reported && watched == m_window->windowHandle() && event->type() == QEvent::Expose &&
            m_window->windowHandle()->isExposed()) {
            m_reported = true;
            // After the expose has been painted.
            QTimer::singleShot(0, this, [this] {
                const qint64 shown = processClock().elapsed();
                const QStringList tools = toolsRunSoFar();
                std::printf("tolvane-bench: tools-before-shown=%lld %s\n", static_cast<long long>(tools.size()),
                            qPrintable(tools.join(QLatin1Char(','))));
                std::printf("tolvane-bench: shown-ms=%lld\n", static_cast<long long>(shown));
                std::fflush(stdout);
                if (m_seconds > 0)
                    QTimer::singleShot(500, this, [this] { startSpan(); });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Each frame the backdrop draws reaches the screen through one paint of the widget.
    void startSpan() {
        if (LoginView* login = qobject_cast<LoginView*>(m_window->centralWidget());
            login && login->findChild<QWidget*>("loginBackdrop")) {
            m_backdrop = login->findChild<QWidget*>("loginBackdrop");
            m_backdrop->installEventFilter(this);
        }
        m_cpu = cpuSeconds();
        m_span.start();
        QTimer::singleShot(m_seconds * 1000, this, [this] {
            const double elapsed = double(m_span.elapsed()) / 1000.0;
            std::printf("tolvane-bench: span-s=%.3f frames=%lld cpu-s=%.3f\n", elapsed,
                        static_cast<long long>(m_frames), cpuSeconds() - m_cpu);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

    MainWindow* m_window;
    int m_seconds;
    bool m_reported = false;
    QPointer<QWidget> m_backdrop;
    qint64 m_frames = 0;
    double m_cpu = 0;
    QElapsedTimer m_span;
};

} // namespace

int main(int argc, char** argv) {
    processClock().start();
    QApplication app(argc, argv);
    BrimhallApp::configureApplication();
    BrimhallApp brimhall;
    // As the application's own entry: SIGTERM at the sign-in window ends it.
    QObject::connect(&brimhall, &BrimhallApp::readyToQuit, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    new StartupProbe(brimhall.mainWindow(), qEnvironmentVariableIntValue("TOLVANE_BENCH_SECONDS"));
    brimhall.launch();
    return app.exec();
}
