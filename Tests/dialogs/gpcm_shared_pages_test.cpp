// The local-bus sheet's Decoding Options and Opcode Source pages, by the local bus's own ids.
#include "GPCMSheetFixture.h"
#include "SharedPageChecks.h"

namespace
{
// The values fill the struct by position. The ids 1005 to 1012 don't follow the order of the bits:
// 1006 stands for 0x100, while 1008 stands for 0x20.
const qxtest::DecodingOptionsControls kDecoding = {
    1000,
    1001,
    1003,
    1002,
    1004,
    {{1005, 0x10},
     {1008, 0x20},
     {1011, 0x4},
     {1006, 0x100},
     {1009, 0x2},
     {1012, 0x40},
     {1007, 0x8},
     {1010, 0x80}},
    1013,
    1016,
    1014,
};
// Also filled by position, so the ids must not be sorted.
const qxtest::OpcodeSourceControls kOpcode = {1017, 1021, 1018, 1019, 1020, 1022, 1025, 1023, 1026, 1024};

class LocalSharedPages : public qxtest::GPCMSheet
{
};

TEST_F(LocalSharedPages, DecodingOptionsEnableRules)
{
    qxtest::CheckDecodingEnableRules(Settings(), kDecoding, [this] { Open(1); });
}

TEST_F(LocalSharedPages, DecodingOptionsEachGroupHasItsBit)
{
    qxtest::CheckEachGroupHasItsBit(Settings(), kDecoding, [this] { Open(1); });
}

TEST_F(LocalSharedPages, OpcodeSourceImageFileOff)
{
    // Index 2 picks the Opcode Source page, where the two tests above open index 1.
    qxtest::CheckOpcodeSourceOffSide(Settings(), kOpcode, [this] { Open(2); });
}
} // namespace
