#pragma once

#include <QString>

// Why `address` is not one e-mail address as a message header holds it (an RFC 5322 addr-spec: "local@domain",
// the local part a dot-atom or a quoted string, the domain a dot-atom or a bracketed literal, no comments, blanks
// or line breaks around it), in a sentence for the organiser; empty when it is one. An empty text is no address.
QString emailAddressProblem(const QString& address);
