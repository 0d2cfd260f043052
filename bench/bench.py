#!/usr/bin/env python3
"""Measures the browser against a bare WebKitGTK program (and surf, when it is
installed) on pages served from a loopback server of its own.

Run it through bench/run.sh, which builds what it needs and gives it a virtual
display; the programs run there under openbox, as on a desktop. Every program
is started afresh for every run, the programs take turns (A B C, then C B A,
...), and the first round is a warm-up that is not counted. The yardstick is
the bare program drawing as the browser does where OpenGL could only be
software (--same-settings); the bare program on the engine's defaults stands
beside it. Each ratio is given paired (the median
over the rounds of the two programs' ratio within a round) and of the medians;
each target's verdict gives a 95 % interval for the paired median, and says
when the interval spans the target, which more rounds would settle.
The rounds run once on all the machine's cores and once more with every
program pinned to cores 0 and 1.

Figures:
  1. start: from exec to the arrival of the request that the home page's load
     handler sends (fetch('/last?...')). The bare program reports a draw of
     its view that waited for the web process (the engine's UI side waits up
     to half a second), and the table counts the starts that did.
  2. memory: after that load, anonymous PSS (Pss_Anon of smaps_rollup) summed
     over the program and every descendant (the engine's web and network
     processes).
  3. navigation: from the navigation command (Enter typed into the address
     box, or into the reference's window) to the request that the second
     page's load handler sends; the median of a run's navigations to fresh
     copies of that page (--navigations, 5 by default), since one load of
     ~20 ms moves by a quarter from one try to the next.
  4. start-up of the browser with a Repl.dat of 100,000 lines against 30.
  5. the browser's own process (Pss_Anon) after 10,000 history entries against
     after 10, per entry beyond the entry's text (all cores only).
"""

import argparse
import http.server
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

PORT = 47820
HOME_PATH = "/home"
BEACON_TIMEOUT = 60.0
SETTLE = 1.0  # seconds after a load before memory is read

REMARKS = [
    "Семь раз отмерь, один раз отрежь.",
    "Тише едешь — дальше будешь.",
    "Не откладывай на завтра то, что можно сделать сегодня.",
    "Без труда не вытащишь и рыбку из пруда.",
    "Делу время, потехе час.",
    "Утро вечера мудренее.",
]

PARAGRAPH = (
    "Браузер показывает страницу, а строка состояния рассказывает, что он делает. "
    "The quick brown fox jumps over the lazy dog while the page engine lays out "
    "this paragraph, shapes its text and paints it into the view. "
)


def home_page():
    rows = "".join(
        f"<tr><td>{i}</td><td>Строка {i}</td><td>{i * i}</td></tr>" for i in range(1, 41))
    paragraphs = "".join(f"<p>{PARAGRAPH * 3}</p>" for _ in range(12))
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Benchmark home</title>
<link rel="stylesheet" href="/style.css"></head>
<body><h1>Домашняя страница</h1>
<img src="/picture.svg" width="240" height="120" alt="picture">
{paragraphs}
<table>{rows}</table>
<script>
addEventListener('load', function () {{ fetch('/last?' + Date.now()); }});
</script>
</body></html>"""


SECOND_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Second page</title>
<link rel="stylesheet" href="/style.css"></head>
<body><h1>Вторая страница</h1><p>%s</p>
<script>
addEventListener('load', function () { fetch('/beacon2?' + Date.now()); });
</script>
</body></html>""" % (PARAGRAPH * 10)

STYLE = """body { font-family: sans-serif; margin: 1em 2em; color: #222; background: #fdfdf8; }
h1 { color: #335; border-bottom: 2px solid #99a; }
p { line-height: 1.4; }
table { border-collapse: collapse; }
td { border: 1px solid #bbb; padding: 2px 8px; }
tr:nth-child(even) { background: #eef; }
"""

PICTURE = """<svg xmlns="http://www.w3.org/2000/svg" width="240" height="120">
<rect width="240" height="120" fill="#dde"/><circle cx="60" cy="60" r="40" fill="#a44"/>
<rect x="120" y="30" width="90" height="60" fill="#4a4"/></svg>"""


def hop_start_page(hops):
    return f"""<!DOCTYPE html><html><head><title>Hops</title></head><body>
<script>addEventListener('load', function () {{ location.replace('/hop?n={hops}'); }});</script>
</body></html>"""


