#!/usr/bin/env python3
"""Start-up of the client under Xvfb, as the user's eye and the system see it: the time from
process start until the screen shows the sign-in screen's content, and the memory of the whole
process tree at that moment. Runs the client against the loopback backend in a fresh home, a few
times with the default renderer and a few times with the software renderer forced, and prints
each median with its ratios to the goals. Then, with the software renderer, the memory of a
returning user's start: a saved sign-in (the loopback backend's --signed-in account, with a
server and a direct chat), measured once the home view has settled.

"Shows its content" is read off the screen itself: the display is captured every few
milliseconds, and the content time is the first capture that differs from the settled screen
(captured once the client has run a few seconds) in less than 2 % of what the settled screen
differs from the empty display. A blinking text cursor stays far below that.

The goals are relative to other desktop chat clients: the content at least 4 times sooner than
the fastest peer's first painted frame, and at most 0.7 times the lightest peer's memory (and
at most 60 MB resident with the software renderer). Memory is printed three ways: the
proportional set size (shared pages split across the processes that map them), the resident set
size (every mapped page counted whole, as a task manager shows it) and the private memory
(Private_Clean + Private_Dirty of /proc/PID/smaps_rollup: the pages no other process shares, what
the system gets back when the client ends). Give peers with --peer NAME=COMMAND (measured the
same way, their first frame that is not empty); without peers the figures measured beside
Debian's clients in December 2026 stand in (the fastest painted after 742 ms with 163 MiB).

With the software renderer a bare Qt Quick window of the client's size with one Text
(startup_bare_window, built beside this script) is measured the same way, interleaved run by run
with the client, and the client's content time, resident set and private memory are printed as
ratios to it (the time and the resident set with the goal of at most 1.3 times; the ratios of
the home view are printed, not goals).

usage: bench_startup [--runs N] [--client PATH] [--bare PATH] [--backend PATH] [--peer NAME=COMMAND ...]"""
import argparse
import ctypes
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

from xvfb_display import start_xvfb

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 1280, 800
REFERENCE_PEER = (0.742, 163.0 * 1.048576)  # seconds to the first frame, MB (163 MiB)
SOFTWARE_MEMORY_GOAL_MB = 60.0
BARE_WINDOW_GOAL = 1.3  # the client's content time and RSS over the bare window's, software renderer
RENDERERS = {"default": {}, "software": {"QUORVANE_RENDERER": "software"}}
SETTLE_SECONDS = 4.0
HOME_SETTLE_SECONDS = 6.0  # the saved sign-in checked, the lists and the direct chat arrived
SIGNED_IN_TOKEN = "token-bench-ada"
CONTENT_SHARE = 0.02
POLL_SECONDS = 0.005


