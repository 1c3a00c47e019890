#pragma once

class BenchDatabase;

namespace kit {
class SDCOMConnection;
}

// Opening the lookup of the employer that sends a posted worker (VPFldRucDede) on the
// generated party catalog, beside the engine's own read of the same rows.
struct LookupFigures {
    int rows = 0;
    double openS = 0;        // structure, all rows, grid painted
    double queryLimitS = 0;  // the statement read with the engine's client library
    double searchMs = 0;     // one key of the incremental search, the match in the last row
};

LookupFigures measureLookup(const BenchDatabase& db, kit::SDCOMConnection& connection, int repeats);
