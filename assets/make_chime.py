#!/usr/bin/env python3
"""Makes the start-up chime: three soft bell notes, about 2.1 s, written as a
Microsoft ADPCM WAVE file (mono, 22,050 Hz, 4 bits, 512-byte blocks).

Standard library only; the output is byte-for-byte reproducible, so the committed
startup.wav can always be checked against this script:

    python3 assets/make_chime.py assets/startup.wav
"""

import math
import struct
import sys

SAMPLE_RATE = 22050
FRAME_COUNT = 46806  # 2.12 s
BLOCK_ALIGN = 512
SAMPLES_PER_BLOCK = 1012  # two in the block header, two per data byte after it
HEADER_BYTES = 7

# The seven predictor coefficient pairs every decoder knows; they are written into
# the "fmt " chunk as well.
COEFFICIENTS = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]
ADAPTATION = [230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230]
MIN_DELTA = 16

# Notes of the chime: start time in seconds and fundamental in Hz (E5, G5, C6).
NOTES = [(0.00, 659.26), (0.26, 783.99), (0.52, 1046.50)]
# Bell partials: frequency ratio, relative level, decay time constant in seconds.
# Mostly fundamental and octave keeps it soft; the small inharmonic partial gives
# the bell its shimmer without sounding metallic.
PARTIALS = [(1.0, 1.00, 0.75), (2.0, 0.28, 0.40), (2.76, 0.07, 0.22), (4.07, 0.025, 0.12)]
ATTACK_SECONDS = 0.008
FADE_SECONDS = 0.35
PEAK = 0.33  # of full scale: about -10 dBFS, quiet next to other system sounds

TITLE = "Vorlane start-up chime"
SOFTWARE = "Vorlane"
COMMENT = "Three soft bell notes, E5 G5 C6, made by assets/make_chime.py"


def synthesize():
    """Returns FRAME_COUNT float samples in [-PEAK, PEAK]."""
    mix = [0.0] * FRAME_COUNT
    for start, frequency in NOTES:
        first = int(round(start * SAMPLE_RATE))
        for index in range(first, FRAME_COUNT):
            t = (index - first) / SAMPLE_RATE
            value = 0.0
            for ratio, level, decay in PARTIALS:
                value += level * math.exp(-t / decay) * math.sin(2 * math.pi * frequency * ratio * t)
            if t < ATTACK_SECONDS:
                value *= 0.5 - 0.5 * math.cos(math.pi * t / ATTACK_SECONDS)
            mix[index] += value
    fade_from = FRAME_COUNT - int(FADE_SECONDS * SAMPLE_RATE)
    for index in range(fade_from, FRAME_COUNT):
        x = (index - fade_from) / (FRAME_COUNT - 1 - fade_from)
        mix[index] *= 0.5 + 0.5 * math.cos(math.pi * x)
    peak = max(abs(v) for v in mix)
    return [v * PEAK / peak for v in mix]


def to_pcm16(samples):
    return [max(-32768, min(32767, int(round(v * 32767)))) for v in samples]


def clamp16(value):
    return max(-32768, min(32767, value))


