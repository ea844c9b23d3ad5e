#!/usr/bin/env python3
"""Runs a command at a terminal of its own (a pseudo-terminal), as when an operator starts it
and types: for each --expect TEXT --type KEYS pair, waits until the command has written TEXT,
then types KEYS ("\\r" is Enter). With --type-unseen it also waits until the terminal echoes
nothing (as a password prompt has it) before typing. Prints everything the command wrote, and
exits with its exit code (1 when a text never came or the echo stayed on, 124 when the command
did not end).

usage: terminal.py [--expect TEXT (--type|--type-unseen) KEYS]... -- COMMAND [ARGUMENT]...
"""

import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time


def main():
    args = sys.argv[1:]
    steps = []
    while args and args[0] != "--":
        if len(args) < 4 or args[0] != "--expect" or args[2] not in ("--type", "--type-unseen"):
            sys.exit(__doc__)
        keys = args[3].encode().decode("unicode_escape").encode("latin-1")
        steps.append((args[1].encode(), keys, args[2] == "--type-unseen"))
        args = args[4:]
    command = args[1:]
    if not command:
        sys.exit(__doc__)

    pid, master = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    # Wide enough that no line of the command's is wrapped.
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 250, 0, 0))
    transcript = b""

    def read_for(seconds):
        """Reads what comes within seconds: "data", "nothing", or "closed" (the terminal)."""
        nonlocal transcript
        ready, _, _ = select.select([master], [], [], seconds)
        if not ready:
            return "nothing"
        try:
            data = os.read(master, 65536)
        except OSError:
            return "closed"
        transcript += data
        return "data" if data else "closed"

    def echoes():
        return termios.tcgetattr(master)[3] & termios.ECHO != 0

    def give_up(why):
        sys.stdout.buffer.write(transcript)
        print(f"\nterminal.py: {why}", file=sys.stderr)
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        sys.exit(1)

    status = 0
    for expected, keys, unseen in steps:
        deadline = time.monotonic() + 120
        while (expected not in transcript or (unseen and echoes())) and time.monotonic() < deadline:
            if read_for(0.2) == "closed":
                break
        if expected not in transcript:
            give_up(f"{expected.decode()!r} never came")
        if unseen and echoes():
            give_up(f"the terminal still echoes after {expected.decode()!r}")
        os.write(master, keys)
    deadline = time.monotonic() + 300
    while time.monotonic() < deadline:
        read_for(0.2)
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            while read_for(0.2) == "data":
                pass
            break
    else:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        status = 124 << 8
    sys.stdout.buffer.write(transcript)
    sys.exit(os.waitstatus_to_exitcode(status) if status != 124 << 8 else 124)


main()
