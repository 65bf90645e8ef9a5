/*
 * Carries out SmtpConnection with one libcurl easy handle kept in the private Curl record. The
 * constructor builds the server URL and copies the credentials. Each send sets the handle's
 * options afresh, builds the envelope, the headers and a two-part MIME message (text, then the PDF
 * slip), runs the transfer and turns libcurl's result into a sentence. The handle outlives each
 * send, so a sending's messages share it.
 */
#include "SmtpConnection.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QList>

#include <mutex>

namespace
{

// libcurl is set up once per process, before the first handle.
void initialiseCurl()
{
    // call_once keeps the global set-up to a single run even when connections are made at the same
    // time from several threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header value as RFC 2047 has it: plain when it is printable ASCII, else a UTF-8 encoded word. Either way it is
// one line: nothing in it can start a header of its own.
QByteArray headerText(const QString& text)
{
    // simplified() turns line breaks and runs of white space into single spaces, so nothing in the
    // text can end the header line; empty text gives an empty value.
    const QString line = text.simplified();
    bool plain = true;
    for (QChar c : line)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    // Text that already holds "=?" is encoded too, so a mail reader never takes plain text for an
    // encoded word.
    if (plain && !line.contains(QLatin1String("=?")))
        return line.toLatin1();
    // Encoded words are at most 75 characters; each takes whole characters, never half of one.
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&out, &chunk] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A surrogate pair is taken whole so that no character's UTF-8 bytes are split between two
        // words; a high surrogate at the very end goes alone.
        qsizetype length = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QByteArray bytes = line.mid(i, length).toUtf8();
        // 45 bytes of UTF-8 make 60 Base64 characters, and with the 12 of "=?UTF-8?B?" and "?=" a
        // word of 72, inside the limit of 75.
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return out;
}

// libcurl wants an address in angle brackets for the envelope.
QByteArray envelope(const QString& address)
{
    return '<' + address.toUtf8() + '>';
}

} // namespace

// error is the buffer libcurl writes its messages into, so it lives exactly as long as the handle
// that points to it.
struct SmtpConnection::Curl {
    CURL* handle = nullptr;
    SmtpSettings settings;
    QByteArray url;
    QByteArray user;
    QByteArray password;
    QByteArray certificates;
    char error[CURL_ERROR_SIZE] = {};

    ~Curl()
    {
        if (handle != nullptr)
            curl_easy_cleanup(handle);
        // The password leaves memory with the connection.
        password.fill('\0');
    }
};

// This build has libcurl; a handle that fails to start shows up instead as a failure of each
// message in send().
bool SmtpConnection::available()
{
    return true;
}

SmtpConnection::SmtpConnection(const SmtpSettings& settings, const QString& password,
                               const QString& trustedCertificates)
    : m_curl(std::make_unique<Curl>())
{
    initialiseCurl();
    m_curl->settings = settings;
    // Security::Tls starts TLS at once (smtps); every other setting connects with plain smtp,
    // which CURLOPT_USE_SSL in send() then upgrades with STARTTLS.
    const QByteArray scheme = settings.security == SmtpSettings::Security::Tls ? "smtps://" : "smtp://";
    QByteArray host = settings.server.toUtf8();
    if (host.contains(':') && !host.startsWith('['))
        host = '[' + host + ']';
    m_curl->url = scheme + host + ':' + QByteArray::number(settings.port);
    m_curl->user = settings.user.toUtf8();
    m_curl->password = password.toUtf8();
    m_curl->certificates = trustedCertificates.toLocal8Bit();
    // A null handle is not reported here; send() checks it and fails each message with its own
    // sentence.
    m_curl->handle = curl_easy_init();
}

SmtpConnection::~SmtpConnection() = default;

QString SmtpConnection::send(const SlipMail& mail, const std::atomic_bool& cancel)
{
    CURL* curl = m_curl->handle;
    if (curl == nullptr)
        return QStringLiteral("The mail library could not be started.");
    const SmtpSettings& settings = m_curl->settings;

    // Options are set on every send, since the lists and MIME parts they point to are made per
    // message.
    curl_easy_setopt(curl, CURLOPT_URL, m_curl->url.constData());
    // Only SMTP schemes are allowed, whatever the URL holds.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Encryption is required, unless the organiser allowed this server without it, and even then used where the
    // server offers it.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, settings.allowUnencrypted ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
    // Both the certificate chain and the host name in the certificate are checked.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_curl->certificates.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_curl->certificates.constData());
    // Without a user name no login is attempted.
    if (!m_curl->user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_curl->user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_curl->password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // A server that stops answering half way is given up after a while, not waited for for ever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_curl->error);

    const QByteArray from = envelope(settings.sender);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    const QByteArray to = envelope(mail.to);
    curl_slist* recipients = curl_slist_append(nullptr, to.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);

    QList<QByteArray> headerLines = {
        "From: " + settings.sender.toUtf8(),
        "To: " + mail.to.toUtf8(),
        "Subject: " + headerText(mail.subject),
    };
    curl_slist* headers = nullptr;
    for (const QByteArray& line : headerLines)
        headers = curl_slist_append(headers, line.constData());
    // For mail, libcurl sends these lines as the message's headers ahead of the MIME parts.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    // The body is sent as quoted-printable UTF-8 text, the slip as a Base64 PDF named by
    // attachmentName.
    curl_mime* mime = curl_mime_init(curl);
    curl_mimepart* text = curl_mime_addpart(mime);
    const QByteArray body = mail.body.toUtf8();
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    curl_mimepart* slip = curl_mime_addpart(mime);
    curl_mime_data(slip, mail.attachment.constData(), size_t(mail.attachment.size()));
    curl_mime_type(slip, "application/pdf");
    const QByteArray fileName = mail.attachmentName.toUtf8();
    curl_mime_filename(slip, fileName.constData());
    curl_mime_encoder(slip, "base64");
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);

    // Cleared so that a message left from an earlier send is not reported for this one.
    m_curl->error[0] = '\0';
    // Cancel is read once, before the transfer starts; a cancelled message takes the
    // aborted-by-callback code so that it gets its own sentence below.
    const CURLcode result = cancel ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(curl);

    // The handle lets go of the per-message lists before they are freed, so the next send never
    // finds pointers to freed memory on it.
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(recipients);

    if (result == CURLE_OK)
        return {};
    if (result == CURLE_ABORTED_BY_CALLBACK)
        return QStringLiteral("Stopped before it was sent.");
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    // libcurl's detailed message where it wrote one, else the generic text for the code.
    QString reason = QString::fromUtf8(m_curl->error[0] != '\0' ? m_curl->error : curl_easy_strerror(result));
    if (result == CURLE_USE_SSL_FAILED)
        reason = QStringLiteral("The server offers no encrypted connection. (%1)").arg(reason);
    else if (result == CURLE_LOGIN_DENIED)
        reason = QStringLiteral("The server did not accept the user name and password. (%1)").arg(reason);
    else if (result == CURLE_PEER_FAILED_VERIFICATION)
        reason = QStringLiteral("The server's certificate could not be verified. (%1)").arg(reason);
    // An SMTP error reply is added at the end: a refused recipient's 550 appends " The server
    // answered 550."
    if (response >= 400)
        reason += QStringLiteral(" The server answered %1.").arg(response);
    return reason;
}
