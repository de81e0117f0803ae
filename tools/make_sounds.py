#!/usr/bin/env python3
"""Synthesises the game's sound effects into assets/sounds as 16-bit mono WAV files.

Run from anywhere: python3 tools/make_sounds.py. Only the standard library is used and every
noise source is seeded, so the files come out byte for byte the same on any machine; the WAVs
are committed next to this script's output.

Each effect peaks at PEAK (about -8 dBFS), so that the mixer can play several at full volume
without clipping: the loudest moment of a level (a strike, a knock and a drop together) stays
below full scale. Volumes between effects are set in the scene, not here.
"""

import math
import os
import random
import struct
import wave

RATE = 22050
PEAK = 0.4
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")


def samples(seconds):
    return int(seconds * RATE)


def decay(t, seconds):
    """Exponential fall to 1/e after `seconds`."""
    return math.exp(-t / seconds)


def tone(freq, seconds, fall, phase=0.0):
    n = samples(seconds)
    return [math.sin(2 * math.pi * freq * i / RATE + phase) * decay(i / RATE, fall) for i in range(n)]


def sweep(start_hz, end_hz, seconds, fall):
    """A sine gliding from start_hz to end_hz; the phase is integrated so the glide is smooth."""
    n = samples(seconds)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        freq = start_hz + (end_hz - start_hz) * (t / seconds)
        phase += 2 * math.pi * freq / RATE
        out.append(math.sin(phase) * decay(t, fall))
    return out


def noise(seconds, fall, seed, smooth=0.0):
    """White noise, optionally low-passed by a one-pole filter (smooth in 0..1)."""
    rng = random.Random(seed)
    n = samples(seconds)
    out, last = [], 0.0
    for i in range(n):
        value = rng.uniform(-1, 1)
        last = smooth * last + (1 - smooth) * value
        out.append(last * decay(i / RATE, fall))
    return out


def bell(freq, seconds, fall, attack=0.004):
    """A struck bar: the fundamental with two inharmonic partials that die faster. The short
    attack keeps chimes round; knocks have none, their click is the point."""
    parts = [(1.0, 1.0, 1.0), (2.76, 0.35, 0.5), (5.4, 0.15, 0.25)]
    out = [0.0] * samples(seconds)
    for ratio, gain, fall_share in parts:
        for i, v in enumerate(tone(freq * ratio, seconds, fall * fall_share)):
            out[i] += gain * v * min(1.0, i / (attack * RATE))
    return out


def mix(*layers):
    """Sums (start_seconds, gain, signal) layers into one signal long enough for all."""
    length = max(samples(start) + len(sig) for start, _, sig in layers)
    out = [0.0] * length
    for start, gain, sig in layers:
        offset = samples(start)
        for i, v in enumerate(sig):
            out[offset + i] += gain * v
    return out


def fade_edges(sig, seconds=0.002):
    """Short ramps at both ends so no effect starts or stops with a click."""
    n = min(samples(seconds), len(sig) // 2)
    for i in range(n):
        sig[i] *= i / n
        sig[-1 - i] *= i / n
    return sig


def write(name, sig):
    sig = fade_edges(sig)
    top = max(abs(v) for v in sig) or 1.0
    frames = b"".join(struct.pack("<h", int(round(v / top * PEAK * 32767))) for v in sig)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(frames)


def effects():
    # The cue's tip on the ball: a hard click over a short low thump.
    yield "cue_strike", mix((0, 1.0, noise(0.03, 0.004, 1)), (0, 0.8, tone(190, 0.12, 0.03)))
    # The ball against a cushion: a soft, dull thud.
    yield "cushion_knock", mix(
        (0, 1.0, tone(110, 0.16, 0.05)), (0, 0.5, tone(230, 0.16, 0.03)),
        (0, 0.4, noise(0.05, 0.01, 2, smooth=0.85)))
    # The ball against a wooden obstacle: higher and drier than a cushion.
    yield "obstacle_knock", mix(
        (0, 1.0, tone(620, 0.1, 0.025)), (0, 0.5, tone(1480, 0.1, 0.012)),
        (0, 0.4, noise(0.02, 0.005, 3)))
    # A bumper's kick: a springy upward glide.
    yield "bumper", mix((0, 1.0, sweep(260, 720, 0.26, 0.09)), (0, 0.4, noise(0.02, 0.006, 4)))
    # The drop into a pocket: a hollow tube resonance...
    yield "pocket_drop", mix(
        (0, 1.0, tone(180, 0.35, 0.12)), (0, 0.6, tone(272, 0.35, 0.08)),
        (0, 0.5, noise(0.04, 0.01, 5, smooth=0.7)))
    # ...and the rattle of the ball settling in the cup: quick clacks, closer and softer. It
    # plays together with the drop, so it waits for the drop's first knock to pass.
    clacks = []
    start, gain = 0.12, 1.0
    for k in range(6):
        clacks.append((start, gain, mix((0, 1.0, tone(900 + 70 * k, 0.03, 0.006)),
                                        (0, 0.5, noise(0.01, 0.003, 10 + k)))))
        start += 0.07 * (0.75 ** k)
        gain *= 0.7
    yield "pocket_rattle", mix(*clacks)
    # A hazard: a low falling buzz that says something went wrong.
    buzz = []
    phase = 0.0
    for i in range(samples(0.4)):
        t = i / RATE
        phase += 2 * math.pi * (130 - 60 * t / 0.4) / RATE
        square = 1.0 if math.sin(phase) >= 0 else -1.0
        buzz.append(0.6 * square * (0.75 + 0.25 * math.sin(2 * math.pi * 18 * t)) * decay(t, 0.18))
    yield "hazard", buzz
    # A stage passed: two bright notes up a major third.
    yield "stage_passed", mix((0, 1.0, bell(1046.5, 0.45, 0.25)), (0.09, 1.0, bell(1318.5, 0.5, 0.3)))
    # A level won: a rising major arpeggio that rings out.
    notes = [523.25, 659.25, 783.99, 1046.5]
    yield "level_won", mix(*[(0.11 * k, 1.0, bell(f, 0.9 - 0.11 * k, 0.35)) for k, f in enumerate(notes)])
    # An attempt lost: two soft notes falling.
    yield "attempt_lost", mix((0, 1.0, bell(392.0, 0.5, 0.25)), (0.2, 1.0, bell(311.1, 0.6, 0.3)))
    # A second of the dead screen's countdown.
    yield "countdown_tick", mix((0, 1.0, tone(1200, 0.06, 0.01)), (0, 0.3, noise(0.01, 0.002, 20)))
    # A button press: a short soft click.
    yield "button_press", mix((0, 1.0, tone(700, 0.05, 0.008)), (0, 0.6, noise(0.012, 0.003, 21, smooth=0.5)))
    # A praise label popping up: a bubbly upward blip, after the drop has been heard.
    yield "praise_pop", mix((0.2, 1.0, sweep(420, 980, 0.12, 0.05)))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, sig in effects():
        write(name, sig)


if __name__ == "__main__":
    main()
