"""Synthesises the two pouring sounds, poursol.wav (grains of powder running
out of a box) and pourliq.wav (liquid running out of a bottle), as 16-bit
mono WAV files that loop without a seam: every event, envelope and filter
is periodic over the length of the file, so the last sample runs on into
the first."""

import math
import os
import random
import struct
import wave

from areas import SOURCE_DIR

RATE = 22050
SECONDS = 2.0
N = int(RATE * SECONDS)
PEAK = 0.5  # -6 dBFS


def add_event(buffer, start, samples):
    """Adds an event at start, wrapping its tail round to the beginning."""
    for i, v in enumerate(samples):
        buffer[(start + i) % N] += v


def periodic_lowpass(signal, cutoff):
    """One-pole low-pass run over the loop twice, keeping the second pass, so
    that the filter's state at the end matches its state at the start."""
    a = math.exp(-2 * math.pi * cutoff / RATE)
    y = 0.0
    out = [0.0] * N
    for lap in range(2):
        for i, x in enumerate(signal):
            y = (1 - a) * x + a * y
            if lap:
                out[i] = y
    return out


def periodic_highpass(signal, cutoff):
    low = periodic_lowpass(signal, cutoff)
    return [x - l for x, l in zip(signal, low)]


def wobble(rng, depth, cycles):
    """A slow periodic swell: a few sines with whole numbers of cycles per loop."""
    parts = [(rng.choice(cycles), rng.uniform(0, 2 * math.pi), rng.uniform(0.5, 1)) for _ in range(3)]
    total = sum(w for _, _, w in parts)
    return [1 + depth * sum(w * math.sin(2 * math.pi * c * i / N + p) for c, p, w in parts) / total
            for i in range(N)]


def grain(rng):
    """One grain hitting the others: a few milliseconds of decaying crackle."""
    length = int(RATE * rng.uniform(0.002, 0.007))
    level = rng.uniform(0.2, 1.0) ** 2
    decay = rng.uniform(3, 7) / length
    return [level * rng.uniform(-1, 1) * math.exp(-decay * i) for i in range(length)]


def bubble(rng, low, high):
    """A bubble: a short sine whose pitch rises as it collapses."""
    length = int(RATE * rng.uniform(0.015, 0.05))
    f0 = rng.uniform(low, high)
    rise = rng.uniform(0.5, 2.5)
    level = rng.uniform(0.3, 1.0)
    phase, out = 0.0, []
    for i in range(length):
        t = i / length
        phase += 2 * math.pi * f0 * (1 + rise * t) / RATE
        attack = min(1.0, i / (0.002 * RATE))
        out.append(level * attack * math.exp(-4 * t) * math.sin(phase))
    return out


def normalised(signal):
    mean = sum(signal) / N
    signal = [x - mean for x in signal]
    scale = PEAK / max(abs(x) for x in signal)
    return [x * scale for x in signal]


def powder(rng):
    signal = [0.0] * N
    for _ in range(int(SECONDS * 900)):
        add_event(signal, rng.randrange(N), grain(rng))
    hiss = periodic_highpass([rng.uniform(-1, 1) for _ in range(N)], 2500)
    signal = [s + 0.08 * h for s, h in zip(signal, hiss)]
    swell = wobble(rng, 0.35, (2, 3, 5, 7))
    return normalised(periodic_highpass([s * w for s, w in zip(signal, swell)], 400))


def liquid(rng):
    signal = [0.0] * N
    # The stream itself: a rushing band of noise.
    noise = [rng.uniform(-1, 1) for _ in range(N)]
    rush = periodic_lowpass(periodic_highpass(noise, 300), 1800)
    swell = wobble(rng, 0.3, (3, 4, 5))
    signal = [0.7 * r * w for r, w in zip(rush, swell)]
    # Many small bubbles where it lands, and the glug of air into the bottle.
    for _ in range(int(SECONDS * 90)):
        add_event(signal, rng.randrange(N), [0.25 * v for v in bubble(rng, 400, 1500)])
    glugs = 7
    for k in range(glugs):
        start = int(N * (k + rng.uniform(-0.15, 0.15)) / glugs) % N
        add_event(signal, start, [0.6 * v for v in bubble(rng, 150, 280)])
    return normalised(periodic_highpass(signal, 120))


def write_wav(path, signal):
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", round(x * 32767)) for x in signal))


def main():
    out = os.path.join(SOURCE_DIR, "resources")
    write_wav(os.path.join(out, "poursol.wav"), powder(random.Random(1)))
    write_wav(os.path.join(out, "pourliq.wav"), liquid(random.Random(2)))
    print("wrote poursol.wav and pourliq.wav")


if __name__ == "__main__":
    main()