def hop_page(n):
    # Each page replaces itself by the next: a new load, a new download-begin
    # and so a new history entry, while the engine's own back list stays short.
    if n > 0:
        action = f"location.replace('/hop?n={n - 1}');"
    else:
        action = "fetch('/done?' + Date.now());"
    return f"""<!DOCTYPE html><html><head><title>Hop {n}</title></head><body>
<script>addEventListener('load', function () {{ {action} }});</script></body></html>"""


class Beacons:
    """Arrival times of the beacon requests, by path, on the monotonic clock."""

    def __init__(self):
        self._lock = threading.Condition()
        self._seen = []

    def record(self, path):
        with self._lock:
            self._seen.append((path, time.monotonic()))
            self._lock.notify_all()

    def mark(self):
        with self._lock:
            return len(self._seen)

    def wait(self, path, after, timeout=BEACON_TIMEOUT):
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for seen_path, when in self._seen[after:]:
                    if seen_path == path:
                        return when
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._lock.wait(left)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self):
        super().__init__(("127.0.0.1", PORT), Handler)
        self.beacons = Beacons()
        self.hops = None  # when set, the home page starts a chain of this many hops
        self.home = home_page().encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in two writes; with Nagle's algorithm the second
    # would wait for the client's delayed acknowledgement (40 ms a request).
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def answer(self, body, content_type="text/html; charset=utf-8", status=200):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        server = self.server
        if url.path in ("/last", "/beacon2", "/done"):
            server.beacons.record(url.path)
            self.answer("", "text/plain", 200)
        elif url.path == HOME_PATH:
            self.answer(hop_start_page(server.hops) if server.hops is not None else server.home)
        elif url.path == "/second":
            self.answer(SECOND_PAGE)
        elif url.path == "/hop":
            n = int(urllib.parse.parse_qs(url.query).get("n", ["0"])[0])
            self.answer(hop_page(n))
        elif url.path == "/style.css":
            self.answer(STYLE, "text/css")
        elif url.path == "/picture.svg":
            self.answer(PICTURE, "image/svg+xml")
        elif url.path == "/favicon.ico":
            self.answer("", "text/plain", 404)
        else:
            self.answer("<title>Not found</title>", status=404)


# Processes ----------------------------------------------------------------

def software_gl_only():
    """The browser's own test for a machine whose OpenGL could only be
    software, where it draws without GL (the same-settings reference)."""
    forced = os.environ.get("LIBGL_ALWAYS_SOFTWARE", "")
    if forced and forced != "0" and forced.lower() != "false":
        return True
    if os.environ.get("GALLIUM_DRIVER") in ("llvmpipe", "softpipe", "swr"):
        return True
    try:
        return not any(entry.startswith("renderD") for entry in os.listdir("/dev/dri"))
    except OSError:
        return True


def children_map():
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    return children


def process_tree(pid):
    children = children_map()
    tree, todo = [], [pid]
    while todo:
        current = todo.pop()
        tree.append(current)
        todo.extend(children.get(current, []))
    return tree


def pss_anon(pid):
    """Pss_Anon of one process in bytes, or 0 when it is gone."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss_Anon:"):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0


def tree_pss_anon(pid):
    return sum(pss_anon(p) for p in process_tree(pid))


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return "?"


def stop(process):
    tree = process_tree(process.pid)
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in tree:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        try:
            process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            continue
        # The engine's helpers end when their parent goes; give them a moment.
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and any(os.path.exists(f"/proc/{p}") for p in tree[1:]):
            time.sleep(0.02)
        if sig == signal.SIGTERM and not any(alive(p) for p in tree[1:]):
            return
    for pid in tree:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def start_window_manager(env):
    """Starts openbox on the display and waits until it has taken it: the
    programs run as on a desktop. Without a window manager the toolkit asks
    the X server for one again on every frame it draws and every key press
    (GDK 3 does not remember that none was there), a round trip no user's
    desktop has, charged to whichever program draws more."""
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        found = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                               capture_output=True, text=True).stdout
        if "window id" in found:
            return manager
        if manager.poll() is not None:
            break
        time.sleep(0.05)
    manager.kill()
    sys.exit("bench: openbox did not start")


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def find_window(pid, timeout=10.0):
    """The largest visible window of the process."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True).stdout.split()
        best, best_area = None, 0
        for window in found:
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                      capture_output=True, text=True).stdout
            values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
            area = int(values.get("WIDTH", 0)) * int(values.get("HEIGHT", 0))
            if area > best_area:
                best, best_area = window, area
        if best:
            return best
        time.sleep(0.05)
    raise RuntimeError(f"no window of process {pid}")


