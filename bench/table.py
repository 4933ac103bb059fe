#!/usr/bin/env python3
"""One table over every comparison the benchmarks make.

Reads the JSON files the bench programs wrote with --benchmark_out, pairs the
engine's entries with their peers' by name and prints, per pair, the median
time of each side and their ratio (engine / peer: below 1 the engine is
faster). A pair whose entries are missing (a program left out by the regex
of ./run bench, or a peer library not built in) is left out of the table.

    bench/table.py build-bench/bench-results/*.json
"""
import json
import os
import re
import statistics
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
SAMPLINGS = ["grey", "4:4:4", "4:2:2", "4:2:0", "4:4:0", "4:1:1"]
PARTICLE_SIZES = [1000, 3000, 10000, 30000, 100000]
EFFECT_SIZES = [10000, 100000]


def pairs(names):
    """(section, case, engine value, peer, peer value), in the table's order.

    A value is an entry name (its median real time) or (entry name, counter)."""
    out = []
    # The summary entries decode each file with both decoders in turn in every
    # iteration, so both see the same conditions on a busy machine.
    for i, sampling in enumerate(SAMPLINGS):
        out.append(("JPEG decode", sampling, (f"BM_JpegSummary/{i}", "ours_MPix/s"), "libjpeg-turbo",
                    (f"BM_JpegSummary/{i}", "turbo_MPix/s")))
    for name in sorted(names):
        m = re.fullmatch(r"Morva/(.+)", name)
        if m:
            out.append(("XML parse", m.group(1), name, "pugixml", f"Pugixml/{m.group(1)}"))
    out.append(("Model load", "200,000 faces", "BM_LoadEngineModel", "bare parse", "BM_BareParse"))
    out.append(("MD2 read", "200 frames", "BM_Md2Read/200", "assimp", "BM_AssimpRead/200/200"))
    out.append(("MD2 read", "1 frame", "BM_Md2Read/1", "assimp", "BM_AssimpRead/1/1"))
    out.append(("3DS read", "read", "BM_Read3ds", "assimp", "BM_AssimpRead3ds"))
    out.append(("Demo frame", "whole frame", "BM_DemoFrame/iterations:300", "bare GL",
                "BM_BareGlDemoFrame/iterations:300"))
    out.append(("Particles", "demo scene", "BM_EngineParticleFrame", "bare GL", "BM_BareGlParticleFrame"))
    for sprites, kind in ((1, "sprites"), (0, "quads")):
        for size in PARTICLE_SIZES:
            name = f"BM_EmitterFrame/particles:{size}/sprites:{sprites}"
            out.append(("Particles", f"{size} {kind}", (name, "engine_ms"), "bare GL", (name, "bare_ms")))
    # The emitter's optional settings against the same emitter without them:
    # the demo's 300 smoke particles (BM_Smoke/setting/quads/no pixels).
    settings = ((1, "sorting"), (2, "colour over life"), (3, "size over life"), (4, "all three"))
    for quads, kind in ((0, "sprites"), (1, "quads")):
        for setting, label in settings:
            out.append(("Smoke settings", f"{label}, {kind}", f"BM_Smoke/{setting}/{quads}/0", "settings off",
                        f"BM_Smoke/0/{quads}/0"))
    out.append(("Demo particles", "smoke sorted", "BM_DemoParticles/1", "as designed", "BM_DemoParticles/0"))
    # Effects against the designed emitter doing the same work, drawing
    # thread CPU time in a 1x1 viewport: the whole frame, and the engine's own
    # share (GL vertex calls not passed on).
    for sprites, kind in ((1, "sprites"), (0, "quads")):
        for size in EFFECT_SIZES:
            name = f"BM_EffectsDrawCpu/particles:{size}/sprites:{sprites}"
            out.append(("Effects draw CPU", f"{size} {kind}", (name, "effect_cpu_ms"), "emitter",
                        (name, "emitter_cpu_ms")))
            name = f"BM_EffectsGlCalls/particles:{size}/sprites:{sprites}"
            out.append(("Effects own CPU", f"{size} {kind}", (name, "effect_own_ms"), "emitter",
                        (name, "emitter_own_ms")))
    # The gallery's smoke drawn soft (depth copy and fade program) against the
    # same smoke drawn plainly: whole frames in an 800x600 viewport.
    out.append(("Effects soft", "smoke, 800x600", ("BM_EffectsSoft", "soft_ms"), "plain",
                ("BM_EffectsSoft", "plain_ms")))
    # Trails of 16 points on 10,000 particles against the same particles drawn
    # as quads: drawing thread CPU time of a whole frame in a 1x1 viewport.
    out.append(("Effect trails", "10000 x 16 points", ("BM_EffectsTrails", "trails_cpu_ms"), "quads",
                ("BM_EffectsTrails", "quads_cpu_ms")))
    # One effect of 100,000 particles against a bare GL program filling and
    # drawing the same arrays: CPU time in a 1x1 viewport, wall time in the
    # whole window.
    for sprites, kind in ((1, "sprites"), (0, "quads")):
        name = f"BM_EffectVsBareGl/sprites:{sprites}/window:0"
        out.append(("Effect vs bare GL", f"100000 {kind}, CPU", (name, "engine_cpu_ms"), "bare GL",
                    (name, "bare_cpu_ms")))
        name = f"BM_EffectVsBareGl/sprites:{sprites}/window:1/iterations:15"
        out.append(("Effect vs bare GL", f"100000 {kind}, window", (name, "engine_ms"), "bare GL",
                    (name, "bare_ms")))
    # A looping layer of a million sprites in computed mode against the same
    # layer on the CPU path: the engine's own CPU time (draw calls not passed
    # on), the drawing thread's whole CPU time and the frame's wall time, in a
    # 1x1 viewport and in the 1024x768 window.
    for window, where in ((0, "1x1"), (1, "1024x768")):
        name = f"BM_EffectsComputed/particles:1000000/window:{window}/iterations:12"
        for counter, label in (("own_ms", "own CPU"), ("thread_ms", "thread CPU"), ("frame_ms", "frame")):
            out.append(("Effects computed", f"1000000 sprites, {label}, {where}", (name, f"computed_{counter}"),
                        "CPU path", (name, f"cpu_{counter}")))
    # One step of an effect with colliders against the same step without: a
    # plane and four boxes, and a 256 x 256 height grid (goals: 1.5 and 3).
    for colliders, label in ((1, "plane and 4 boxes"), (2, "256 x 256 height grid")):
        out.append(("Effect collision", f"100000 particles, {label}", f"BM_EffectsCollision/colliders:{colliders}",
                    "no colliders", "BM_EffectsCollision/colliders:0"))
    return out


