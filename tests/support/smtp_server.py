#!/usr/bin/python3
"""A private SMTP server for the mail tests: STARTTLS with the test's own certificate, AUTH with one user, and each
message it takes stored as JSON (envelope, subject, body, the words of its PDF as pdftotext reads them) with its PDF
attachment beside it. Prints its port, then serves until its standard input closes.

With --plain it is instead a server that offers no encryption at all: it answers one connection and writes every
line the client sent to seen.txt in the store."""

import argparse
import asyncio
import email
import email.policy
import json
import os
import socket
import ssl
import subprocess
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

parser = argparse.ArgumentParser()
parser.add_argument("--cert", required=True)
parser.add_argument("--key", required=True)
parser.add_argument("--store", required=True)
parser.add_argument("--user", default="organiser")
parser.add_argument("--password", default="secret")
parser.add_argument("--refuse", action="append", default=[], help="an address answered with 550")
parser.add_argument("--drop-at", type=int, default=0, help="drop the connection at this message's data (from 1)")
parser.add_argument("--delay", type=float, default=0, help="seconds to wait before taking each message")
parser.add_argument("--plain", action="store_true", help="offer no STARTTLS; one connection, lines to seen.txt")
args = parser.parse_args()


def serve_plain():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    connection, _ = listener.accept()
    stream = connection.makefile("rwb")
    stream.write(b"220 plain\r\n")
    stream.flush()
    seen = []
    for line in stream:
        seen.append(line.decode("latin-1"))
        if line.upper().startswith(b"EHLO"):
            stream.write(b"250-plain\r\n250 AUTH PLAIN LOGIN\r\n")
        elif line.upper().startswith(b"QUIT"):
            stream.write(b"221 bye\r\n")
            stream.flush()
            break
        else:
            stream.write(b"502 no\r\n")
        stream.flush()
    with open(os.path.join(args.store, "seen.tmp"), "w", encoding="utf-8") as out:
        out.write("".join(seen))
    os.rename(os.path.join(args.store, "seen.tmp"), os.path.join(args.store, "seen.txt"))


def pdf_text(path):
    """The words of a PDF, runs of blanks and line breaks made one blank; a marker when pdftotext fails."""
    try:
        result = subprocess.run(["pdftotext", path, "-"], capture_output=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return "<pdftotext failed>"
    if result.returncode != 0:
        return "<pdftotext failed>"
    return " ".join(result.stdout.decode("utf-8", "replace").split())


if args.plain:
    serve_plain()
    sys.exit(0)


class Handler:
    def __init__(self):
        self.seen = 0
        self.stored = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.refuse:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.seen += 1
        if args.delay:
            await asyncio.sleep(args.delay)
        if args.drop_at and self.seen == args.drop_at:
            server.transport.abort()
            return "421 4.3.0 Going away"
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        self.stored += 1
        base = os.path.join(args.store, "msg-%05d" % self.stored)
        body = ""
        attachments = []
        for part in message.walk():
            if part.get_content_maintype() == "multipart":
                continue
            if part.get_filename():
                path = "%s-%d.pdf" % (base, len(attachments))
                with open(path, "wb") as out:
                    out.write(part.get_payload(decode=True))
                attachments.append({"file": path, "name": part.get_filename(), "type": part.get_content_type(),
                                    "text": pdf_text(path)})
            elif part.get_content_type() == "text/plain":
                body += part.get_content()
        record = {
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "headerTo": str(message["To"]),
            "subject": str(message["Subject"]),
            "body": body,
            "attachments": attachments,
            "tls": session.ssl is not None,
        }
        with open(base + ".tmp", "w", encoding="utf-8") as out:
            json.dump(record, out)
        os.rename(base + ".tmp", base + ".json")
        return "250 Message accepted"


def authenticator(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login == args.user.encode() \
            and auth_data.password == args.password.encode():
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(args.cert, args.key)
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
controller = Controller(Handler(), hostname="127.0.0.1", port=port, tls_context=context, require_starttls=True,
                        auth_required=True, authenticator=authenticator)
controller.start()
print(port, flush=True)
sys.stdin.read()
controller.stop()
