// The six 32-bit label values of one DDR state.
#pragma once

#include <qxBusSample.h>

struct qxDDRBusWords
{
    enum Word
    {
        ADDR,
        R_DATA_LS,
        R_DATA_MS,
        STAT,
        W_DATA_LS,
        W_DATA_MS,
        COUNT
    };
};
using qxDDRBusSample = qxBusSample<qxDDRBusWords>;