# Parts of a name that say how an entry was run, not what it measures.
RUN_SETTINGS = re.compile(r"/(min_time:[^/]+|real_time|manual_time|repeats:\d+|threads:\d+)")


def results(files):
    """Per entry name, the median over its runs of the real time in
    milliseconds ("time") and of each counter; the median aggregate instead
    where the program wrote aggregates."""
    runs = {}
    aggregated = {}
    for path in files:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                continue
            name = RUN_SETTINGS.sub("", b.get("run_name", b["name"]))
            values = {"time": b["real_time"] * TO_MS[b.get("time_unit", "ns")]}
            for key, value in b.items():
                if isinstance(value, (int, float)) and key not in values and key not in (
                        "real_time", "cpu_time", "iterations", "repetitions", "repetition_index",
                        "threads", "family_index", "per_family_instance_index"):
                    values[key] = value
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    aggregated[name] = values
            else:
                runs.setdefault(name, []).append(values)
    out = {}
    for name, values in runs.items():
        keys = set().union(*values)
        out[name] = {k: statistics.median(v[k] for v in values if k in v) for k in keys}
    out.update(aggregated)
    return out


# The JPEG files are 640 x 480: a rate in megapixels per second becomes the
# milliseconds of one decode.
JPEG_MEGAPIXELS = 640 * 480 / 1e6


def value(entries, source):
    name, field = source if isinstance(source, tuple) else (source, "time")
    v = entries.get(name, {}).get(field)
    if v is not None and field.endswith("MPix/s"):
        v = JPEG_MEGAPIXELS / v * 1e3 if v > 0 else None
    return v


