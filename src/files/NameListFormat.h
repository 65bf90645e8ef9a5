#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// The name list file: one name per line, each followed by an empty line, in the encoding of TextEncoding.h.
// Pure functions of bytes and names, QtCore only, so that anything (the dialog, a test, a fuzzer) can call them.

// What reading a name list file gives.
struct NameListReading {
    // The names to enter, in file order, each once.
    QStringList names;
    // Every line that repeated a name already read, in file order, one entry per repetition.
    QStringList duplicates;
    // How many further names did not fit the list's limit and were left out.
    int leftOut = 0;
    // Why the file was refused, in a sentence for the user; empty when it was read. A refused file gives nothing.
    QString refusal;
};

// Reads every non-empty line as one name, exactly as it stands (blanks included). CR LF, a lone CR and a lone LF
// each end a line; a last line without a break counts like any other. Names past `limit` are counted, not kept.
// Refuses bytes that are not text, and a file with a line longer than `maxNameLength`, naming the line.
NameListReading readNameList(QByteArrayView bytes, int limit, int maxNameLength);

// Every name followed by CR LF and an empty line (CR LF).
QByteArray writeNameList(const QStringList& names);
