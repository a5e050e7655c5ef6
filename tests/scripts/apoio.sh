# What the script tests share, read with "source": a temporary folder $T
# (removed at the end) named after the test, the count of failures and the
# checks that add to it, and the test's end.
#
#   source apoio.sh <name of the temporary folder>
T=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")
trap 'rm -rf "$T"' EXIT

falhas=0
falha() {
  echo "FALHOU: $*" >&2
  falhas=$((falhas + 1))
}
contem() { # arquivo texto
  grep -qF -- "$2" "$1" || falha "$1 não contém: $2"
}
# Exit 1 after any failure, else "ok".
termina() {
  [ "$falhas" = 0 ] || exit 1
  echo "ok"
}
