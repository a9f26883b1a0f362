"""A private Xvfb server for the benchmarks that run the client on a display of their own."""
import os
import select
import subprocess
import sys


def start_xvfb(who, *arguments):
    """Starts Xvfb with `arguments` on a display it picks itself (-displayfd): the server and the
    display's name (":N"). Ends the benchmark `who` when the server does not come up in 10 s.
    The server never resets: a reset when its last client leaves drops a connection being made."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), *arguments, "-nolisten", "tcp", "-noreset"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = b""
    while not display.endswith(b"\n"):
        ready, _, _ = select.select([read_fd], [], [], 10)
        chunk = os.read(read_fd, 16) if ready else b""
        if not chunk:
            xvfb.kill()
            sys.exit(who + ": Xvfb did not start")
        display += chunk
    os.close(read_fd)
    return xvfb, ":" + display.decode().strip()
