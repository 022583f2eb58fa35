# shellcheck shell=bash
# What an ELF binary asks of its libraries: source this file.

# elf_needs BINARY: one a line, LIBRARY() for each library it needs
# (DT_NEEDED), and LIBRARY(VERSION) for each symbol version it asks of one
# (.gnu.version_r), as rpm spells them without the 64-bit mark.
elf_needs() {
  readelf -dW "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1()/p'
  readelf -VW "$1" | awk '
    / File: / { for (i = 1; i <= NF; i++) if ($i == "File:") file = $(i + 1) }
    / Name: / && file != "" { for (i = 1; i <= NF; i++) if ($i == "Name:") print file "(" $(i + 1) ")" }
    /^Version definition|^$/ { file = "" }'
}
