#pragma once
// Projection of X and Y between degrees (Long/Lat) and a spherical Mercator
// in metres. X2 and Y2 are never touched.

#include "poi/poi_record.h"

namespace poi {

// Degrees to metres. Throws FloatInvalidError, FloatDivideByZeroError or
// FloatOverflowError where a step fails; X is already replaced when a step
// of Y fails.
void LongLatToMercator(PoiRecord& record);

// Metres to degrees, with the same errors.
void MercatorToLongLat(PoiRecord& record);

// Whether X and Y can be metres of this Mercator: X within the sphere's
// half circumference (its ±180°), Y finite.
bool FitsMercator(double x, double y);

}  // namespace poi
