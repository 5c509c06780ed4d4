#!/bin/sh
# strip as Debian's packaging tools run it: the compiler's notes and identification go too.
exec strip --remove-section=.comment --remove-section=.note "$@"
# SPDX-License-Identifier: Apache-2.0
