#!/usr/bin/env python3
"""Start-up of the client under Xvfb: the time from process start to the first frame of the
sign-in screen, and the resident memory at that frame. Runs the client against the loopback
backend in a fresh home, a few times with the default renderer (llvmpipe here) and a few times
with QT_QUICK_BACKEND=software, and prints each median with its ratio to the goal.

The first frame is the renderer's first "frame rendered" line (Qt's render-loop timing log);
the sign-in screen is the window's first screen, so that frame shows it.

usage: bench_startup [--runs N] [--client PATH] [--backend PATH]"""
import argparse
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# Goals: seconds to the first frame, and megabytes resident then.
GOALS = {"default": (0.3, 120.0), "software": (0.3, 60.0)}
RENDERERS = {"default": {}, "software": {"QT_QUICK_BACKEND": "software"}}


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = b""
    while not display.endswith(b"\n"):
        ready, _, _ = select.select([read_fd], [], [], 10)
        chunk = os.read(read_fd, 16) if ready else b""
        if not chunk:
            xvfb.kill()
            sys.exit("bench_startup: Xvfb did not start")
        display += chunk
    os.close(read_fd)
    return xvfb, ":" + display.decode().strip()


def start_backend(path, folder):
    port_file = os.path.join(folder, "port")
    backend = subprocess.Popen([path, "--port-file", port_file], stdout=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(port_file):
            with open(port_file) as f:
                return backend, "http://127.0.0.1:" + f.read().strip()
        time.sleep(0.05)
    backend.kill()
    sys.exit("bench_startup: the loopback backend reported no port")


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def one_start(client, display, api_url, extra_env):
    with tempfile.TemporaryDirectory(prefix="quorvane-start-") as home:
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "QSG_", "WAYLAND"))}
        env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "HOME": home,
                    "XDG_CONFIG_HOME": os.path.join(home, "config"), "XDG_DATA_HOME": os.path.join(home, "data"),
                    "XDG_RUNTIME_DIR": runtime, "API_URL": api_url,
                    "QT_LOGGING_RULES": "qt.scenegraph.time.renderloop=true"})
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.update(extra_env)
        start = time.monotonic()
        proc = subprocess.Popen([client], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            buffer = b""
            deadline = start + 30
            while time.monotonic() < deadline:
                ready, _, _ = select.select([proc.stderr], [], [], 1)
                if not ready:
                    if proc.poll() is not None:
                        break
                    continue
                chunk = os.read(proc.stderr.fileno(), 65536)
                if not chunk:
                    break
                buffer += chunk
                if b"rame rendered" in buffer:  # "Frame rendered with 'basic' ..." or "frame rendered in"
                    seconds = time.monotonic() - start
                    return seconds, resident_mb(proc.pid)
            sys.exit("bench_startup: no first frame; the client said:\n" + buffer.decode(errors="replace")[-2000:])
        finally:
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--client", default=os.path.join(HERE, "..", "quorvane"))
    parser.add_argument("--backend", default=os.path.join(HERE, "..", "tests", "fixtures", "backend", "quorvane-loopback-backend"))
    args, _ = parser.parse_known_args()  # ./dev bench hands every benchmark the same arguments

    xvfb, display = start_xvfb()
    with tempfile.TemporaryDirectory(prefix="quorvane-bench-") as folder:
        backend, api_url = start_backend(args.backend, folder)
        try:
            one_start(args.client, display, api_url, {})  # warms the file cache and the shader caches
            for name, extra in RENDERERS.items():
                runs = [one_start(args.client, display, api_url, extra) for _ in range(args.runs)]
                seconds = statistics.median(r[0] for r in runs)
                megabytes = statistics.median(r[1] for r in runs)
                goal_s, goal_mb = GOALS[name]
                print(f"startup/{name}: first frame {seconds:.3f} s (ratio to the {goal_s} s goal: {seconds / goal_s:.2f}), "
                      f"resident {megabytes:.1f} MB (ratio to the {goal_mb:.0f} MB goal: {megabytes / goal_mb:.2f})")
        finally:
            backend.terminate()
            backend.wait()
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
