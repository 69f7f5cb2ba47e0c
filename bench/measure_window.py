#!/usr/bin/env python3
"""Peak memory and first-frame time of the desktop game in its real window, with audio, against a
bare SDL + OpenGL window measured in the same run.

    bench/measure_window.py --build build/release [--old OTHER/build/release] [--runs 3] [--seconds 8]

Each run starts, one after the other, the bare window, then each build (old first when given), under
xvfb-run, every one with a fresh Mesa shader cache (cold, as on a player's first start) and then once
more with that cache filled (warm). The game gets a fresh data folder, so it starts as on a first
start; SDL's dummy audio driver stands in for a sound card (the mixer runs, nothing is heard). A
preloaded probe (bench/window/first_frame_probe.c) notes the first buffer swap, clicks Play after
HH_PROBE_CLICK_S seconds and after --seconds reads VmHWM from /proc/self/status and ends the process.

The timed first frame must be the start screen, not an empty sea: on every cold start of a game the
probe keeps the picture of the first frame and of a frame 2 s later (before the click), and the script
says how many pixels of the two differ by more than a little ("start screen shown" when under 5%;
the water's waves move a few). With --shots DIR the first frames are kept there as PNG, to look at.
"""
import argparse
import os
import struct
import zlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def build_helpers(out):
    flags = subprocess.run(["sdl2-config", "--cflags"], capture_output=True, text=True, check=True).stdout.split()
    libs = subprocess.run(["sdl2-config", "--libs"], capture_output=True, text=True, check=True).stdout.split()
    probe = os.path.join(out, "first_frame_probe.so")
    bare = os.path.join(out, "bare_window")
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", *flags, "-o", probe, os.path.join(HERE, "window/first_frame_probe.c"),
                    "-ldl"], check=True)
    subprocess.run(["cc", "-O2", *flags, "-o", bare, os.path.join(HERE, "window/bare_window.c"), *libs, "-lepoxy"],
                   check=True)
    return probe, bare


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    if len(parts) < 5 or parts[0] != b"P6":
        raise ValueError(path + " is not a binary PPM")
    w, h = int(parts[1]), int(parts[2])
    return w, h, parts[4][: w * h * 3]