def main(files):
    files = [f for f in files if os.path.exists(f)]
    if not files:
        print("\nNo benchmark results to compare.")
        return
    entries = results(files)
    rows = []
    for section, case, ours, peer, theirs in pairs(entries.keys()):
        a, b = value(entries, ours), value(entries, theirs)
        if a is None or b is None:
            continue
        rows.append((section, case, f"{a:.3f}", peer, f"{b:.3f}", f"{a / b:.2f}"))
    header = ("comparison", "case", "engine ms", "peer", "peer ms", "ratio")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    line = "  ".join("{:<%d}" % w if i in (0, 1, 3) else "{:>%d}" % w for i, w in enumerate(widths))
    print()
    print("== Engine against its peers (medians; ratio = engine / peer, below 1 the engine is faster)")
    print(line.format(*header))
    print(line.format(*("-" * w for w in widths)))
    for r in rows:
        print(line.format(*r))

    added = []
    for sprites, kind in ((1, "sprites"), (0, "quads")):
        for size in PARTICLE_SIZES:
            v = value(entries, (f"BM_EmitterFrame/particles:{size}/sprites:{sprites}", "added"))
            if v is not None:
                added.append(f"{size} {kind}: {v * 100:+.1f}%")
    if added:
        print()
        print("== Particle frames: the engine's extra CPU time on the drawing thread, share of the bare frame")
        print("  ".join(added))

    integration = [(size, value(entries, (f"BM_IntegrationOnly/{size}", "per_particle")))
                   for size in PARTICLE_SIZES]
    integration = [(size, v) for size, v in integration if v is not None]
    if integration:
        print()
        print("== Particle integration alone, ns per particle")
        print("  ".join(f"{size}: {v * 1e9:.2f}" for size, v in integration))

    effects = [(size, value(entries, (f"BM_EffectsUpdate/{size}", "per_particle")),
                value(entries, (f"BM_StreamBound/{size}", "per_particle")))
               for size in (1000, 10000, 100000, 1000000)]
    effects = [e for e in effects if e[1] is not None and e[2] is not None]
    if effects:
        print()
        print("== Effect layer step, ns per particle (update / stream bound of the same bytes = ratio)")
        print("  ".join(f"{size}: {u * 1e9:.2f} / {s * 1e9:.2f} = {u / s:.2f}" for size, u, s in effects))

    emitter = [(size, value(entries, (f"BM_EffectStep/{size}", "per_particle")),
                value(entries, (f"BM_EmitterStep/{size}", "per_particle")))
               for size in (10000, 100000, 1000000)]
    emitter = [e for e in emitter if e[1] is not None and e[2] is not None]
    if emitter:
        print()
        print("== Effect step against the emitter's doing the same work, ns per particle "
              "(effect / emitter = ratio; the emitter's time / the effect's = speed-up)")
        print("  ".join(f"{size}: {e * 1e9:.2f} / {m * 1e9:.2f} = {e / m:.2f} ({m / e:.1f}x)"
                        for size, e, m in emitter))

    calls = []
    for sprites, kind in ((1, "sprites"), (0, "quads")):
        for size in EFFECT_SIZES:
            entry = entries.get(f"BM_EffectsGlCalls/particles:{size}/sprites:{sprites}")
            if entry:
                calls.append(f"{size} {kind}: effect {entry['effect_calls']:.0f} ({entry['effect_draws']:.0f} draw), "
                             f"emitter {entry['emitter_calls']:.0f} ({entry['emitter_draws']:.0f} draw)")
    if calls:
        print()
        print("== Effects against the emitter: GL calls per frame (draw calls in brackets)")
        print("\n".join(calls))

    trails = entries.get("BM_EffectsTrails")
    if trails:
        print()
        print("== Effect trails, 10000 particles x 16 points: CPU per frame, draw calls per frame, vertices")
        print(f"{trails['trails_cpu_ms']:.3f} ms CPU ({trails['trails_ms']:.3f} ms wall; the vertex fill "
              f"{trails['fill_cpu_ms']:.3f} ms of it), "
              f"{trails['draw_calls']:.0f} draw call, {trails['vertices']:.0f} vertices, "
              f"{trails['particles']:.0f} particles")
    largest = [(kind, entries.get(f"BM_EffectsComputedLargest/computed:{flag}/iterations:1"))
               for kind, flag in (("computed", 1), ("CPU path", 0))]
    largest = [(kind, e) for kind, e in largest if e]
    if largest:
        print()
        print("== Effects: the most particles at 30 frames a second in the 1024x768 window (frame ms there)")
        print("  ".join(f"{kind}: {e['largest_30fps']:.0f} ({e['frame_ms_there']:.1f} ms)" for kind, e in largest))

    startup = entries.get("BM_StartupSteps/iterations:5")
    if startup:
        steps = ["managers", "window", "shaders", "font", "logo", "particles", "model", "frame_scene",
                 "frame_overlays", "frame_particles"]
        print()
        print("== Demo start-up to the first frame, ms (fresh processes)")
        print("  ".join(f"{s} {startup[s]:.1f}" for s in steps if s in startup)
              + f"  total {startup['time']:.1f}")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
