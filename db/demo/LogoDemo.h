// SPDX-License-Identifier: Apache-2.0
// A company logo for the demo database: an uncompressed 24-bit BMP (the picture format of
// GN_EMPRE.BMP_REPO) drawn in the company's colour. Pure; the same colour gives the same bytes.
#pragma once

#include <cstdint>
#include <string>

std::string LogoBmpDemo(std::uint32_t pInColor, int pAncho = 160, int pAlto = 100);
