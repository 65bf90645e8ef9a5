// Handing a message with an attachment to a mail program (Simple MAPI on Windows) is not built yet here.

#include "MailProgram.h"

bool MailProgram::available()
{
    return false;
}

QString MailProgram::compose(const QString&, const QString&, const QString&, const QString&)
{
    return QStringLiteral("This build of Tinselpick cannot hand messages to a mail program.");
}
