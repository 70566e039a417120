// Cycle Type: the per-state value both add-ins show, one bit per fact. One list for both buses;
// each bus sets the bits it has, and its label symbols are values composed from these bits.
#pragma once

#include <cstdint>

enum qxCycleTypeBit : int8_t
{
    CYCLE_DECODED = 0,
    CYCLE_DATA = 1,
    CYCLE_READ = 2,
    CYCLE_WRITE = 3,
    CYCLE_INSTRUCTION = 4,
    CYCLE_INSTRUCTION_EXTENSION = 5, // local bus: a narrow beat that completes no opcode
    CYCLE_IDLE = 6,
    CYCLE_LOAD_STORE = 7,
    CYCLE_CALL_RETURN = 8,
    CYCLE_ADDRESS_ONLY = 9, // local bus: the address phase of a multiplexed access
    CYCLE_BRANCH = 10,
    CYCLE_OTHER = 11,
    CYCLE_WAIT = 15, // local bus
    // Memory bus: bit + CYCLE_SECOND_WORD is the same fact for the second word of a 64-bit beat.
    CYCLE_SECOND_WORD = 16,
};

// The value with the given bits set: qxCycleTypeValue(CYCLE_DATA, CYCLE_READ) is a data read.
template <typename... Bits> constexpr uint32_t qxCycleTypeValue(Bits... bits)
{
    return (0u | ... | (1u << bits));
}

// IsName and SetName of one bit of a per-state label value, over the class's test and set of a bit.
#define QX_LABEL_BIT(Name, bit, test, set)                                                                   \
    bool Is##Name(int32_t stateOffset)                                                                       \
    {                                                                                                        \
        return test(stateOffset, bit);                                                                       \
    }                                                                                                        \
    bool Set##Name(int32_t stateOffset)                                                                      \
    {                                                                                                        \
        return set(stateOffset, bit);                                                                        \
    }
#define QX_CYCLE_TYPE_BIT(Name, bit) QX_LABEL_BIT(Name, bit, TestCycleTypeBit, SetCycleTypeBit)
