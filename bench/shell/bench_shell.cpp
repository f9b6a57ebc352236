// Start-up of the program, against urxvt and against the toolkit's own floor on the same Xvfb.
//
//   bench: shell.startup        - seconds from process start to the main window's last load line
//                                 (peer: urxvt -e true)
//   bench: shell.startup.floor  - the same seconds against a bare Qt program that shows a main
//                                 window with an MDI area and quits once it is exposed
//   bench: shell.startup.memory - resident bytes at that moment (urxvt: its peak)
//
// The program runs with private data, config, state and runtime folders: no splash, 20
// session files, five recent and five start-up sessions (pointing at a closed loopback
// port). Xvfb is started on a display it picks itself (-displayfd) and stopped by its pid.

#include "bench/BenchChildren.h"
#include "bench/BenchRuns.h"
#include "foundation/ProgramLocations.h"
#include "foundation/clsRegistryInstance.h"
#include "platform/automation/Variant.h"
#include "preferences/clsProgramPreferences.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A start takes about a tenth of a second, and on a shared machine one start can take a
// fifth longer than the next: the figures are medians of 21 starts of each program.
constexpr int Runs = 21;
const char *const LastLoadLine = "MAIN - re-calculate application layout";

using bench::have;
using bench::median;
using bench::spawn;
using bench::startXvfb;

long residentKb(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

int count(const QString &file, const QByteArray &text)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count(text)) : 0;
}

// The private folders of the program: settings, sessions and preferences.
bool prepare(const QString &root)
{
    const QString data = root + "/data", config = root + "/config", state = root + "/state", run = root + "/run";
    for (const QString &d : {data, config, state, run})
        if (!QDir().mkpath(d))
            return false;
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ZELMOR_DATA_DIR", data.toLocal8Bit());
    qputenv("ZELMOR_CONFIG_DIR", config.toLocal8Bit());
    qputenv("ZELMOR_STATE_DIR", state.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
    objRegistry->InitializeRegistrySettings(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Drovane\\Zelmor"));
    objRegistry->SettingSet(QStringLiteral("load"), QStringLiteral("splash"), automation::Variant(QStringLiteral("false")));

    ApplicationDataDirectory = ProgramLocations::dataDirectory();
    frmMain bars; // the preferences file holds the main window's toolbars
    objPreferences.Load();
    QFile templ(clsProgramPreferences::programFolder() + "/DefaultSessionProperties.xml");
    if (!templ.open(QIODevice::ReadOnly))
        return false;
    QByteArray session = templ.readAll();
    session.replace("<sHost>192.168.1.1</sHost>", "<sHost>127.0.0.1</sHost>");
    session.replace("<lPort>23</lPort>", "<lPort>1</lPort>");
    QStringList files;
    for (int i = 1; i <= 20; ++i) {
        const QString file = objPreferences.SessionDirectory + QStringLiteral("/bench%1.ztf").arg(i);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(session) != session.size())
            return false;
        files.append(file);
    }
    objPreferences.OpenLast = 0;
    objPreferences.RecentSessions = files.mid(0, 5);
    objPreferences.LoadSessionsOnStartup = files.mid(5, 5);
    objPreferences.Save();
    return QFile::exists(objPreferences.PreferencesFile());
}

void figure(const char *name, double ours, double peer, const char *unit, double target)
{
    std::printf("bench: %s ours=%.6g peer=%.6g unit=%s ratio=%.3f target=%g\n", name, ours, peer, unit,
                ours > 0 ? peer / ours : 0.0, target);
}

} // namespace

int main(int argc, char **argv)
{
    // The preferences are prepared offscreen; the program runs on the Xvfb display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!have("Xvfb") || !have("urxvt")) {
        std::printf("bench_shell: Xvfb or urxvt missing (packages xvfb, rxvt-unicode); skipped\n");
        return 0;
    }
    const std::string program = (QCoreApplication::applicationDirPath() + "/zelmor").toStdString();
    const std::string bare = (QCoreApplication::applicationDirPath() + "/shell_bare_window").toStdString();
    QTemporaryDir root;
    if (!root.isValid() || !prepare(root.path())) {
        std::printf("bench_shell: could not prepare the program's folders\n");
        return 1;
    }
    std::string display;
    const pid_t xvfb = startXvfb(display);
    if (xvfb <= 0) {
        std::printf("bench_shell: Xvfb did not start; skipped\n");
        return 0;
    }
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    const QString log = root.path() + "/state/zelmor-debug.log";

    std::vector<double> ourTimes, ourBytes, peerTimes, peerBytes, floorTimes;
    bool failed = false;
    for (int run = 0; run < Runs && !failed; ++run) {
        const int before = count(log, LastLoadLine);
        QElapsedTimer t;
        t.start();
        const pid_t pid = spawn({program, "-debug"});
        if (pid <= 0) {
            failed = true;
            break;
        }
        // The load's last line, within 30 s.
        bool loaded = false;
        while (t.elapsed() < 30000) {
            if (count(log, LastLoadLine) > before) {
                loaded = true;
                break;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                break;
            QThread::usleep(2000);
        }
        const double seconds = t.nsecsElapsed() / 1e9;
        const long kb = residentKb(pid);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (!loaded) {
            failed = true;
            break;
        }
        ourTimes.push_back(seconds);
        ourBytes.push_back(double(kb) * 1024);

        QElapsedTimer p;
        p.start();
        const pid_t peer = spawn({"urxvt", "-e", "true"});
        int status = 0;
        rusage ru{};
        if (peer <= 0 || wait4(peer, &status, 0, &ru) != peer) {
            failed = true;
            break;
        }
        peerTimes.push_back(p.nsecsElapsed() / 1e9);
        peerBytes.push_back(double(ru.ru_maxrss) * 1024);

        QElapsedTimer f;
        f.start();
        const pid_t toolkit = spawn({bare});
        if (toolkit <= 0 || waitpid(toolkit, &status, 0) != toolkit || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failed = true;
            break;
        }
        floorTimes.push_back(f.nsecsElapsed() / 1e9);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    if (failed) {
        std::printf("bench_shell: the program, urxvt or the bare window did not start and load\n");
        return 1;
    }
    figure("shell.startup", median(ourTimes), median(peerTimes), "s", 0.5);
    figure("shell.startup.floor", median(ourTimes), median(floorTimes), "s", 0.5);
    figure("shell.startup.memory", median(ourBytes), median(peerBytes), "bytes", 0.25);
    return 0;
}
