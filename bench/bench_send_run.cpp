// Sends small mails (about 1.5 KB, like the peer's) through whole send runs (thread, log,
// reporter, SMTP transport) to an SMTP sink, with one connection and with a reconnect every 100
// mails. bench/send_ratios.sh runs it against ../shared/peers/sink beside py_smtp_peer.py:
//   bench_send_run --port P [-n N] [--reconnect-every K]
// Without --port it starts its own loopback sink and runs both cases.
#include "LoopbackSmtpSink.h"
#include "SendBenchRun.h"
#include "SmallMails.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const SendBenchArguments arguments = SendBenchArguments::parse(QCoreApplication::arguments());
    if (arguments.port != 0) {
        return RunSendBench("bench_send_run small", arguments.port, arguments.mails, arguments.reconnectEvery,
                            std::make_unique<SmallMails>(arguments.mails))
                   ? 0
                   : 1;
    }
    bool allSent = true;
    for (const int n : {0, 100}) {
        LoopbackSmtpSink sink;
        allSent = RunSendBench("bench_send_run small (own sink)", sink.port(), arguments.mails, n,
                               std::make_unique<SmallMails>(arguments.mails)) &&
                  allSent;
    }
    return allSent ? 0 : 1;
}
