// The memory-bus deliverable's dialogs: templates and control ids.
#pragma once

#include "qxDecodingOptionsPage.h"
#include "qxOpcodeSourcePage.h"

#include <platform/afxdlg.h>

enum qxM8540UPDialogId : UINT
{
    IDD_M8540UP_ADDRESS_CONVERSION = 103,
    IDD_M8540UP_DDR_BUS_OPTIONS = 107,
    IDD_M8540UP_REGION_MAP = 1002,
    IDD_M8540UP_DECODING_OPTIONS = 1003,
    IDD_M8540UP_OPCODE_SOURCE = 1004,
};

// DDR Bus Options.
constexpr int IDC_DDR_CS_ENABLE = 1021;    // + chip select
constexpr int IDC_DDR_CS_INST_DATA = 1027; // + chip select
constexpr int IDC_DDR_CAS_LATENCY = 1083;
constexpr int IDC_DDR_BURST_LENGTH = 1084;
constexpr int IDC_DDR_BURST_TYPE = 1085;
constexpr int IDC_DDR_ROW_BITS = 1086;    // + chip select
constexpr int IDC_DDR_COLUMN_BITS = 1090; // + chip select
constexpr int IDC_DDR_MSRCID_PRESENT = 1094;
constexpr int IDC_DDR_MSRCID_NOT_PRESENT = 1095;
constexpr int IDC_DDR_REGISTERED_DIMM = 1108;

// Region Map, by region.
constexpr int kRegionStartIds[8] = {1000, 1002, 1003, 1004, 1005, 1007, 1006, 1008};
constexpr int kRegionEndIds[8] = {1032, 1012, 1013, 1017, 1014, 1018, 1015, 1016};
constexpr int kRegionTypeIds[8] = {1025, 1011, 1026, 1033, 1034, 1035, 1036, 1037};

// Address Conversion Tool.
constexpr int IDC_ACT_CS = 1112; // + chip select
constexpr int IDC_ACT_ROW = 1116;
constexpr int IDC_ACT_COLUMN = 1117;
constexpr int IDC_ACT_LINEAR = 1118;
constexpr int IDC_ACT_BANK = 1119;
constexpr int IDC_ACT_BANK_LABEL = 1122;
constexpr int IDC_ACT_COLUMN_LABEL = 1123;
constexpr int IDC_ACT_ROW_LABEL = 1154;
constexpr int IDC_ACT_LINEAR_LABEL = 1155;
constexpr int IDC_ACT_BIT_LABEL = 1156; // + bit
// Bit 0 and 1 are 1120 and 1121; from bit 2 on the ids skip the two labels at 1122 and 1123.
constexpr int ActBitBoxId(int bit)
{
    return bit < 2 ? 1120 + bit : 1122 + bit;
}

extern const QxDialogTemplate kM8540UPDDRBusOptionsTemplate;
extern const QxDialogTemplate kM8540UPRegionMapTemplate;
extern const QxDialogTemplate kM8540UPAddressConversionTemplate;
extern const qxDecodingOptionsIds kM8540UPDecodingOptionsIds;
extern const qxOpcodeSourceIds kM8540UPOpcodeSourceIds;
