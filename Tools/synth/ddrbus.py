"""DDR SDRAM bus states as an MPC85xx DDR controller drives them, for captures the memory-bus
add-in decodes. Commands and data sit on separate pins, so a command may share its state with a
data beat of an earlier burst; the timeline below keeps both.

STAT: bits 0-7 write lane masks (1 = lane not written), 8 command enable, 9-10 bank, 11-13
RAS#/CAS#/WE#, 14-17 CS0#-CS3# (active low), 19-24 MSRCID.
"""

ACTIVATE, WRITE, READ, BURST_TERMINATE, NOP = 3, 4, 5, 6, 7
MSRCID_DATA = 0x31


class Geometry:
    def __init__(self, row_bits=13, column_bits=10):
        assert 12 <= row_bits <= 14 and 8 <= column_bits <= 11
        self.row_bits = row_bits
        self.column_bits = column_bits

    def split(self, linear):
        """Linear address within the chip select's memory -> (row, bank, column)."""
        c = self.column_bits
        column = (linear >> 3) & ((1 << c) - 1)
        bank = (linear >> (c + 3)) & 3
        row = (linear >> (c + 5)) & ((1 << self.row_bits) - 1)
        assert linear >> (c + 5 + self.row_bits) == 0, "address beyond the chip select's memory"
        return row, bank, column

    def column_pins(self, column, auto_precharge=False):
        """The column as the address pins carry it: A10 is auto-precharge, so with 11 column bits
        column bit 10 moves to A11."""
        if self.column_bits == 11:
            pins = (column & 0x3FF) | ((column & 0x400) << 1)
        else:
            pins = column
        return pins | (0x400 if auto_precharge else 0)


