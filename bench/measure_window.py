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
"""
import argparse
import os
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
    return {"first_ms": int(first.group(1)), "peak_mb": int(peak.group(2)) / 1024.0, "frames": int(peak.group(1)),
            "log": own, "silent": "without sound" in p.stderr}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, help="build folder of the game to measure")
    ap.add_argument("--old", help="build folder of an older game, measured alongside")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=8.0, help="seconds after the first frame before reading")
    args = ap.parse_args()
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
                cold = run_once(command, probe, cache, args.seconds, extra)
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
