#!/usr/bin/env python3
"""Writes seeded GBK text files for the benchmarks: common Chinese characters with a
skewed frequency, full-width punctuation, a little ASCII and CR LF line breaks.

    make_corpus.py OUT_FOLDER COUNT SIZE_BYTES [SEED]

writes OUT_FOLDER/f0000.txt ... of about SIZE_BYTES each."""
import os
import random
import sys


def alphabet():
    chars = []
    for lead in range(0xB0, 0xD8):  # level-1 ideographs, most common first
        for trail in range(0xA1, 0xFF):
            try:
                bytes([lead, trail]).decode("gbk")
            except UnicodeDecodeError:
                continue
            chars.append(bytes([lead, trail]))
    return chars


def main():
    folder, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 2011)
    chars = alphabet()
    weights = [1.0 / (rank + 10) for rank in range(len(chars))]  # Zipf-like
    punctuation = ["，", "。", "、", "；", "：", "！", "？", "“", "”"]
    punctuation = [p.encode("gbk") for p in punctuation]
    os.makedirs(folder, exist_ok=True)
    for index in range(count):
        parts, length = [], 0
        while length < size:
            line = rng.choices(chars, weights, k=rng.randint(20, 60))
            for at in sorted(rng.sample(range(len(line)), 3)):
                line[at] = rng.choice(punctuation)
            if rng.random() < 0.1:
                line.append(b" Vorlane 2011 ")
            chunk = b"".join(line) + b"\r\n"
            parts.append(chunk)
            length += len(chunk)
        with open(os.path.join(folder, "f%04d.txt" % index), "wb") as out:
            out.write(b"".join(parts)[:size])


if __name__ == "__main__":
    main()
