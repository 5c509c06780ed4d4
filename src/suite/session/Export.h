// SPDX-License-Identifier: Apache-2.0
// Symbol visibility of libzsuite. Host and plug-ins share one copy of the suite's state, so
// everything they reach through these headers keeps default visibility even when included from
// a module built with hidden visibility.
#pragma once

#define ZSUITE_EXPORT __attribute__((visibility("default")))
