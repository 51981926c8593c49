#!/usr/bin/python3
"""Start-up, exit, memory, threads, CPU, allocations and frame pacing of the
real trainer on an X display of its own (Xvfb), side by side in one run with
the floor program (bench/present/floor.cpp: one sprite over a background,
drawn and scaled with pixman, presented the same way, its window made as the
trainer's is) and, with --opengl, with the trainer on SDL's accelerated
renderer forced by environment (SDL_RENDER_DRIVER).
Run by hand, not by the test command (which runs only --quick):

    python3 bench/present.py [--build build/release] [--size 1920x1080]
        [--wm] [--display N] [--seconds 10] [--runs 1] [--opengl]
        [--baseline build/before] [--quick]

The trainer is measured twice: with the bubbles' size and speed set on the
settings page (--diameter, --speed: 256 pixels as the floor's sprite, speed
3 = 150 pixels a second, so the picture changes at every refresh), and at
its own defaults (first bubble 512 pixels at speed 1 = 50 pixels a second:
less than a pixel a refresh, and positions are whole pixels, so fewer frames
are presented than there are refreshes). Each figure is shown with its ratio
to the floor's (CPU per pixel: to a floor's presenting as many, see below).

Launch to first visible frame: from the start of the process to the first
time the screen's centre pixel is no longer black (Xvfb -br starts black).
Exit: from SIGTERM to the end of the process. Title screen: sampled two
seconds after the first frame, before any key (only the caret blinks). Then
a name is typed, Enter pressed and the instruction skipped with Esc: the run
is sampled while the bubbles fly (the floor's sprite moves from the first
key). Frames presented: the program's calls that present (SDL's window
surface updates and renderer presents), counted and timed in the program by
a preloaded library (kvarlop_count_presents), with the pixels they send; the
present intervals are the times between them. CPU: the process's run time
(all its threads) over the sampling time, and that run time over the
pixels presented meanwhile. A frame has a cost of its own whatever it
presents, so the run time per pixel is compared only with a floor that
presents about as many pixels a frame: after the trainer's columns in each
run, the floor runs again for each of them with its sprite sized from that
column's pixels a frame (the trainer's bubbles enter and leave the screen
and present fewer pixels a frame than a sprite of their size always whole
on screen). Allocations: calls of malloc and its kin, counted by a
preloaded library (kvarlop_count_mallocs). The machine's load: the 1-minute
load average, and how busy all its CPUs were while each column was sampled.

--quick: one short round of each measurement, for the test command; it
fails (status 1) only when the trainer or the floor crashes or shows no
frame, and is skipped (status 77) when Xvfb or xdotool is missing.
"""

import argparse
import ctypes
import ctypes.util
import mmap
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

X = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XGetImage.restype = ctypes.c_void_p
X.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
X.XGetPixel.restype = ctypes.c_ulong
X.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
X.XDestroyImage.argtypes = [ctypes.c_void_p]
X.XCloseDisplay.argtypes = [ctypes.c_void_p]

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
TICKS = os.sysconf("SC_CLK_TCK")
SKIPPED = 77


class Failure(Exception):
    """The program under measurement crashed or showed nothing."""


