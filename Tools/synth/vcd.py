"""Captures as a Value Change Dump, the way simulators and open-source analyzer software write
them: a clock whose rising edges sample the states, and each signal listed only when it changes.

Two timings: "falling" changes the signals on the falling edge before the rising edge that
samples them (a registered bus seen by an analyzer); "zero-delay" changes them at the sampling
edge's own time stamp, after the clock, as a zero-delay simulation does. lahost samples both the
same: the values held before the edge's time stamp.
"""


# Identifier codes: printable characters but '#' and '$', which other readers take for a time or
# a keyword; then two of them.
_CODE_CHARS = [chr(c) for c in range(33, 127) if chr(c) not in "#$"]


def _code(index):
    n = len(_CODE_CHARS)
    if index < n:
        return _CODE_CHARS[index]
    return _CODE_CHARS[index // n - 1] + _CODE_CHARS[index % n]


def _value(width, value, code):
    if width == 1:
        return "%d%s" % (value & 1, code)
    return "b%s %s" % (format(value, "b"), code)


def write(clock, signals, states, timing="falling", half_period=3750, comment=None):
    """signals: [(scope path, name, width)]; states: [[value per signal]] in that order. The
    clock is the first variable, in the first signal's scope."""
    assert timing in ("falling", "zero-delay")
    lines = []
    if comment:
        lines += ["$comment", *("  " + c for c in comment.splitlines()), "$end"]
    lines += ["$version Tools/synth $end", "$timescale 1ps $end"]
    scope = []
    codes = {}
    declared = [(signals[0][0], clock, 1)] + list(signals)
    for index, (path, name, width) in enumerate(declared):
        parts = path.split(".")
        while scope and scope != parts[:len(scope)]:
            lines.append("$upscope $end")
            scope.pop()
        while len(scope) < len(parts):
            scope.append(parts[len(scope)])
            lines.append("$scope module %s $end" % scope[-1])
        code = _code(index)
        codes[name] = code
        select = " [%d:0]" % (width - 1) if width > 1 else ""
        lines.append("$var wire %d %s %s%s $end" % (width, code, name, select))
    lines += ["$upscope $end"] * len(scope)
    lines.append("$enddefinitions $end")
    clk = codes[clock]
    signal_codes = [codes[name] for _, name, _ in signals]
    widths = [width for _, _, width in signals]

    lines += ["#0", "$dumpvars", "0" + clk]
    lines += [_value(w, v, c) for w, v, c in zip(widths, states[0], signal_codes)]
    lines.append("$end")
    previous = states[0]
    for i, state in enumerate(states):
        rise, fall = (2 * i + 1) * half_period, (2 * i + 2) * half_period
        nxt = states[i + 1] if i + 1 < len(states) else state
        changes = [_value(w, n, c) for w, p, n, c in zip(widths, previous, nxt, signal_codes) if p != n]
        previous = nxt
        if timing == "zero-delay":
            lines += ["#%d" % rise, "1" + clk] + changes + ["#%d" % fall, "0" + clk]
        else:
            lines += ["#%d" % rise, "1" + clk, "#%d" % fall, "0" + clk] + changes
    return "\n".join(lines) + "\n"
