#!/usr/bin/python3
"""The mail tests' SMTP servers for a Windows build whose tests run under Wine, where a test cannot start a program
of this machine. Run on this machine's side, before and after the tests:

    mail_servers.py start FOLDER    makes the tests' certificate, starts a keeper in the background, returns at once
    mail_servers.py stop FOLDER     stops the keeper and every server it started

While the keeper runs, a test asks it for a server of its own by writing requests/ID.json ({"options": [...], the
options of smtp_server.py}); the keeper starts one and answers in replies/ID.json with its port, its store and the
certificate it trusts. requests/ID.stop stops that server again. Every file appears whole, by renaming. Without
python3-aiosmtpd or openssl nothing starts, and the tests that need a server skip."""

import json
import os
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def paths(folder):
    return {
        "requests": os.path.join(folder, "requests"),
        "replies": os.path.join(folder, "replies"),
        "pid": os.path.join(folder, "keeper.pid"),
        "ready": os.path.join(folder, "ready"),
        "log": os.path.join(folder, "keeper.log"),
        "cert": os.path.join(folder, "cert.pem"),
        "key": os.path.join(folder, "key.pem"),
    }


def write_whole(path, text):
    with open(path + ".tmp", "w", encoding="utf-8") as out:
        out.write(text)
    os.rename(path + ".tmp", path)


def stop(folder):
    p = paths(folder)
    try:
        with open(p["pid"]) as f:
            pid = int(f.read())
    except (OSError, ValueError):
        return 0
    try:
        os.kill(pid, signal.SIGTERM)
        for _ in range(200):
            os.kill(pid, 0)
            time.sleep(0.05)
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.remove(p["pid"])
    return 0


def start(folder):
    stop(folder)
    p = paths(folder)
    os.makedirs(folder, exist_ok=True)
    for name in ("requests", "replies"):
        os.makedirs(p[name], exist_ok=True)
        for old in os.listdir(p[name]):
            os.remove(os.path.join(p[name], old))
    if os.path.exists(p["ready"]):
        os.remove(p["ready"])
    shutil.rmtree(os.path.join(folder, "servers"), ignore_errors=True)
    if subprocess.run([sys.executable, "-c", "import aiosmtpd"], capture_output=True).returncode != 0:
        print("python3-aiosmtpd is missing: the mail tests that need a server skip")
        return 0
    made = subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         p["key"], "-out", p["cert"], "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
         "subjectAltName=IP:127.0.0.1,DNS:localhost"], capture_output=True)
    if made.returncode != 0:
        print("openssl could not make the test certificate: the mail tests that need a server skip")
        return 0

    # The keeper is a process of its own, in a session of its own, that holds none of the test runner's pipes: the
    # runner takes this program as finished when it returns.
    if os.fork() == 0:
        os.setsid()
        if os.fork() != 0:
            os._exit(0)
        null = os.open(os.devnull, os.O_RDONLY)
        log = os.open(p["log"], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        os.dup2(null, 0)
        os.dup2(log, 1)
        os.dup2(log, 2)
        try:
            keep(folder)
        finally:
            os._exit(0)
    for _ in range(400):
        if os.path.exists(p["ready"]):
            return 0
        time.sleep(0.05)
    print("the mail servers' keeper did not start; see " + p["log"])
    return 1


def keep(folder):
    p = paths(folder)
    write_whole(p["pid"], str(os.getpid()))
    running = {}
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True))
    write_whole(p["ready"], "")
    while not stopping:
        for name in sorted(os.listdir(p["requests"])):
            path = os.path.join(p["requests"], name)
            ident, kind = os.path.splitext(name)
            if kind == ".json":
                with open(path, encoding="utf-8") as f:
                    request = json.load(f)
                os.remove(path)
                store = os.path.join(folder, "servers", ident, "store")
                shutil.rmtree(store, ignore_errors=True)
                os.makedirs(store)
                server = subprocess.Popen(
                    [sys.executable, os.path.join(HERE, "smtp_server.py"), "--cert", p["cert"], "--key", p["key"],
                     "--store", store] + [str(option) for option in request.get("options", [])],
                    stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                line = server.stdout.readline().strip()
                running[ident] = server
                reply = {"port": int(line) if line.isdigit() else 0, "store": store, "certificate": p["cert"]}
                write_whole(os.path.join(p["replies"], ident + ".json"), json.dumps(reply))
                print("started", ident, request, reply, flush=True)
            elif kind == ".stop":
                os.remove(path)
                finish(running.pop(ident, None))
                print("stopped", ident, flush=True)
        time.sleep(0.05)
    for server in running.values():
        finish(server)


def finish(server):
    if server is None:
        return
    server.stdin.close()
    try:
        server.wait(5)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        print("usage: mail_servers.py start|stop FOLDER", file=sys.stderr)
        sys.exit(2)
    sys.exit(start(sys.argv[2]) if sys.argv[1] == "start" else stop(sys.argv[2]))
