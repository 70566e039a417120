"""Local-bus states as the MPC85xx GPCM drives them, for captures the local-bus add-in decodes.
Each GPCM transaction moves one beat of the port's width: a word from a narrow device takes four
(8-bit) or two (16-bit) transactions at rising byte addresses. In multiplexed mode the address
goes out on LAD (DATA) while LALE is high and only LA27-LA31 have pins of their own, so the ADDR
label has five channels and every transaction starts with an address phase.

STAT: bit 0 write (1) or read (0), 1 external termination (active low), 2 address phase (LALE),
3-6 LWE0-LWE3 (active low, lane 0 is DATA bits 31-24), 7-14 CS0-CS7 (active low), 15 and 19 both
set for a data access (both clear for an instruction fetch), 20 a beat transfers.

The expected facts the model writes per state: address (or -), kind, port width, value. Kinds:
idle, wait, hold (multiplexed external hold: a wait without text), termination, address, fetch,
extension (an opcode beat that does not end a word), read, write.
"""

WRITE, NOT_TERMINATED, ADDRESS_PHASE, TRANSFER = 1 << 0, 1 << 1, 1 << 2, 1 << 20
LANES_SHIFT, CS_SHIFT = 3, 7
DATA_ACCESS = (1 << 15) | (1 << 19)


class GPCMBus:
    def __init__(self, widths, multiplexed=False, stat_channels=21):
        assert all(w in (8, 16, 32) for w in widths.values())
        self.widths = widths  # chip select -> port width in bits
        self.multiplexed = multiplexed
        self.stat_channels = stat_channels
        self.states = []
        self.expected = []  # (state, address or None, kind, port width, value or None)
        self.last_address = 0  # the address the last address-taking beat left

    # ---- states
    def _emit(self, kind, addr, data, stat, address=None, width=0, value=None):
        t = len(self.states)
        self.states.append((addr, data, stat))
        self.expected.append((t, address, kind, width, value))
        return t

    @staticmethod
    def _stat(cs, write=False, lanes=0xF, data=False, transfer=False, terminated=False,
              address_phase=False):
        value = (WRITE if write else 0) | (0 if terminated else NOT_TERMINATED)
        value |= ADDRESS_PHASE if address_phase else 0
        value |= (lanes & 0xF) << LANES_SHIFT
        value |= (0xFF & ~(1 << cs) if cs is not None else 0xFF) << CS_SHIFT
        value |= DATA_ACCESS if data else 0
        value |= TRANSFER if transfer else 0
        return value

    def _addr(self, address):
        return address & 0x1F if self.multiplexed else address

    def idle(self, count=1):
        for _ in range(count):
            self._emit("idle", 0, 0, self._stat(None, write=True))

    def address_only(self, cs, address, write=False):
        """An address phase that no beat follows (an address-only transaction)."""
        assert self.multiplexed
        self._emit("address", self._addr(address), address, self._stat(cs, write, address_phase=True))

    def _transaction(self, cs, address, write, data, beat, lanes, kind, value, waits, external):
        """One GPCM transaction: the address phase (multiplexed), its wait states, the beat.
        external: None, "hold" (the device holds the access off before the beat) or "beat" (the
        device ends the beat itself)."""
        port = self.widths[cs]
        if self.multiplexed:
            self._emit("address", self._addr(address), address, self._stat(cs, write, address_phase=True))
        held = external == "hold"
        if held:
            self._emit("hold" if self.multiplexed else "termination", self._addr(address), 0,
                       self._stat(cs, write, terminated=True))
        for _ in range(waits):
            # Only a wait after a hold reads as one: an internally timed wait state looks like a
            # selected device doing nothing.
            self._emit("wait" if held else "idle", self._addr(address), 0, self._stat(cs, write))
        stat = self._stat(cs, write, lanes, data, transfer=True, terminated=external == "beat")
        if external == "beat":
            assert not self.multiplexed
            # A beat the device ends takes no address of its own: it keeps the last one.
            return self._emit("termination", address, beat, stat, self.last_address)
        if self.multiplexed:
            address &= 0x1F  # the upper bits went out on LAD, which the listing does not take
        shown = address
        if kind == "fetch" and port < 32:
            if (address & 3) == 3 if port == 8 else (address & 2) != 0:
                shown = address & ~3
            else:
                kind = "extension"
        self.last_address = address
        return self._emit(kind, self._addr(address), beat, stat, shown, port, value)

    @staticmethod
    def _spread(lane_value, port):
        """DATA of a narrow beat: the port's lanes at the top, repeated over the lanes the device
        leaves alone so that the value reads the same from either end."""
        value = 0
        for k in range(32 // port):
            value |= lane_value << (k * port)
        return value

    def fetch(self, cs, address, memory, words=1, waits=0, external=None, gap=0):
        """Instruction words from address (word aligned); memory(address) gives the big-endian
        word the device holds there."""
        port = self.widths[cs]
        step = port // 8
        for w in range(words):
            a = address + 4 * w
            word = memory(a)
            for b in range(0, 4, step):
                part = (word >> (8 * (4 - b - step))) & ((1 << port) - 1)
                self._transaction(cs, a + b, False, False, self._spread(part, port), 0xF, "fetch", word,
                                  waits, external)
                self.idle(gap)

    def data(self, cs, address, value, size, write=False, waits=0, external=None, gap=0):
        """A load or store of size bytes (1, 2, 4, naturally aligned) at address, big endian,
        split into the port's beats. Each beat's value is the port-wide value it carries."""
        port = self.widths[cs]
        pbytes = port // 8
        step = min(pbytes, size)
        for b in range(0, size, step):
            a = address + b
            part = (value >> (8 * (size - b - step))) & ((1 << (8 * step)) - 1)
            lane = (a & 3) % pbytes  # first lane of the port that the beat uses
            port_value = part << (8 * (pbytes - lane - step))
            lanes = 0xF & ~(((1 << step) - 1) << lane) if write else 0xF
            beat = port_value if port == 32 else self._spread(port_value, port)
            self._transaction(cs, a, write, True, beat, lanes, "write" if write else "read", port_value,
                              waits, external)
            self.idle(gap)

    # ---- output
    def csv(self, comment=None):
        lines = ["# " + c for c in comment.splitlines()] if comment else []
        lines.append("State,ADDR:%d,DATA:32,STAT:%d" % (5 if self.multiplexed else 32, self.stat_channels))
        for i, (addr, data, stat) in enumerate(self.states):
            lines.append("%X,%0*X,%08X,%06X" % (i, 2 if self.multiplexed else 8, addr, data, stat))
        return "\n".join(lines) + "\n"

    def vcd(self, comment=None):
        """The capture as a zero-delay simulation dumps it, sampled by clk."""
        import vcd
        signals = [("board.lbc", "ADDR", 5 if self.multiplexed else 32), ("board.lbc", "DATA", 32),
                   ("board.lbc", "STAT", self.stat_channels)]
        return vcd.write("clk", signals, [list(s) for s in self.states], timing="zero-delay", comment=comment)

    def expected_tsv(self):
        """One line per state: number, address the listing shows (or -), kind, port width, the
        port-wide value of a data beat or the word of a fetch (or -)."""
        rows = []
        for t, address, kind, width, value in self.expected:
            rows.append("%d\t%s\t%s\t%d\t%s\n" % (t, "-" if address is None else "%08X" % address, kind, width,
                                                   "-" if value is None else "%08X" % value))
        return "".join(rows)
