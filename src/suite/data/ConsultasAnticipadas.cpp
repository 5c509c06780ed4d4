// SPDX-License-Identifier: Apache-2.0
#include "ConsultasAnticipadas.h"

// Out of line, so that the interface's type is one across the libraries that cast to it.
IConsultasAnticipadas::~IConsultasAnticipadas() = default;