class XImage(ctypes.Structure):
    """The leading fields of Xlib's struct _XImage, as far as the captures read them."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p),
                ("create_image", ctypes.c_void_p), ("destroy_image", ctypes.c_void_p)]


class ShmSegmentInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int), ("shmaddr", ctypes.c_void_p),
                ("readOnly", ctypes.c_int)]


class Screen:
    """Captures of the virtual display through Xlib (no tool to install), as raw bytes.

    The X server copies the screen into memory shared with this script (MIT-SHM) where it can: a
    capture then takes about a millisecond, where reading 4 MB through the socket took six and
    held the server, which the starting client waits on for its own replies, as long."""

    ZPIXMAP = 2
    IPC_PRIVATE, IPC_CREAT, IPC_RMID = 0, 0o1000, 0

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.c_void_p
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            sys.exit("bench_startup: cannot open the virtual display")
        self.root = self.x11.XDefaultRootWindow(self.dpy)
        self.shm_image = self.open_shared_image()

    def open_shared_image(self):
        """An XImage over a shared segment of the screen's size, or None without MIT-SHM."""
        try:
            xext = ctypes.CDLL("libXext.so.6")
            libc = ctypes.CDLL(None, use_errno=True)
        except OSError:
            return None
        xext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
        if not xext.XShmQueryExtension(self.dpy):
            return None
        self.x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
        self.x11.XDefaultVisual.restype = ctypes.c_void_p
        self.x11.XDefaultVisual.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        screen_number = self.x11.XDefaultScreen(self.dpy)
        xext.XShmCreateImage.restype = ctypes.c_void_p
        xext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                         ctypes.c_void_p, ctypes.POINTER(ShmSegmentInfo), ctypes.c_uint, ctypes.c_uint]
        xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(ShmSegmentInfo)]
        xext.XShmGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
        libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
        libc.shmat.restype = ctypes.c_void_p
        libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
        self.shminfo = ShmSegmentInfo()
        image = xext.XShmCreateImage(self.dpy, self.x11.XDefaultVisual(self.dpy, screen_number),
                                     self.x11.XDefaultDepth(self.dpy, screen_number), self.ZPIXMAP, None,
                                     ctypes.byref(self.shminfo), WIDTH, HEIGHT)
        if not image:
            return None
        fields = XImage.from_address(image)
        size = fields.bytes_per_line * fields.height
        self.shminfo.shmid = libc.shmget(self.IPC_PRIVATE, size, self.IPC_CREAT | 0o600)
        if self.shminfo.shmid < 0:
            return None
        address = libc.shmat(self.shminfo.shmid, None, 0)
        # Marked for removal at once: the segment goes when this script and the server let go of it.
        libc.shmctl(self.shminfo.shmid, self.IPC_RMID, None)
        if address in (None, ctypes.c_void_p(-1).value):
            return None
        self.shminfo.shmaddr = address
        fields.data = address
        if not xext.XShmAttach(self.dpy, ctypes.byref(self.shminfo)):
            return None
        self.xext, self.shm_size = xext, size
        return image

    def capture(self):
        if self.shm_image is not None:
            if not self.xext.XShmGetImage(self.dpy, self.root, self.shm_image, 0, 0, 0xFFFFFFFF):
                sys.exit("bench_startup: cannot capture the display")
            return ctypes.string_at(self.shminfo.shmaddr, self.shm_size)
        image = self.x11.XGetImage(self.dpy, self.root, 0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, self.ZPIXMAP)
        if not image:
            sys.exit("bench_startup: cannot capture the display")
        img = XImage.from_address(image)
        pixels = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        # XDestroyImage is a macro in Xlib: the image's own destroy function frees it.
        ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)(img.destroy_image)(image)
        return pixels


def differing_bits(a, b):
    return (int.from_bytes(a, "little") ^ int.from_bytes(b, "little")).bit_count()