# Programs -------------------------------------------------------------------

class Program:
    """One contender: how to start it, and how to give it the navigation
    command to the second page."""

    def __init__(self, name, argv, folder, navigate):
        self.name, self.argv, self.folder, self.navigate_kind = name, argv, folder, navigate

    def navigate(self, process, address):
        """Prepares the command, then gives it; returns the moment it was given."""
        window = find_window(process.pid)
        if self.navigate_kind == "address-box":
            xdotool("windowfocus", "--sync", window)
            # The address box: left of the Go button, on the toolbar under
            # the menu bar. A click there puts the caret into it.
            xdotool("mousemove", "--window", window, *self.address_box, "click", "1")
            xdotool("key", "--clearmodifiers", "ctrl+a")
            xdotool("type", "--delay", "2", address)
            time.sleep(0.3)
            given = time.monotonic()
            xdotool("key", "Return")
            return given
        if self.navigate_kind == "enter":
            xdotool("windowfocus", "--sync", window)
            time.sleep(0.3)
            given = time.monotonic()
            xdotool("key", "Return")
            return given
        if self.navigate_kind == "surf-go":
            # surf's own way to go to an address: the _SURF_GO property of
            # its window, which its Ctrl+G prompt sets.
            time.sleep(0.3)
            given = time.monotonic()
            subprocess.run(["xprop", "-id", window, "-f", "_SURF_GO", "8u", "-set", "_SURF_GO", address],
                           check=True)
            return given
        raise ValueError(self.navigate_kind)

    address_box = ("150", "35")


def run_once(server, program, env, navigations, prefix=()):
    """Starts the program, waits for the home page's beacon, reads memory and
    times the navigations to these addresses, one after the other."""
    mark = server.beacons.mark()
    errors = tempfile.TemporaryFile()
    started = time.monotonic()
    process = subprocess.Popen([*prefix, *program.argv], cwd=program.folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=errors)
    try:
        arrived = server.beacons.wait("/last", mark)
        if arrived is None:
            raise RuntimeError(f"{program.name}: no beacon from the home page")
        result = {"start": arrived - started}
        # The bare program says when a draw of its view waited for the web
        # process; only what it said before the home page's beacon counts.
        errors.seek(0)
        result["stalled"] = b"bench_reference: stall" in errors.read()
        time.sleep(SETTLE)
        result["memory"] = tree_pss_anon(process.pid)
        result["names"] = sorted(process_name(p) for p in process_tree(process.pid))
        times = []
        for address in navigations:
            mark = server.beacons.mark()
            given = program.navigate(process, address)
            arrived = server.beacons.wait("/beacon2", mark)
            if arrived is None:
                raise RuntimeError(f"{program.name}: no beacon from {address}")
            times.append(arrived - given)
        if times:
            result["navigation"] = statistics.median(times)
        return result
    finally:
        stop(process)
        errors.close()


