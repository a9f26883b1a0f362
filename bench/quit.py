#!/usr/bin/env python3
"""How long the client takes to end after the user closes its window on a desktop without a tray:
the time from the window manager's close (wmctrl -c, which sends WM_DELETE_WINDOW as the title
bar's button does) until the process has exited, on the sign-in screen, under Xvfb with openbox.
Prints the median of a few runs and its ratio to the goal of 2 s.

usage: bench_quit [--runs N] [--client PATH]"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from xvfb_display import start_xvfb

HERE = os.path.dirname(os.path.abspath(__file__))
GOAL_SECONDS = 2.0


def window_of(pid, env):
    """The client's managed window, once the window manager lists it."""
    out = subprocess.run(["wmctrl", "-lp"], env=env, capture_output=True, text=True).stdout
    for line in out.splitlines():
        fields = line.split()
        if len(fields) > 2 and fields[2] == str(pid):
            return fields[0]
    return None


def one_quit(client, display, home):
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, 0o700, exist_ok=True)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "QSG_", "WAYLAND", "QUORVANE_"))}
    env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "HOME": home, "QUORVANE_RENDERER": "software",
                "XDG_CONFIG_HOME": os.path.join(home, "config"), "XDG_DATA_HOME": os.path.join(home, "data"),
                "XDG_RUNTIME_DIR": runtime, "API_URL": "http://127.0.0.1:9", "PATH": "/nonexistent"})
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    proc = subprocess.Popen([client], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tools = dict(env, PATH=os.environ.get("PATH", "/usr/bin:/bin"))
    window = None
    deadline = time.monotonic() + 30
    while window is None and time.monotonic() < deadline:
        window = window_of(proc.pid, tools)
        time.sleep(0.05)
    if window is None:
        proc.kill()
        sys.exit("bench_quit: the client's window never showed")
    time.sleep(1.0)  # past the first frame and the tray's answer
    start = time.monotonic()
    subprocess.run(["wmctrl", "-i", "-c", window], env=tools)
    try:
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        sys.exit("bench_quit: the client did not end within 30 s of the close")
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--client", default=os.path.join(HERE, "..", "quorvane"))
    args, _ = parser.parse_known_args()  # ./dev bench hands every benchmark the same arguments
    xvfb, display = start_xvfb("bench_quit")
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        times = []
        for _ in range(args.runs):
            with tempfile.TemporaryDirectory() as home:
                times.append(one_quit(args.client, display, home))
        median = statistics.median(times)
        print(f"quit after the window's close: median {median * 1000:.0f} ms over {len(times)} runs, "
              f"{median / GOAL_SECONDS:.2f} of the {GOAL_SECONDS:.0f} s goal")
    finally:
        wm.terminate()
        wm.wait()
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
