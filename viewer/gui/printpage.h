// The printed page of the plot ("Imprimer", and the PDF export): a rounded frame half an inch
// inside the paper, the title line over its top edge, the footer, and the plot in print form
// (black ink on white paper whatever the screen's background) whose pixel columns are read from
// the data file. Drawn on any QPrinter, whose output may be a PDF file.
#pragma once

#include <QPrinter>
#include <string>

#include "datafile.h"
#include "plotmodel.h"

namespace vorn::viewer {

constexpr const char* kMakerWebAddress = "https://www.vornlog.example/";

struct PrintRequest {
    const DataFileState* data = nullptr;
    const ColumnList* columns = nullptr;
    PlotOptions options;
    ViewState view;
    std::string bareName;
};

// The title: "log.adc: 1000 lignes de 05Mar2008 14:00:00 à 05Mar2008 14:16:40", or
// "0 lignes de données".
std::string printTitle(const PrintRequest& r);

// Prints one page. The page is printed also when the data file cannot be read (without curves);
// false then, with `error` set.
bool printPage(QPrinter& printer, const PrintRequest& r, std::string& error);

}  // namespace vorn::viewer
