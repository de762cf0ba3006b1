// Where the time of quitting goes. Starts the program as kubNEWS does, on a temporary database
// with one sender; "session" first shows the template preview (the browser engine), sends a run
// of 200 mails to a loopback SMTP sink and shows the log viewer, "start" does nothing. Then it closes the main window
// and prints, for each step of the program's end, the wall clock in milliseconds since the epoch; bench/quit_trace.sh
// adds the process's end and prints the differences. Usage: quit_trace start|session

#include "BenchDatabase.h"
#include "LoopbackSmtpSink.h"
#include "SendBenchRun.h"
#include "SmallMails.h"
#include "app/KubNewsProgram.h"
#include "app/Main.h"
#include "mailing/NewsPreview.h"
#include "platform/AppPaths.h"
#include "platform/ShaderDiskCache.h"
#include "platform/SystemLocale.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace {

void mark(const char* step)
{
    std::printf("%s %lld\n", step, QDateTime::currentMSecsSinceEpoch());
    std::fflush(stdout);
}

TMainForm* shownMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<TMainForm*>(window); main && main->isVisible())
            return main;
    }
    return nullptr;
}

QString writeLog()
{
    QDir().mkpath(AppPaths::logFolder());
    const QString name = AppPaths::logFolder() + QStringLiteral("/News_08122026_1.log");
    QFile file(name);
    if (file.open(QIODevice::WriteOnly)) {
        for (int i = 1; i <= 200; ++i)
            file.write(QStringLiteral("Mail %1 an empf%1@example.de ... gesendet\r\n").arg(i).toLatin1());
    }
    return name;
}

void closeMainWindow()
{
    QTimer::singleShot(500, qApp, [] {
        TMainForm* main = shownMainWindow();
        QObject::connect(main, &QObject::destroyed, [] { mark("window-gone"); });
        mark("close");
        main->close();
    });
}

void session()
{
    TMainForm* main = shownMainWindow();
    auto* preview = new TNewsPreview(main);
    preview->FileName = AppPaths::assetFolder() + QStringLiteral("/Templates/Beispiele/Monatsbrief.html");
    preview->show();
    // The engine renders the page meanwhile; then the preview closes as the user closes it.
    QTimer::singleShot(3000, qApp, [preview] {
        delete preview;
        LoopbackSmtpSink sink;
        RunSendBench("quit_trace send run", sink.port(), 200, 0, std::make_unique<SmallMails>(200));
        if (TMainForm* shown = shownMainWindow())
            shown->ShowLog(QStringLiteral("News 08.12.2026 #1"), writeLog());
        closeMainWindow();
    });
}

} // namespace

int main(int argc, char** argv)
{
    UseGermanSystemLocale(argv);
    SkipShaderDiskCache();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    {
        QApplication app(argc, argv);
        const bool withSession = app.arguments().value(1) == QLatin1String("session");
        BenchDatabase bench;
        bench.dm->AdsConnection1.execute(
            QStringLiteral("Trace"),
            QStringLiteral("INSERT INTO Verfasser (Firma, Firmenemail, Host) VALUES ('Nord', 'a@b.example', 'h')"));
        bench.dm.reset();
        KubNewsProgramSeams seams;
        seams.start.lockFile = bench.dir.path() + QStringLiteral("/kubNEWSLETTER.lock");
        seams.start.pause = [](int) {};
        QTimer::singleShot(0, qApp,
                           [withSession] { QTimer::singleShot(1000, qApp, withSession ? session : closeMainWindow); });
        RunKubNewsProgram(seams);
        mark("program-returned");
    }
    mark("application-gone");
    return 0;
}
