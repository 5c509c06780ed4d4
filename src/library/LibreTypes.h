// SPDX-License-Identifier: Apache-2.0
// Small value types of the process library's interface: the rounding direction, the two
// bounds of a range and the words of a phrase. Plain values, no ownership, safe to copy between threads.
#pragma once

#include "platform/Variant.h"

#include <QStringList>

#include <array>
#include <cstdint>

// Rounding direction of RedondearValor; the numeric values are part of the interface.
enum TTipoRedondeo : uint8_t {
    trNormal = 0,     // to the nearest multiple, halves up
    trPorArriba = 1,  // up
    trPorAbajo = 2,   // down
};

// The lower and the upper bound of a range, in that order.
using TArrayVar = std::array<Variant, 2>;

// The words of SepararPalabras, in order; the caller owns it.
using TArrayPalabras = QStringList;
