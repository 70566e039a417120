#!/usr/bin/env python3
"""Freeze what two independent disassemblers call a corpus of PowerPC words.

Decodes the corpus with GNU objdump for PowerPC (binutils-powerpc-linux-gnu) in four modes and with
LLVM's llvm-mc, normalises each answer to its bare mnemonic ("-" where the tool knows no instruction)
and writes one tab-separated line per word:

    word  objdump-e500-raw  objdump-e500mc-raw  objdump-e5500-raw  objdump-e500  llvm-mc-e500-spe

"raw" turns off objdump's simplified mnemonics; the plain e500 column keeps them (special-register,
trap, compare and rotate names). e500 knows SPE and embedded floating point, e500mc the classic
floating point, e5500 the 64-bit forms. The mnemonic tests read the table; rerun this script only
to change the corpus:

    apt-get install -y binutils-powerpc-linux-gnu    # llvm-mc comes with llvm-14
    Tools/oracle/mnemonic_oracle.py Tests/mnemonic/oracle_mnemonics.tsv
"""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

OBJDUMP = "powerpc-linux-gnu-objdump"
LLVM_MC_CANDIDATES = ["llvm-mc", "llvm-mc-14", "/usr/lib/llvm-14/bin/llvm-mc"]


def x_form(primary, d, a, b, xo, rc=0):
    return (primary << 26) | (d << 21) | (a << 16) | (b << 11) | (xo << 1) | rc


def spr_field(n):
    return ((n & 31) << 16) | ((n >> 5) << 11)


def corpus():
    words = []
    # Every opcode-4 extended opcode, with register fields that suit the one-, two- and
    # three-operand forms.
    for xo in range(2048):
        for d, a, b in ((3, 4, 5), (3, 4, 0), (3, 0, 5)):
            words.append((4 << 26) | (d << 21) | (a << 16) | (b << 11) | xo)
    # Every opcode-31 route, with and without Rc, and with each register field 0 in turn so that the
    # forms with reserved fields also get a word the tools accept.
    for xo in range(1024):
        for rc in (0, 1):
            words.append(x_form(31, 3, 4, 5, xo, rc))
        for d, a, b in ((0, 4, 5), (3, 0, 5), (3, 4, 0), (0, 0, 0)):
            for rc in (0, 1):
                words.append(x_form(31, d, a, b, xo, rc))
    # Every opcode-19 route: condition-bit fields and a branch-always for the register branches.
    for xo in range(1024):
        words.append(x_form(19, 1, 2, 3, xo))
        words.append(x_form(19, 20, 0, 0, xo))
        words.append(x_form(19, 0, 0, 0, xo))
    # Special registers in both directions.
    for spr in range(1024):
        words.append(x_form(31, 3, 0, 0, 339) | spr_field(spr))
        words.append(x_form(31, 3, 0, 0, 467) | spr_field(spr))
    # Conditional branches over every BO with the bits of field 0 and one beyond.
    for bo in range(32):
        for bi in (0, 1, 2, 3, 5):
            for form in range(4):
                words.append((16 << 26) | (bo << 21) | (bi << 16) | 0x40 | form)
            for xo in (16, 528):
                for lk in (0, 1):
                    words.append(x_form(19, bo, bi, 0, xo, lk))
    # Classic floating point: every extended opcode of both opcodes, so that the A forms see every
    # value of bits 10..6 as frC.
    for primary in (59, 63):
        for xo in range(1024):
            for rc in (0, 1):
                words.append(x_form(primary, 1, 2, 3, xo, rc))
            for d, a, b in ((1, 0, 3), (1, 2, 0), (0, 0, 0)):
                for rc in (0, 1):
                    words.append(x_form(primary, d, a, b, xo, rc))
    # 64-bit rotates: every value of bits 4..0 with small and large shift and mask fields.
    for low in range(32):
        for sh, mb in ((2, 0), (3, 20), (31, 31)):
            words.append((30 << 26) | (3 << 21) | (4 << 16) | (sh << 11) | (mb << 6) | low)
    # DE forms of opcodes 58 and 62: every operation and update bit.
    for primary in (58, 62):
        for low in range(16):
            for de in (0x008, 0xFFF):
                words.append((primary << 26) | (3 << 21) | (4 << 16) | (de << 4) | low)
    # D forms, multiple and the immediate arithmetic and logical forms, with rA 0 and not.
    for primary in list(range(7, 9)) + list(range(10, 16)) + list(range(24, 30)) + list(range(32, 56)):
        for a, imm in ((4, 0x0010), (0, 0xFFF0), (4, 0x8000)):
            words.append((primary << 26) | (3 << 21) | (a << 16) | imm)
    # 32-bit rotates over the mask fields that the simplified names tell apart.
    for primary in (20, 21, 23):
        for sh in (0, 2, 3, 4, 8, 12, 16, 24, 31):
            for mb, me in ((0, 31), (0, 29), (8, 31), (24, 31), (8, 27), (16, 23), (5, 3)):
                for rc in (0, 1):
                    words.append((primary << 26) | (4 << 21) | (3 << 16) | (sh << 11) | (mb << 6) |
                                 (me << 1) | rc)
    # Traps over every condition, and the compares with both lengths and a field.
    for to in range(32):
        words.append((3 << 26) | (to << 21) | (4 << 16) | 0x10)
        words.append((2 << 26) | (to << 21) | (4 << 16) | 0x10)
        words.append(x_form(31, to, 4, 5, 4))
        words.append(x_form(31, to, 4, 5, 68))
    for primary in (10, 11):
        for crf, l in ((0, 0), (7, 0), (0, 1)):
            words.append((primary << 26) | (crf << 23) | (l << 21) | (4 << 16) | 0x10)
    for xo in (0, 32):
        for crf, l in ((0, 0), (7, 0), (0, 1)):
            words.append(x_form(31, crf << 2 | l, 4, 5, xo))
    # Condition-register logical forms with equal and different bits.
    for xo in (33, 129, 193, 225, 257, 289, 417, 449):
        for d, a, b in ((1, 2, 3), (3, 3, 3), (1, 3, 3)):
            words.append(x_form(19, d, a, b, xo))
    # A seeded random sample of every primary opcode.
    rng = random.Random(6)
    for primary in range(64):
        for _ in range(48):
            words.append((primary << 26) | rng.getrandbits(26))
    seen = set()
    unique = []
    for w in words:
        if w not in seen:
            seen.add(w)
            unique.append(w)
    return unique