def centre_pixel(display, root, width, height):
    image = X.XGetImage(display, root, width // 2, height // 2, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return 0
    pixel = X.XGetPixel(image, 0, 0)
    X.XDestroyImage(image)
    return pixel & 0xFFFFFF


def cpu_seconds(pid):
    """Run time of the process's threads: to the nanosecond from the
    scheduler's counts of the live threads where the kernel keeps them (a
    still screen spends well under a clock tick a second), else in clock
    ticks."""
    try:
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            except FileNotFoundError:
                pass  # the thread has just ended
        if total:
            return total / 1e9
    except OSError:
        pass
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def machine_ticks():
    """All CPUs' busy and total clock ticks so far."""
    with open("/proc/stat") as f:
        values = [int(v) for v in f.readline().split()[1:]]
    total = sum(values[:8])  # guest time is counted in user time already
    return total - values[3] - values[4], total


def status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


class Counter:
    """A file that a preloaded library counts into while the program runs."""

    def __init__(self, prefix, size):
        fd, self.path = tempfile.mkstemp(prefix=prefix)
        os.write(fd, b"\0" * size)
        os.close(fd)
        self.file = open(self.path, "rb", buffering=0)  # each read from the file itself

    def words(self, first, count):
        """`count` 64-bit words from word `first`: the file may have grown."""
        self.file.seek(8 * first)
        data = self.file.read(8 * count)
        return struct.unpack(f"<{len(data) // 8}Q", data[:len(data) // 8 * 8])

    def close(self):
        self.file.close()
        os.unlink(self.path)


class Presents(Counter):
    """What kvarlop_count_presents keeps: presents, pixels presented, and a
    ring of the presents' times (CLOCK_MONOTONIC, as time.monotonic)."""

    def __init__(self):
        super().__init__("kvarlop-presents-", 24)

    def totals(self):
        words = self.words(0, 3)
        return (words[0], words[1], words[2]) if len(words) == 3 else (0, 0, 0)

    def times(self, first, end):
        """The times, in seconds, of presents [first, end), those still held."""
        _, _, ring = self.totals()
        if not ring:
            return []
        first = max(first, end - ring)
        out = []
        for n in range(first, end):
            out.append(self.words(3 + n % ring, 1)[0] / 1e9)
        return out


class Mallocs(Counter):
    """The allocation counter the preloaded library keeps in a file."""

    def __init__(self):
        super().__init__("kvarlop-mallocs-", 8)

    def read(self):
        return self.words(0, 1)[0]


def percentile(values, p):
    if not values:
        return None
    values = sorted(values)
    return values[min(len(values) - 1, int(p / 100.0 * len(values)))]


def sample(process, presents, mallocs, seconds):
    """CPU, presents, pixels, allocations and machine load over `seconds`."""
    pid = process.pid
    cpu0, t0, m0, (n0, px0, _), busy0 = (cpu_seconds(pid), time.monotonic(), mallocs.read(),
                                         presents.totals(), machine_ticks())
    while time.monotonic() - t0 < seconds:
        if process.poll() is not None:
            raise Failure(f"ended during the measurement (status {process.returncode})")
        time.sleep(min(0.05, seconds))
    cpu1, t1, m1, (n1, px1, _), busy1 = (cpu_seconds(pid), time.monotonic(), mallocs.read(),
                                         presents.totals(), machine_ticks())
    elapsed = t1 - t0
    return {"cpu": cpu1 - cpu0, "elapsed": elapsed, "presents": n1 - n0, "pixels": px1 - px0,
            "mallocs": m1 - m0, "times": presents.times(n0, n1),
            "busy": 100.0 * (busy1[0] - busy0[0]) / max(1, busy1[1] - busy0[1])}


def matched_sprite(floor_kpx, sprite, kpx):
    """The floor's sprite size that presents about `kpx` thousand pixels a
    frame, from a floor run whose `sprite` presented `floor_kpx`: a frame
    sends the sprite's old and new places, about (size + 2.4) pixels
    squared (its moves of 3.1 across and 1.7 down), scaled as the screen is."""
    margin = 2.4
    sprite = max(16, min(512, sprite))  # as the floor takes it
    size = (sprite + margin) * (kpx / floor_kpx) ** 0.5 - margin
    return max(16, min(512, int(round(size))))


def xdotool(env, *args):
    subprocess.run(["xdotool", *args], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def set_bubbles(env, size, diameter, speed):
    """The settings page: first and last diameter and speed, from Options."""
    width, height = size
    # The 800 x 600 picture is scaled to fit the screen and centred.
    if width * 600 <= height * 800:
        shown_w, shown_h = width, (600 * width * 2 + 800) // 1600
    else:
        shown_w, shown_h = (800 * height * 2 + 600) // 1200, height
    left, top = (width - shown_w) // 2, (height - shown_h) // 2

    def click(x, y):
        xdotool(env, "mousemove", "--sync", str(left + x * shown_w // 800), str(top + y * shown_h // 600),
                "click", "1")

    click(665 + 54, 510 + 23)
    time.sleep(1.0)
    for x, y, value in ((310, 135, diameter), (675, 135, diameter), (310, 175, speed), (675, 175, speed)):
        click(x + 55, y + 10)
        xdotool(env, "key", "--repeat", "6", "--delay", "20", "Right")
        xdotool(env, "key", "--repeat", "6", "--delay", "20", "BackSpace")
        xdotool(env, "type", "--delay", "40", str(value))
    click(500 + 54, 500 + 23)
    time.sleep(1.0)


def start_xvfb(args, width, height):
    """Xvfb on --display, or on a display number it finds free itself."""
    command = ["Xvfb", "-screen", "0", f"{width}x{height}x24", "-br", "-nolisten", "tcp"]
    if args.display is not None:
        return subprocess.Popen([*command[:1], f":{args.display}", *command[1:]], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL), f":{args.display}"
    read, write = os.pipe()
    xvfb = subprocess.Popen([*command, "-displayfd", str(write)], pass_fds=(write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()  # written once it accepts clients
    if not number:
        xvfb.wait()
        raise RuntimeError("Xvfb did not start")
    return xvfb, f":{number}"


def preload(program, libraries):
    """LD_PRELOAD for `program`, and whether allocations are counted: under
    AddressSanitizer its runtime must come first, and its allocator is then
    found before the counter's."""
    listed = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    counted = True
    for line in listed.splitlines():
        if "libasan" in line and "=>" in line:
            libraries = [line.split("=>")[1].split("(")[0].strip(), *libraries]
            counted = False
    return ":".join(p for p in libraries if os.path.exists(p)), counted


def stop(process, seconds):
    """SIGTERM, then the time the process took to end; None when killed."""
    start = time.monotonic()
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None
    return 1000 * (time.monotonic() - start)


def measure(args, label, program, extra_env, bubbles):
    width, height = (int(v) for v in args.size.split("x"))
    xvfb, name = start_xvfb(args, width, height)
    processes = [xvfb]
    data = tempfile.mkdtemp(prefix="kvarlop-present-")
    mallocs, presents = Mallocs(), Presents()
    result = {"mode": label}
    trainer = None
    display = None
    try:
        for _ in range(400):
            display = X.XOpenDisplay(name.encode())
            if display:
                break
            time.sleep(0.025)
        if not display:
            raise RuntimeError(f"Xvfb {name} did not start")
        root = X.XDefaultRootWindow(display)
        env = dict(os.environ, DISPLAY=name, XDG_DATA_HOME=data, SDL_AUDIODRIVER=args.audio)
        env.pop("SDL_VIDEODRIVER", None)
        env.pop("SDL_RENDER_DRIVER", None)
        env.update(extra_env)
        if args.wm:
            processes.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL))
            time.sleep(1.0)
        libraries, counted = preload(program, args.preload)
        run_env = dict(env, KVARLOP_MALLOC_COUNT=mallocs.path, KVARLOP_PRESENT_COUNT=presents.path,
                       LD_PRELOAD=libraries)
        start = time.monotonic()
        trainer = subprocess.Popen([program], env=run_env, cwd=os.path.dirname(program),
                                   stdout=subprocess.DEVNULL, stderr=None if args.quick else subprocess.DEVNULL)
        while centre_pixel(display, root, width, height) == 0:
            if trainer.poll() is not None:
                raise Failure(f"ended before its first frame (status {trainer.returncode})")
            if time.monotonic() - start > args.first_frame:
                raise Failure(f"showed no frame in {args.first_frame:.0f} s")
            time.sleep(0.0005)
        result["launch ms"] = 1000 * (time.monotonic() - start)
        threads = status(trainer.pid, "Threads")

        time.sleep(args.settle)
        title = sample(trainer, presents, mallocs, args.seconds)
        result["title CPU %"] = 100.0 * title["cpu"] / title["elapsed"]
        result["title frames/s"] = title["presents"] / title["elapsed"]
        if counted:
            result["title mallocs/s"] = title["mallocs"] / title["elapsed"]
        threads = max(threads, status(trainer.pid, "Threads"))

        # The bubbles set on the settings page (Options), as a teacher would,
        # or left at the defaults.
        if bubbles is not None:
            set_bubbles(env, (width, height), *bubbles)
        # A name, Enter, and the instruction skipped (Esc again should one be lost).
        xdotool(env, "mousemove", "--sync", str(width // 2), str(height // 2))
        xdotool(env, "type", "--delay", "40", "bench")
        xdotool(env, "key", "Return")
        for _ in range(3):
            time.sleep(1.0 if not args.quick else 0.5)
            xdotool(env, "key", "Escape")
        time.sleep(args.settle / 2)
        run = sample(trainer, presents, mallocs, args.seconds)
        result["run CPU %"] = 100.0 * run["cpu"] / run["elapsed"]
        result["frames/s"] = run["presents"] / run["elapsed"]
        if run["presents"]:
            result["kpx/frame"] = run["pixels"] / run["presents"] / 1000.0
            if counted:
                result["mallocs/frame"] = run["mallocs"] / run["presents"]
        if run["pixels"]:
            result["CPU ns/px"] = 1e9 * run["cpu"] / run["pixels"]
        gaps = [1000 * (b - a) for a, b in zip(run["times"], run["times"][1:])]
        for p in (10, 50, 90, 99):
            value = percentile(gaps, p)
            if value is not None:
                result[f"interval p{p} ms"] = value
        threads = max(threads, status(trainer.pid, "Threads"))
        result["peak RSS MB"] = status(trainer.pid, "VmHWM") / 1024.0
        result["threads"] = threads
        result["machine busy %"] = run["busy"]
        result["load (1 min)"] = os.getloadavg()[0]
        ended = stop(trainer, args.exit_wait)
        if ended is None:
            raise Failure(f"did not end within {args.exit_wait:.0f} s of SIGTERM")
        if trainer.returncode not in (0, -signal.SIGTERM):
            raise Failure(f"ended with status {trainer.returncode} on SIGTERM")
        result["exit ms"] = ended
    finally:
        if display:
            X.XCloseDisplay(display)
        for p in reversed(processes + ([trainer] if trainer else [])):
            if p.poll() is None:
                stop(p, 5)
        shutil.rmtree(data, ignore_errors=True)
        mallocs.close()
        presents.close()
    return result


KEYS = ["launch ms", "exit ms", "peak RSS MB", "threads", "title CPU %", "title frames/s", "title mallocs/s",
        "run CPU %", "frames/s", "kpx/frame", "CPU ns/px", "mallocs/frame", "interval p10 ms",
        "interval p50 ms", "interval p90 ms", "interval p99 ms", "machine busy %", "load (1 min)"]
# Figures that are the machine's, not the program's: no ratio.
MACHINE = ("machine busy %", "load (1 min)")
# What is shown of the floors run with a matched sprite.
MATCHED_KEYS = ["sprite px", "kpx/frame", "frames/s", "run CPU %", "CPU ns/px"]


def cell(value, key):
    if value is None:
        return "-"
    if isinstance(value, int):
        return str(value)
    return f"{value:.{2 if key in ('title CPU %', 'CPU ns/px') else 1}f}"


def report(args, modes, columns, matched, loads):
    print(f"{args.size}{' with openbox' if args.wm else ''}, {os.cpu_count()} CPUs, "
          f"load (1 min) {min(loads):.1f} to {max(loads):.1f} over the runs, "
          f"median of {args.runs}{' (quick: one short round)' if args.quick else ''}")
    floor = columns.get("floor", {})
    heads = []
    for label, _, _, _ in modes:
        heads.append((label, label, False))
        if label != "floor":
            heads.append(("÷ floor", label, True))
    width = max(12, max(len(h) for h, _, _ in heads) + 2)
    print(f"{'':18}" + "".join(f"{h:>{width}}" for h, _, _ in heads))
    for key in KEYS:
        cells = []
        for _, label, ratio in heads:
            value = columns.get(label, {}).get(key)
            if ratio:
                # Per pixel: against the floor that presents as many a frame.
                base = (matched.get(label, {}) if key == "CPU ns/px" else floor).get(key)
                ok = key not in MACHINE and value is not None and base
                cells.append(f"{value / base:.2f}" if ok else "")
            else:
                cells.append(cell(value, key))
        print(f"{key:18}" + "".join(f"{c:>{width}}" for c in cells))
    if matched:
        print("The floor run again for each column, its sprite sized to present about as many pixels a "
              "frame (the ÷ floor of CPU ns/px above is against it):")
        labels = [label for label, _, _, _ in modes if label in matched]
        width = max(12, max(len(label) for label in labels) + 2)
        print(f"{'':18}" + "".join(f"{label:>{width}}" for label in labels))
        for key in MATCHED_KEYS:
            print(f"{key:18}" + "".join(f"{cell(matched[label].get(key), key):>{width}}" for label in labels))
    ours = columns.get("kvarlop", {}).get("frames/s")
    default = columns.get("kvarlop, defaults", {}).get("frames/s")
    if ours is not None and default is not None:
        print(f"Frames a second: {default:.1f} at the defaults (first bubble 512 px at speed 1, 50 px/s: "
              f"under a pixel a refresh, positions in whole pixels, so a refresh may show nothing new), "
              f"{ours:.1f} at speed {args.speed} ({args.diameter} px; a bubble moves at every refresh "
              f"from speed 2 on).")
    print("kpx/frame: pixels presented a frame; CPU ns/px: the program's run time over the pixels it "
          "presented, compared with the floor's at about as many pixels a frame.")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(here, "..", "build", "release"),
                        help="the build tree holding app/kvarlop and bench/")
    parser.add_argument("--size", default="800x600")
    parser.add_argument("--wm", action="store_true", help="run openbox on the display")
    parser.add_argument("--display", type=int, help="the X display number (default: one Xvfb finds free)")
    parser.add_argument("--seconds", type=float, help="sampling time of each figure (10, quick 1.5)")
    parser.add_argument("--runs", type=int, default=1, help="runs of each mode, interleaved; medians are shown")
    parser.add_argument("--audio", default="dummy", help="SDL_AUDIODRIVER for the trainer")
    parser.add_argument("--speed", type=int, default=3, help="the bubbles' speed on the settings page")
    parser.add_argument("--diameter", type=int, default=256, help="the bubbles' diameter, as the floor's sprite")
    parser.add_argument("--floor-sdl", action="store_true",
                        help="the floor draws and scales the whole frame with SDL's blits")
    parser.add_argument("--opengl", action="store_true", help="the trainer on SDL_RENDER_DRIVER=opengl too")
    parser.add_argument("--baseline", help="another build tree whose trainer is measured beside (an older one)")
    parser.add_argument("--quick", action="store_true",
                        help="one short round of each measurement; fails only when a program crashes "
                             "or shows nothing")
    args = parser.parse_args()
    if args.seconds is None:
        args.seconds = 1.5 if args.quick else 10.0
    if args.quick:
        args.runs = 1
    args.settle = 1.0 if args.quick else 2.0
    # Time for the first frame and for the end after SIGTERM: generous, for
    # a loaded machine and sanitized builds.
    args.first_frame = 120.0 if args.quick else 20.0
    args.exit_wait = 60.0 if args.quick else 10.0
    build = os.path.abspath(args.build)
    kvarlop = os.path.join(build, "app", "kvarlop")
    floor = os.path.join(build, "bench", "bench_floor")
    args.preload = [os.path.join(build, "bench", "libkvarlop_count_mallocs.so"),
                    os.path.join(build, "bench", "libkvarlop_count_presents.so")]
    for program in (kvarlop, floor):
        if not os.access(program, os.X_OK):
            sys.exit(f"no {program}: build the kvarlop and bench_floor targets")
    if not os.path.exists(args.preload[1]):
        sys.exit(f"no {args.preload[1]}: build the kvarlop_count_presents target")
    missing = [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]
    if missing:
        print(f"skipped: no {' or '.join(missing)}")
        sys.exit(SKIPPED if args.quick else 1)

    floor_env = {"KVARLOP_FLOOR_SPRITE": str(args.diameter)}
    if args.floor_sdl:
        floor_env["KVARLOP_FLOOR_SCALE"] = "sdl"
    modes = [("floor", floor, floor_env, None),
             ("kvarlop", kvarlop, {}, (args.diameter, args.speed)),
             ("kvarlop, defaults", kvarlop, {}, None)]
    if args.opengl:
        modes.append(("kvarlop, opengl", kvarlop, {"SDL_RENDER_DRIVER": "opengl"}, (args.diameter, args.speed)))
    if args.baseline:
        modes.append(("baseline", os.path.join(os.path.abspath(args.baseline), "app", "kvarlop"), {},
                      (args.diameter, args.speed)))
    runs = {label: [] for label, _, _, _ in modes}
    # The floor again for each of the trainer's columns, presenting about
    # as many pixels a frame as that column did in the same run.
    matched_runs = {label: [] for label, _, _, _ in modes if label != "floor"}
    loads = [os.getloadavg()[0]]
    failures = []
    for _ in range(args.runs):
        this_run = {}
        for label, program, env, bubbles in modes:
            try:
                this_run[label] = measure(args, label, program, env, bubbles)
                runs[label].append(this_run[label])
            except Failure as e:
                failures.append(f"{label}: {e}")
            loads.append(os.getloadavg()[0])
        floor_kpx = this_run.get("floor", {}).get("kpx/frame")
        for label in matched_runs:
            kpx = this_run.get(label, {}).get("kpx/frame")
            if not floor_kpx or not kpx:
                continue
            sprite = matched_sprite(floor_kpx, args.diameter, kpx)
            try:
                result = measure(args, f"floor for {label}", floor,
                                 dict(floor_env, KVARLOP_FLOOR_SPRITE=str(sprite)), None)
                result["sprite px"] = sprite
                matched_runs[label].append(result)
            except Failure as e:
                failures.append(f"floor for {label}: {e}")
            loads.append(os.getloadavg()[0])

    def medians(results, keys):
        merged = {}
        for key in keys:
            values = sorted(r[key] for r in results if key in r)
            if values:
                merged[key] = values[len(values) // 2]
        return merged

    columns = {label: medians(runs[label], KEYS) for label, _, _, _ in modes}
    matched = {label: medians(results, MATCHED_KEYS)
               for label, results in matched_runs.items() if results}
    report(args, modes, columns, matched, loads)
    for failure in failures:
        print(f"FAILED {failure}", file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
