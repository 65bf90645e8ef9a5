#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How the program's text files meet the disk. Uses QtCore only.

// The bytes of `text` in the system's 8-bit encoding (UTF-8 on Linux and macOS, the ANSI code page on Windows),
// without a byte-order mark. A text that encoding cannot hold whole is written as UTF-8 behind a byte-order mark
// instead, so no character is lost; so is a text that starts with a byte-order mark of its own.
QByteArray encodeFileText(const QString& text);

// The text of a file's bytes: UTF-16 when they start with its byte-order mark (either byte order); UTF-8 when they
// start with its mark or are valid UTF-8; else, where most lines beyond ASCII are valid UTF-8, each line on its own
// (valid UTF-8 as such, any other line as Windows-1252); else the system's encoding when the bytes are valid in it,
// else Windows-1252, the encoding of lists written on older Windows systems. A UTF-8 mark also makes each line be
// read on its own.
QString decodeFileText(QByteArrayView bytes);

// False when the bytes are not text: they hold a NUL character, or do not continue as valid UTF-16 after its mark.
bool holdsText(QByteArrayView bytes);