def normalise(text):
    text = text.strip()
    if not text or text.startswith(".long") or text.startswith("<"):
        return "-"
    name = text.split()[0]
    # Branch-prediction hints are not part of the name.
    return name.rstrip("+-")


def run_objdump(words, mode):
    with tempfile.NamedTemporaryFile(suffix=".bin", delete=False) as f:
        for w in words:
            f.write(w.to_bytes(4, "big"))
        path = f.name
    try:
        out = subprocess.run(
            [OBJDUMP, "-D", "-b", "binary", "-m", "powerpc:common", "-EB", "-M", mode, path],
            check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    names = ["-"] * len(words)
    line_re = re.compile(r"^\s*([0-9a-f]+):\t(?:[0-9a-f]{2} ){4}\t?(.*)$")
    for line in out.splitlines():
        m = line_re.match(line)
        if m:
            index = int(m.group(1), 16) // 4
            if index < len(words):
                names[index] = normalise(m.group(2))
    return names


def find_llvm_mc():
    for candidate in LLVM_MC_CANDIDATES:
        found = shutil.which(candidate) or (candidate if os.path.exists(candidate) else None)
        if found:
            return found
    sys.exit("llvm-mc not found")


def run_llvm(words):
    # One word per input line: a warning names the line of every word llvm-mc cannot decode, and
    # the decoded ones come out in order.
    text = "\n".join(" ".join("0x%02x" % b for b in w.to_bytes(4, "big")) for w in words) + "\n"
    proc = subprocess.run(
        [find_llvm_mc(), "--disassemble", "-triple=powerpc-unknown-linux-gnu", "-mcpu=e500", "-mattr=+spe"],
        input=text, capture_output=True, text=True)
    invalid = set()
    for line in proc.stderr.splitlines():
        m = re.match(r"<stdin>:(\d+):\d+: warning: invalid instruction encoding", line)
        if m:
            invalid.add(int(m.group(1)) - 1)
    decoded = [l for l in proc.stdout.splitlines() if l.strip() and not l.strip().startswith(".")]
    names = []
    it = iter(decoded)
    for i in range(len(words)):
        names.append("-" if i in invalid else normalise(next(it, "")))
    return names


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    words = corpus()
    columns = [run_objdump(words, "e500,raw"), run_objdump(words, "e500mc,raw"), run_objdump(words, "e5500,raw"),
               run_objdump(words, "e500"), run_llvm(words)]
    with open(sys.argv[1], "w") as out:
        out.write("# word\tobjdump-e500-raw\tobjdump-e500mc-raw\tobjdump-e5500-raw\tobjdump-e500\t"
                  "llvm-mc-e500-spe\n")
        for i, w in enumerate(words):
            out.write("%08x\t%s\n" % (w, "\t".join(c[i] for c in columns)))


if __name__ == "__main__":
    main()