def run_hops(server, program, env, hops):
    server.hops = hops
    mark = server.beacons.mark()
    process = subprocess.Popen(program.argv, cwd=program.folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        began = time.monotonic()
        if server.beacons.wait("/done", mark, timeout=max(BEACON_TIMEOUT, hops * 0.1)) is None:
            raise RuntimeError(f"{program.name}: the chain of {hops} hops did not end")
        took = time.monotonic() - began
        time.sleep(SETTLE)
        return pss_anon(process.pid), took
    finally:
        stop(process)
        server.hops = None


# Report -------------------------------------------------------------------

def describe(values, unit):
    if unit == "ms":
        return [f"{v * 1000:.1f}" for v in values]
    return [f"{v / 1048576:.2f}" for v in values]


def summary(values):
    return statistics.median(values), min(values), max(values)


def paired_ratios(rounds, name, reference, key):
    """One program's figure divided by the reference's figure of the same
    round, for every round that has both: the two ran side by side under the
    same load, so a busy moment of the machine cancels out."""
    return [r[name][key] / r[reference][key] for r in rounds
            if key in r.get(name, {}) and key in r.get(reference, {})]


def median_interval(values, resamples=2000):
    """A 95 % interval for the median of these values, by resampling them
    (the bootstrap). A start varies by some 9 % from one run to the next on
    its own, so the median of a few dozen ratios is good to a few per cent
    only, and a verdict against a target a few per cent away has to say
    whether the interval reaches past it. Seeded: the same figures give the
    same interval."""
    draw = random.Random(1)
    medians = sorted(statistics.median(draw.choices(values, k=len(values))) for _ in range(resamples))
    return medians[int(resamples * 0.025)], medians[int(resamples * 0.975) - 1]


def verdict(ratio, interval, target):
    """Met when the whole interval is within the target, missed when the
    whole of it is beyond, and open when it spans the target."""
    low, high = interval
    if high <= target:
        return "met"
    if low > target:
        return "MISSED"
    return "met, within the spread" if ratio <= target else "MISSED, within the spread"


def print_table(title, unit, rounds, names, key, reference, target):
    goal = f"; target <= {target:.2f}x paired" if target is not None else ""
    print(f"\n{title}  [{unit}; ratio to {reference}{goal}]")
    print(f"  {'program':<40}{'n':>3}{'median':>10}{'min':>10}{'max':>10}"
          f"{'x paired':>10}{'x med':>8}{'x min':>8}{'x max':>8}")
    rows = {n: [r[n][key] for r in rounds if key in r.get(n, {})] for n in names}
    base = summary(rows[reference]) if rows.get(reference) else None
    verdicts = {}
    for name, values in rows.items():
        if not values:
            print(f"  {name:<40}  (no result)")
            continue
        med, low, high = summary(values)
        text = describe((med, low, high), unit)
        ratios, paired = ["", "", ""], ""
        if base and name != reference:
            ratios = [f"{a / b:.3f}" for a, b in zip((med, low, high), base)]
            ratios_of_rounds = paired_ratios(rounds, name, reference, key)
            if ratios_of_rounds:
                ratio = statistics.median(ratios_of_rounds)
                paired = f"{ratio:.3f}"
                verdicts[name] = (ratio, len(ratios_of_rounds), median_interval(ratios_of_rounds))
        print(f"  {name:<40}{len(values):>3}{text[0]:>10}{text[1]:>10}{text[2]:>10}"
              f"{paired:>10}{ratios[0]:>8}{ratios[1]:>8}{ratios[2]:>8}")
    return verdicts


def remark_file(lines):
    return ("\r\n".join(REMARKS[i % len(REMARKS)] + f" ({i + 1})" for i in range(lines)) + "\r\n").encode("cp1251")


def main():
    global PORT
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--trundel", required=True, help="the browser's executable")
    parser.add_argument("--reference", required=True, help="the bare WebKitGTK program")
    parser.add_argument("--port", type=int, default=PORT,
                        help=f"the loopback port of the browser's built-in home page (default {PORT})")
    parser.add_argument("--runs", type=int, default=11, help="counted runs of each program (default 11)")
    parser.add_argument("--navigations", type=int, default=5,
                        help="navigations to the second page in each run, of which the median counts (default 5)")
    parser.add_argument("--hop-runs", type=int, default=3, help="counted runs of the history figure (default 3)")
    parser.add_argument("--hops", type=int, default=10000, help="history entries of the long run (default 10000)")
    parser.add_argument("--skip-hops", action="store_true", help="leave out the history figure")
    parser.add_argument("--no-surf", action="store_true", help="leave surf out even when it is installed")
    parser.add_argument("--skip-two-cores", action="store_true",
                        help="leave out the second pass, with every program pinned to cores 0 and 1")
    parser.add_argument("--only-two-cores", action="store_true",
                        help="run only the pass with every program pinned to cores 0 and 1")
    parser.add_argument("--self-check", action="store_true",
                        help="run the yardstick twice, as two programs: how far its ratio to itself strays "
                             "shows how far any ratio of the run may stray by chance")
    parser.add_argument("--no-window-manager", action="store_true",
                        help="run the programs on the bare display, with no window manager")
    parser.add_argument("--compare", metavar="EXECUTABLE",
                        help="another build of the browser to run beside this one (e.g. the previous one)")
    args = parser.parse_args()
    PORT = args.port
    if not os.environ.get("DISPLAY"):
        sys.exit("bench: needs a display (bench/run.sh provides a virtual one)")

    work = tempfile.mkdtemp(prefix="trundel-bench-")
    manager = None
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"))
        folders = {}
        for name, lines in (("remarks30", 30), ("remarks100k", 100000), ("empty", None)):
            folders[name] = os.path.join(work, name)
            os.makedirs(folders[name])
            if lines:
                with open(os.path.join(folders[name], "Repl.dat"), "wb") as out:
                    out.write(remark_file(lines))

        home_address = f"http://127.0.0.1:{PORT}{HOME_PATH}"
        # Each navigation goes to an address of its own, so that each is a
        # load of a new page; the reference loads them in turn on Enter.
        second_pages = [f"http://127.0.0.1:{PORT}/second?n={n}" for n in range(1, max(args.navigations, 1) + 1)]
        # The yardstick draws as the browser does on a machine whose OpenGL
        # could only be software; the engine's defaults stand beside it.
        reference = Program("bare WebKitGTK, same drawing settings",
                            [args.reference, "--same-settings", home_address, *second_pages], folders["empty"],
                            "enter")
        reference_default = Program("bare WebKitGTK, engine defaults", [args.reference, home_address, *second_pages],
                                    folders["empty"], "enter")
        trundel = Program("trundel (Repl.dat 30 lines)", [args.trundel], folders["remarks30"], "address-box")
        trundel_big = Program("trundel (Repl.dat 100,000 lines)", [args.trundel], folders["remarks100k"],
                              "address-box")
        contenders = [reference, trundel, reference_default]
        if args.self_check:
            contenders.append(Program(f"{reference.name}, again", reference.argv, reference.folder, "enter"))
        if args.compare:
            contenders.append(Program("trundel, other build", [args.compare], folders["remarks30"], "address-box"))
        surf = shutil.which("surf")
        if surf and not args.no_surf:
            contenders.append(Program("surf", [surf, home_address], folders["empty"], "surf-go"))
        contenders.append(trundel_big)

        manager = None if args.no_window_manager else start_window_manager(env)
        server = Server()
        threading.Thread(target=server.serve_forever, daemon=True).start()
        cores = len(os.sched_getaffinity(0))
        print(f"bench: {os.cpu_count()} processors, {cores} of them for this run; {args.runs} counted rounds "
              f"after one warm-up, the programs in turn (the order reversed every other round), "
              f"{'on the bare display' if manager is None else 'under openbox'}")
        if not software_gl_only():
            print("bench: this machine has a GPU render node: the browser keeps the engine's drawing defaults, "
                  "so the engine-defaults row is the one to compare with")

        main_names = [p.name for p in contenders if p is not trundel_big]
        # The programs that say when a draw stalled: the bare one's forms.
        reporting_stalls = [p.name for p in contenders if p.argv[0] == args.reference]

        def run_rounds(prefix):
            rounds = []
            for round_number in range(args.runs + 1):
                order = contenders if round_number % 2 == 0 else contenders[::-1]
                figures = {}
                for program in order:
                    try:
                        navigations = second_pages if program is not trundel_big else []
                        result = run_once(server, program, env, navigations, prefix)
                    except (RuntimeError, subprocess.CalledProcessError) as error:
                        print(f"  round {round_number}: {error}", file=sys.stderr)
                        continue
                    if round_number == 0 and program is trundel and not prefix:
                        print(f"bench: processes of a browser run: {', '.join(result['names'])}")
                    figures[program.name] = result
                if round_number:
                    rounds.append(figures)
                    print(f"  round {round_number} of {args.runs} done", file=sys.stderr)
            return rounds

        def tables(where, rounds):
            verdicts = {}
            verdicts["1"] = print_table(f"(1) exec to the home page's last request, {where}", "ms", rounds,
                                        main_names, "start", reference.name, 1.03)
            stalls = {n: sum(1 for r in rounds if r.get(n, {}).get("stalled")) for n in reporting_stalls}
            if any(stalls.values()):
                print("  starts in which a draw of the bare program's view waited for its web process: "
                      + ", ".join(f"{n}: {c} of {sum(1 for r in rounds if n in r)}" for n, c in stalls.items()))
            verdicts["2"] = print_table(f"(2) anonymous PSS of the process tree after the load, {where}", "MiB",
                                        rounds, main_names, "memory", reference.name, 1.05)
            verdicts["3"] = print_table(f"(3) navigation command to the second page's last request, {where}",
                                        "ms", rounds, main_names, "navigation", reference.name, 1.02)
            verdicts["4"] = print_table(f"(4) browser start-up, Repl.dat of 100,000 lines against 30, {where}",
                                        "ms", rounds, [trundel.name, trundel_big.name], "start", trundel.name, 1.10)
            return verdicts

        passes = [] if args.only_two_cores else [(f"all {cores} cores", [])]
        pinned = [c for c in (0, 1) if c in os.sched_getaffinity(0)]
        if not args.skip_two_cores and cores > 2 and len(pinned) == 2 and shutil.which("taskset"):
            passes.append(("2 cores (taskset -c 0,1)", ["taskset", "-c", "0,1"]))
        elif args.only_two_cores:
            sys.exit("bench: cores 0 and 1 and taskset are needed for the two-core pass")
        verdicts = {}
        for where, prefix in passes:
            if prefix:
                again = "the same rounds again, " if verdicts else ""
                print(f"\nbench: {again}every program on {where}", flush=True)
            verdicts[where] = tables(where, run_rounds(prefix))

        per_entry = None
        if not args.skip_hops:
            few, many = 10, args.hops
            few_name, many_name = f"trundel after {few} entries", f"trundel after {many} entries"
            hop_rounds, took = [], []
            for round_number in range(args.hop_runs + 1):
                figures = {}
                # The warm-up round needs only the short chain.
                for hops in (few, many) if round_number else (few,):
                    try:
                        memory, seconds = run_hops(server, trundel, env, hops)
                    except RuntimeError as error:
                        print(f"  hops round {round_number}: {error}", file=sys.stderr)
                        continue
                    figures[few_name if hops == few else many_name] = {"memory": memory}
                    if hops == many:
                        took.append(seconds)
                if round_number:
                    hop_rounds.append(figures)
            print_table(f"(5) browser's own process, anonymous PSS, by history length, all {cores} cores", "MiB",
                        hop_rounds, [few_name, many_name], "memory", few_name, None)
            hop_memory = {hops: [r[name]["memory"] for r in hop_rounds if name in r]
                          for hops, name in ((few, few_name), (many, many_name))}
            if hop_memory[few] and hop_memory[many]:
                # Entry texts: "Hops" and "Hop <n>" for n from the count down to 0.
                def text_bytes(count):
                    return len("Hops") + sum(len(f"Hop {n}") for n in range(count + 1))
                entries = many - few
                growth = statistics.median(hop_memory[many]) - statistics.median(hop_memory[few])
                text = (text_bytes(many) - text_bytes(few)) / entries
                per_entry = growth / entries - text
                print(f"  per entry: {growth / entries:.0f} bytes, of which its text {text:.1f}: "
                      f"{per_entry:.0f} bytes beyond the text [target < 200]; "
                      f"{many} hops took {statistics.median(took):.1f} s")

        print("\nTargets (paired ratios to the bare program on the same drawing settings):")
        for where, figures in verdicts.items():
            for figure, target, label, name in (
                    ("1", 1.03, "start", trundel.name), ("2", 1.05, "memory", trundel.name),
                    ("3", 1.02, "navigation", trundel.name), ("4", 1.10, "start with a long Repl.dat", trundel_big.name)):
                ratio, pairs, interval = figures[figure].get(name, (None, 0, None))
                if ratio is None:
                    print(f"  {where}: ({figure}) {label}: no result")
                else:
                    said = verdict(ratio, interval, target)
                    if pairs < 11:
                        said += " (but fewer than 11 rounds)"
                    print(f"  {where}: ({figure}) {label}: {ratio:.3f}x over {pairs} rounds "
                          f"(95 % interval {interval[0]:.3f} to {interval[1]:.3f}), "
                          f"target <= {target:.2f}x: {said}")
        if per_entry is not None:
            print(f"  (5) history: {per_entry:.0f} bytes per entry beyond its text, target < 200: "
                  f"{'met' if per_entry < 200 else 'MISSED'}")
        server.shutdown()
    finally:
        if manager:
            manager.terminate()
            manager.wait(timeout=5)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
