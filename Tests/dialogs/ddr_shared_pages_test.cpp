// The memory-bus sheet's Decoding Options and Opcode Source pages, by the memory bus's own ids.
#include "DDRSheetFixture.h"
#include "SharedPageChecks.h"

namespace
{
// The values fill DecodingOptionsControls by position, so an id moved to another place is checked
// as a different control. Each inner pair ties one control id to one bit, and the eight pairs use
// eight different bits, 0x2 to 0x100.
const qxtest::DecodingOptionsControls kDecoding = {
    1098,
    1099,
    1097,
    1096,
    1053,
    {{1052, 0x10},
     {1051, 0x20},
     {1050, 0x4},
     {1041, 0x100},
     {1042, 0x2},
     {1043, 0x40},
     {1044, 0x8},
     {1045, 0x80}},
    1106,
    1107,
    1105,
};
const qxtest::OpcodeSourceControls kOpcode = {1040, 1057, 1058, 1059, 1062, 1061, 1055, 1056, 1063, 1060};

class MemorySharedPages : public qxtest::DDRSheet
{
};

TEST_F(MemorySharedPages, DecodingOptionsEnableRules)
{
    // The check gets a callable, not an open sheet, so it decides when the page opens.
    qxtest::CheckDecodingEnableRules(Settings(), kDecoding, [this] { Open(1); });
}

TEST_F(MemorySharedPages, DecodingOptionsEachGroupHasItsBit)
{
    qxtest::CheckEachGroupHasItsBit(Settings(), kDecoding, [this] { Open(1); });
}

TEST_F(MemorySharedPages, OpcodeSourceImageFileOff)
{
    qxtest::CheckOpcodeSourceOffSide(Settings(), kOpcode, [this] { Open(2); });
}
} // namespace