def encode_samples(samples, predictor, delta):
    """Encodes samples[2:] after a header holding samples[0] and samples[1].
    Returns (nibbles, squared error). The reconstruction follows the decoder exactly,
    so the encoder predicts from what the listener will hear."""
    coef1, coef2 = COEFFICIENTS[predictor]
    older, newer = samples[0], samples[1]
    nibbles = []
    error = 0
    for sample in samples[2:]:
        predicted = (newer * coef1 + older * coef2) >> 8
        difference = sample - predicted
        # Round to the nearest step, halves away from zero.
        if difference >= 0:
            code = (difference + delta // 2) // delta
        else:
            code = -((-difference + delta // 2) // delta)
        code = max(-8, min(7, code))
        decoded = clamp16(predicted + code * delta)
        nibble = code & 0x0F
        delta = max(MIN_DELTA, (ADAPTATION[nibble] * delta) >> 8)
        error += (sample - decoded) ** 2
        nibbles.append(nibble)
        older, newer = newer, decoded
    return nibbles, error


def encode_block(samples):
    """One block: the predictor and starting step that give the least error win."""
    if len(samples) < 2:
        samples = samples + [0] * (2 - len(samples))
    best = None
    first_step = max(MIN_DELTA, abs(samples[1] - samples[0]))
    candidates = sorted({MIN_DELTA, first_step // 2, first_step, first_step * 2, 64, 256})
    for predictor in range(len(COEFFICIENTS)):
        for delta in candidates:
            delta = max(MIN_DELTA, min(32767, delta))
            nibbles, error = encode_samples(samples, predictor, delta)
            if best is None or error < best[0]:
                best = (error, predictor, delta, nibbles)
    _, predictor, delta, nibbles = best
    # Every block is whole: decoders count samples in whole blocks, and the "fact"
    # chunk says how many of the last block's samples belong to the clip.
    nibbles += [0] * (2 * (BLOCK_ALIGN - HEADER_BYTES) - len(nibbles))
    block = struct.pack("<Bhhh", predictor, delta, samples[1], samples[0])
    block += bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, len(nibbles), 2))
    return block


def decode(data, frame_count):
    """Reference decoder, used to check the encoder's work before writing."""
    out = []
    for offset in range(0, len(data), BLOCK_ALIGN):
        block = data[offset : offset + BLOCK_ALIGN]
        predictor, delta, newer, older = struct.unpack_from("<Bhhh", block)
        coef1, coef2 = COEFFICIENTS[predictor]
        out += [older, newer]
        for byte in block[HEADER_BYTES:]:
            for nibble in (byte >> 4, byte & 0x0F):
                code = nibble - 16 if nibble & 8 else nibble
                predicted = (newer * coef1 + older * coef2) >> 8
                decoded = clamp16(predicted + code * delta)
                delta = max(MIN_DELTA, (ADAPTATION[nibble] * delta) >> 8)
                out.append(decoded)
                older, newer = newer, decoded
    return out[:frame_count]


def chunk(tag, payload):
    padded = payload + (b"\0" if len(payload) % 2 else b"")
    return tag + struct.pack("<I", len(payload)) + padded


def info_text(text):
    return text.encode("ascii") + b"\0"


def wave_file(data):
    average_bytes = SAMPLE_RATE * BLOCK_ALIGN // SAMPLES_PER_BLOCK
    fmt = struct.pack("<HHIIHH", 2, 1, SAMPLE_RATE, average_bytes, BLOCK_ALIGN, 4)
    fmt += struct.pack("<HHH", 32, SAMPLES_PER_BLOCK, len(COEFFICIENTS))
    fmt += b"".join(struct.pack("<hh", a, b) for a, b in COEFFICIENTS)
    info = b"INFO"
    info += chunk(b"INAM", info_text(TITLE))
    info += chunk(b"ISFT", info_text(SOFTWARE))
    info += chunk(b"ICMT", info_text(COMMENT))
    body = b"WAVE"
    body += chunk(b"fmt ", fmt)
    body += chunk(b"fact", struct.pack("<I", FRAME_COUNT))
    body += chunk(b"LIST", info)
    body += chunk(b"data", data)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_chime.py OUTPUT.wav")
    pcm = to_pcm16(synthesize())
    data = b"".join(
        encode_block(pcm[i : i + SAMPLES_PER_BLOCK]) for i in range(0, FRAME_COUNT, SAMPLES_PER_BLOCK)
    )
    decoded = decode(data, FRAME_COUNT)
    signal = sum(s * s for s in pcm)
    noise = sum((a - b) ** 2 for a, b in zip(pcm, decoded))
    snr = 10 * math.log10(signal / max(noise, 1))
    if len(decoded) != FRAME_COUNT or snr < 20:
        sys.exit(f"encoder check failed: {len(decoded)} frames, {snr:.1f} dB")
    with open(sys.argv[1], "wb") as out:
        out.write(wave_file(data))
    print(f"{sys.argv[1]}: {FRAME_COUNT} frames, {len(data)} data bytes, SNR {snr:.1f} dB")


if __name__ == "__main__":
    main()