def start_backend(path, folder):
    port_file = os.path.join(folder, "port")
    backend = subprocess.Popen([path, "--port-file", port_file, "--signed-in", SIGNED_IN_TOKEN],
                               stdout=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(port_file):
            with open(port_file) as f:
                return backend, "http://127.0.0.1:" + f.read().strip()
        time.sleep(0.05)
    backend.kill()
    sys.exit("bench_startup: the loopback backend reported no port")


def process_tree(pid):
    """The process and every descendant, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    tree, todo = [], [pid]
    while todo:
        p = todo.pop()
        tree.append(p)
        todo.extend(children.get(p, []))
    return tree


def tree_memory_mb(pid):
    """The memory of the whole tree, in MB: (PSS, RSS, private). The proportional set size counts
    shared pages once across the tree, as the system's memory is spent; the resident set size
    counts every page a process maps, shared libraries whole, as a task manager shows it; the
    private memory is the pages that no other process maps."""
    totals_kb = {"Pss:": 0, "Rss:": 0, "Private_Clean:": 0, "Private_Dirty:": 0}
    for p in process_tree(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    key = line.split(None, 1)[0]
                    if key in totals_kb:
                        totals_kb[key] += int(line.split()[1])
        except OSError:
            continue
    private_kb = totals_kb["Private_Clean:"] + totals_kb["Private_Dirty:"]
    return totals_kb["Pss:"] / 1024.0, totals_kb["Rss:"] / 1024.0, private_kb / 1024.0


def one_start(command, display, env, screen, empty):
    """Seconds until the screen shows what it settles on, and the tree's memory then."""
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = time.monotonic()
    # (seconds, pixels, memory) each time the screen changed while the client starts. The content
    # is the first capture close to the settled screen, so it is always one that changed: the
    # tree's memory (8 ms to read) is read at those alone, and the screen is captured every few
    # milliseconds in between.
    captures = []
    try:
        while time.monotonic() - start < SETTLE_SECONDS:
            moment = time.monotonic() - start
            pixels = screen.capture()
            if not captures or pixels != captures[-1][1]:
                captures.append((moment, pixels, tree_memory_mb(proc.pid)))
            if proc.poll() is not None:
                sys.exit(f"bench_startup: {command[0]} ended with {proc.returncode} while starting")
            time.sleep(POLL_SECONDS)
        settled = screen.capture()
        whole = differing_bits(settled, empty)
        if whole == 0:
            sys.exit(f"bench_startup: {command[0]} showed nothing within {SETTLE_SECONDS} s")
        for moment, pixels, memory in captures:
            if differing_bits(pixels, settled) <= CONTENT_SHARE * whole:
                return moment, memory
        return SETTLE_SECONDS, tree_memory_mb(proc.pid)
    finally:
        proc.kill()
        proc.wait()


def settled_memory(command, env, screen, empty):
    """The tree's memory once the start has settled (a returning user's home view)."""
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + HOME_SETTLE_SECONDS
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                sys.exit(f"bench_startup: {command[0]} ended with {proc.returncode} while starting")
            time.sleep(0.1)
        if differing_bits(screen.capture(), empty) == 0:
            sys.exit(f"bench_startup: {command[0]} showed nothing within {HOME_SETTLE_SECONDS} s")
        return tree_memory_mb(proc.pid)
    finally:
        proc.kill()
        proc.wait()


def save_sign_in(home):
    """The saved sign-in of the backend's --signed-in account, as an older install left it in
    clear (the client seals it as it reads it)."""
    folder = os.path.join(home, "config", "Quorvane")
    os.makedirs(folder, 0o700, exist_ok=True)
    with open(os.path.join(folder, "session.txt"), "w") as f:
        f.write(SIGNED_IN_TOKEN)


def measure_home_view(commands, display, screen, api_url, extra, runs):
    """Each command's median memory (PSS, RSS, private MB) once settled in a home with a saved
    sign-in, the commands started in turn run after run."""
    empty = screen.capture()
    results = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            with tempfile.TemporaryDirectory(prefix="quorvane-home-") as home:
                save_sign_in(home)
                results[i].append(settled_memory(command, client_env(display, home, api_url, extra), screen, empty))
            time.sleep(0.3)
    return [tuple(statistics.median(r[k] for r in rs) for k in range(3)) for rs in results]


def client_env(display, home, api_url, extra):
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, 0o700, exist_ok=True)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "QSG_", "WAYLAND", "QUORVANE_"))}
    env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "HOME": home,
                "XDG_CONFIG_HOME": os.path.join(home, "config"), "XDG_DATA_HOME": os.path.join(home, "data"),
                "XDG_RUNTIME_DIR": runtime, "API_URL": api_url})
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.update(extra)
    return env


def medians(results):
    return (statistics.median(r[0] for r in results), statistics.median(r[1][0] for r in results),
            statistics.median(r[1][1] for r in results), statistics.median(r[1][2] for r in results))


def measure_side_by_side(commands, display, screen, api_url, extra, runs):
    """Each command's medians (content seconds, PSS MB, RSS MB, private MB), the commands started in turn run
    after run, so a neighbour's load falls on all of them alike."""
    empty = screen.capture()
    results = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            with tempfile.TemporaryDirectory(prefix="quorvane-start-") as home:
                results[i].append(one_start(command, display, client_env(display, home, api_url, extra), screen, empty))
            time.sleep(0.3)  # the window gone before the next start
    return [medians(r) for r in results]


