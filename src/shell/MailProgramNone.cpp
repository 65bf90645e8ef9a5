// Handing a message with an attachment to a mail program (Simple MAPI on Windows) is not built yet here.

#include "MailProgram.h"

bool MailProgram::available()
{
    return false;
}

QString MailProgram::unavailable()
{
    return QStringLiteral("This build of Tinselpick cannot hand messages to a mail program.");
}

QString MailProgram::compose(const QString&, const QString&, const QString&, const QString&)
{
    return unavailable();
}
