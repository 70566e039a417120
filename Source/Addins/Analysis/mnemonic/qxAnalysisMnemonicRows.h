// The decoder's knowledge as rows: one row per instruction form, the dispatch tables built from the
// rows at compile time. Inside the decoder only.
//
// Every primary opcode has an extended field (bits 10..0 for opcodes 4, 19, 31, 59 and 63, a few low
// bits for some others, none for most). A row claims the values of that field whose bits under its
// mask equal its value; no two rows may claim one value.
#pragma once

#include "qxAnalysisMnemonicDecoder.h"

#include <cstdint>
#include <string_view>

namespace qxMnemonic
{

// Operand layouts, named by their operands in printed order. Each starts by setting the line to the
// operand column; every one but E and MO then starts with a blank.
enum class Pattern : uint8_t
{
    rD,
    rD_rA,
    rD_rB,
    rD_rA_rB,
    rA_rS,
    rA_rB,
    rA_rS_rB,
    rA_rS_SH,
    rD_rA_IMM,
    rD_rA_NB,
    rA_rS_IMM,
    rD_IMM,
    rA_IMM,
    rD_SIMM,
    rD_rA_UIMM,
    rD_rB_UIMM,
    rD_UIMM_rB,
    rD_D_rA,
    rD_DE_rA,
    frD_D_rA,
    frD_DE_rA,
    rD_UIMM8_rA,
    rD_UIMM4_rA,
    rD_UIMM2_rA,
    frD,
    frD_frB,
    frD_frA_frB,
    frD_frA_frC,
    frD_frA_frC_frB,
    frD_rA_rB,
    FM_frB,
    crfD,
    crfD_crfS,
    crfD_IMM,
    crfD_rA_rB,
    crfD_frA_frB,
    crfD_L_rA_rB,
    crfD_rA_IMM,
    crfD_L_rA_IMM,
    crbD,
    crbD_crbA,
    crbD_crbA_crbB,
    rD_rA_rB_crb,
    rD_rA_rB_crfS,
    rA_rS_SH_MB_ME,
    rA_rS_rB_MB_ME,
    rA_rS_sh_mb,
    rA_rS_rB_mb,
    TO_rA_rB,
    TO_rA_IMM,
    CT_rA_rB,
    MO,
    E,
    SPR_rS,
    rD_SPR,
    FXM_rS,
    BO_BI,
    BO_BI_T,
    Zero_T,
    T,
    Zero,
    // Composites: the subtract forms' operand order and magnitude, sradi's six-bit amount, and the
    // rotate and insert names' values n and b, which the handler computes.
    rD_rB_rA,
    rD_rA_NegIMM,
    rA_rS_sh,
    rA_rS_n,
    rA_rS_n_b,
    Count,
    // Not a layout: the mnemonic alone, without moving to the operand column.
    None = Count,
};

// The route a row belongs to: the name callers see and the class every word of it is marked with,
// also when it prints "illegal opcode".
struct Route
{
    std::string_view name;
    InstructionClass instructionClass;
};

// What bit 0 (Rc) does. Clear and Set narrow the row's claim: the other value of the bit is left to
// the route's "illegal opcode".
enum class Rc : uint8_t
{
    NotLooked,
    Record, // "." after the name when set
    Clear,
    Set,
};

// A check of fields outside the extended field; a word that fails it prints "illegal opcode".
enum class Check : uint8_t
{
    None,
    RbZero,     // bits 15..11
    RaZero,     // bits 20..16
    CrfLowZero, // bits 22..21, the low bits of a register field that holds a condition field
};

// When a simplified name replaces the row's name (its group being on together with Enable).
enum class Test : uint8_t
{
    None,
    RecordClear,
    RsIsRb,            // and no record
    WholeMask,         // MB 0 and ME 31, and no record
    LClear,            // the compare's L bit, bit 21
    AllFields,         // FXM 0xFF
    AIsB,              // crbA = crbB
    AllSame,           // crbD = crbA = crbB
    NegativeImmediate, // bit 15
};

struct Simplified
{
    std::u16string_view name;
    Pattern pattern = Pattern::None;
    uint32_t group = 0;
    Test test = Test::None;
};

struct Entry;
class Printer;
// The logic a row needs beyond its name and pattern; it prints the whole line from the row's entry.
using Handler = void (*)(Printer& out, const Entry& entry, uint32_t word);

struct Row
{
    uint64_t primaries; // one bit per primary opcode the row stands for
    uint16_t value;     // over the primary's extended field
    uint16_t mask;
    std::u16string_view name; // the name printed, Rc's "." aside
    Pattern pattern;
    const Route* route;
    Rc rc = Rc::NotLooked;
    Check check = Check::None;
    Simplified simplified = {};
    Handler handler = nullptr;
    // Whether the row has a handler, for the tables built at compile time: under the sanitizers a
    // function's address compared with null is no constant.
    bool handled = false;
    // The route covers only the values the row claims, not the rest of their group (see GroupMaskOf).
    bool alone = false;

    constexpr Row Simplify(Simplified form) const
    {
        Row row = *this;
        row.simplified = form;
        return row;
    }
    constexpr Row Handle(Handler logic) const
    {
        Row row = *this;
        row.handler = logic;
        row.handled = true;
        return row;
    }
    constexpr Row Alone() const
    {
        Row row = *this;
        row.alone = true;
        return row;
    }
};

constexpr uint64_t Bit(unsigned primary)
{
    return uint64_t{1} << primary;
}

// A whole primary opcode.
constexpr Row Primary(unsigned primary, std::u16string_view name, Pattern pattern, const Route& route,
                      Rc rc = Rc::NotLooked)
{
    return {Bit(primary), 0, 0, name, pattern, &route, rc};
}

// A value of a primary's extended field under a mask.
constexpr Row Field(unsigned primary, unsigned value, unsigned mask, std::u16string_view name,
                    Pattern pattern, const Route& route)
{
    return {Bit(primary), static_cast<uint16_t>(value), static_cast<uint16_t>(mask), name, pattern, &route};
}

// All ten bits of an extended opcode (bits 10..1) looked at.
inline constexpr unsigned kWholeXo = 0x3FF;
// Bits 8..1 only: the opcode-31 groups whose bits 10..9 are not looked at.
inline constexpr unsigned kLowXo = 0xFF;

// An extended opcode of bits 10..1 under a mask of its bits, with what bit 0 does.
constexpr Row Xo(uint64_t primaries, unsigned xo, std::u16string_view name, Pattern pattern,
                 const Route& route, Rc rc = Rc::NotLooked, unsigned xoMask = kWholeXo)
{
    const bool rcClaimed = rc == Rc::Clear || rc == Rc::Set;
    return {primaries,
            static_cast<uint16_t>((xo & xoMask) << 1 | (rc == Rc::Set ? 1 : 0)),
            static_cast<uint16_t>(xoMask << 1 | (rcClaimed ? 1 : 0)),
            name,
            pattern,
            &route,
            rc};
}

// An opcode-4 extended opcode, bits 10..0.
constexpr Row Vector(unsigned xo, std::u16string_view name, Pattern pattern, const Route& route,
                     Check check = Check::None)
{
    return {Bit(4), static_cast<uint16_t>(xo), 0x7FF, name, pattern, &route, Rc::NotLooked, check};
}

} // namespace qxMnemonic
