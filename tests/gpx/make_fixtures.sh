#!/usr/bin/env bash
# Writes the GPX files that other programs make from our small inputs, for
# tests/gpx_test.cpp: GDAL from gdal.geojson (with its extensions, where the
# fields that GPX has no element for go), GPSBabel from gpsbabel.csv in
# GPX 1.0 and 1.1, and from routes-in.gpx and empty-in.gpx a file of a route
# and a track only and one without anything, as GPX and (the empty one) as
# KML. GPSBabel puts the time of the run into the header, which no test
# reads.
#   tests/gpx/make_fixtures.sh
set -euo pipefail
cd "$(dirname "$0")"
rm -f gdal.gpx
ogr2ogr -f GPX gdal.gpx gdal.geojson -dsco GPX_USE_EXTENSIONS=YES
gpsbabel -i unicsv -f gpsbabel.csv -o gpx -F gpsbabel-1.0.gpx
gpsbabel -i unicsv -f gpsbabel.csv -o gpx,gpxver=1.1 -F gpsbabel-1.1.gpx
gpsbabel -i gpx -f routes-in.gpx -o gpx -F gpsbabel-routes.gpx
gpsbabel -i gpx -f empty-in.gpx -o gpx -F gpsbabel-empty.gpx
gpsbabel -i gpx -f empty-in.gpx -o kml -F ../kml/gpsbabel-empty.kml
