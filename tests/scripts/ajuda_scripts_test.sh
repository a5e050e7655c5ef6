#!/usr/bin/env bash
# scripts/build and scripts/run-demo asked for their usage (--help, -h,
# among other arguments too), run in a copy of the tree where cmake, the
# install and build steps and the demo generator are stand-ins that write
# down how they were called.
#
#   ajuda_scripts_test.sh <source folder>
#
# What it holds: each prints its usage and ends with status 0, having called
# nothing and created no build or demo folder.
set -euo pipefail
FONTES=$1
# shellcheck source=apoio.sh
source "$(dirname "$0")/apoio.sh" dms-ajuda

R=$T/repo
mkdir -p "$R/scripts" "$R/db/demo" "$T/bin"
cp "$FONTES/scripts/build" "$FONTES/scripts/run-demo" "$R/scripts/"
for stand_in in "$R/scripts/install-deps" "$R/db/demo/make-demo" "$T/bin/cmake" "$T/bin/xvfb-run"; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/chamadas"\n' "$(basename "$stand_in")" "$T" >"$stand_in"
  chmod +x "$stand_in"
done
# As the real ones do, cmake creates the build folder (-B) and make-demo the
# demo's (its last argument).
echo 'while [ $# -gt 0 ]; do [ "$1" = -B ] && mkdir -p "$2"; shift; done' >>"$T/bin/cmake"
echo 'for a in "$@"; do :; done; mkdir -p "$a"' >>"$R/db/demo/make-demo"

# script | arguments | the usage's first words
casos=(
  "build|--help|Usage: scripts/build"
  "build|-h|Usage: scripts/build"
  "build|--target stoqval -DDMS_BUILD_BENCH=ON --help|Usage: scripts/build"
  "run-demo|--help|Uso: scripts/run-demo"
  "run-demo|-h|Uso: scripts/run-demo"
  "run-demo|-platform offscreen --help|Uso: scripts/run-demo"
)
for caso in "${casos[@]}"; do
  IFS='|' read -r script argumentos uso <<<"$caso"
  : >"$T/chamadas"
  rc=0
  # shellcheck disable=SC2086 # the arguments are split as typed
  env PATH="$T/bin:$PATH" JOBS=2 "$R/scripts/$script" $argumentos >"$T/saida" 2>&1 || rc=$?
  [ "$rc" = 0 ] || falha "$script $argumentos terminou com $rc"
  head -n1 "$T/saida" | grep -qF -- "$uso" || { cat "$T/saida" >&2; falha "$script $argumentos: sem \"$uso\""; }
  [ -s "$T/chamadas" ] && { cat "$T/chamadas" >&2; falha "$script $argumentos chamou outro programa"; }
  for pasta in build demo; do
    [ -e "$R/$pasta" ] && falha "$script $argumentos criou $pasta/"
  done
  rm -rf "$R/build" "$R/demo"
done

termina
