#pragma once

namespace kit {
class SClientDataSet;
class SDCOMConnection;
}  // namespace kit

// Seconds of the T-Registro export of every structure from the open worker dataset: what it
// reads besides the workers, the check and the files written into a temporary folder.
double timeTRegistroExport(kit::SDCOMConnection& connection, kit::SClientDataSet& workers,
                           int company);
