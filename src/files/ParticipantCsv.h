#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The participants' spreadsheet file: CSV as RFC 4180 has it (quoted fields with commas, quotes and line breaks in
// them), UTF-8 with or without Excel's byte-order mark, and a header row whose columns are found by name: "Name",
// "E-mail" (or "Email"), "Wishes", in any order, any other column ignored. Pure functions of bytes, QtCore only.

struct ParticipantRow {
    QString name;
    QString email;
    QString wishes;
    // The line of the file the row starts on, counted from 1, header included.
    int line = 0;
};

struct ParticipantCsvReading {
    // The rows with a name, in file order, each checked: a name of one line no longer than the limit, an address
    // that is one address or empty, wishes no longer than their limit.
    QList<ParticipantRow> rows;
    // Which detail columns the header has: a column that is not there leaves that detail as it is.
    bool hasEmail = false;
    bool hasWishes = false;
    // Why the file was refused, naming its line where there is one; empty when it was read. A refused file gives
    // no rows.
    QString refusal;
};

// Whether this build reads spreadsheet files at all: the reader is a library some builds are made without.
bool participantCsvReadable();

// Reads the file. Rows with every cell empty are passed over.
ParticipantCsvReading readParticipantCsv(QByteArrayView bytes, int maxNameLength, int maxWishesLength);

// The file for `rows`: byte-order mark, header "Name,E-mail,Wishes", then one record per row, CR LF between records.
// A field is quoted when it holds a comma, a quote, a line break or blanks at either end, so that it reads back
// exactly (here and in a spreadsheet program).
QByteArray writeParticipantCsv(const QList<ParticipantRow>& rows);