def write_png(path, w, h, rgb):
    rows = b"".join(b"\x00" + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def differing_share(first, later):
    """Share of pixels whose colour differs by more than 24 levels in some channel."""
    (w, h, a), (w2, h2, b) = first, later
    if (w, h) != (w2, h2):
        return 1.0
    differ = 0
    for i in range(0, len(a), 3):
        if abs(a[i] - b[i]) > 24 or abs(a[i + 1] - b[i + 1]) > 24 or abs(a[i + 2] - b[i + 2]) > 24:
            differ += 1
    return differ / (w * h)


def run_once(command, probe, cache_dir, seconds, env_extra):
    env = dict(os.environ)
    env.update(env_extra)
    env["LD_PRELOAD"] = probe
    env["MESA_SHADER_CACHE_DIR"] = cache_dir
    env["SDL_AUDIODRIVER"] = "dummy"
    env["HH_PROBE_SECONDS"] = str(seconds)
    try:
        p = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", *command], env=env, capture_output=True,
                           text=True, timeout=seconds + 300)
    except subprocess.TimeoutExpired:
        sys.stderr.write(" ".join(command) + " did not finish in time\n")
        return None
    first = re.search(r"probe: first frame (\d+) ms", p.stderr)
    peak = re.search(r"probe: frames (\d+) peak (\d+) KiB", p.stderr)
    if not first or not peak:
        sys.stderr.write(" ".join(command) + " gave no figures:\n" + p.stdout + p.stderr)
        return None
    own = [l for l in p.stderr.splitlines() if "first frame" in l and not l.startswith("probe:")]
    result = {"first_ms": int(first.group(1)), "peak_mb": int(peak.group(2)) / 1024.0, "frames": int(peak.group(1)),
              "log": own, "silent": "without sound" in p.stderr}
    shot = env_extra.get("HH_PROBE_SHOT")
    if shot:
        try:
            result["pictures"] = (read_ppm(shot + "-first.ppm"), read_ppm(shot + "-later.ppm"))
        except (OSError, ValueError) as e:
            sys.stderr.write("no picture of the first frame: " + str(e) + "\n")
    return result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, help="build folder of the game to measure")
    ap.add_argument("--old", help="build folder of an older game, measured alongside")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=8.0, help="seconds after the first frame before reading")
    ap.add_argument("--shots", help="folder for the PNG pictures of the games' first frames")
    args = ap.parse_args()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="hh-window-")
    try:
        probe, bare = build_helpers(work)
        subjects = [("bare window", [bare], {})]
        click = {"HH_PROBE_CLICK_X": "270", "HH_PROBE_CLICK_Y": "810", "HH_PROBE_CLICK_S": "3"}
        for label, folder in (("old", args.old), ("new", args.build)):
            if folder:
                game = os.path.join(folder, "src/app/hexharbor")
                subjects.append((label, [game, "--data-dir", os.path.join(work, "data")], click))
        results = {label: {"cold": [], "warm": [], "own_cold": []} for label, _, _ in subjects}
        for run in range(args.runs):
            bare_peak = None
            for label, command, extra in subjects:
                cache = tempfile.mkdtemp(prefix="cache-", dir=work)
                data = os.path.join(work, "data")
                shutil.rmtree(data, ignore_errors=True)
                cold_extra = dict(extra)
                if label != "bare window":
                    cold_extra["HH_PROBE_SHOT"] = os.path.join(work, f"{label}-{run + 1}")
                cold = run_once(command, probe, cache, args.seconds, cold_extra)
                shutil.rmtree(data, ignore_errors=True)
                warm = run_once(command, probe, cache, args.seconds, extra)
                if not cold or not warm:
                    continue
                if label == "bare window":
                    bare_peak = cold["peak_mb"]
                own = cold["peak_mb"] - bare_peak if bare_peak is not None else float("nan")
                results[label]["cold"].append(cold)
                results[label]["warm"].append(warm)
                results[label]["own_cold"].append(own)
                note = " (no sound!)" if cold["silent"] else ""
                if "pictures" in cold:
                    first, later = cold["pictures"]
                    share = differing_share(first, later)
                    shown = "start screen shown" if share < 0.05 else "NOT the start screen"
                    note += f"; first frame: {shown} ({share * 100:.1f}% of pixels differ from 2 s later)"
                    if args.shots:
                        write_png(os.path.join(args.shots, f"{label}-run{run + 1}-first.png"), *first)
                        write_png(os.path.join(args.shots, f"{label}-run{run + 1}-later.png"), *later)
                    del cold["pictures"]
                print(f"run {run + 1} {label:11s}: peak {cold['peak_mb']:6.1f} MB cold, {warm['peak_mb']:6.1f} MB warm;"
                      f" own {own:5.1f} MB; first frame {cold['first_ms']:5d} ms cold, {warm['first_ms']:4d} ms warm;"
                      f" {cold['frames']} frames{note}", flush=True)
                for line in cold["log"] + warm["log"]:
                    print("    game says: " + line)
        print("\nmedians over", args.runs, "runs:")
        for label, _, _ in subjects:
            r = results[label]
            if not r["cold"]:
                continue
            med = lambda xs: statistics.median(xs)
            print(f"  {label:11s}: peak {med([x['peak_mb'] for x in r['cold']]):6.1f} MB,"
                  f" own {med(r['own_cold']):5.1f} MB, first frame {med([x['first_ms'] for x in r['cold']]):5.0f} ms cold,"
                  f" {med([x['first_ms'] for x in r['warm']]):4.0f} ms warm")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
