// Writing the spreadsheet file needs no library, so every build can export.

#include "ParticipantCsv.h"

namespace
{

void appendField(QByteArray& out, const QString& field)
{
    // Blanks or tabs at either end are quoted, so that a reader which trims unquoted fields keeps
    // them.
    const bool quoted = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
                        field.contains(u'\r') || field.startsWith(u' ') || field.endsWith(u' ') ||
                        field.startsWith(u'\t') || field.endsWith(u'\t');
    if (!quoted) {
        out += field.toUtf8();
        return;
    }
    out += '"';
    // Inside quotes each quote is doubled: say "hi" is written as "say ""hi""".
    out += QString(field).replace(u'"', QStringLiteral("\"\"")).toUtf8();
    out += '"';
}

} // namespace

QByteArray writeParticipantCsv(const QList<ParticipantRow>& rows)
{
    // The UTF-8 byte-order mark comes first; readParticipantCsv strips it again.
    QByteArray out = QByteArrayLiteral("\xEF\xBB\xBF"
                                       "Name,E-mail,Wishes\r\n");
    for (const ParticipantRow& row : rows) {
        appendField(out, row.name);
        out += ',';
        appendField(out, row.email);
        out += ',';
        appendField(out, row.wishes);
        out += "\r\n";
    }
    return out;
}
