#pragma once

#include <QString>

// Hands one ready message with an attachment to the desktop's mail program, which shows it for the organiser to
// send: xdg-email on Linux. Builds without a way to do it say so. The attachment must stay where it is until the
// mail program has read it.
namespace MailProgram
{

// Whether this build can hand a message to a mail program at all.
bool available();

// Why no message can be handed to a mail program here, in a sentence for the organiser; empty when one can.
QString unavailable();

// Opens the message; empty when the mail program took it, else why not, in a sentence.
QString compose(const QString& to, const QString& subject, const QString& body, const QString& attachmentPath);

} // namespace MailProgram
