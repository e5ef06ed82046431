#!/usr/bin/env bash
# Puts the GPX 1.1 and KML 2.2 schemas into a folder, for checking our
# output with xmllint. They come from Debian packages that ship them
# (downloaded and unpacked, not installed), never from the schema owners'
# web sites.
#   scripts/fetch-schemas.sh FOLDER
set -euo pipefail
dest=${1:?usage: fetch-schemas.sh FOLDER}
if [ -f "$dest/gpx/gpx11.xsd" ] && [ -f "$dest/kml/ogckml22.xsd" ]; then exit 0; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod a+rwx "$work"  # apt downloads as its own user
cd "$work"
# GPX 1.1 in pytrainer; KML 2.2 with its imports (Atom, xAL) in mapproxy.
apt-get download pytrainer python3-mapproxy >/dev/null
for deb in ./*.deb; do dpkg-deb -x "$deb" root; done
mkdir -p "$dest/gpx" "$dest/kml"
cp root/usr/share/pytrainer/schemas/Topografix_gpx11.xsd "$dest/gpx/gpx11.xsd"
cp root/usr/share/python3-mapproxy/test/schemas/kml/2.2.0/{ogckml22.xsd,atom-author-link.xsd,xAL.xsd} "$dest/kml/"