def measure(command, display, screen, api_url, extra, runs):
    return measure_side_by_side([command], display, screen, api_url, extra, runs)[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--client", default=os.path.join(HERE, "..", "quorvane"))
    parser.add_argument("--bare", default=os.path.join(HERE, "startup_bare_window"))
    parser.add_argument("--backend", default=os.path.join(HERE, "..", "tests", "fixtures", "backend", "quorvane-loopback-backend"))
    parser.add_argument("--peer", action="append", default=[], help="NAME=COMMAND of another client to compare with")
    args, _ = parser.parse_known_args()  # ./dev bench hands every benchmark the same arguments

    xvfb, display = start_xvfb("bench_startup", "-screen", "0", f"{WIDTH}x{HEIGHT}x24")
    screen = Screen(display)
    with tempfile.TemporaryDirectory(prefix="quorvane-bench-") as folder:
        backend, api_url = start_backend(args.backend, folder)
        try:
            peers = {}
            for spec in args.peer:
                name, _, command = spec.partition("=")
                peers[name] = measure(shlex.split(command), display, screen, api_url, {}, args.runs)
                print(f"startup/peer {name}: first frame {peers[name][0]:.3f} s, memory {peers[name][1]:.1f} MB "
                      f"(RSS {peers[name][2]:.1f} MB, private {peers[name][3]:.1f} MB)")
            fastest = min((p[0] for p in peers.values()), default=REFERENCE_PEER[0])
            lightest = min((p[1] for p in peers.values()), default=REFERENCE_PEER[1])
            time_goal, memory_goal = fastest / 4, lightest * 0.7
            # The first start warms the file cache and the shader caches.
            measure([args.client], display, screen, api_url, {}, 1)
            measure([args.bare], display, screen, api_url, RENDERERS["software"], 1)
            for name, extra in RENDERERS.items():
                # The bare window beside the software renderer only: with the default one it would
                # bring up OpenGL, which the client leaves alone where it is only a rasterizer.
                commands = [[args.client], [args.bare]] if name == "software" else [[args.client]]
                figures = measure_side_by_side(commands, display, screen, api_url, extra, args.runs)
                seconds, megabytes, resident, private = figures[0]
                goal_mb = min(memory_goal, SOFTWARE_MEMORY_GOAL_MB) if name == "software" else memory_goal
                print(f"startup/{name}: content {seconds:.3f} s (ratio to the {time_goal:.3f} s goal: "
                      f"{seconds / time_goal:.2f}), memory {megabytes:.1f} MB (ratio to the {goal_mb:.0f} MB goal: "
                      f"{megabytes / goal_mb:.2f}); RSS {resident:.1f} MB (ratio to the {goal_mb:.0f} MB goal: "
                      f"{resident / goal_mb:.2f}); private {private:.1f} MB")
                if len(figures) > 1:
                    bare_seconds, bare_pss, bare_rss, bare_private = figures[1]
                    print(f"startup/{name} beside the bare window: content {seconds:.3f} s to {bare_seconds:.3f} s "
                          f"(ratio {seconds / bare_seconds:.2f}, goal {BARE_WINDOW_GOAL}), RSS {resident:.1f} MB to "
                          f"{bare_rss:.1f} MB (ratio {resident / bare_rss:.2f}, goal {BARE_WINDOW_GOAL}); private "
                          f"{private:.1f} MB to {bare_private:.1f} MB (ratio {private / bare_private:.2f}); PSS "
                          f"{megabytes:.1f} MB to {bare_pss:.1f} MB")
            # A returning user: the saved sign-in leads to the home view, beside the bare window.
            home, bare = measure_home_view([[args.client], [args.bare]], display, screen, api_url,
                                           RENDERERS["software"], args.runs)
            print(f"startup/home view (software) beside the bare window: RSS {home[1]:.1f} MB to {bare[1]:.1f} MB "
                  f"(ratio {home[1] / bare[1]:.2f}), private {home[2]:.1f} MB to {bare[2]:.1f} MB "
                  f"(ratio {home[2] / bare[2]:.2f}); PSS {home[0]:.1f} MB to {bare[0]:.1f} MB")
        finally:
            backend.terminate()
            backend.wait()
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
