// Sending every giver's slip through a mail server: the private SMTP server of the mail tests on a loopback port
// (STARTTLS, AUTH), each message with its slip drawn as a PDF, all on one connection as a sending does.

#include "forms/SlipPdf.h"
#include "mail/SlipMail.h"
#include "mail/SmtpConnection.h"
#include "printing/ExchangeDetails.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>

namespace
{

void BM_SendSlipsSmtp(benchmark::State& state)
{
    // Builds without mail-server support skip instead of failing.
    if (!SmtpConnection::available()) {
        state.SkipWithError("this build cannot send through a mail server");
        return;
    }
    QTemporaryDir folder;
    const QString cert = folder.filePath("cert.pem");
    const QString key = folder.filePath("key.pem");
    if (QProcess::execute("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                      "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                                      "-addext", "subjectAltName=IP:127.0.0.1"}) != 0) {
        state.SkipWithError("openssl could not make a certificate");
        return;
    }
    QDir().mkpath(folder.filePath("store"));
    QProcess server;
    server.start("/usr/bin/python3", {QStringLiteral(TINSELPICK_SOURCE_DIR "/tests/support/smtp_server.py"), "--cert",
                                      cert, "--key", key, "--store", folder.filePath("store")});
    // The server is expected to print its port as its first line; up to 20 seconds are allowed for
    // that output.
    if (!server.waitForStarted() || !server.waitForReadyRead(20000)) {
        state.SkipWithError("the SMTP server (python3-aiosmtpd) did not start");
        return;
    }
    SmtpSettings smtp;
    smtp.server = "127.0.0.1";
    // Reads that first line as the port; text that is not a number gives 0.
    smtp.port = server.readLine().trimmed().toInt();
    smtp.user = "organiser";
    smtp.sender = "organiser@example.org";

    const int count = int(state.range(0));
    ExchangeDetails details;
    details.title = "Office party";
    details.spendingLimit = "20 euros";
    // Used only for its page layout and resolution when drawing each slip's PDF; nothing is
    // printed to it.
    const QPrinter pdfPrinter(QPrinter::HighResolution);
    // Never set, so every sending runs to its end.
    std::atomic_bool cancel{false};
    int failed = 0;
    for (auto _ : state) {
        // One connection per iteration carries all `count` messages, as a real sending does.
        SmtpConnection connection(smtp, "secret", cert);
        for (int i = 0; i < count; ++i) {
            const ResultPair pair{QStringLiteral("Giver %1").arg(i), QStringLiteral("Recipient %1").arg(i)};
            const RecipientWishes wishes{{pair.recipient, QStringLiteral("books, no chocolate")}};
            SlipMail mail{pair.giver,
                          QStringLiteral("giver%1@example.org").arg(i),
                          slipMailSubject(details),
                          slipMailBody(pair, wishes.value(pair.recipient), details),
                          pair.giver + ".pdf",
                          {}};
            // A message fails when its PDF cannot be drawn, in which case it is not sent, or when
            // send returns a non-empty result.
            if (!slipPdf(pair, details, wishes, pdfPrinter.pageLayout(), pdfPrinter.resolution(), &mail.attachment) ||
                !connection.send(mail, cancel).isEmpty())
                ++failed;
        }
    }
    // Closes the server's input, then waits up to 5 seconds for it to end.
    server.closeWriteChannel();
    server.waitForFinished(5000);
    if (failed > 0)
        state.SkipWithError("some messages were not sent");
}
// One sending of 1000 messages, reported in wall-clock time, because much of it is spent waiting
// on the server process.
BENCHMARK(BM_SendSlipsSmtp)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