class DDRBus:
    def __init__(self, geometries, cas_index=1, burst_beats=4, interleaved=False, registered=False,
                 msrcid=False, stat_channels=25):
        self.geometries = geometries  # chip select -> Geometry
        self.read_distance = cas_index + 3 + (2 if registered else 0)
        self.write_distance = 4 if registered else 2
        self.burst_beats = burst_beats
        self.interleaved = interleaved
        self.msrcid = msrcid
        self.stat_channels = stat_channels
        self.states = []
        self.open_rows = {}  # (cs, bank) -> row
        self.expected = []   # (state, linear address, 'read'|'write'|'fetch')
        self.now = 0         # next free command slot

    # ---- timeline
    def _state(self, t):
        while len(self.states) <= t:
            self.states.append({"ADDR": 0, "R_DATA_LS": 0, "R_DATA_MS": 0, "W_DATA_LS": 0,
                                "W_DATA_MS": 0, "cmd": None, "lanes": 0xFF, "msrcid": 0})
        return self.states[t]

    def _command(self, t, command, cs, bank, pins, msrcid=0):
        s = self._state(t)
        assert s["cmd"] is None, "two commands in state %d" % t
        s["cmd"] = (command, cs, bank)
        s["ADDR"] = pins
        s["msrcid"] = msrcid

    def idle(self, count=1):
        self._state(self.now + count - 1)
        self.now += count

    def order(self, start_position):
        n = self.burst_beats
        if self.interleaved:
            return [start_position ^ i for i in range(n)]
        base = start_position & ~(n - 1)
        return [base | ((start_position + i) % n) for i in range(n)]

    def access(self, cs, linear, kind, memory=None, data=None, lanes=0x00, gap=1, msrcid=None,
               auto_precharge=False, beat_pins=None, terminate_after=None):
        """A burst at linear (8-byte aligned) of kind 'fetch', 'read' or 'write'. The data of each
        beat comes from data (a list of 64-bit values) or from memory (address -> 64-bit value).
        terminate_after=n issues a BURST TERMINATE n states after the command, which leaves the
        burst its first n beats. Returns the state of the command."""
        g = self.geometries[cs]
        row, bank, column = g.split(linear)
        if msrcid is None:
            msrcid = (MSRCID_DATA if kind != "fetch" else 0) if self.msrcid else 0
        t = self.now
        if self.open_rows.get((cs, bank)) != row:
            self._command(t, ACTIVATE, cs, bank, row)
            self.open_rows[(cs, bank)] = row
            t += 3  # ACTIVATE to READ or WRITE
        command = WRITE if kind == "write" else READ
        self._command(t, command, cs, bank, g.column_pins(column, auto_precharge), msrcid)
        distance = self.write_distance if kind == "write" else self.read_distance
        block = linear & ~((self.burst_beats * 8) - 1)
        start = (linear >> 3) & (self.burst_beats - 1)
        positions = self.order(start)
        if terminate_after is not None:
            assert 1 <= terminate_after < self.burst_beats
            self._command(t + terminate_after, BURST_TERMINATE, cs, 0, 0)
            positions = positions[:terminate_after]
        for i, position in enumerate(positions):
            address = block | (position << 3)
            value = data[i] if data is not None else memory(address)
            s = self._state(t + distance + i)
            # The data pins carry one beat per state: a burst may follow another, never overlap it.
            assert not s.get("beat"), "two data beats in state %d" % (t + distance + i)
            s["beat"] = True
            if beat_pins is not None and beat_pins[i] is not None:
                assert s["cmd"] is None
                s["ADDR"] = beat_pins[i]
            if kind == "write":
                s["W_DATA_MS"], s["W_DATA_LS"] = value >> 32, value & 0xFFFFFFFF
                beat_lanes = lanes[i] if isinstance(lanes, list) else lanes
                s["lanes"] = beat_lanes
                offset = {0x00: 0, 0x0F: 0, 0xF0: 4, 0x3F: 0, 0xCF: 2, 0xF3: 4, 0xFC: 6,
                          0x7F: 0, 0xBF: 1, 0xDF: 2, 0xEF: 3, 0xF7: 4, 0xFB: 5, 0xFD: 6, 0xFE: 7}.get(beat_lanes, 0)
            else:
                s["R_DATA_MS"], s["R_DATA_LS"] = value >> 32, value & 0xFFFFFFFF
                offset = 0
            self.expected.append((t + distance + i, address + offset, kind))
        self.now = t + gap
        return t

    def burst_end(self):
        """The state after the last data beat scheduled so far."""
        return max(state for state, _, _ in self.expected) + 1 if self.expected else self.now

    def settle(self, extra=2):
        """Move the command slot past every scheduled beat."""
        self.now = max(self.now, self.burst_end()) + extra
        self._state(self.now - 1)

    def burst_terminate(self, t, cs=0):
        self._command(t, BURST_TERMINATE, cs, 0, 0)

    # ---- output
    def stat(self, s):
        value = s["lanes"] & 0xFF
        cs_lines = 0xF
        command = s["cmd"]
        if command is not None:
            code, cs, bank = command
            value |= 1 << 8
            value |= bank << 9
            value |= code << 11
            cs_lines &= ~(1 << cs)
        else:
            value |= NOP << 11
        value |= cs_lines << 14
        if self.stat_channels >= 25:
            value |= s["msrcid"] << 19
        return value

    def csv(self, comment=None):
        lines = []
        if comment:
            lines += ["# " + c for c in comment.splitlines()]
        lines.append("State,ADDR:14,R_DATA_LS:32,R_DATA_MS:32,W_DATA_LS:32,W_DATA_MS:32,STAT:%d"
                     % self.stat_channels)
        for i, s in enumerate(self.states):
            lines.append("%X,%04X,%08X,%08X,%08X,%08X,%07X" % (
                i, s["ADDR"] & 0x3FFF, s["R_DATA_LS"], s["R_DATA_MS"], s["W_DATA_LS"],
                s["W_DATA_MS"], self.stat(s)))
        return "\n".join(lines) + "\n"

    # STAT's pins as a logic analyzer probes them, most significant first: (name, width).
    STAT_PINS = (("MSRCID", 6), ("NC", 1), ("MCS_B", 4), ("MRAS_B", 1), ("MCAS_B", 1), ("MWE_B", 1),
                 ("MBA", 2), ("CMDEN", 1), ("MDM", 8))

    def vcd(self, comment=None):
        """The capture as a VCD sampled by MCK, STAT as its separate pins (NC is a probe channel
        left unconnected); lahost joins them with --label STAT=MSRCID,NC,MCS_B,..."""
        import vcd
        assert self.stat_channels == 25
        buses = [("ADDR", 14), ("R_DATA_LS", 32), ("R_DATA_MS", 32), ("W_DATA_LS", 32), ("W_DATA_MS", 32)]
        signals = [("board.ddr", name, width) for name, width in buses + list(self.STAT_PINS)]
        states = []
        for s in self.states:
            row = [s["ADDR"] & 0x3FFF, s["R_DATA_LS"], s["R_DATA_MS"], s["W_DATA_LS"], s["W_DATA_MS"]]
            stat, shift = self.stat(s), 25
            for _, width in self.STAT_PINS:
                shift -= width
                row.append((stat >> shift) & ((1 << width) - 1))
            states.append(row)
        return vcd.write("MCK", signals, states, timing="falling", comment=comment)

    def expected_tsv(self):
        return "".join("%d\t%08X\t%s\n" % e for e in sorted(self.expected))


def read_elf_sections(path):
    """Allocated PROGBITS sections of a 32-bit ELF: [(address, bytes)], either byte order."""
    import struct
    data = open(path, "rb").read()
    assert data[:4] == b"\x7fELF" and data[4] == 1
    e = "<" if data[5] == 1 else ">"
    shoff, = struct.unpack_from(e + "I", data, 32)
    shentsize, shnum = struct.unpack_from(e + "HH", data, 46)
    sections = []
    for i in range(shnum):
        name, stype, flags, addr, offset, size = struct.unpack_from(e + "IIIIII", data, shoff + i * shentsize)
        if stype == 1 and flags & 2 and size:
            sections.append((addr, data[offset:offset + size], e))
    return sections


def memory_of(sections, fill=0):
    """address -> the big-endian 64-bit double word the bus carries at that address."""
    def read(address):
        value = 0
        for k in range(8):
            byte = fill
            for base, content, _ in sections:
                if base <= address + k < base + len(content):
                    byte = content[address + k - base]
            value = (value << 8) | byte
        return value
    return read
