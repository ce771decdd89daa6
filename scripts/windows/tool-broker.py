#!/usr/bin/env python3
"""Runs the Linux tools that test programs under Wine read their results with (tests/linuxtool.h).

A Windows program under Wine can start a Linux program but never gets its output or its end, so
the test asks this broker over loopback instead: one JSON line in (program, arguments, input as
base64, timeoutMs), one JSON line out (finished, exitCode, out and err as base64). An argument
that is a drive-letter path ("C:/users/..." or "C:\\users\\...") is given to the tool as the Linux
path of the same file, through the prefix's drive links. Only the tools named here are run.

    tool-broker.py WINEPREFIX PORT-FILE    (listens on a free loopback port, writes it to PORT-FILE)
"""
import base64
import json
import os
import re
import socketserver
import subprocess
import sys

TOOLS = {"openssl", "xmllint", "zbarimg", "pdftotext", "pdfinfo", "pdftoppm", "python3"}
DRIVE_PATH = re.compile(r"^([A-Za-z]):[\\/]")


def linux_path(prefix, argument):
    match = DRIVE_PATH.match(argument)
    if not match:
        return argument
    drive = os.path.realpath(os.path.join(prefix, "dosdevices", match.group(1).lower() + ":"))
    return os.path.join(drive, argument[3:].replace("\\", "/"))


def answer(request, prefix):
    program = request["program"].replace("\\", "/")
    if os.path.basename(program) not in TOOLS:
        return {"finished": True, "exitCode": 127, "out": "",
                "err": base64.b64encode(f"not a tool of the broker: {program}".encode()).decode()}
    # A Linux path names the tool itself (the system's python3); a bare name is looked up.
    command = [program if program.startswith("/") else os.path.basename(program)]
    command += [linux_path(prefix, a) for a in request.get("arguments", [])]
    try:
        done = subprocess.run(command, input=base64.b64decode(request.get("input", "")),
                              capture_output=True, timeout=request.get("timeoutMs", 30000) / 1000)
        return {"finished": True, "exitCode": done.returncode,
                "out": base64.b64encode(done.stdout).decode(),
                "err": base64.b64encode(done.stderr).decode()}
    except subprocess.TimeoutExpired as expired:
        return {"finished": False, "exitCode": -1,
                "out": base64.b64encode(expired.stdout or b"").decode(),
                "err": base64.b64encode(expired.stderr or b"").decode()}
    except OSError as error:
        return {"finished": True, "exitCode": 127, "out": "",
                "err": base64.b64encode(str(error).encode()).decode()}


def main():
    prefix, port_file = sys.argv[1], sys.argv[2]

    class Handler(socketserver.StreamRequestHandler):
        def handle(self):
            line = self.rfile.readline()
            if not line:
                return
            reply = answer(json.loads(line), prefix)
            self.wfile.write(json.dumps(reply).encode() + b"\n")

    socketserver.ThreadingTCPServer.daemon_threads = True
    with socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler) as server:
        with open(port_file + ".new", "w") as f:
            f.write(str(server.server_address[1]))
        os.rename(port_file + ".new", port_file)
        server.serve_forever()


if __name__ == "__main__":
    main()
