// The sheet a job is printed on, as the spooler resolves it: the job's own
// media option (the destination's saved options), else the queue's default
// page size, in its orientation. Sizes come from the driver's paper
// dimensions, from a self-describing media name (iso_a5_148x210mm), or from
// the common names every driver knows.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/printer_driver_file.h"

struct PrinterSheet {
    std::string Name;     // as the options or the driver name it
    double Width;         // in points, as the sheet lies: wider than high in landscape
    double Height;
    bool Landscape;
    bool Known;           // false: the size could not be found, Letter is assumed
};

// The size a media or page size name stands for, portrait; false when unknown.
bool MediaSize(std::string_view Name, const std::vector<PaperSize>& DriverSizes, double& Width, double& Height);

// Options: the job's options (name, value). QueueDefault: the queue's default
// media as the server gives it, for a queue without a driver file.
PrinterSheet ResolvePrinterSheet(const std::vector<std::pair<std::string, std::string>>& Options,
                                 const DriverFacts& Driver, const std::string& QueueDefault);
