#!/usr/bin/env bash
# Reading a packed file against unpacking it alone plus reading it plain:
# .gpx.gz, .gpx.bz2 and .gpx.xz to DAT, each beside zcat/bzcat/xzcat of
# the same file and the plain .gpx to DAT. Writes bench/packed-results.md.
#
#   bench/packed.sh [--records N] [--runs R] [--dir DIR]
#
#   --records N   POIs (default 1000000)
#   --runs R      timed runs of each command; the median counts (default 3)
#   --dir DIR     where the data goes (default /tmp/poi-packed-bench)
#   POICONV       the poiconv to measure (default build/bin/poiconv)
#
# Builds Release if needed. Never part of the tests or CI.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

records=1000000
runs=3
dir=/tmp/poi-packed-bench
while [ $# -gt 0 ]; do
  case $1 in
    --records) records=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    *) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done

scripts/install-deps.sh time xz-utils bzip2 >/dev/null
if [ -z "${POICONV:-}" ] && [ ! -x build/bin/poiconv ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target poiconv >/dev/null
fi
poiconv=${POICONV:-$root/build/bin/poiconv}
mkdir -p "$dir"
python3 bench/gen_pois.py --records "$records" --csv "$dir/pois.csv" >/dev/null
cd "$dir"
"$poiconv" pois.csv pois.gpx
for p in gz bz2 xz; do
  rm -f "pois.gpx.$p"
  case $p in
    gz) gzip -k pois.gpx ;;
    bz2) bzip2 -k pois.gpx ;;
    xz) xz -k -T1 pois.gpx ;;
  esac
done

# The median wall time of R runs of a command, its output thrown away.
median() {
  local i
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%e" -o time.txt "$@" >/dev/null 2>err.txt || { cat err.txt >&2; exit 1; }
    cat time.txt
  done | sort -n | sed -n "$(((runs + 1) / 2))p"
}

plain=$(median "$poiconv" pois.gpx plain.dat)
rows=()
for p in gz bz2 xz; do
  case $p in gz) cat=zcat ;; bz2) cat=bzcat ;; xz) cat=xzcat ;; esac
  unpack=$(median "$cat" "pois.gpx.$p")
  packed=$(median "$poiconv" "pois.gpx.$p" "packed-$p.dat")
  cmp -s plain.dat "packed-$p.dat" || { echo "packed-$p.dat differs from plain.dat" >&2; exit 1; }
  rows+=("| .gpx.$p | $unpack | $plain | $(python3 -c "print(f'{$unpack + $plain:.2f}')") | $packed | $(python3 -c "print(f'{$packed / ($unpack + $plain):.2f}')") |")
done

cd "$root"
{
  echo "# Packed input: reading against unpacking plus reading"
  echo
  echo "$(date -u '+%Y-%m-%d %H:%M') UTC, $(nproc) cores, $records POIs as GPX ($(du -m "$dir/pois.gpx" | cut -f1) MB), median of $runs runs."
  echo "Written by \`bench/packed.sh\`; the outputs of packed and plain input are compared byte for byte."
  echo
  echo "| input | unpack alone s | plain .gpx → DAT s | sum s | packed → DAT s | packed ÷ sum |"
  echo "| --- | ---: | ---: | ---: | ---: | ---: |"
  printf '%s\n' "${rows[@]}"
} >bench/packed-results.md
cat bench/packed-results.md
