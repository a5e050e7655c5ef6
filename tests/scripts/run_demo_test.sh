#!/usr/bin/env bash
# scripts/run-demo and db/demo/make-demo, run in a copy of the tree where the
# install and build steps, cmake, xvfb-run and the program are stand-ins that
# write down how they were called; the demo generator is the real one, on a
# demo folder that already holds a database (so --reuse only writes the
# configuration files).
#
#   run_demo_test.sh <source folder> <dms_make_demo>
#
# What it holds: a meridan.ini beside the built program that names another
# server folder (a real database) survives the demo, which opens its own copy
# of the program from a folder of its own; the window is announced with the
# demo month to try and the list of what each check shows; without a display
# a line says the window will not be seen and how to end it, before it opens;
# make-demo builds with JOBS compiles; make-demo run by hand refuses to
# overwrite that meridan.ini; without XDG_RUNTIME_DIR the program gets a
# private one (mode 0700, the user's own) in the demo's folder, and one set
# by the user is left as it is.
set -euo pipefail
FONTES=$1
GERADOR=$2
# shellcheck source=apoio.sh
source "$(dirname "$0")/apoio.sh" dms-run-demo

R=$T/repo
mkdir -p "$R/scripts" "$R/db/demo" "$R/build/check" "$R/build/db/demo" "$T/bin" "$T/demo"
cp "$FONTES/scripts/run-demo" "$R/scripts/"
cp "$FONTES/db/demo/make-demo" "$R/db/demo/"
printf '#!/bin/sh\nexit 0\n' >"$R/scripts/install-deps"
printf '#!/bin/sh\necho "build $*" >>"%s/chamadas"\n' "$T" >"$R/scripts/build"
printf '#!/bin/sh\necho "cmake $*" >>"%s/chamadas"\n' "$T" >"$T/bin/cmake"
# xvfb-run -a PROGRAM...: runs the program, as the real one does on a virtual display.
printf '#!/bin/sh\necho "xvfb-run $*" >>"%s/chamadas"\nshift\nexec "$@"\n' "$T" >"$T/bin/xvfb-run"
# The program: where it was started from, in which folder, and the server
# folder its meridan.ini names.
cat >"$R/build/check/stoqval" <<FIM
#!/bin/sh
echo "programa iniciado"
echo "stoqval \$(cd "\$(dirname "\$0")" && pwd) \$PWD \$(head -n1 "\$(dirname "\$0")/meridan.ini" | tr -d '\r')" >>"$T/chamadas"
echo "runtime \${XDG_RUNTIME_DIR:-nenhum} \$(stat -c '%a %U' "\${XDG_RUNTIME_DIR:-/nao/existe}" 2>/dev/null)" >>"$T/chamadas"
FIM
chmod +x "$R/scripts/"* "$R/db/demo/make-demo" "$T/bin/"* "$R/build/check/stoqval"
touch "$R/build/build.ninja"
ln -s "$GERADOR" "$R/build/db/demo/dms_make_demo"
# The demo's database, already made: --reuse keeps it.
touch "$T/demo/demo.fdb"
# The user pointed the program at the dealership's database.
printf '/srv/dms-real\r\n' >"$R/build/check/meridan.ini"
cp "$R/build/check/meridan.ini" "$T/meridan-do-usuario"

DEMO=$(cd "$T/demo" && pwd -P)
PROGRAMA=$DEMO/programa

EU=$(id -un)

# With a display, without a runtime folder.
: >"$T/chamadas"
if ! env -u XDG_RUNTIME_DIR PATH="$T/bin:$PATH" DISPLAY=:99 JOBS=2 DEMO_DIR="$DEMO" "$R/scripts/run-demo" >"$T/saida" 2>&1; then
  cat "$T/saida" >&2
  falha "run-demo com tela"
fi
cmp -s "$R/build/check/meridan.ini" "$T/meridan-do-usuario" || falha "build/check/meridan.ini foi alterado"
contem "$T/chamadas" "stoqval $PROGRAMA $DEMO $DEMO"
contem "$T/chamadas" "cmake --build $R/build --parallel 2 --target dms_make_demo"
contem "$T/saida" "Mês anterior 03/2025"
contem "$T/saida" "$DEMO/divergencias-demo.txt"
grep -q xvfb-run "$T/chamadas" && falha "xvfb-run usado com tela"
contem "$T/chamadas" "runtime $DEMO/runtime 700 $EU"

# The runtime folder the user set is the program's; one left open by an
# earlier run is closed again.
: >"$T/chamadas"
mkdir -p "$T/xdg" "$DEMO/runtime"
chmod 0755 "$T/xdg" "$DEMO/runtime"
env PATH="$T/bin:$PATH" DISPLAY=:99 XDG_RUNTIME_DIR="$T/xdg" DEMO_DIR="$DEMO" "$R/scripts/run-demo" >"$T/saida" 2>&1 ||
  { cat "$T/saida" >&2; falha "run-demo com XDG_RUNTIME_DIR"; }
contem "$T/chamadas" "runtime $T/xdg 755 $EU"

# Without a display: the line that says so comes before the window.
: >"$T/chamadas"
if ! env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR PATH="$T/bin:$PATH" DEMO_DIR="$DEMO" "$R/scripts/run-demo" >"$T/saida" 2>&1; then
  cat "$T/saida" >&2
  falha "run-demo sem tela"
fi
contem "$T/chamadas" "xvfb-run -a $PROGRAMA/stoqval"
aviso=$(grep -n 'Sem tela' "$T/saida" | cut -d: -f1 || true)
janela=$(grep -n 'programa iniciado' "$T/saida" | cut -d: -f1 || true)
if [ -z "$aviso" ] || [ -z "$janela" ] || [ "$aviso" -ge "$janela" ]; then
  cat "$T/saida" >&2
  falha "a linha sobre a falta de tela não veio antes da janela"
fi
contem "$T/saida" "Ctrl+C"
contem "$T/chamadas" "runtime $DEMO/runtime 700 $EU"
cmp -s "$R/build/check/meridan.ini" "$T/meridan-do-usuario" || falha "build/check/meridan.ini foi alterado"

# make-demo by hand writes beside the built program, and refuses to replace
# the user's meridan.ini there.
rc=0
env PATH="$T/bin:$PATH" "$R/db/demo/make-demo" --reuse "$DEMO" >"$T/saida" 2>&1 || rc=$?
[ "$rc" = 4 ] || falha "make-demo sobre o meridan.ini do usuário terminou com $rc, não 4"
contem "$T/saida" "/srv/dms-real"
contem "$T/saida" "--program-dir"
cmp -s "$R/build/check/meridan.ini" "$T/meridan-do-usuario" || falha "make-demo alterou build/check/meridan.ini"

termina
