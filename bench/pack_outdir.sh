#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kibrender --outdir over 20,000 small art files packed in a ZIP and in a tar.gz, beside the
# same files on disk, side by side in one run: wall time of each, and the ratios pack / disk
# (goal <= 1.5), with one worker and with the default count. PEER (another kibrender, an older
# build) is measured beside it in the same run when given.
# usage: bench/pack_outdir.sh [BUILD_DIR] [ENTRIES] [PEER]
set -eu
build=${1:-build}
entries=${2:-20000}
kibrender=$(realpath "$build/kibrender")
peer=${3:+$(realpath "$3")}
work=$(mktemp -d "${TMPDIR:-/tmp}/kib-pack-outdir-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - "$entries" <<'PY'
import io, os, random, sys, tarfile, zipfile
count = int(sys.argv[1])
rng = random.Random(2026)
os.mkdir('art')
with zipfile.ZipFile('art.zip', 'w', zipfile.ZIP_DEFLATED) as pack, \
        tarfile.open('art.tar.gz', 'w:gz') as tar:
    for n in range(count):
        art = b''.join(b'\x1b[%d;%dm%s' % (30 + rng.randrange(8), 40 + rng.randrange(8),
                                           bytes([0xB0 + rng.randrange(4)]) * rng.randrange(1, 9))
                       for _ in range(200)) + b'\r\n'
        name = 'p%05d.ans' % n
        with open(os.path.join('art', name), 'wb') as f:
            f.write(art)
        pack.writestr(name, art)
        info = tarfile.TarInfo(name)
        info.size = len(art)
        tar.addfile(info, io.BytesIO(art))
PY
# The wall time, in seconds, of `tool` --utf8 --outdir out with the arguments given.
seconds() {
  local tool=$1
  shift
  rm -rf out
  local start end
  start=$(date +%s.%N)
  "$tool" --utf8 --outdir out "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
for jobs in "-j 1" ""; do
  for tool in "$kibrender" ${peer:+"$peer"}; do
    name=this
    [ "$tool" = "$kibrender" ] || name=peer
    # shellcheck disable=SC2086
    disk=$(seconds "$tool" $jobs art/*.ans)
    # shellcheck disable=SC2086
    zip=$(seconds "$tool" $jobs art.zip)
    # shellcheck disable=SC2086
    tgz=$(seconds "$tool" $jobs art.tar.gz)
    printf '%-4s %-10s %d files: disk %6.2f s, zip %6.2f s (%.2f x), tar.gz %6.2f s (%.2f x)\n' \
      "$name" "${jobs:-default -j}" "$entries" "$disk" "$zip" "$(echo "$zip / $disk" | bc -l)" \
      "$tgz" "$(echo "$tgz / $disk" | bc -l)"
  done
done
